// Handlers of the tab control, the Print button and the custom media type tab.

#include "PDEEvents.h"

#include <cstring>
#include <iterator>

#include "PDEUtilities.h"

// Creates a callback wrapper and installs it on the control's event target, with data as the user
// data of every call. Only on success are the handler and the wrapper stored in eventHandler. On
// failure the wrapper is disposed of and eventHandler keeps whatever it held before.
OSStatus InstallEventHandlerForOxaEventHandler(ControlRef control, OxaEventHandler *eventHandler,
                                               EventHandlerProcPtr callback, ItemCount typeEventCount,
                                               const EventTypeSpec *typeEvent, void *data)
{
  OSStatus status = noErr;
  EventHandlerRef handlerRef = nullptr;
  EventHandlerUPP handlerUPP = NewEventHandlerUPP(callback);

  status = InstallEventHandler(GetControlEventTarget(control), handlerUPP, typeEventCount, typeEvent, data,
                               &handlerRef);
  if (status == noErr) {
    eventHandler->handlerRef = handlerRef;
    eventHandler->handlerUPP = handlerUPP;
  } else {
    DisposeEventHandlerUPP(handlerUPP);
  }
  return status;
}

// Each part is released only when present and is then set to null, so a second call, or a call on
// a record that was never filled, does nothing and returns noErr.
OSStatus RemoveEventHandlerForOxaEventHandler(OxaEventHandler *eventHandler)
{
  OSStatus status = noErr;
  if (eventHandler->handlerRef != nullptr) {
    // The returned status is the removal's. The wrapper below is disposed of even when the removal
    // fails.
    status = RemoveEventHandler(eventHandler->handlerRef);
    eventHandler->handlerRef = nullptr;
  }
  if (eventHandler->handlerUPP != nullptr) {
    DisposeEventHandlerUPP(eventHandler->handlerUPP);
    eventHandler->handlerUPP = nullptr;
  }
  return status;
}

// The whole context is passed as user data, so the handler reaches the tab control and the
// controls of every pane through it.
OSStatus InstallEventHandlersForTabControl(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  return InstallEventHandlerForOxaEventHandler(customContext->tabControl, &customContext->eventHandlers.tabControl,
                                               TabControlEventHandler, std::size(kTabControlEventList),
                                               kTabControlEventList, context);
}

OSStatus RemoveEventHandlersForTabControl(OxaContext context)
{
  return RemoveEventHandlerForOxaEventHandler(&context->customContext->eventHandlers.tabControl);
}

// Whether control is one of the count controls of the array.
static Boolean IsOneOfControls(ControlRef control, const ControlRef *controls, int count)
{
  // Null slots never match. Controls missing from a pane built part way therefore do not count as
  // holding the focus.
  for (int index = 0; index < count; index++)
    if (controls[index] != nullptr && controls[index] == control)
      return true;
  return false;
}

// Whether the keyboard focus lies among the controls of the chosen tab.
static Boolean IsFocusInTab(OxaCustomContext customContext, SInt16 paneHitNumber, ControlRef focusedControl)
{
  const OxaControls &controls = customContext->controls;
  // Tab 4 is always the destination tab. Tab 3 is the destination tab only on printers that are
  // not isTavrinQuessel; on those that are, tab 3 is the custom media type tab.
  Boolean destinationTab = paneHitNumber == 4 || (paneHitNumber == 3 && !customContext->printerInfo.isTavrinQuessel);

  if (focusedControl == nullptr)
    return false;
  // Pane 1 holds the four controls from item[kIndexStaple] on, and the four booklet controls.
  if (paneHitNumber == 1)
    return IsOneOfControls(focusedControl, &controls.item[kIndexStaple], 4) ||
           IsOneOfControls(focusedControl, controls.itemBooklet, 4);
  // Pane 2 holds the five controls from item[kIndexMediaType] on.
  if (paneHitNumber == 2)
    return IsOneOfControls(focusedControl, &controls.item[kIndexMediaType], 5);
  // The destination tab holds its 11 send-and-save controls and its 8 e-mail notification
  // controls.
  if (destinationTab)
    return IsOneOfControls(focusedControl, controls.itemSendAndSave, 11) ||
           IsOneOfControls(focusedControl, controls.itemEmailNotification, 8);
  if (paneHitNumber == 3)
    return IsOneOfControls(focusedControl, controls.itemCustomMediaType, 6);
  // Any other pane number gives false, so the focus is moved into that pane.
  return false;
}

// Runs for every event in kTabControlEventList and ignores the event itself. It reads only the tab
// control's current value, so the same value always gives the same panes shown.
OSStatus TabControlEventHandler(EventHandlerCallRef /*inEventHandlerCallRef*/, EventRef /*inEventRef*/,
                                void *inUserData)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = static_cast<OxaContext>(inUserData)->customContext;
  ControlRef tabControl = customContext->tabControl;
  // The tab control's value is the chosen tab, counted from 1. It is also the index of that tab's
  // item among the tab control's subcontrols.
  SInt16 paneHitNumber = GetControlValue(tabControl);
  ControlRef tabItem = nullptr;
  ControlRef tabPane = nullptr;
  ControlRef nextFocusedControl = nullptr;
  ControlRef focusedControl = nullptr;
  Boolean paneShown = false;

  // Tabs the pane does not have, or whose content was removed, are skipped.
  for (UInt16 index = 1; index <= 4; index++) {
    if (index != paneHitNumber && GetIndexedSubControl(tabControl, index, &tabItem) == noErr &&
        GetIndexedSubControl(tabItem, 1, &tabPane) == noErr) {
      HideControl(tabItem);
      HideControl(tabPane);
    }
  }

  if (GetIndexedSubControl(tabControl, paneHitNumber, &tabItem) == noErr &&
      GetIndexedSubControl(tabItem, 1, &tabPane) == noErr) {
    ShowControl(tabItem);
    ShowControl(tabPane);
    // The pane counts as shown only when it has a second subcontrol. That control is the one the
    // focus moves to.
    paneShown = GetIndexedSubControl(tabPane, 2, &nextFocusedControl) == noErr;
  }

  // This status is returned as it is when the focus stays put. It is replaced by the result of
  // setting the focus when the focus moves.
  status = GetKeyboardFocus(FrontWindow(), &focusedControl);

  // A focus already in the chosen pane stays where it is; otherwise it goes to the pane's second control.
  if (paneShown && !IsFocusInTab(customContext, paneHitNumber, focusedControl)) {
    // The no-part call is made first. The next-part call is made only when that one succeeds, and
    // its status is the one returned.
    status = SetKeyboardFocus(FrontWindow(), nextFocusedControl, kControlFocusNoPart);
    if (status == noErr)
      status = SetKeyboardFocus(FrontWindow(), nextFocusedControl, kControlFocusNextPart);
  }
  return status;
}

OSStatus InstallEventHandlersForPrintButton(OxaContext context, ControlRef userPane)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = context->customContext;
  ControlRef parent1 = nullptr;
  ControlRef parent2 = nullptr;
  ControlRef embeddedControl = nullptr;
  ControlRef printButton = nullptr;

  // Climbs two levels from the user pane to the dialog's content. The buttons' container is then
  // taken from there, and its first subcontrol is the Print button.
  status = GetSuperControl(userPane, &parent1);
  if (status == noErr)
    status = GetSuperControl(parent1, &parent2);
  // The buttons' container is the dialog's fifth control from 10.2 on, its first before.
  if (status == noErr)
    status = GetIndexedSubControl(parent2, customContext->printerInfo.macOSXversion >= 0x1020 ? 5 : 1,
                                  &embeddedControl);
  if (status == noErr)
    status = GetIndexedSubControl(embeddedControl, 1, &printButton);
  if (status == noErr) {
    // Cleared before the handler is installed, so a press from an earlier use of the dialog is not
    // seen by the next synchronisation.
    customContext->eventHandlers.sync.printButtonPressed = false;
    // The Print button is given the same event list as the tab control.
    status = InstallEventHandlerForOxaEventHandler(printButton, &customContext->eventHandlers.sync.printButton,
                                                   PrintButtonControlEventHandler,
                                                   std::size(kTabControlEventList), kTabControlEventList,
                                                   context);
  }
  return status;
}

OSStatus RemoveEventHandlersForPrintButton(OxaContext context)
{
  return RemoveEventHandlerForOxaEventHandler(&context->customContext->eventHandlers.sync.printButton);
}

OSStatus PrintButtonControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef,
                                        void *inUserData)
{
  // Set before the dialog's own handler prints, so that the synchronisation it runs sees the press.
  static_cast<OxaContext>(inUserData)->customContext->eventHandlers.sync.printButtonPressed = true;
  (void)CallNextEventHandler(inEventHandlerCallRef, inEventRef);
  // The result of the dialog's own handler is discarded. noErr is returned whatever happens in
  // printing.
  return noErr;
}

// The custom media type tab's controls.
static ControlRef *CustomMediaTypeControls(OxaCustomContext customContext)
{
  return customContext->controls.itemCustomMediaType;
}

// The one selected item of the list; false unless exactly one is selected.
static Boolean GetSingleSelectedItem(ControlRef list, DataBrowserItemID *outItem)
{
  // Asks for the selected items only. The handle then holds exactly one ID when one row is
  // selected. With none selected, or with two (twice the size), the answer is false and outItem is
  // left as it was.
  Boolean single = false;
  Handle items = NewHandle(0);
  if (items != nullptr &&
      GetDataBrowserItems(list, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, items) == noErr &&
      GetHandleSize(items) == static_cast<Size>(sizeof(DataBrowserItemID))) {
    *outItem = *reinterpret_cast<DataBrowserItemID *>(*items);
    single = true;
  }
  if (items != nullptr)
    DisposeHandle(items);
  return single;
}

// Enables or disables a control and draws it.
static void SetControlEnabled(ControlRef control, Boolean enabled)
{
  // Draw1Control redraws at once, so the new state shows even while the event is still being
  // handled.
  if (enabled)
    EnableControl(control);
  else
    DisableControl(control);
  Draw1Control(control);
}

// The buttons after the field's text changed to text: an empty field disables Add and Modify; a new text enables
// Add while the list has room, and Modify while one name is selected.
static void SetCustomMediaTypeButtonsForText(OxaCustomContext customContext, ConstStr255Param text)
{
  // Apart from the empty case, this only ever enables. When a condition fails, Add and Modify keep
  // the state they had.
  ControlRef *controls = CustomMediaTypeControls(customContext);
  OxaCustomMediaTypeInfo *info = &customContext->printerInfo.customMediaTypeInfo;
  DataBrowserItemID item = 0;

  // text is a length-prefixed string, so text[0] is its length.
  if (text[0] == 0) {
    SetControlEnabled(controls[kIndexCustomMediaTypeAdd], false);
    SetControlEnabled(controls[kIndexCustomMediaTypeModify], false);
    return;
  }
  if (info->arrayList != nullptr && CFArrayGetCount(info->arrayList) < kMaxCustomMediaTypes &&
      !ComparePascalStrings(text, info->editTextPreviousValue))
    SetControlEnabled(controls[kIndexCustomMediaTypeAdd], true);
  // Modify needs exactly one selected name to replace.
  if (GetSingleSelectedItem(controls[kIndexCustomMediaTypeList], &item))
    SetControlEnabled(controls[kIndexCustomMediaTypeModify], true);
}

// Sets the key filter and the paste validator on the field, then installs handlers on the field,
// the list and the three buttons. The steps stop at the first failure; whatever was installed by
// then stays, and RemoveEventHandlersForCustomMediaType can take it down.
OSStatus InstallEventHandlersForCustomMediaType(OxaContext context)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = context->customContext;
  ControlRef *controls = CustomMediaTypeControls(customContext);
  CustomMediaTypeEventHandlers *handlers = &customContext->eventHandlers.customMediaType;
  ControlRef edit = controls[kIndexCustomMediaTypeEdit];
  ControlKeyFilterUPP filter = NewControlKeyFilterUPP(CustomMediaTypeEditControlAlfanumericFilter);
  ControlEditTextValidationUPP validator = NewControlEditTextValidationUPP(CustomMediaTypeEditControlTextValidator);

  // The wrappers are kept at once, so that the removal disposes of them whatever happens below.
  handlers->editKeyStroke = filter;
  handlers->editCutPaste = validator;
  // The data given is the wrapper pointer itself, so its size is that of the pointer.
  status = SetControlData(edit, 0, kControlEditTextKeyFilterTag, sizeof(filter), &filter);
  if (status == noErr)
    status = SetControlData(edit, 0, kControlEditTextValidationProcTag, sizeof(validator), &validator);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(edit, &handlers->edit, CustomMediaTypeEditControlEventHandler,
                                                   std::size(kCustomMediaTypeEditEventList),
                                                   kCustomMediaTypeEditEventList, context);
  // The field's current text becomes the previous value. Later text changes are compared with it
  // before Add is enabled.
  if (status == noErr)
    (void)GetEditTextText(edit, customContext->printerInfo.customMediaTypeInfo.editTextPreviousValue);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(controls[kIndexCustomMediaTypeList], &handlers->list,
                                                   CustomMediaTypeListScrollControlEventHandler,
                                                   std::size(kCustomMediaTypeListEventList),
                                                   kCustomMediaTypeListEventList, context);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(controls[kIndexCustomMediaTypeAdd], &handlers->add,
                                                   CustomMediaTypeAddControlEventHandler,
                                                   std::size(kCustomMediaTypeButtonsEventList),
                                                   kCustomMediaTypeButtonsEventList, context);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(controls[kIndexCustomMediaTypeModify], &handlers->modify,
                                                   CustomMediaTypeModifyControlEventHandler,
                                                   std::size(kCustomMediaTypeButtonsEventList),
                                                   kCustomMediaTypeButtonsEventList, context);
  if (status == noErr)
    status = InstallEventHandlerForOxaEventHandler(controls[kIndexCustomMediaTypeRemove], &handlers->remove,
                                                   CustomMediaTypeRemoveControlEventHandler,
                                                   std::size(kCustomMediaTypeButtonsEventList),
                                                   kCustomMediaTypeButtonsEventList, context);
  return status;
}

// Takes the procedures off the field before disposing of them, then removes the five handlers in
// the order they were installed.
OSStatus RemoveEventHandlersForCustomMediaType(OxaContext context)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = context->customContext;
  CustomMediaTypeEventHandlers *handlers = &customContext->eventHandlers.customMediaType;
  ControlRef edit = CustomMediaTypeControls(customContext)[kIndexCustomMediaTypeEdit];

  // The field forgets the procedures before they are disposed of.
  if (handlers->editKeyStroke != nullptr) {
    // A null procedure is stored in the field, so it no longer calls a wrapper that is about to be
    // disposed of.
    ControlKeyFilterUPP none = nullptr;
    (void)SetControlData(edit, 0, kControlEditTextKeyFilterTag, sizeof(none), &none);
    DisposeControlKeyFilterUPP(handlers->editKeyStroke);
    handlers->editKeyStroke = nullptr;
  }
  if (handlers->editCutPaste != nullptr) {
    ControlEditTextValidationUPP none = nullptr;
    (void)SetControlData(edit, 0, kControlEditTextValidationProcTag, sizeof(none), &none);
    DisposeControlEditTextValidationUPP(handlers->editCutPaste);
    handlers->editCutPaste = nullptr;
  }
  OxaEventHandler *records[] = {&handlers->edit, &handlers->list, &handlers->add, &handlers->modify,
                                &handlers->remove};
  // Once one removal fails, the records after it are left as they are, and that failure is
  // returned.
  for (OxaEventHandler *record : records)
    if (status == noErr)
      status = RemoveEventHandlerForOxaEventHandler(record);
  return status;
}

// Runs for each key typed into the field. Backspace and the arrow keys always pass. Digits, ASCII
// letters and underscore pass while there is room. Every other key is blocked, including Tab,
// Return and forward delete. For example, in a full field with two characters selected, a letter
// passes; with nothing selected, it is blocked.
ControlKeyFilterResult CustomMediaTypeEditControlAlfanumericFilter(ControlRef control, SInt16 * /*keyCode*/,
                                                                   SInt16 *charCode, EventModifiers * /*modifiers*/)
{
  // Starts as an empty selection, so a failed read counts as "nothing selected" and a full field
  // then blocks.
  ControlEditTextSelectionRec selection = {0, 0};
  Size selectionSize = 0;
  Str255 text;
  SInt16 c = *charCode;

  (void)GetControlData(control, 0, kControlEditTextSelectionTag, sizeof(selection), &selection, &selectionSize);
  SInt32 length = GetEditTextText(control, text);

  if (c == kBackspace || (c >= kLeftArrow && c <= kDownArrow))
    return kControlKeyFilterPassKey;
  // A full field takes a character only in place of selected text.
  if (length < kMaxCustomMediaTypeLength || selection.selEnd > selection.selStart)
    return ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
               ? kControlKeyFilterPassKey
               : kControlKeyFilterBlockKey;
  return kControlKeyFilterBlockKey;
}

// A validation procedure gets only the control, so the context is taken from customContextGlobal.
// Without it, nothing is done.
void CustomMediaTypeEditControlTextValidator(ControlRef controlRef)
{
  OxaCustomContext customContext = customContextGlobal;
  Str255 text;

  if (customContext == nullptr || GetEditTextText(controlRef, text) < 0)
    return;
  // The pasted text is filtered by RemoveNonAlfanumericCharacters, then cut down to
  // kMaxCustomMediaTypeLength characters by lowering its length byte. The field is then given the
  // bytes after the length byte.
  RemoveNonAlfanumericCharacters(text);
  if (text[0] > kMaxCustomMediaTypeLength)
    text[0] = kMaxCustomMediaTypeLength;
  (void)SetControlData(controlRef, 0, kControlEditTextTextTag, text[0], text + 1);
  // The buttons are set before the previous value is refreshed. Add is therefore judged against
  // the text from before the paste.
  SetCustomMediaTypeButtonsForText(customContext, text);
  Draw1Control(controlRef);
  (void)GetEditTextText(controlRef, customContext->printerInfo.customMediaTypeInfo.editTextPreviousValue);
}

// Runs on the field's events from kCustomMediaTypeEditEventList. It sets the buttons for the
// current text, then keeps that text as the previous value. A read failure leaves both untouched.
OSStatus CustomMediaTypeEditControlEventHandler(EventHandlerCallRef /*inEventHandlerCallRef*/, EventRef /*inEventRef*/,
                                                void *inUserData)
{
  OxaCustomContext customContext = static_cast<OxaContext>(inUserData)->customContext;
  ControlRef edit = CustomMediaTypeControls(customContext)[kIndexCustomMediaTypeEdit];
  Str255 text;

  if (GetEditTextText(edit, text) >= 0) {
    SetCustomMediaTypeButtonsForText(customContext, text);
    // Copies the length byte and text[0] characters, at most 256 bytes, which fits a Str255.
    memcpy(customContext->printerInfo.customMediaTypeInfo.editTextPreviousValue, text, text[0] + 1u);
  }
  return noErr;
}

// Moves the list's selection one item up or down, within the list.
static void MoveCustomMediaTypeListSelection(ControlRef list, Boolean down)
{
  ItemCount count = 0;
  DataBrowserItemID itemSelected = 0;
  Handle items = NewHandle(0);

  if (items == nullptr)
    return;
  // Asks for the items in any state and keeps the last selected one found. With several selected,
  // the move starts from the highest in the list's order.
  if (GetDataBrowserItems(list, kDataBrowserNoItem, false, kDataBrowserItemAnyState, items) == noErr) {
    // The handle's size divided by the size of one ID gives the number of rows.
    count = static_cast<ItemCount>(GetHandleSize(items)) / sizeof(DataBrowserItemID);
    const DataBrowserItemID *ids = reinterpret_cast<const DataBrowserItemID *>(*items);
    for (ItemCount index = 0; index < count; index++)
      if (IsDataBrowserItemSelected(list, ids[index]))
        itemSelected = ids[index];
  }
  DisposeHandle(items);
  // With no row selected, an arrow changes nothing.
  if (itemSelected == kDataBrowserNoItem)
    return;

  DataBrowserItemID next = itemSelected;
  // IDs are positions from 1 to count, so the first and last rows are the limits. For example,
  // with 5 rows and row 5 selected, down keeps 5; with row 3 selected, up gives 2.
  if (down && itemSelected < count)
    next = itemSelected + 1;
  else if (!down && itemSelected > 1)
    next = itemSelected - 1;
  if (next != itemSelected) {
    SetDataBrowserSelectedItems(list, 1, &itemSelected, kDataBrowserItemsRemove);
    SetDataBrowserSelectedItems(list, 1, &next, kDataBrowserItemsAssign);
  }
  // Revealed even when the selection did not move, so a row at either end is scrolled into view.
  RevealDataBrowserItem(list, next, kDataBrowserNoItem, kDataBrowserRevealOnly);
  Draw1Control(list);
}

OSStatus CustomMediaTypeListScrollControlEventHandler(EventHandlerCallRef /*inEventHandlerCallRef*/,
                                                      EventRef inEventRef, void *inUserData)
{
  OxaCustomContext customContext = static_cast<OxaContext>(inUserData)->customContext;
  OxaCustomMediaTypeInfo *info = &customContext->printerInfo.customMediaTypeInfo;
  ControlRef list = CustomMediaTypeControls(customContext)[kIndexCustomMediaTypeList];
  const EventModifiers held = cmdKey | shiftKey | optionKey | controlKey;
  EventRecord record;
  DataBrowserItemID item = 0;

  // An event that cannot be converted is ignored.
  if (!ConvertEventRefToEventRecord(inEventRef, &record))
    return noErr;
  // Only key releases without Command, Shift, Option or Control are read as arrows. A key release
  // with one of them held falls to the branch below.
  if (record.what == keyUp && (record.modifiers & held) == 0) {
    // The mask keeps the key code in bits 8 to 15 and the character code in bits 0 to 7. The two
    // values compared below hold both codes of each key.
    UInt32 key = record.message & (keyCodeMask | charCodeMask);
    if (key == 0x7E1E || key == 0x7D1F) {
      // The first arrow after the pane opened only arms the arrows, unless the mouse chose an item.
      if (info->firstSelectionInListByMouse)
        MoveCustomMediaTypeListSelection(list, key == 0x7D1F);
      else
        info->firstSelectionInListByMouse = true;
    }
  } else if (GetSingleSelectedItem(list, &item)) {
    // Any other event that leaves exactly one row selected, such as a click, arms the arrows at
    // once.
    info->firstSelectionInListByMouse = true;
  }
  return noErr;
}

// Type names are checked first, and datastream names only when the name is no duplicate type name
// and that check succeeded. Each duplicate is shown in an alert keyed by DUPLICATE_TYPE_NAME or
// DUPLICATE_DATASTREAM_NAME. *boolResult is true when the name is refused.
OSStatus CheckForDuplicates(OxaCustomContext customContext, CFStringRef editCFString, Boolean *boolResult,
                            Boolean addNewMediaType)
{
  OSStatus status = noErr;
  ControlRef *controls = CustomMediaTypeControls(customContext);
  ControlRef list = controls[kIndexCustomMediaTypeList];
  SInt32 indexDuplicate = 0;

  // *boolResult is read below even when this check fails, so callers pass it in as false.
  status = CheckIfDuplicateTypeName(customContext, editCFString, boolResult, &indexDuplicate);
  if (*boolResult) {
    Boolean enabled[3];
    // enabled holds three entries, so Add, Modify and Remove must be consecutive indexes. The
    // states are saved before the alert, since they are restored after it.
    for (int slot = kIndexCustomMediaTypeAdd; slot <= kIndexCustomMediaTypeRemove; slot++)
      enabled[slot - kIndexCustomMediaTypeAdd] = IsControlEnabled(controls[slot]);
    status = DisplayDuplicateMediaType(editCFString, CFSTR("DUPLICATE_TYPE_NAME"));
    if (addNewMediaType) {
      DataBrowserItemID item = 0;
      // indexDuplicate counts from 0 and row IDs from 1. A duplicate at index 2 is shown as row 3,
      // in the middle of the view.
      RevealDataBrowserItem(list, static_cast<DataBrowserItemID>(indexDuplicate + 1), kDataBrowserNoItem,
                            kDataBrowserRevealAndCenterInView);
      // One selected row is kept. No selection or several selections are cleared.
      if (!GetSingleSelectedItem(list, &item))
        SetDataBrowserSelectedItems(list, 0, nullptr, kDataBrowserItemsAssign);
      Draw1Control(list);
      for (int slot = kIndexCustomMediaTypeAdd; slot <= kIndexCustomMediaTypeRemove; slot++)
        SetControlEnabled(controls[slot], enabled[slot - kIndexCustomMediaTypeAdd]);
    }
    // An alert that cannot be shown refuses the name all the same.
    if (status != noErr)
      *boolResult = true;
  } else if (status == noErr) {
    // Reached only when the type name check succeeded and found no duplicate.
    status = CheckIfDuplicateDatastreamName(customContext, editCFString, boolResult);
    if (*boolResult)
      status = DisplayDuplicateMediaType(editCFString, CFSTR("DUPLICATE_DATASTREAM_NAME"));
  }
  return status;
}

// The edit field's text as a new string, with its length-prefixed form; null when it cannot be made.
static CFStringRef CreateEditFieldString(ControlRef edit, Str255 outText)
{
  // The string returned belongs to the caller, who releases it. outText holds the same text, with
  // its length byte.
  if (GetEditTextText(edit, outText) < 0)
    return nullptr;
  return CFStringCreateWithPascalString(kCFAllocatorDefault, outText, CFStringGetSystemEncoding());
}

// After an add or a modify: the name's row in the middle of the view, no selection, the buttons and field reset,
// the focus back in the field, and the names saved.
static OSStatus FinishCustomMediaTypeChange(OxaContext context, CFStringRef name)
{
  OxaCustomContext customContext = context->customContext;
  ControlRef *controls = CustomMediaTypeControls(customContext);
  ControlRef list = controls[kIndexCustomMediaTypeList];
  CFArrayRef names = customContext->printerInfo.customMediaTypeInfo.arrayList;
  // The array is sorted by now, so the name's position is looked up again. A name not found gives
  // -1 and so row 0, no row.
  CFIndex index = CFArrayGetFirstIndexOfValue(names, CFRangeMake(0, CFArrayGetCount(names)), name);

  RevealDataBrowserItem(list, static_cast<DataBrowserItemID>(index + 1), kDataBrowserNoItem,
                        kDataBrowserRevealAndCenterInView);
  // The selection is cleared, so Modify and Remove have nothing to act on until a name is chosen
  // again.
  SetDataBrowserSelectedItems(list, 0, nullptr, kDataBrowserItemsAssign);
  Draw1Control(list);
  // After a change, the next arrow key only arms the arrows, as after the pane opened.
  customContext->printerInfo.customMediaTypeInfo.firstSelectionInListByMouse = false;
  (void)InitialzeCustomMediaTypeEditAndButtonsControls(context);
  (void)ClearKeyboardFocus(FrontWindow());
  // The focus is cleared first and then put back in the field. The status of this last step is the
  // one returned.
  OSStatus status = SetKeyboardFocus(FrontWindow(), controls[kIndexCustomMediaTypeEdit], kControlFocusNextPart);
  // A failed save leaves the change in the pane; the file is written again at the next change.
  (void)SaveCustomMediaTypes(context);
  return status;
}

// Reads the field, refuses an empty name, a full list or a duplicate, and appends the name to the
// array. It then sorts the array, adds one row and saves. A refused name returns noErr with
// nothing changed.
OSStatus CustomMediaTypeAddControlEventHandler(EventHandlerCallRef /*inEventHandlerCallRef*/, EventRef /*inEventRef*/,
                                               void *inUserData)
{
  OSStatus status = noErr;
  OxaContext context = static_cast<OxaContext>(inUserData);
  OxaCustomContext customContext = context->customContext;
  ControlRef list = CustomMediaTypeControls(customContext)[kIndexCustomMediaTypeList];
  CFMutableArrayRef names = customContext->printerInfo.customMediaTypeInfo.arrayList;
  Boolean refused = false;
  Str255 text;

  CFStringRef name = CreateEditFieldString(CustomMediaTypeControls(customContext)[kIndexCustomMediaTypeEdit], text);
  // A missing array is reported as memFullErr, like a string that cannot be made.
  if (name == nullptr || names == nullptr)
    status = memFullErr;
  // The button is enabled only while the list has room; a full list takes nothing.
  if (status == noErr && (text[0] == 0 || CFArrayGetCount(names) >= kMaxCustomMediaTypes))
    refused = true;
  if (status == noErr && !refused)
    status = CheckForDuplicates(customContext, name, &refused, true);

  if (status == noErr && !refused) {
    // Rows are identified by position, not by name. The new row gets the next ID; for example,
    // with 3 names it is row 4. Where the name lands after sorting, all rows are then updated from
    // the array.
    DataBrowserItemID item = static_cast<DataBrowserItemID>(CFArrayGetCount(names) + 1);
    CFArrayAppendValue(names, name);
    status = BubbleSortArray(names);
    if (status == noErr)
      status = AddDataBrowserItems(list, kDataBrowserNoItem, 1, &item, kDataBrowserItemNoProperty);
    if (status == noErr)
      status = UpdateDataBrowserItems(list, kDataBrowserNoItem, 1, nullptr, kDataBrowserItemNoProperty,
                                      kDataBrowserItemNoProperty);
    if (status == noErr)
      status = FinishCustomMediaTypeChange(context, name);
  }
  // The string is released on every path, refused or not.
  if (name != nullptr)
    CFRelease(name);
  return status;
}

// Replaces the selected name with the field's text. It needs exactly one selected row within the
// array; otherwise kPMInvalidPDEContext is returned.
OSStatus CustomMediaTypeModifyControlEventHandler(EventHandlerCallRef /*inEventHandlerCallRef*/,
                                                  EventRef /*inEventRef*/, void *inUserData)
{
  OSStatus status = noErr;
  OxaContext context = static_cast<OxaContext>(inUserData);
  OxaCustomContext customContext = context->customContext;
  OxaCustomMediaTypeInfo *info = &customContext->printerInfo.customMediaTypeInfo;
  ControlRef *controls = CustomMediaTypeControls(customContext);
  DataBrowserItemID itemSelected = 0;
  CFStringRef name = nullptr;
  Boolean refused = false;
  Str255 text;

  if (!GetSingleSelectedItem(controls[kIndexCustomMediaTypeList], &itemSelected) || info->arrayList == nullptr ||
      itemSelected < 1 || static_cast<CFIndex>(itemSelected) > CFArrayGetCount(info->arrayList))
    status = kPMInvalidPDEContext;
  if (status == noErr) {
    // The text read here is also kept as newModifiedValue, whether or not the change is then
    // refused.
    name = CreateEditFieldString(controls[kIndexCustomMediaTypeEdit], text);
    if (name == nullptr)
      status = memFullErr;
    else
      memcpy(info->newModifiedValue, text, text[0] + 1u);
  }
  // An empty name, or the selected name unchanged, changes nothing.
  if (status == noErr &&
      (text[0] == 0 || CFStringCompare(name, static_cast<CFStringRef>(CFArrayGetValueAtIndex(
                                                 info->arrayList, itemSelected - 1)),
                                       0) == kCFCompareEqualTo))
    refused = true;
  // With false, a duplicate only raises the alert: the list and the buttons are left as they are.
  if (status == noErr && !refused)
    status = CheckForDuplicates(customContext, name, &refused, false);

  if (status == noErr && !refused) {
    // Row IDs are positions from 1, so row itemSelected is index itemSelected - 1. After
    // re-sorting, the rows are updated in place, since their number does not change.
    CFArraySetValueAtIndex(info->arrayList, itemSelected - 1, name);
    status = BubbleSortArray(info->arrayList);
    if (status == noErr)
      status = UpdateDataBrowserItems(controls[kIndexCustomMediaTypeList], kDataBrowserNoItem, 1, nullptr,
                                      kDataBrowserItemNoProperty, kDataBrowserItemNoProperty);
    if (status == noErr)
      status = FinishCustomMediaTypeChange(context, name);
  }
  if (name != nullptr)
    CFRelease(name);
  return status;
}

// Asks for confirmation of the selected name's removal. On OK it removes the name from the array
// and the last row from the list, resets the field and the buttons, and saves. A cancelled alert
// returns noErr with nothing changed.
OSStatus CustomMediaTypeRemoveControlEventHandler(EventHandlerCallRef /*inEventHandlerCallRef*/,
                                                  EventRef /*inEventRef*/, void *inUserData)
{
  OSStatus status = noErr;
  OxaContext context = static_cast<OxaContext>(inUserData);
  OxaCustomContext customContext = context->customContext;
  CFMutableArrayRef names = customContext->printerInfo.customMediaTypeInfo.arrayList;
  ControlRef *controls = CustomMediaTypeControls(customContext);
  ControlRef list = controls[kIndexCustomMediaTypeList];
  DataBrowserItemID itemSelected = 0;
  SInt16 itemHit = 0;
  const Str255 empty = {0};

  if (!GetSingleSelectedItem(list, &itemSelected) || names == nullptr || itemSelected < 1 ||
      static_cast<CFIndex>(itemSelected) > CFArrayGetCount(names))
    return kPMInvalidPDEContext;
  status = DisplayDeleteCustomMediaType(static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, itemSelected - 1)),
                                        &itemHit);
  if (status != noErr || itemHit != kAlertStdAlertOKButton)
    return status;

  CFArrayRemoveValueAtIndex(names, itemSelected - 1);
  // n is the count after the removal. Rows 1 to n remain, and row n + 1 is the one that goes.
  DataBrowserItemID n = static_cast<DataBrowserItemID>(CFArrayGetCount(names));
  // The row to show next is the one above the removed row, or row 1 when the first row was
  // removed, or none when the list is now empty. For example, removing row 3 of 5 gives n = 4, and
  // row 2 is shown. This row is only revealed; no selection is set here.
  DataBrowserItemID newSelectedItem = n == 0 ? 0 : itemSelected == 1 ? 1 : itemSelected - 1;
  DataBrowserItemID last = n + 1;
  status = RemoveDataBrowserItems(list, kDataBrowserNoItem, 1, &last, kDataBrowserItemNoProperty);
  if (status == noErr)
    status = UpdateDataBrowserItems(list, kDataBrowserNoItem, 1, nullptr, kDataBrowserItemNoProperty,
                                    kDataBrowserItemNoProperty);
  if (status == noErr) {
    // Near the end of a list longer than three rows, row n - 3 is centred first, then the chosen
    // row. For example, with n = 10 and row 9, row 7 is centred, then row 9 is revealed.
    if (newSelectedItem + 3 > n && n > 3)
      RevealDataBrowserItem(list, n - 3, kDataBrowserNoItem, kDataBrowserRevealAndCenterInView);
    if (newSelectedItem != 0)
      RevealDataBrowserItem(list, newSelectedItem, kDataBrowserNoItem, kDataBrowserRevealAndCenterInView);
    Draw1Control(list);

    // With no selection left and an empty field, Add and Modify have nothing to act on.
    SetControlEnabled(controls[kIndexCustomMediaTypeAdd], false);
    SetControlEnabled(controls[kIndexCustomMediaTypeModify], false);
    (void)SetEditTextText(controls[kIndexCustomMediaTypeEdit], empty, true);
    (void)ClearKeyboardFocus(FrontWindow());
    // An empty list also disables Remove and sends the focus to the field. Otherwise the focus
    // goes to Remove, ready for the next removal.
    if (n == 0) {
      status = SetKeyboardFocus(FrontWindow(), controls[kIndexCustomMediaTypeEdit], kControlFocusNextPart);
      SetControlEnabled(controls[kIndexCustomMediaTypeRemove], false);
    } else {
      status = SetKeyboardFocus(FrontWindow(), controls[kIndexCustomMediaTypeRemove], kControlFocusNextPart);
    }
    (void)SaveCustomMediaTypes(context);
  }
  return status;
}
