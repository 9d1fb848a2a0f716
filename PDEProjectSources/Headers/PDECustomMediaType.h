/*
 * PDECustomMediaType.h - the custom media type tab: the user's own media
 * type names, kept in the preferences file, their list and its alerts; and
 * the preferences file and edit field routines that the other panes share.
 */
#ifndef PDE_CUSTOM_MEDIA_TYPE_H
#define PDE_CUSTOM_MEDIA_TYPE_H

#include "PDEEvents.h"

#include <CoreFoundation/CoreFoundation.h>

/* Slots of controls.itemCustomMediaType; each is sub-control slot + 1 of the tab's user pane. */
enum {
  kIndexCustomMediaTypeEditText = 0,
  kIndexCustomMediaTypeEdit = 1,
  kIndexCustomMediaTypeList = 2,
  kIndexCustomMediaTypeAdd = 3,
  kIndexCustomMediaTypeModify = 4,
  kIndexCustomMediaTypeRemove = 5
};

/* How many names the list holds at most, and how long one name may be. */
enum {
  kMaxCustomMediaTypes = 100,
  kMaxCustomMediaTypeLength = 20
};

/* The preferences file cannot be written. */
enum { kOxaPreferencesFileErr = -9634 };

/* The preferences file's key for the names. */
#define kCustomMediaTypesKey "Custom Media Types"

/* State of the custom media type tab. */
typedef struct OxaCustomMediaTypeInfo {
  CFMutableArrayRef arrayList; /* the names, sorted, owned; capacity kMaxCustomMediaTypes */
  Str255 editTextPreviousValue;
  Boolean firstSelectionInListByMouse;
  Str255 newModifiedValue;
} OxaCustomMediaTypeInfo;

/* The context of the pane whose tabs were set up last, for the callbacks that get no user data (list callbacks,
   edit field validators and key filters). */
extern OxaCustomContext customContextGlobal;

/* The preferences file. GetUserName: the login name of user, or of the effective user when user is null; null
   when the user database has no such entry (the string belongs to the user database). */
const char *GetUserName(const char *user);
/* The file's path, "<home>/Library/Preferences/com.Oxa.DeptPrinter.PDE.plist", into a 256-byte buffer; makes
   Library/Preferences when it is missing. -108 when the user has no entry or the path does not fit. */
OSStatus GetPreferecesFileNameCString(char *preferencesFileName);
/* The file's root dictionary (the caller releases it), or null when there is no usable file: missing, not a
   regular file, damaged, or no dictionary. */
CFDictionaryRef CopyPreferences(void);
/* Sets key to value in the file, keeping its other keys; -108 when the path cannot be built, else the write's
   error (-9634 when it gives none). */
OSStatus SavePreferencesValue(CFStringRef key, CFTypeRef value);

/* The list of names: loaded sorted from the file (an empty list when there is none or it is unusable), saved
   with the file's other keys kept; both put the names at the end of the media type popup. */
OSStatus LoadCustomMediaTypes(OxaContext context);
OSStatus SaveCustomMediaTypes(OxaContext context);
OSStatus SetCustomMediaTypesForMediaTypeControl(OxaContext context);
/* Case-sensitive checks against the list and against the PPD's media type texts. */
OSStatus CheckIfDuplicateTypeName(OxaCustomContext customContext, CFStringRef editCFString, Boolean *boolResult,
                                  SInt32 *indexDuplicate);
OSStatus CheckIfDuplicateDatastreamName(OxaCustomContext customContext, CFStringRef editCFString,
                                        Boolean *boolResult);
/* Keeps only digits, ASCII letters and '_', in order. */
void RemoveNonAlfanumericCharacters(StringPtr text1);
Boolean ComparePascalStrings(ConstStr255Param str1, ConstStr255Param str2);
/* Sorts the names without regard to case (letters as lower case), so names equal so stand side by side. */
OSStatus BubbleSortArray(CFMutableArrayRef array);

/* The tab. */
OSStatus OxaEmbedCustomMediaTypeControls(OxaCustomContext customContext);
/* Title, labels and initialisation; always 0. */
OSStatus OxaSetInterfaceControlsForCustomMediaType(OxaContext context);
OSStatus InitialzeCustomMediaTypeControls(OxaContext context);
/* Disables the three buttons and empties the edit field; always 0. */
OSStatus InitialzeCustomMediaTypeEditAndButtonsControls(OxaContext context);
OSStatus InitialzeCustomMediaTypeListControlContent(OxaContext context);
OSStatus OxaAdjustCustomMediaTypeControls(OxaContext context);
OSStatus InstallDataBrowserCallbacks(ControlRef browser);
OSStatus CustomMediaTypeListItemDataCallback(ControlRef browser, DataBrowserItemID itemID,
                                             DataBrowserPropertyID property, DataBrowserItemDataRef itemData,
                                             Boolean changeValue);
void CustomMediaTypeListItemNotificationCallback(ControlRef browser, DataBrowserItemID itemID,
                                                 DataBrowserItemNotification message);

/* The caution alerts; -108 and no alert when a text is missing. *outItemHit is 1 for "Yes", 2 for "No". */
OSStatus DisplayDuplicateMediaType(CFStringRef customMediaType, CFStringRef warningMessage);
OSStatus DisplayDeleteCustomMediaType(CFStringRef customMediaType, SInt16 *outItemHit);

/* An edit field's text as a length-prefixed string. Set: -50 for a null control; drawn when draw is true. Get:
   the text's whole length in bytes (the length byte stops at 255), or -50 for a null control or buffer. */
OSStatus SetEditTextText(ControlRef control, ConstStr255Param text, Boolean draw);
SInt32 GetEditTextText(ControlRef control, StringPtr text);

#endif
