/*
 * PDEDestinationEvents.h - the destination tab's handlers, key filters and
 * text validators, and those of its add window.
 */
#ifndef PDE_DESTINATION_EVENTS_H
#define PDE_DESTINATION_EVENTS_H

#include "PDEEvents.h"

/* What the open add window (user name or address) installed. */
typedef struct AddUserAndAddressEventHandlers {
  ControlKeyFilterUPP editKeyStroke;
  ControlEditTextValidationUPP editCutPaste;
  OxaEventHandler edit;
  OxaEventHandler ok;
  OxaEventHandler cancel;
  Boolean okPressed;     /* Return was typed in the edit field */
  Boolean cancelPressed; /* Escape was typed in the edit field */
} AddUserAndAddressEventHandlers;

typedef struct DestinationEventHandlers {
  ControlKeyFilterUPP jobNameEditKeyStroke;
  ControlEditTextValidationUPP jobNameEditCutPaste;
  ControlKeyFilterUPP messageEditKeyStroke;
  ControlEditTextValidationUPP messageEditCutPaste;
  ControlKeyFilterUPP PINEditKeyStroke;
  ControlEditTextValidationUPP PINEditCutPaste;
  OxaEventHandler delivery;
  OxaEventHandler type;
  OxaEventHandler focusPIN; /* detached at close; nothing is installed in it */
  OxaEventHandler mouseDownWhenInvalidPIN[7];
  OxaEventHandler drawPINEdit;
  OxaEventHandler focusChangedWhenInvalidPIN[70];
  OxaEventHandler drawTypePopup;
  OxaEventHandler addUser;
  OxaEventHandler addAddress;
  OxaEventHandler defaults;
  AddUserAndAddressEventHandlers addWindow;
} DestinationEventHandlers;

/* Attached at open, detached at close; removing twice does nothing. */
OSStatus InstallEventHandlersForDestination(OxaContext context);
OSStatus RemoveEventHandlersForDestination(OxaContext context);
OSStatus InstallEventHandlersForSendAndSave(OxaContext context);
OSStatus InstallEventHandlersForEmailNotification(OxaContext context);
OSStatus RemoveEventHandlersForSendAndSave(OxaContext context);
OSStatus RemoveEventHandlersForEmailNotification(OxaContext context);

/* The e-mail controls follow the type popup and the address list; always 0. */
OSStatus SetEmailNotificationControlsByTypePopupMenu(OxaContext context);

/* Handlers of the tab's controls; user data the OxaContext. */
OSStatus DestinationDeliveryControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationTypeControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationDefaultsControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
/* The "Add" buttons open the add window, or close it (saving their list) when it is open. */
OSStatus DestinationAddUserNameControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationAddAddressControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);

/* The add window. */
OSStatus InstallEventHandlersForDestinationAddUserNameWindow(OxaContext context);
OSStatus InstallEventHandlersForDestinationAddAddressWindow(OxaContext context);
OSStatus RemoveEventHandlersForDestinationAddUserNameWindow(OxaContext context);
OSStatus RemoveEventHandlersForDestinationAddAddressWindow(OxaContext context);
/* "OK" and "Cancel"; user data the button. */
OSStatus DestinationAddUserNameWindowControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationAddAddressWindowControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationAddWindowControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData,
                                                 Boolean addUserName);
/* Key-up in the add window's field: Return and Escape press "OK" and "Cancel"; user data the field. */
OSStatus DestinationAddUserNameWindowEditControlEventHandler(EventHandlerCallRef callRef, EventRef event,
                                                             void *userData);

/* Key filters and text validators of the edit fields. */
ControlKeyFilterResult DestinationDefaultEditControlFilter(ControlRef control, SInt16 *keyCode, SInt16 *charCode,
                                                           EventModifiers *modifiers, int maxChars);
void DestinationDefaultEditControlTextValidator(ControlRef control, int maxChars);
ControlKeyFilterResult DestinationJobNameEditControlFilter(ControlRef control, SInt16 *keyCode, SInt16 *charCode,
                                                           EventModifiers *modifiers);
void DestinationJobNameEditControlTextValidator(ControlRef control);
ControlKeyFilterResult DestinationMessageEditControlFilter(ControlRef control, SInt16 *keyCode, SInt16 *charCode,
                                                           EventModifiers *modifiers);
void DestinationMessageEditControlTextValidator(ControlRef control);
ControlKeyFilterResult DestinationPINEditControlFilter(ControlRef control, SInt16 *keyCode, SInt16 *charCode,
                                                       EventModifiers *modifiers);
void DestinationPINEditControlTextValidator(ControlRef control);
ControlKeyFilterResult DestinationAddUserNameWindowEditControlFilter(ControlRef control, SInt16 *keyCode,
                                                                     SInt16 *charCode, EventModifiers *modifiers);
void DestinationAddUserNameWindowEditControlTextValidator(ControlRef control);
ControlKeyFilterResult DestinationAddAddressWindowEditControlFilter(ControlRef control, SInt16 *keyCode,
                                                                    SInt16 *charCode, EventModifiers *modifiers);
void DestinationAddAddressWindowEditControlTextValidator(ControlRef control);

/* The guard against leaving a bad PIN or a notice without address behind. */
OSStatus InstallEventHandlersForInvalidPINFocus(OxaContext context);
OSStatus RemoveEventHandlersForInvalidPINFocus(OxaContext context);
/* Focus and draw handlers: user data the control. Click handler: user data the OxaContext. */
OSStatus DestinationFocusPINControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationFocusAddressControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationMousePINControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationMouseAddressControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
OSStatus DestinationDrawPINControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);

#endif
