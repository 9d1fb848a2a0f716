// The destination tab's handlers, key filters and text validators, those of its add window, and the guard
// that keeps a bad PIN or a notice without an address from being left behind.

#include "PDEDestinationEvents.h"

#include <cstring>

#include "PDECustomMediaType.h"
#include "PDEDestination.h"
#include "PDEUtilities.h"

// The add window's key-up handler got a key that is neither Return nor Escape.
enum { kOxaAddWindowKeyErr = -9544 };

// Char codes the add-window filter compares against charCode. kModifierKeys masks Command, Shift,
// Option and Control, so Return or Escape counts only when none of these is held.
enum {
  kReturnCharCode = 13,
  kEscapeCharCode = 27,
  kModifierKeys = cmdKey | shiftKey | optionKey | controlKey
};

// The print dialog's controls that the guard watches, by position in its window's root control.
enum {
  // Indices are one-based positions for GetIndexedSubControl. The three button indices are
  // positions inside the kDialogButtons container, not in the root. kGuardedClickControls sizes
  // the guarded array: three popups, three buttons and the tab control make seven.
  kDialogPrinterPopup = 1,
  kDialogPresetsPopup = 4,
  kDialogButtons = 5,
  kDialogPanesPopup = 7,
  kDialogPrintButton = 1,
  kDialogPreviewButton = 3,
  kDialogSaveAsPDFButton = 6,
  kGuardedClickControls = 7
};

// Each list holds one event type, which matches the count of 1 passed with it to
// InstallEventHandlerForOxaEventHandler.
static const EventTypeSpec kDestinationButtonsEventList[] = {{kEventClassControl, kEventControlHit}};
static const EventTypeSpec kDestinationFocusPINEventList[] = {{kEventClassControl, kEventControlSetFocusPart}};
static const EventTypeSpec kDestinationMouseDownEventList[] = {{kEventClassControl, kEventControlClick}};
static const EventTypeSpec kDestinationDrawPINEventList[] = {{kEventClassControl, kEventControlDraw}};
static const EventTypeSpec kAddWindowEditEventList[] = {{kEventClassKeyboard, kEventRawKeyUp}};

// The send-and-save and e-mail controls that get a focus handler of the guard.
static const int kGuardedSendAndSaveControls[] = {kIndexSendAndSaveJobNameEdit, kIndexSendAndSaveUserNamePopup,
                                                  kIndexSendAndSaveUserNameAdd, kIndexSendAndSaveDeliveryPopup,
                                                  kIndexSendAndSavePINEdit, kIndexSendAndSaveDefaults};
// Together with the seven click-guarded controls, these lists fill focusChangedWhenInvalidPIN in
// order, so up to 7 + 6 + 4 = 17 focus records are used.
static const int kGuardedEmailControls[] = {kIndexEmailNotificationTypePopup, kIndexEmailNotificationAddressPopup,
                                            kIndexEmailNotificationAddressAdd, kIndexEmailNotificationMessageEdit};

// Attaches a key filter and a validator to an edit field; on success the caller keeps both to dispose of.
static OSStatus AttachFilterAndValidator(ControlRef edit, ControlKeyFilterProcPtr filter,
                                         ControlEditTextValidationProcPtr validator, ControlKeyFilterUPP *outFilter,
                                         ControlEditTextValidationUPP *outValidator)
{
  // Both UPPs are made before either is set. On any failure both are disposed of here and the out
  // parameters are left untouched, so the caller holds nothing to clean up.
  ControlKeyFilterUPP filterUPP = NewControlKeyFilterUPP(filter);
  ControlEditTextValidationUPP validatorUPP = NewControlEditTextValidationUPP(validator);
  OSStatus status = SetControlData(edit, kControlNoPart, kControlEditTextKeyFilterTag, sizeof filterUPP,
                                   &filterUPP);
  // The validator is attached only after the filter was accepted.
  if (status == noErr)
    status = SetControlData(edit, kControlNoPart, kControlEditTextValidationProcTag, sizeof validatorUPP,
                            &validatorUPP);
  if (status == noErr) {
    *outFilter = filterUPP;
    *outValidator = validatorUPP;
  } else {
    DisposeControlKeyFilterUPP(filterUPP);
    DisposeControlEditTextValidationUPP(validatorUPP);
  }
  return status;
}

// Detaches what AttachFilterAndValidator attached and disposes of it; nothing when it holds nothing.
static void DetachFilterAndValidator(ControlRef edit, ControlKeyFilterUPP *filter,
                                     ControlEditTextValidationUPP *validator)
{
  // The control's tag is cleared before the UPP is disposed of. With a null edit, as when the add
  // window is already gone, only the dispose happens. Resetting the pointers makes a second call
  // do nothing.
  if (*filter != nullptr) {
    ControlKeyFilterUPP none = nullptr;
    if (edit != nullptr)
      SetControlData(edit, kControlNoPart, kControlEditTextKeyFilterTag, sizeof none, &none);
    DisposeControlKeyFilterUPP(*filter);
    *filter = nullptr;
  }
  if (*validator != nullptr) {
    ControlEditTextValidationUPP none = nullptr;
    if (edit != nullptr)
      SetControlData(edit, kControlNoPart, kControlEditTextValidationProcTag, sizeof none, &none);
    DisposeControlEditTextValidationUPP(*validator);
    *validator = nullptr;
  }
}

// Puts the keyboard focus on control: first away from it, then into its first part.
static OSStatus MoveFocus(WindowRef window, ControlRef control)
{
  // Taking the focus off first makes the second call start at the first part, even when the
  // control already held the focus. Both calls can reach the guard's focus handlers, which is why
  // callers lower executeFocusPIN or executeFocusAddress around this.
  OSStatus status = SetKeyboardFocus(window, control, kControlFocusNoPart);
  if (status == noErr)
    status = SetKeyboardFocus(window, control, kControlFocusNextPart);
  return status;
}

// Turns the notice off: type "None", the address and message controls disabled.
static void TurnEmailNotificationOff(OxaCustomContext customContext)
{
  // OxaSetDestinationControlsEnabled takes a first and a last index. Every control from the
  // address label through the message field is disabled, whatever the address list holds.
  ControlRef *email = customContext->controls.itemEmailNotification;
  SetControl32BitValue(email[kIndexEmailNotificationTypePopup], kTypeNone);
  OxaSetDestinationControlsEnabled(email, kIndexEmailNotificationAddressText, kIndexEmailNotificationMessageEdit,
                                   false);
}

// Matches the notice controls to the type popup. With a type other than None, the labels and the
// address Add button are enabled. The address popup and message field are enabled only when the
// address menu exists and holds at least one item. Returns noErr in every case, also when the type
// popup was never created.
OSStatus SetEmailNotificationControlsByTypePopupMenu(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  ControlRef *email = customContext->controls.itemEmailNotification;
  if (email[kIndexEmailNotificationTypePopup] == nullptr)
    return noErr;
  if (GetControl32BitValue(email[kIndexEmailNotificationTypePopup]) == kTypeNone) {
    OxaSetDestinationControlsEnabled(email, kIndexEmailNotificationAddressText, kIndexEmailNotificationMessageEdit,
                                     false);
  } else {
    Boolean hasAddress = customContext->menu.address != nullptr && CountMenuItems(customContext->menu.address) > 0;
    // These two ranges are enabled even with an empty address list, so that an address can still
    // be added through the Add button.
    OxaSetDestinationControlsEnabled(email, kIndexEmailNotificationAddressText, kIndexEmailNotificationAddressText, true);
    OxaSetDestinationControlsEnabled(email, kIndexEmailNotificationAddressAdd, kIndexEmailNotificationMessageText, true);
    OxaSetDestinationControlsEnabled(email, kIndexEmailNotificationAddressPopup, kIndexEmailNotificationAddressPopup,
                                     hasAddress);
    OxaSetDestinationControlsEnabled(email, kIndexEmailNotificationMessageEdit, kIndexEmailNotificationMessageEdit,
                                     hasAddress);
  }
  return noErr;
}

// Runs on a hit on the delivery popup. The PIN label, field and range text are enabled only for
// hold-until-PIN and archive deliveries, and disabled for any other value.
OSStatus DestinationDeliveryControlEventHandler(EventHandlerCallRef /*callRef*/, EventRef /*event*/, void *userData)
{
  OxaCustomContext customContext = static_cast<OxaContext>(userData)->customContext;
  ControlRef *sendAndSave = customContext->controls.itemSendAndSave;
  SInt32 delivery = GetControl32BitValue(sendAndSave[kIndexSendAndSaveDeliveryPopup]);
  OxaSetDestinationControlsEnabled(sendAndSave, kIndexSendAndSavePINText, kIndexSendAndSavePINRangeText,
                                   delivery == kDeliveryHoldUntilPIN || delivery == kDeliveryArchive);
  return noErr;
}

// Reapplies the notice controls after a hit on the type popup.
OSStatus DestinationTypeControlEventHandler(EventHandlerCallRef /*callRef*/, EventRef /*event*/, void *userData)
{
  return SetEmailNotificationControlsByTypePopupMenu(static_cast<OxaContext>(userData));
}

// The item of menu (1 to count) whose text equals entry exactly, or 0.
static MenuItemIndex FindMenuItem(MenuRef menu, CFStringRef entry, UInt16 count, OSStatus *outStatus)
{
  // The loop stops at the first match or at the first failed read. Any failure comes back as
  // memFullErr with found at 0. With count 0 the loop never runs, and 0 comes back with noErr.
  // Compare flags 0 make case count.
  MenuItemIndex found = 0;
  *outStatus = noErr;
  for (MenuItemIndex item = 1; item <= count && found == 0 && *outStatus == noErr; item++) {
    CFStringRef text = nullptr;
    *outStatus = CopyMenuItemTextAsCFString(menu, item, &text);
    if (*outStatus == noErr) {
      if (CFStringCompare(text, entry, 0) == kCFCompareEqualTo)
        found = item;
      CFRelease(text);
    }
  }
  if (*outStatus != noErr)
    *outStatus = memFullErr;
  return found;
}

// Selects entry in the popup when its list holds it, else puts it first (the oldest of a full list goes).
static OSStatus SelectOrInsertEntry(ControlRef popup, MenuRef menu, CFStringRef entry, UInt16 count)
{
  // A failed search neither selects nor inserts, and its status goes back to the caller.
  OSStatus status = noErr;
  MenuItemIndex found = FindMenuItem(menu, entry, count, &status);
  if (status == noErr && found != 0) {
    SetControl32BitValue(popup, found);
    // Redraws at once so the new selection shows while the handler still runs.
    Draw1Control(popup);
  } else if (status == noErr) {
    status = InsertEntryAtTopOfPopup(popup, menu, entry);
  }
  return status;
}

// Runs on a hit on Defaults. It resets the tab's controls and puts the focus in the job name. It
// then selects the login name in the user-name popup, inserting it if it is not listed, and saves
// the list. Each step runs only if all before it succeeded.
OSStatus DestinationDefaultsControlEventHandler(EventHandlerCallRef /*callRef*/, EventRef /*event*/, void *userData)
{
  OxaContext context = static_cast<OxaContext>(userData);
  OxaCustomContext customContext = context->customContext;
  ControlRef jobName = customContext->controls.itemSendAndSave[kIndexSendAndSaveJobNameEdit];
  ControlRef userNamePopup = customContext->controls.itemSendAndSave[kIndexSendAndSaveUserNamePopup];
  MenuRef userNames = customContext->menu.userName;
  // Counted before the reset below, which can change the menu.
  UInt16 count = CountMenuItems(userNames);
  CFStringRef login = nullptr;

  OSStatus status = OxaSetInterfaceControlsForDestinationToDefaults(context);
  if (status == noErr)
    status = MoveFocus(GetControlOwner(jobName), jobName);
  if (status == noErr) {
    // A null name and a failed conversion both end as memFullErr, and then nothing is selected or
    // saved.
    const char *name = GetUserName(nullptr);
    if (name != nullptr)
      login = CFStringCreateWithCString(kCFAllocatorDefault, name, CFStringGetSystemEncoding());
    if (login == nullptr)
      status = memFullErr;
  }
  // The list was read again from the file: only the items it still has are compared.
  if (status == noErr) {
    UInt16 reloaded = CountMenuItems(userNames);
    // Example: with 5 items before the reset and 3 after, only items 1 to 3 are searched. With 2
    // before and 4 after, only items 1 and 2 are searched, and a name found nowhere in them is
    // inserted at the top.
    status = SelectOrInsertEntry(userNamePopup, userNames, login, count < reloaded ? count : reloaded);
  }
  if (status == noErr)
    status = SaveUserNamesAndAddress(context, true);
  // login is released on every path that created it, including failures after its creation.
  if (login != nullptr)
    CFRelease(login);
  return status;
}

// Closes an open add window without taking its text: handlers removed, window disposed of.
static void CloseAddWindow(OxaContext context)
{
  // Handlers are removed while the window still exists, so the edit field's filter and validator
  // can be detached from it. Removal errors are ignored so the window is still disposed of. A null
  // addWindow is what ToggleAddWindow reads as no window open.
  OxaCustomContext customContext = context->customContext;
  if (customContext->printerInfo.addWindow == nullptr)
    return;
  (void)RemoveEventHandlersForDestinationAddUserNameWindow(context);
  HideWindow(customContext->printerInfo.addWindow);
  DisposeWindow(customContext->printerInfo.addWindow);
  customContext->printerInfo.addWindow = nullptr;
}

// The "Add" buttons: open the add window of their kind, or close the open one and save their own list.
static OSStatus ToggleAddWindow(OxaContext context, Boolean addUserName)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = context->customContext;

  // A null addWindow means no window is open, so the same Add button both opens and closes.
  if (customContext->printerInfo.addWindow == nullptr) {
    ControlRef root = nullptr;
    ControlRef edit = nullptr;
    // CreateAddWindow must leave the new window in printerInfo.addWindow, which every later step
    // reads.
    status = CreateAddWindow(context, addUserName);
    if (status == noErr)
      status = addUserName ? InstallEventHandlersForDestinationAddUserNameWindow(context)
                           : InstallEventHandlersForDestinationAddAddressWindow(context);
    // Shown first: a hidden window's field cannot take the focus.
    if (status == noErr) {
      ShowWindow(customContext->printerInfo.addWindow);
      status = GetRootControl(customContext->printerInfo.addWindow, &root);
    }
    if (status == noErr)
      status = GetIndexedSubControl(root, kIndexAddWindowEdit, &edit);
    if (status == noErr)
      status = SetKeyboardFocus(customContext->printerInfo.addWindow, edit, kControlFocusNextPart);
  } else {
    // This branch also runs when the add window's OK or Cancel forwards its hit to this Add
    // button, as in DestinationAddWindowControlEventHandler.
    CloseAddWindow(context);
    status = SaveUserNamesAndAddress(context, addUserName);
  }
  return status;
}

// The send-and-save Add button handler; userData is the context.
OSStatus DestinationAddUserNameControlEventHandler(EventHandlerCallRef /*callRef*/, EventRef /*event*/,
                                                   void *userData)
{
  return ToggleAddWindow(static_cast<OxaContext>(userData), true);
}

// The e-mail Add button handler; it is also called directly by the address guard to open the
// window after a Cancel.
OSStatus DestinationAddAddressControlEventHandler(EventHandlerCallRef /*callRef*/, EventRef /*event*/,
                                                  void *userData)
{
  return ToggleAddWindow(static_cast<OxaContext>(userData), false);
}

// Both add windows install the same handlers; only the button handler and the field's limit differ.
static OSStatus InstallEventHandlersForAddWindow(OxaContext context, Boolean addUserName)
{
  // Both kinds share the single addWindow record set, so only one add window can hold handlers at
  // a time. OK and Cancel each get their own ControlRef as userData, so the shared button handler
  // can tell which was hit. The edit field gets itself, and both kinds use the same key-up
  // handler.
  OxaCustomContext customContext = context->customContext;
  AddUserAndAddressEventHandlers *handlers = &customContext->eventHandlers.destination.addWindow;
  EventHandlerProcPtr buttonHandler =
      addUserName ? DestinationAddUserNameWindowControlEventHandler : DestinationAddAddressWindowControlEventHandler;
  ControlRef root = nullptr;
  ControlRef ok = nullptr;
  ControlRef cancel = nullptr;
  ControlRef edit = nullptr;

  OSStatus status = GetRootControl(customContext->printerInfo.addWindow, &root);
  if (status == noErr)
    status = GetIndexedSubControl(root, kIndexAddWindowOK, &ok);
  if (status == noErr)
    status = GetIndexedSubControl(root, kIndexAddWindowCancel, &cancel);
  if (status == noErr)
    status = GetIndexedSubControl(root, kIndexAddWindowEdit, &edit);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(ok, &handlers->ok, buttonHandler, 1, kDestinationButtonsEventList,
                                                   ok);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(cancel, &handlers->cancel, buttonHandler, 1,
                                                   kDestinationButtonsEventList, cancel);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(edit, &handlers->edit,
                                                   DestinationAddUserNameWindowEditControlEventHandler, 1,
                                                   kAddWindowEditEventList, edit);
  if (status == noErr)
    status = AttachFilterAndValidator(
        edit,
        addUserName ? DestinationAddUserNameWindowEditControlFilter : DestinationAddAddressWindowEditControlFilter,
        addUserName ? DestinationAddUserNameWindowEditControlTextValidator
                    : DestinationAddAddressWindowEditControlTextValidator,
        &handlers->editKeyStroke, &handlers->editCutPaste);
  // The pressed flags are cleared even after a failure, so a Return or Escape left from an earlier
  // window cannot fire at the next key-up.
  handlers->okPressed = false;
  handlers->cancelPressed = false;
  return status;
}

// Installs the user-name variant, with the user-name button handler and length limit.
OSStatus InstallEventHandlersForDestinationAddUserNameWindow(OxaContext context)
{
  return InstallEventHandlersForAddWindow(context, true);
}

// Installs the address variant, with the address button handler and length limit.
OSStatus InstallEventHandlersForDestinationAddAddressWindow(OxaContext context)
{
  return InstallEventHandlersForAddWindow(context, false);
}

// Serves both kinds, since they share the addWindow records. The edit field is looked up only to
// clear its filter and validator. When the window or its root is gone, edit stays null and only
// the UPPs are disposed of. The detach runs even when a handler removal failed.
OSStatus RemoveEventHandlersForDestinationAddUserNameWindow(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  AddUserAndAddressEventHandlers *handlers = &customContext->eventHandlers.destination.addWindow;
  ControlRef root = nullptr;
  ControlRef edit = nullptr;
  if (customContext->printerInfo.addWindow != nullptr &&
      GetRootControl(customContext->printerInfo.addWindow, &root) == noErr)
    (void)GetIndexedSubControl(root, kIndexAddWindowEdit, &edit);

  // Removals stop at the first failure, and that status goes back.
  OSStatus status = RemoveEventHandlerForOxaEventHandler(&handlers->ok);
  if (status == noErr)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->cancel);
  if (status == noErr)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->edit);
  DetachFilterAndValidator(edit, &handlers->editKeyStroke, &handlers->editCutPaste);
  return status;
}

// Both kinds share the same records, so the same removal serves.
OSStatus RemoveEventHandlersForDestinationAddAddressWindow(OxaContext context)
{
  return RemoveEventHandlersForDestinationAddUserNameWindow(context);
}

// Button handler of the user-name window; true picks the user-name popup and list.
OSStatus DestinationAddUserNameWindowControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData)
{
  return DestinationAddWindowControlEventHandler(callRef, event, userData, true);
}

// Button handler of the address window; false picks the address popup and list and turns on the
// address validation.
OSStatus DestinationAddAddressWindowControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData)
{
  return DestinationAddWindowControlEventHandler(callRef, event, userData, false);
}

// Takes the add window's entry into its list: an address entry must be valid; an entry already listed is
// only selected. *outItemHit is the invalid-address alert's answer, 0 when none was shown.
static OSStatus TakeAddWindowEntry(OxaCustomContext customContext, ControlRef edit, Boolean addUserName,
                                   SInt16 *outItemHit)
{
  OSStatus status = noErr;
  ControlRef popup = addUserName ? customContext->controls.itemSendAndSave[kIndexSendAndSaveUserNamePopup]
                                 : customContext->controls.itemEmailNotification[kIndexEmailNotificationAddressPopup];
  MenuRef menu = addUserName ? customContext->menu.userName : customContext->menu.address;
  UInt16 count = CountMenuItems(menu);
  // text is a Pascal string: text[0] is the length and the bytes follow. entryText holds up to 255
  // bytes plus the terminating zero, so any length byte fits. Example: length byte 5 with "alice"
  // gives "alice" and a zero at entryText[5].
  Str255 text = {0};
  char entryText[256];

  // A negative result is an error status and goes back as is.
  long length = GetEditTextText(edit, text);
  if (length < 0)
    return static_cast<OSStatus>(length);
  memcpy(entryText, text + 1, text[0]);
  entryText[text[0]] = '\0';

  // An invalid address is never listed, also when its alert could not be shown.
  if (!addUserName && IsValidAddresses(entryText, true) == 0) {
    (void)HandleInvalidAddress(entryText, outItemHit);
    return noErr;
  }

  // The bytes are read in the system encoding and copied into a mutable string so whitespace can
  // be trimmed. An entry of only spaces trims to empty, and then nothing is selected or inserted
  // while noErr comes back. count was taken before any change to the menu.
  CFStringRef read = CFStringCreateWithCString(kCFAllocatorDefault, entryText, CFStringGetSystemEncoding());
  CFMutableStringRef entry = read != nullptr ? CFStringCreateMutableCopy(kCFAllocatorDefault, 0, read) : nullptr;
  if (entry == nullptr)
    status = memFullErr;
  if (status == noErr) {
    CFStringTrimWhitespace(entry);
    if (CFStringGetLength(entry) > 0)
      status = SelectOrInsertEntry(popup, menu, entry, count);
  }
  if (entry != nullptr)
    CFRelease(entry);
  if (read != nullptr)
    CFRelease(read);
  return status;
}

// userData is the button that was hit, as set by InstallEventHandlersForAddWindow, so the context
// comes from customContextGlobal. Only OK takes the entry. Cancel leaves itemHit at 0 and goes
// straight to closing the window.
OSStatus DestinationAddWindowControlEventHandler(EventHandlerCallRef /*callRef*/, EventRef event, void *userData,
                                                 Boolean addUserName)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = customContextGlobal;
  ControlRef button = static_cast<ControlRef>(userData);
  ControlRef root = nullptr;
  ControlRef ok = nullptr;
  ControlRef edit = nullptr;
  SInt16 itemHit = 0;

  // With no context or no open window, nothing can be acted on.
  if (customContext == nullptr || customContext->printerInfo.addWindow == nullptr)
    return kPMInvalidPDEContext;
  status = GetRootControl(customContext->printerInfo.addWindow, &root);
  if (status == noErr)
    status = GetIndexedSubControl(root, kIndexAddWindowOK, &ok);
  if (status == noErr)
    status = GetIndexedSubControl(root, kIndexAddWindowEdit, &edit);
  if (status == noErr && button == ok)
    status = TakeAddWindowEntry(customContext, edit, addUserName, &itemHit);

  // "Cancel" of the invalid-address alert leaves the window open to correct the entry.
  if (!addUserName && itemHit == kAlertStdAlertOKButton)
    TurnEmailNotificationOff(customContext);
  // Cases: OK with a user name or a valid address leaves itemHit at 0 and closes. OK with an
  // invalid address where the alert's OK is chosen turns the notice off, then closes. The alert's
  // Cancel skips both.
  if (itemHit != kAlertStdAlertCancelButton) {
    // The pane's "Add" button closes the window (which holds this handler) and saves the list.
    ControlRef add = addUserName ? customContext->controls.itemSendAndSave[kIndexSendAndSaveUserNameAdd]
                                 : customContext->controls.itemEmailNotification[kIndexEmailNotificationAddressAdd];
    // The same event is forwarded, so the Add button's handler runs ToggleAddWindow and takes its
    // close branch. When both steps fail, the entry's status wins over the send's.
    OSStatus sent = SendEventToEventTarget(event, GetControlEventTarget(add));
    if (status == noErr)
      status = sent;
  }
  return status;
}

// Runs on every raw key-up in either add window's field. At key-down the filter only recorded
// Return or Escape; here a control-hit event is built and sent to OK or Cancel, so the button path
// runs as for a click. Cancel wins when both flags are set. Any other key-up returns
// kOxaAddWindowKeyErr and presses nothing.
OSStatus DestinationAddUserNameWindowEditControlEventHandler(EventHandlerCallRef /*callRef*/, EventRef /*event*/,
                                                             void *userData)
{
  OxaCustomContext customContext = customContextGlobal;
  if (customContext == nullptr)
    return kPMInvalidPDEContext;
  AddUserAndAddressEventHandlers *handlers = &customContext->eventHandlers.destination.addWindow;
  if (!handlers->okPressed && !handlers->cancelPressed)
    return kOxaAddWindowKeyErr;

  ControlRef edit = static_cast<ControlRef>(userData);
  ControlRef root = nullptr;
  ControlRef button = nullptr;
  EventRef hit = nullptr;
  OSStatus status = GetRootControl(GetControlOwner(edit), &root);
  if (status == noErr)
    status = GetIndexedSubControl(root, handlers->cancelPressed ? kIndexAddWindowCancel : kIndexAddWindowOK, &button);
  // Cleared before sending, so one key press gives one hit even though the send may close the
  // window.
  handlers->okPressed = false;
  handlers->cancelPressed = false;
  if (status == noErr)
    status = CreateEvent(kCFAllocatorDefault, kEventClassControl, kEventControlHit, 0, kEventAttributeNone, &hit);
  if (status == noErr)
    status = SetEventParameter(hit, kEventParamDirectObject, typeControlRef, sizeof button, &button);
  // The window may be gone when this returns.
  if (status == noErr)
    status = SendEventToEventTarget(hit, GetControlEventTarget(button));
  // The event was created here, so it is released here on every path after creation.
  if (hit != nullptr)
    ReleaseEvent(hit);
  return status;
}

// Whether the key only edits or moves in the field: Backspace and the four arrows.
static bool IsEditingKey(SInt16 charCode)
{
  // The range test depends on the four arrow codes running consecutively from kLeftArrow to
  // kDownArrow.
  return charCode == kBackspace || (charCode >= kLeftArrow && charCode <= kDownArrow);
}

// How many bytes the field holds, and whether a selection of at least one byte is active.
static Size FieldLength(ControlRef control, bool *outHasSelection)
{
  // If a call fails, length stays 0 and the selection empty, so the key is judged as for an empty
  // field.
  Size length = 0;
  ControlEditTextSelectionRec selection = {0, 0};
  GetControlDataSize(control, kControlNoPart, kControlEditTextTextTag, &length);
  GetControlData(control, kControlNoPart, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
  *outHasSelection = selection.selEnd - selection.selStart >= 1;
  return length;
}

// A typed key passes while the field holds fewer than maxChars bytes, or when a selection is
// active that the key will replace. Example with maxChars 10: at 9 bytes a key passes; at 10 bytes
// it is blocked unless at least one byte is selected. The count is in bytes, not characters.
ControlKeyFilterResult DestinationDefaultEditControlFilter(ControlRef control, SInt16 * /*keyCode*/,
                                                           SInt16 *charCode, EventModifiers * /*modifiers*/,
                                                           int maxChars)
{
  if (IsEditingKey(*charCode))
    return kControlKeyFilterPassKey;
  bool hasSelection = false;
  Size length = FieldLength(control, &hasSelection);
  return length < maxChars || hasSelection ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
}

// Runs after a cut or paste. The text is read into a buffer of kMaxMessageLength bytes, cut to
// maxChars bytes and to the buffer's size, then set back. Example: maxChars 20 and 25 bytes pasted
// set back the first 20. A failed read leaves the field as it was.
void DestinationDefaultEditControlTextValidator(ControlRef control, int maxChars)
{
  char text[kMaxMessageLength];
  Size actualSize = 0;
  if (GetControlData(control, kControlNoPart, kControlEditTextTextTag, sizeof text, text, &actualSize) != noErr)
    return;
  Size kept = actualSize < maxChars ? actualSize : maxChars;
  if (kept > static_cast<Size>(sizeof text))
    kept = sizeof text;
  SetControlData(control, kControlNoPart, kControlEditTextTextTag, kept, text);
  Size after = 0;
  GetControlDataSize(control, kControlNoPart, kControlEditTextTextTag, &after);
  if (after > kept && kept > 0)
    SetControlData(control, kControlNoPart, kControlEditTextTextTag, kept - 1, text);
  Draw1Control(control);
}

// The job-name field is limited to kMaxJobNameLength bytes.
ControlKeyFilterResult DestinationJobNameEditControlFilter(ControlRef control, SInt16 *keyCode, SInt16 *charCode,
                                                           EventModifiers *modifiers)
{
  return DestinationDefaultEditControlFilter(control, keyCode, charCode, modifiers, kMaxJobNameLength);
}

// Cuts pasted job-name text to kMaxJobNameLength bytes.
void DestinationJobNameEditControlTextValidator(ControlRef control)
{
  DestinationDefaultEditControlTextValidator(control, kMaxJobNameLength);
}

// The message field is limited to kMaxMessageLength bytes, the size of the validator's buffer.
ControlKeyFilterResult DestinationMessageEditControlFilter(ControlRef control, SInt16 *keyCode, SInt16 *charCode,
                                                           EventModifiers *modifiers)
{
  return DestinationDefaultEditControlFilter(control, keyCode, charCode, modifiers, kMaxMessageLength);
}

void DestinationMessageEditControlTextValidator(ControlRef control)
{
  DestinationDefaultEditControlTextValidator(control, kMaxMessageLength);
}

// Only digits pass, and only while fewer than kMaxPINLength are held or while a selection is
// active that the key will replace. Backspace and the arrows always pass. A letter is blocked even
// in an empty field.
ControlKeyFilterResult DestinationPINEditControlFilter(ControlRef control, SInt16 * /*keyCode*/, SInt16 *charCode,
                                                       EventModifiers * /*modifiers*/)
{
  if (IsEditingKey(*charCode))
    return kControlKeyFilterPassKey;
  bool hasSelection = false;
  Size length = FieldLength(control, &hasSelection);
  if ((length < kMaxPINLength || hasSelection) && *charCode >= '0' && *charCode <= '9')
    return kControlKeyFilterPassKey;
  return kControlKeyFilterBlockKey;
}

// After a paste, the non-digits are stripped and the Pascal length byte is cut to kMaxPINLength,
// which drops the tail. Example: a pasted "a1b2" becomes "12". The true flag redraws the field.
void DestinationPINEditControlTextValidator(ControlRef control)
{
  Str255 pin = {0};
  if (GetEditTextText(control, pin) < 0)
    return;
  RemoveNonNumericCharacters(pin);
  if (pin[0] > kMaxPINLength)
    pin[0] = kMaxPINLength;
  SetEditTextText(control, pin, true);
}

// Return and Escape without a modifier key press "OK" and "Cancel" at key-up; other keys are limited.
static ControlKeyFilterResult AddWindowEditControlFilter(ControlRef control, SInt16 *keyCode, SInt16 *charCode,
                                                         EventModifiers *modifiers, int maxChars)
{
  OxaCustomContext customContext = customContextGlobal;
  // Return and Escape are blocked so they never enter the text. Here only a flag is set, and the
  // key-up handler presses the button. With a modifier held, or with no global context, they go to
  // the default filter and its length limit.
  if (customContext != nullptr && (*modifiers & kModifierKeys) == 0 &&
      (*charCode == kReturnCharCode || *charCode == kEscapeCharCode)) {
    AddUserAndAddressEventHandlers *handlers = &customContext->eventHandlers.destination.addWindow;
    if (*charCode == kReturnCharCode)
      handlers->okPressed = true;
    else
      handlers->cancelPressed = true;
    return kControlKeyFilterBlockKey;
  }
  return DestinationDefaultEditControlFilter(control, keyCode, charCode, modifiers, maxChars);
}

ControlKeyFilterResult DestinationAddUserNameWindowEditControlFilter(ControlRef control, SInt16 *keyCode,
                                                                     SInt16 *charCode, EventModifiers *modifiers)
{
  // The user-name field is limited to kMaxUserNameLength bytes.
  return AddWindowEditControlFilter(control, keyCode, charCode, modifiers, kMaxUserNameLength);
}

// Pasted user-name text is cut to kMaxUserNameLength bytes.
void DestinationAddUserNameWindowEditControlTextValidator(ControlRef control)
{
  DestinationDefaultEditControlTextValidator(control, kMaxUserNameLength);
}

ControlKeyFilterResult DestinationAddAddressWindowEditControlFilter(ControlRef control, SInt16 *keyCode,
                                                                    SInt16 *charCode, EventModifiers *modifiers)
{
  // The address field is limited to kMaxAddressEntryLength bytes.
  return AddWindowEditControlFilter(control, keyCode, charCode, modifiers, kMaxAddressEntryLength);
}

// Pasted address text is cut to kMaxAddressEntryLength bytes.
void DestinationAddAddressWindowEditControlTextValidator(ControlRef control)
{
  DestinationDefaultEditControlTextValidator(control, kMaxAddressEntryLength);
}

// The steps run in order: job-name filter, Add button, delivery popup, PIN filter, Defaults, then
// the guard. Each step runs only if all before it succeeded. RemoveEventHandlersForSendAndSave
// takes down the same records.
OSStatus InstallEventHandlersForSendAndSave(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  DestinationEventHandlers *handlers = &customContext->eventHandlers.destination;
  ControlRef *sendAndSave = customContext->controls.itemSendAndSave;

  OSStatus status = AttachFilterAndValidator(sendAndSave[kIndexSendAndSaveJobNameEdit],
                                             DestinationJobNameEditControlFilter,
                                             DestinationJobNameEditControlTextValidator,
                                             &handlers->jobNameEditKeyStroke, &handlers->jobNameEditCutPaste);
  if (status == noErr) {
    status = InstallEventHandlerForOxaEventHandler(sendAndSave[kIndexSendAndSaveUserNameAdd], &handlers->addUser,
                                                   DestinationAddUserNameControlEventHandler, 1,
                                                   kDestinationButtonsEventList, context);
    // No add window is open yet, so the first hit on Add opens one.
    customContext->printerInfo.addWindow = nullptr;
  }
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(sendAndSave[kIndexSendAndSaveDeliveryPopup], &handlers->delivery,
                                                   DestinationDeliveryControlEventHandler, 1,
                                                   kDestinationButtonsEventList, context);
  if (status == noErr)
    status = AttachFilterAndValidator(sendAndSave[kIndexSendAndSavePINEdit], DestinationPINEditControlFilter,
                                      DestinationPINEditControlTextValidator, &handlers->PINEditKeyStroke,
                                      &handlers->PINEditCutPaste);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(sendAndSave[kIndexSendAndSaveDefaults], &handlers->defaults,
                                                   DestinationDefaultsControlEventHandler, 1,
                                                   kDestinationButtonsEventList, context);
  if (status == noErr)
    status = InstallEventHandlersForInvalidPINFocus(context);
  return status;
}

// The steps run in order: type popup, address Add button, then the message filter. Each runs only
// if the ones before it succeeded.
OSStatus InstallEventHandlersForEmailNotification(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  DestinationEventHandlers *handlers = &customContext->eventHandlers.destination;
  ControlRef *email = customContext->controls.itemEmailNotification;

  OSStatus status = InstallEventHandlerForOxaEventHandler(email[kIndexEmailNotificationTypePopup], &handlers->type,
                                                          DestinationTypeControlEventHandler, 1,
                                                          kDestinationButtonsEventList, context);
  if (status == noErr) {
    status = InstallEventHandlerForOxaEventHandler(email[kIndexEmailNotificationAddressAdd], &handlers->addAddress,
                                                   DestinationAddAddressControlEventHandler, 1,
                                                   kDestinationButtonsEventList, context);
    // As for send-and-save, the first hit on Add opens a window.
    customContext->printerInfo.addWindow = nullptr;
  }
  if (status == noErr)
    status = AttachFilterAndValidator(email[kIndexEmailNotificationMessageEdit], DestinationMessageEditControlFilter,
                                      DestinationMessageEditControlTextValidator, &handlers->messageEditKeyStroke,
                                      &handlers->messageEditCutPaste);
  return status;
}

OSStatus InstallEventHandlersForDestination(OxaContext context)
{
  // A tab that was not built has nothing to attach to.
  if (!OxaDestinationControlsExist(context->customContext))
    return noErr;
  // The e-mail handlers are installed only if send-and-save, guard included, succeeded.
  OSStatus status = InstallEventHandlersForSendAndSave(context);
  if (status == noErr)
    status = InstallEventHandlersForEmailNotification(context);
  return status;
}

OSStatus RemoveEventHandlersForSendAndSave(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  DestinationEventHandlers *handlers = &customContext->eventHandlers.destination;
  ControlRef *sendAndSave = customContext->controls.itemSendAndSave;

  // The job-name filter is detached first, whatever the later removals do.
  DetachFilterAndValidator(sendAndSave[kIndexSendAndSaveJobNameEdit], &handlers->jobNameEditKeyStroke,
                           &handlers->jobNameEditCutPaste);
  OSStatus status = RemoveEventHandlerForOxaEventHandler(&handlers->addUser);
  if (status == noErr)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->delivery);
  if (status == noErr)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->focusPIN);
  // The PIN filter is detached and the guard removed only after the earlier removals succeeded.
  if (status == noErr) {
    DetachFilterAndValidator(sendAndSave[kIndexSendAndSavePINEdit], &handlers->PINEditKeyStroke,
                             &handlers->PINEditCutPaste);
    status = RemoveEventHandlersForInvalidPINFocus(context);
  }
  if (status == noErr)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->defaults);
  return status;
}

OSStatus RemoveEventHandlersForEmailNotification(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  DestinationEventHandlers *handlers = &customContext->eventHandlers.destination;

  // Removals stop at the first failure; the message filter is detached only when both removals
  // succeeded.
  OSStatus status = RemoveEventHandlerForOxaEventHandler(&handlers->type);
  if (status == noErr)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->addAddress);
  if (status == noErr)
    DetachFilterAndValidator(customContext->controls.itemEmailNotification[kIndexEmailNotificationMessageEdit],
                             &handlers->messageEditKeyStroke, &handlers->messageEditCutPaste);
  return status;
}

OSStatus RemoveEventHandlersForDestination(OxaContext context)
{
  // An add window left open would call into a context that is about to go: it closes with the pane.
  CloseAddWindow(context);
  // The e-mail handlers are removed only if send-and-save removal succeeded.
  OSStatus status = RemoveEventHandlersForSendAndSave(context);
  if (status == noErr)
    status = RemoveEventHandlersForEmailNotification(context);
  return status;
}

// Installs the guard. A click handler goes on each of the seven dialog controls, and a focus
// handler on those seven plus the listed send-and-save and e-mail controls. Draw handlers go on
// the PIN field and the type popup. Click handlers get the context as userData. Focus and draw
// handlers get their own control and reach the context through customContextGlobal.
OSStatus InstallEventHandlersForInvalidPINFocus(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  OxaPrinterInfo *printerInfo = &customContext->printerInfo;
  DestinationEventHandlers *handlers = &customContext->eventHandlers.destination;
  ControlRef root = nullptr;
  ControlRef buttons = nullptr;
  ControlRef guarded[kGuardedClickControls] = {};
  SInt32 count = 0;

  // The dialog's own controls are found in the window that holds the pane.
  OSStatus status = GetRootControl(GetControlOwner(customContext->tabControl), &root);
  // A failed lookup stops every install below.
  if (status == noErr)
    status = GetIndexedSubControl(root, kDialogPrinterPopup, &guarded[0]);
  if (status == noErr)
    status = GetIndexedSubControl(root, kDialogPresetsPopup, &guarded[1]);
  if (status == noErr)
    status = GetIndexedSubControl(root, kDialogPanesPopup, &guarded[2]);
  if (status == noErr)
    status = GetIndexedSubControl(root, kDialogButtons, &buttons);
  if (status == noErr)
    status = GetIndexedSubControl(buttons, kDialogPrintButton, &guarded[3]);
  if (status == noErr)
    status = GetIndexedSubControl(buttons, kDialogPreviewButton, &guarded[4]);
  if (status == noErr)
    status = GetIndexedSubControl(buttons, kDialogSaveAsPDFButton, &guarded[5]);
  // The tab control is the seventh guarded control and is set even when a lookup failed.
  guarded[6] = customContext->tabControl;

  // Each guarded control's focus handler takes the next free record.
  auto installFocusGuard = [&](ControlRef control) {
    if (status == noErr)
      status = InstallEventHandlerForOxaEventHandler(control, &handlers->focusChangedWhenInvalidPIN[count],
                                                     DestinationFocusPINControlEventHandler, 1,
                                                     kDestinationFocusPINEventList, control);
    if (status == noErr)
      count++;
  };
  // mouseDownWhenInvalidPIN[i] pairs with guarded[i], and each control gets its click handler
  // before its focus handler.
  for (int i = 0; i < kGuardedClickControls && status == noErr; i++) {
    status = InstallEventHandlerForOxaEventHandler(guarded[i], &handlers->mouseDownWhenInvalidPIN[i],
                                                   DestinationMousePINControlEventHandler, 1,
                                                   kDestinationMouseDownEventList, context);
    // Example: if the tenth focus install fails, count stays 9, and the removal later walks
    // records 0 to 8.
    installFocusGuard(guarded[i]);
  }
  for (int index : kGuardedSendAndSaveControls)
    installFocusGuard(customContext->controls.itemSendAndSave[index]);
  for (int index : kGuardedEmailControls)
    installFocusGuard(customContext->controls.itemEmailNotification[index]);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(
        customContext->controls.itemSendAndSave[kIndexSendAndSavePINEdit], &handlers->drawPINEdit,
        DestinationDrawPINControlEventHandler, 1, kDestinationDrawPINEventList,
        customContext->controls.itemSendAndSave[kIndexSendAndSavePINEdit]);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(
        customContext->controls.itemEmailNotification[kIndexEmailNotificationTypePopup], &handlers->drawTypePopup,
        DestinationDrawPINControlEventHandler, 1, kDestinationDrawPINEventList,
        customContext->controls.itemEmailNotification[kIndexEmailNotificationTypePopup]);

  // Stored even after a failure, so the removal touches only the focus records that were
  // installed.
  printerInfo->handledControlsForPINFocus = count;
  // Both checks start armed and no refocus is pending, with the draw counters at zero.
  printerInfo->executeFocusPIN = true;
  printerInfo->executeFocusAddress = true;
  printerInfo->setFocusOnPINWhenRedraw = false;
  printerInfo->setFocusOnAddressWhenRedraw = false;
  printerInfo->setFocusOnPINWhenRedrawCounter = 0;
  printerInfo->setFocusOnAddressWhenRedrawCounter = 0;
  return status;
}

// Removals stop at the first failure. handledControlsForPINFocus is reset only after every focus
// record was removed, so a later call walks them again.
OSStatus RemoveEventHandlersForInvalidPINFocus(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  DestinationEventHandlers *handlers = &customContext->eventHandlers.destination;
  OSStatus status = noErr;

  for (int i = 0; i < kGuardedClickControls && status == noErr; i++)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->mouseDownWhenInvalidPIN[i]);
  for (SInt32 i = 0; i < customContext->printerInfo.handledControlsForPINFocus && status == noErr; i++)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->focusChangedWhenInvalidPIN[i]);
  if (status == noErr)
    customContext->printerInfo.handledControlsForPINFocus = 0;
  if (status == noErr)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->drawPINEdit);
  if (status == noErr)
    status = RemoveEventHandlerForOxaEventHandler(&handlers->drawTypePopup);
  return status;
}

// Whether control is one of the first count controls.
static bool IsOneOf(ControlRef control, const ControlRef *controls, size_t count)
{
  // Null entries never match, so a null control, such as a click over no control, matches nothing
  // and goes through the checks.
  for (size_t i = 0; i < count; i++)
    if (controls[i] != nullptr && controls[i] == control)
      return true;
  return false;
}

// Whether the guard lets a focus move to control pass without the PIN check (forPIN) or the address check.
static bool FocusPassesCheck(OxaCustomContext customContext, ControlRef control, bool forPIN)
{
  const ControlRef *sendAndSave = customContext->controls.itemSendAndSave;
  const ControlRef *email = customContext->controls.itemEmailNotification;
  if (forPIN) {
    const ControlRef passing[] = {sendAndSave[kIndexSendAndSavePINEdit], sendAndSave[kIndexSendAndSaveDeliveryPopup],
                                  sendAndSave[kIndexSendAndSaveDefaults]};
    // Passing controls for the PIN check: the PIN field itself, the delivery popup and Defaults. 3
    // is the array's length.
    return IsOneOf(control, passing, 3);
  }
  const ControlRef passing[] = {email[kIndexEmailNotificationTypePopup], email[kIndexEmailNotificationAddressPopup],
                                email[kIndexEmailNotificationAddressAdd], sendAndSave[kIndexSendAndSaveDefaults]};
  // Passing controls for the address check: the type and address popups, the address Add button
  // and Defaults. 4 is the array's length.
  return IsOneOf(control, passing, 4);
}

// Whether a click on control passes without the PIN check (forPIN) or the address check: the labels, the
// group, "Defaults" and the tab's own panes always; the delivery popup and PIN field skip only the PIN
// check, the type and address popups and the address "Add" button only the address check.
static bool ClickPassesCheck(OxaCustomContext customContext, ControlRef control, bool forPIN)
{
  const ControlRef *sendAndSave = customContext->controls.itemSendAndSave;
  const ControlRef *email = customContext->controls.itemEmailNotification;
  ControlRef tabItem = nullptr;
  ControlRef userPane = nullptr;
  // The tab's destination item and its first subcontrol are looked up on each call. If a lookup
  // fails, the control stays null and matches nothing.
  if (GetIndexedSubControl(customContext->tabControl, OxaDestinationTabNumber(customContext), &tabItem) == noErr)
    (void)GetIndexedSubControl(tabItem, 1, &userPane);
  const ControlRef always[] = {sendAndSave[kIndexSendAndSaveJobNameText], sendAndSave[kIndexSendAndSaveUserNameText],
                               sendAndSave[kIndexSendAndSaveDeliveryText], sendAndSave[kIndexSendAndSavePINText],
                               sendAndSave[kIndexSendAndSavePINRangeText], sendAndSave[kIndexSendAndSaveDefaults],
                               email[kIndexEmailNotificationGroup],        email[kIndexEmailNotificationTypeText],
                               email[kIndexEmailNotificationAddressText],  email[kIndexEmailNotificationMessageText],
                               tabItem,                                    userPane};
  if (IsOneOf(control, always, sizeof always / sizeof *always))
    return true;
  if (forPIN) {
    const ControlRef passing[] = {sendAndSave[kIndexSendAndSaveDeliveryPopup], sendAndSave[kIndexSendAndSavePINEdit]};
    return IsOneOf(control, passing, 2);
  }
  const ControlRef passing[] = {email[kIndexEmailNotificationTypePopup], email[kIndexEmailNotificationAddressPopup],
                                email[kIndexEmailNotificationAddressAdd]};
  return IsOneOf(control, passing, 3);
}

// The control under the mouse of a click, in the window of the clicked control; null when none.
static ControlRef ControlUnderClick(EventRef event)
{
  // The event's location is taken as global. Subtracting the content region's top-left corner
  // makes it local to the window, as FindControlUnderMouse takes it. Example: content at left 100,
  // top 50 and a click at h 130, v 70 give h 30, v 20. A missing parameter or window gives null.
  ControlRef clicked = nullptr;
  Point where = {0, 0};
  Rect content;
  ControlPartCode part = kControlNoPart;
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof clicked, nullptr, &clicked) !=
          noErr ||
      GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) != noErr)
    return nullptr;
  WindowRef window = GetControlOwner(clicked);
  if (window == nullptr || GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
    return nullptr;
  where.h = static_cast<short>(where.h - content.left);
  where.v = static_cast<short>(where.v - content.top);
  return FindControlUnderMouse(where, window, &part);
}

// Whether the address check finds a notice asked for with no address to send it to.
static bool NoticeWithoutAddress(OxaCustomContext customContext)
{
  // True only when the address menu is empty and the type popup is not None.
  ControlRef type = customContext->controls.itemEmailNotification[kIndexEmailNotificationTypePopup];
  return CountMenuItems(customContext->menu.address) == 0 && GetControl32BitValue(type) != kTypeNone;
}

// Focus handler on every guarded control. It runs the PIN check, then hands on to the address
// check. userData is the control gaining the focus. A local context block wraps
// customContextGlobal for CheckIfInvalidPIN.
OSStatus DestinationFocusPINControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData)
{
  OxaCustomContext customContext = customContextGlobal;
  if (customContext == nullptr)
    return CallNextEventHandler(callRef, event);
  OxaPrinterInfo *printerInfo = &customContext->printerInfo;
  OxaContextBlock context = {nullptr, customContext, true};
  ControlRef control = static_cast<ControlRef>(userData);
  ControlRef pin = customContext->controls.itemSendAndSave[kIndexSendAndSavePINEdit];
  WindowRef window = GetControlOwner(control);
  ControlRef focused = nullptr;
  SInt16 itemHit = 0;

  // Only a control gaining the focus is checked: while it moves, the holder is told first.
  GetKeyboardFocus(window, &focused);
  // Passing controls, and windows that still have a focus holder, go straight on to the address
  // check.
  if (FocusPassesCheck(customContext, control, true) || focused != nullptr)
    return DestinationFocusAddressControlEventHandler(callRef, event, userData);

  // executeFocusPIN is lowered while the guard itself moves the focus. itemHit then stays 0, and
  // that move raises no second alert.
  if (printerInfo->executeFocusPIN)
    (void)CheckIfInvalidPIN(&context, &itemHit);
  // On Cancel the focus goes back to the PIN now, and setFocusOnPINWhenRedraw asks the draw
  // handler to do it again after the redraws. The event is not passed on, and the address check is
  // skipped.
  if (itemHit == kAlertStdAlertCancelButton) {
    printerInfo->setFocusOnPINWhenRedraw = true;
    printerInfo->executeFocusPIN = false;
    OSStatus status = MoveFocus(GetControlOwner(pin), pin);
    printerInfo->executeFocusPIN = true;
    return status;
  }
  // On OK the field gets the fixed fallback PIN without a redraw, and the address check still
  // runs.
  if (itemHit == kAlertStdAlertOKButton) {
    Str255 fallback = {4, '3', '8', '6', '1'};
    SetEditTextText(pin, fallback, false);
  }
  return DestinationFocusAddressControlEventHandler(callRef, event, userData);
}

// Same shape as the PIN handler, for the address check. On Cancel the add-address window opens
// through the Add button's handler, called with a local context block. A refocus on the type popup
// is also asked of the draw handler. On OK the notice is turned off. executeFocusAddress gates
// only the alert.
OSStatus DestinationFocusAddressControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData)
{
  OxaCustomContext customContext = customContextGlobal;
  if (customContext == nullptr)
    return CallNextEventHandler(callRef, event);
  OxaPrinterInfo *printerInfo = &customContext->printerInfo;
  ControlRef control = static_cast<ControlRef>(userData);
  ControlRef focused = nullptr;
  SInt16 itemHit = 0;
  char noAddress[] = "";

  GetKeyboardFocus(GetControlOwner(control), &focused);
  if (FocusPassesCheck(customContext, control, false) || focused != nullptr)
    return CallNextEventHandler(callRef, event);
  if (printerInfo->executeFocusAddress && NoticeWithoutAddress(customContext))
    (void)DisplayInvalidEmailAddress(noAddress, &itemHit);
  if (itemHit == kAlertStdAlertCancelButton) {
    OxaContextBlock context = {nullptr, customContext, true};
    printerInfo->executeFocusAddress = false;
    printerInfo->setFocusOnAddressWhenRedraw = true;
    // executeFocusAddress stays low while the window opens, so the focus moves this causes raise
    // no alert.
    OSStatus status = DestinationAddAddressControlEventHandler(callRef, event, &context);
    printerInfo->executeFocusAddress = true;
    return status;
  }
  if (itemHit == kAlertStdAlertOKButton)
    TurnEmailNotificationOff(customContext);
  return CallNextEventHandler(callRef, event);
}

// Click handler on the dialog's three popups, its three buttons and the tab control; userData is
// the context. The control under the mouse decides whether the check runs, not the control that
// holds the handler. So clicks inside the tab on passing controls get through.
OSStatus DestinationMousePINControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData)
{
  OxaContext context = static_cast<OxaContext>(userData);
  OxaCustomContext customContext = context->customContext;
  ControlRef pin = customContext->controls.itemSendAndSave[kIndexSendAndSavePINEdit];
  SInt16 itemHit = 0;

  if (ClickPassesCheck(customContext, ControlUnderClick(event), true))
    return DestinationMouseAddressControlEventHandler(callRef, event, userData);

  (void)CheckIfInvalidPIN(context, &itemHit);
  // On Cancel the click is swallowed, because the next handler is not called. The focus moves to
  // the PIN only when it is elsewhere, with the focus check lowered so no second alert comes.
  if (itemHit == kAlertStdAlertCancelButton) {
    // The click does nothing: the user goes back to the PIN.
    OSStatus status = noErr;
    WindowRef window = GetControlOwner(pin);
    ControlRef focused = nullptr;
    GetKeyboardFocus(window, &focused);
    if (focused != pin) {
      customContext->printerInfo.executeFocusPIN = false;
      status = MoveFocus(window, pin);
      customContext->printerInfo.executeFocusPIN = true;
    }
    return status;
  }
  // On OK the fallback PIN is set with a redraw, and the address check runs for the same click.
  if (itemHit == kAlertStdAlertOKButton) {
    Str255 fallback = {4, '3', '8', '6', '1'};
    SetEditTextText(pin, fallback, true);
  }
  return DestinationMouseAddressControlEventHandler(callRef, event, userData);
}

// Unlike the focus variant, this address check has no executeFocusAddress gate and runs on every
// click that does not pass.
OSStatus DestinationMouseAddressControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData)
{
  OxaContext context = static_cast<OxaContext>(userData);
  OxaCustomContext customContext = context->customContext;
  OxaPrinterInfo *printerInfo = &customContext->printerInfo;
  SInt16 itemHit = 0;
  char noAddress[] = "";

  if (ClickPassesCheck(customContext, ControlUnderClick(event), false))
    return CallNextEventHandler(callRef, event);
  if (NoticeWithoutAddress(customContext))
    (void)DisplayInvalidEmailAddress(noAddress, &itemHit);
  // On Cancel the window's focus is cleared. Then the add-address window opens as for a hit on its
  // Add button, and the click itself is not passed on.
  if (itemHit == kAlertStdAlertCancelButton) {
    printerInfo->executeFocusAddress = false;
    printerInfo->setFocusOnAddressWhenRedraw = true;
    ClearKeyboardFocus(GetControlOwner(customContext->tabControl));
    OSStatus status = DestinationAddAddressControlEventHandler(callRef, event, context);
    printerInfo->executeFocusAddress = true;
    return status;
  }
  if (itemHit == kAlertStdAlertOKButton)
    TurnEmailNotificationOff(customContext);
  return CallNextEventHandler(callRef, event);
}

// Installed on both the PIN field and the type popup, so a draw of either advances both pending
// counters. While a request is pending, a draw that finds the counter below its mark raises it by
// one. The draw that finds 1 for the PIN, or 5 for the address, moves the focus and resets. The
// draw itself is always passed on.
OSStatus DestinationDrawPINControlEventHandler(EventHandlerCallRef callRef, EventRef event, void * /*userData*/)
{
  OxaCustomContext customContext = customContextGlobal;
  if (customContext == nullptr)
    return CallNextEventHandler(callRef, event);
  OxaPrinterInfo *printerInfo = &customContext->printerInfo;
  ControlRef pin = customContext->controls.itemSendAndSave[kIndexSendAndSavePINEdit];
  ControlRef type = customContext->controls.itemEmailNotification[kIndexEmailNotificationTypePopup];

  // After a "Cancel", the focus goes back on the second draw (PIN) or the sixth (address).
  if (printerInfo->setFocusOnPINWhenRedraw && printerInfo->setFocusOnPINWhenRedrawCounter == 1) {
    printerInfo->setFocusOnPINWhenRedraw = false;
    printerInfo->setFocusOnPINWhenRedrawCounter = 0;
    // Each move lowers its own check flag, so the focus handlers raise no alert for it.
    printerInfo->executeFocusPIN = false;
    (void)MoveFocus(GetControlOwner(pin), pin);
    printerInfo->executeFocusPIN = true;
  } else if (printerInfo->setFocusOnPINWhenRedraw) {
    printerInfo->setFocusOnPINWhenRedrawCounter++;
  }
  if (printerInfo->setFocusOnAddressWhenRedraw && printerInfo->setFocusOnAddressWhenRedrawCounter == 5) {
    printerInfo->setFocusOnAddressWhenRedraw = false;
    printerInfo->setFocusOnAddressWhenRedrawCounter = 0;
    printerInfo->executeFocusAddress = false;
    // The focus is cleared first, so the next move lands on the type popup even if it already held
    // the focus.
    ClearKeyboardFocus(GetControlOwner(type));
    (void)MoveFocus(GetControlOwner(type), type);
    printerInfo->executeFocusAddress = true;
  } else if (printerInfo->setFocusOnAddressWhenRedraw) {
    printerInfo->setFocusOnAddressWhenRedrawCounter++;
  }
  return CallNextEventHandler(callRef, event);
}
