// Handlers of the tab control, the Print button and the custom media type tab.

#include "PDEEvents.h"

#include <iterator>

#include "PDEUtilities.h"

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

OSStatus RemoveEventHandlerForOxaEventHandler(OxaEventHandler *eventHandler)
{
  OSStatus status = noErr;
  if (eventHandler->handlerRef != nullptr) {
    status = RemoveEventHandler(eventHandler->handlerRef);
    eventHandler->handlerRef = nullptr;
  }
  if (eventHandler->handlerUPP != nullptr) {
    DisposeEventHandlerUPP(eventHandler->handlerUPP);
    eventHandler->handlerUPP = nullptr;
  }
  return status;
}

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
  for (int index = 0; index < count; index++)
    if (controls[index] != nullptr && controls[index] == control)
      return true;
  return false;
}

// Whether the keyboard focus lies among the controls of the chosen tab.
static Boolean IsFocusInTab(OxaCustomContext customContext, SInt16 paneHitNumber, ControlRef focusedControl)
{
  const OxaControls &controls = customContext->controls;
  Boolean destinationTab = paneHitNumber == 4 || (paneHitNumber == 3 && !customContext->printerInfo.isTavrinQuessel);

  if (focusedControl == nullptr)
    return false;
  if (paneHitNumber == 1)
    return IsOneOfControls(focusedControl, &controls.item[kIndexStaple], 4) ||
           IsOneOfControls(focusedControl, controls.itemBooklet, 4);
  if (paneHitNumber == 2)
    return IsOneOfControls(focusedControl, &controls.item[kIndexMediaType], 5);
  if (destinationTab)
    return IsOneOfControls(focusedControl, controls.itemSendAndSave, 11) ||
           IsOneOfControls(focusedControl, controls.itemEmailNotification, 8);
  if (paneHitNumber == 3)
    return IsOneOfControls(focusedControl, controls.itemCustomMediaType, 6);
  return false;
}

OSStatus TabControlEventHandler(EventHandlerCallRef /*inEventHandlerCallRef*/, EventRef /*inEventRef*/,
                                void *inUserData)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = static_cast<OxaContext>(inUserData)->customContext;
  ControlRef tabControl = customContext->tabControl;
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
    paneShown = GetIndexedSubControl(tabPane, 2, &nextFocusedControl) == noErr;
  }

  status = GetKeyboardFocus(FrontWindow(), &focusedControl);

  // A focus already in the chosen pane stays where it is; otherwise it goes to the pane's second control.
  if (paneShown && !IsFocusInTab(customContext, paneHitNumber, focusedControl)) {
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
    customContext->eventHandlers.sync.printButtonPressed = false;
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
  return noErr;
}

// Waiting for the custom media type pane's work.
OSStatus InstallEventHandlersForCustomMediaType(OxaContext /*context*/)
{
  return noErr;
}

// Waiting for the custom media type pane's work.
OSStatus RemoveEventHandlersForCustomMediaType(OxaContext /*context*/)
{
  return noErr;
}
