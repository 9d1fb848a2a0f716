/*
 * PDEDestination.h - the destination tab: send-and-save and e-mail
 * notification, the stored lists of user names and addresses with their add
 * window, and the checks of PINs and addresses.
 */
#ifndef PDE_DESTINATION_H
#define PDE_DESTINATION_H

#include "PDEEvents.h"

/* Slots of controls.itemSendAndSave. */
enum {
  kIndexSendAndSaveJobNameText = 0,
  kIndexSendAndSaveJobNameEdit = 1,
  kIndexSendAndSaveUserNameText = 2,
  kIndexSendAndSaveUserNamePopup = 3,
  kIndexSendAndSaveUserNameAdd = 4,
  kIndexSendAndSaveDeliveryText = 5,
  kIndexSendAndSaveDeliveryPopup = 6,
  kIndexSendAndSavePINText = 7,
  kIndexSendAndSavePINEdit = 8,
  kIndexSendAndSavePINRangeText = 9,
  kIndexSendAndSaveDefaults = 10
};

/* Positions of the send-and-save controls in the destination tab's user pane (0-based). */
enum {
  kIndexSendAndSaveJobNameTextInNib = 0,
  kIndexSendAndSaveJobNameEditInNib = 1,
  kIndexSendAndSaveUserNameTextInNib = 2,
  kIndexSendAndSaveUserNamePopupInNib = 3,
  kIndexSendAndSaveUserNameAddInNib = 4,
  kIndexSendAndSaveDeliveryTextInNib = 5,
  kIndexSendAndSaveDeliveryPopupInNib = 6,
  kIndexSendAndSavePINTextInNib = 7,
  kIndexSendAndSavePINEditInNib = 8,
  kIndexSendAndSavePINRangeTextInNib = 9,
  kIndexSendAndSaveDefaultsInNib = 11
};

/* Slots of controls.itemEmailNotification. */
enum {
  kIndexEmailNotificationGroup = 0,
  kIndexEmailNotificationTypeText = 1,
  kIndexEmailNotificationTypePopup = 2,
  kIndexEmailNotificationAddressText = 3,
  kIndexEmailNotificationAddressPopup = 4,
  kIndexEmailNotificationAddressAdd = 5,
  kIndexEmailNotificationMessageText = 6,
  kIndexEmailNotificationMessageEdit = 7
};

/* The group box's position in the user pane; the other e-mail controls are the group's, from 0. */
enum {
  kIndexEmailNotificationGroupInNib = 10,
  kIndexEmailNotificationTypeTextInNib = 0,
  kIndexEmailNotificationTypePopupInNib = 1,
  kIndexEmailNotificationAddressTextInNib = 2,
  kIndexEmailNotificationAddressPopupInNib = 3,
  kIndexEmailNotificationAddressAddInNib = 4,
  kIndexEmailNotificationMessageTextInNib = 5,
  kIndexEmailNotificationMessageEditInNib = 6
};

/* Delivery popup items that take a PIN: 3 requires one, 8 accepts none or a full one. */
enum {
  kDeliveryHoldUntilPIN = 3,
  kDeliveryArchive = 8,
  kNumberOfDeliveries = 8,
  kNumberOfDeliveriesWithoutArchive = 6,
  kTypeNone = 1,
  kNumberOfTypes = 3,
  kMaxListEntries = 3 /* user names and addresses kept */
};

/* Lengths of the destination's edit fields, in bytes of the system encoding. */
enum {
  kMaxJobNameLength = 80,
  kMaxMessageLength = 341,
  kMaxPINLength = 4,
  kMaxUserNameLength = 16,
  kMaxAddressEntryLength = 255,
  kMaxAddressLength = 64 /* one address, leading spaces included */
};

/* The side file cannot be written. */
enum { kOxaDestinationFileErr = -9634 };

/* Given to the PIN field when the user accepts a bad PIN. */
#define kOxaFallbackPIN "3861"

/* The add window: nib, window name, and its root's sub-controls. */
#define kOxaAddWindowNib "PDEPrint_4860"
#define kOxaAddWindowName "Window"
enum {
  kIndexAddWindowEdit = 1,
  kIndexAddWindowText = 2,
  kIndexAddWindowOK = 3,
  kIndexAddWindowCancel = 4
};

/* The destination tab: 4 on printers with the custom media type tab, else 3. */
UInt16 OxaDestinationTabNumber(OxaCustomContext customContext);

/* Whether the tab was built: every control and menu found (an initialisation may stop part way). */
Boolean OxaDestinationControlsExist(OxaCustomContext customContext);

/* Building the tab. */
OSStatus OxaEmbedDestinationControls(OxaCustomContext customContext);
/* Texts, menus and defaults; always 0 (a failing step leaves the later ones undone). */
OSStatus OxaSetInterfaceControlsForDestination(OxaContext inoutContext);
OSStatus OxaSetInterfaceControlsForSendAndSave(OxaContext inoutContext);
OSStatus OxaSetInterfaceControlsForEmailNotification(OxaContext inoutContext);
/* Reloads both lists and puts every control in its default state. */
OSStatus OxaSetInterfaceControlsForDestinationToDefaults(OxaContext inoutContext);
OSStatus OxaAdjustDestinationControls(OxaContext inoutContext);
/* Enables or disables controls[first..last] (null slots skipped), each drawn in its new state. */
void OxaSetDestinationControlsEnabled(ControlRef *controls, int first, int last, Boolean enabled);

/* The lists of user names and addresses in the preferences file. */
OSStatus LoadUserNamesAndAddress(OxaContext inoutContext);
OSStatus SaveUserNamesAndAddress(OxaContext inoutContext, Boolean saveUserName);
/* Puts entry first in the popup's menu (at most three items, the oldest dropped) and selects it. */
OSStatus InsertEntryAtTopOfPopup(ControlRef popup, MenuRef menu, CFStringRef entry);
/* Creates the hidden add window into printerInfo.addWindow. */
OSStatus CreateAddWindow(OxaContext inoutContext, Boolean addUserWindow);

/*
 * Checks. IsValidChars: the length, -(position + 1) of the first forbidden
 * byte (a control byte, a byte above 127, a double quote), 0 when empty.
 * IsValidAddress: how many characters the first address takes (its leading
 * spaces included), 0 when it is no address. IsValidAddresses: the entry's
 * length when it is a valid list, else 0. With fChange the entry is trimmed
 * and its addresses joined by single spaces, in place.
 */
short IsValidChars(char *lpszInput, Boolean fChange);
short IsValidAddress(const char *lpszInput);
short IsValidAddresses(char *lpszInput, Boolean fChange);
void RemoveNonNumericCharacters(StringPtr text1);

/* The alerts; *outItemHit is 1 for "OK", 2 for "Cancel"; -108 and no alert when a text is missing. */
OSStatus HandleInvalidAddress(char *editTextCString, SInt16 *outItemHit);
OSStatus DisplayInvalidEmailAddress(char *editTextCString, SInt16 *outItemHit);
OSStatus DisplayInvalidPIN(StringPtr strPIN, SInt16 *outItemHit);
/* Sets *outItemHit to 0, then shows the PIN alert when the PIN does not suit the delivery. */
OSStatus CheckIfInvalidPIN(OxaContext inoutContext, SInt16 *outItemHit);
/* The message of an alert: the placeholder between the first two apostrophes of format replaced by text. */
void ComposeAlertMessage(ConstStr255Param format, const char *text, Boolean ellipsis, Str255 outMessage);

/* Writes the side file at path: no link followed, a regular file only, permissions 0777; -9634 on failure. */
OSStatus OxaWriteDestinationSideFile(const char *path, const void *bytes, size_t length);

#endif
