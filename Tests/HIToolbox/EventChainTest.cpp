/*
 * The Carbon event chain: handler stacks, CallNextEventHandler, the click
 * chain up the embedding hierarchy, and handlers removed while events flow.
 */
#include "ToolkitFixture.h"

namespace {

using EventChainTest = ToolkitTest;

// Handlers on one target run newest first, and each that returns eventNotHandledErr passes the
// event to the next older one.
TEST_F(EventChainTest, LastInstalledRunsFirstAndNotHandledPassesOn) {
  // Loggers given no result pass the event on; second is given noErr and so handles it.
  Logger first{&log, "first"}, second{&log, "second", noErr}, third{&log, "third"};
  Install(button, first, kClickAndHit, 2);
  Install(button, second, kClickAndHit, 2);
  Install(button, third, kClickAndHit, 2);
  EventRef hit = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, 0, &hit);
  EXPECT_EQ(noErr, SendEventToEventTarget(hit, GetControlEventTarget(button)));
  ReleaseEvent(hit);
  /* "second" returned noErr: the dispatch ends there and "first" never runs. */
  EXPECT_EQ("third hit, second hit", log.Joined());
}

TEST_F(EventChainTest, HandlerOnlySeesItsEventTypes) {
  Logger keys{&log, "keys"};
  Install(button, keys, kKeyUp, 1);
  ASSERT_EQ(noErr, OxaToolkit::Click(button));
  EXPECT_TRUE(log.lines.empty());
}

// Holds what CallNextAroundClick saw; the starting values -1 and 1 differ from every expected
// result, so a field the handler never set fails the test.
struct NextCaller {
  ControlRef check;
  SInt32 valueBefore = -1, valueAfter = -1;
  OSStatus nextResult = 1;
};

// Reads check's value on either side of CallNextEventHandler, so the value after shows what the
// handlers below and the standard tracking did, and returns their result as its own.
OSStatus CallNextAroundClick(EventHandlerCallRef call, EventRef event, void *userData) {
  auto *caller = static_cast<NextCaller *>(userData);
  caller->valueBefore = GetControl32BitValue(caller->check);
  caller->nextResult = CallNextEventHandler(call, event);
  caller->valueAfter = GetControl32BitValue(caller->check);
  return caller->nextResult;
}

TEST_F(EventChainTest, CallNextEventHandlerRunsTheRestDownToTheStandardHandler) {
  Logger below{&log, "below"}, hits{&log, "hit-handler"};
  Install(check, below, kClickAndHit, 1); /* clicks only */
  NextCaller caller{check};
  // Count 1 uses only the first entry of kClickAndHit, so this handler sees the click alone; being
  // newer than below, it runs first and reaches below through CallNextEventHandler.
  InstallControlEventHandler(check, NewEventHandlerUPP(CallNextAroundClick), 1, kClickAndHit, &caller, nullptr);
  const EventTypeSpec hitOnly[] = {{kEventClassControl, kEventControlHit}};
  // The hit arrives while the standard handler tracks the click, which is still inside the
  // caller's CallNextEventHandler.
  Install(check, hits, hitOnly, 1);

  ASSERT_EQ(noErr, OxaToolkit::Click(check));
  /* The handler below ran inside CallNext, then the standard handler
     tracked the click: the check box toggled and got its hit, all before
     CallNext returned. */
  EXPECT_EQ(0, caller.valueBefore);
  EXPECT_EQ(1, caller.valueAfter);
  EXPECT_EQ(noErr, caller.nextResult);
  EXPECT_EQ("below click, hit-handler hit", log.Joined());
  EXPECT_EQ(1, GetControl32BitValue(check));
}

TEST_F(EventChainTest, ClickGoesUpTheEmbeddingChainBeforeTheHit) {
  Logger onCheck{&log, "check"}, onBox{&log, "box"}, onPane{&log, "pane"}, onRoot{&log, "root"};
  Install(check, onCheck, kClickAndHit, 2);
  Install(box, onBox, kClickAndHit, 2);
  Install(pane, onPane, kClickAndHit, 2);
  Install(root, onRoot, kClickAndHit, 2);
  ASSERT_EQ(noErr, OxaToolkit::Click(check));
  // The click climbs from check through box and pane to root while every logger passes it on; only
  // then does the standard handler toggle check and send it the hit.
  EXPECT_EQ("check click, box click, pane click, root click, check hit", log.Joined());
  EXPECT_EQ(1, GetControlValue(check));
}

TEST_F(EventChainTest, ContainerHandlerThatStopsTheClickPreventsChangeAndHit) {
  Logger onCheck{&log, "check"}, stopper{&log, "box", noErr};
  Install(check, onCheck, kClickAndHit, 2);
  // box's logger returns noErr on the click, so the event stops there: check's standard handling
  // never runs, its value stays 0 and no hit is sent, yet Click still returns noErr.
  Install(box, stopper, kClickAndHit, 1);
  ASSERT_EQ(noErr, OxaToolkit::Click(check));
  EXPECT_EQ("check click, box click", log.Joined());
  EXPECT_EQ(0, GetControlValue(check));
}

TEST_F(EventChainTest, UserActionsOnControlsTheUserCannotReachAreIgnored) {
  Logger onCheck{&log, "check"};
  Install(check, onCheck, kClickAndHit, 2);
  // Each cause is undone before the next is tried, so every refusal comes from one cause alone,
  // and none of them sends any event.
  DisableControl(check);
  EXPECT_EQ(errControlHiddenOrDisabled, OxaToolkit::Click(check));
  EnableControl(check);
  DisableControl(box);
  EXPECT_EQ(errControlHiddenOrDisabled, OxaToolkit::Click(check)) << "inside a disabled group box";
  EnableControl(box);
  DeactivateControl(check);
  EXPECT_EQ(errControlHiddenOrDisabled, OxaToolkit::Click(check)) << "inactive";
  ActivateControl(check);
  HideControl(pane);
  EXPECT_EQ(errControlHiddenOrDisabled, OxaToolkit::Click(check)) << "inside a hidden pane";
  ShowControl(pane);
  HideWindow(window);
  EXPECT_EQ(errControlHiddenOrDisabled, OxaToolkit::Click(check)) << "in a hidden window";
  ShowWindow(window);
  EXPECT_TRUE(log.lines.empty()) << log.Joined();
  EXPECT_EQ(0, GetControlValue(check));
  EXPECT_EQ(noErr, OxaToolkit::Click(check));
  EXPECT_EQ(1, GetControlValue(check));
}

TEST_F(EventChainTest, SettingValuesFromCodeSendsOnlyDraws) {
  Logger onPopup{&log, "popup"};
  const EventTypeSpec all[] = {{kEventClassControl, kEventControlClick},
                               {kEventClassControl, kEventControlHit},
                               {kEventClassControl, kEventControlSetFocusPart},
                               {kEventClassControl, kEventControlDraw}};
  Install(popup, onPopup, all, 4);
  // Only draws are logged: the repeated value 3 draws nothing, the clamp to 2 draws once, and no
  // click, hit or focus event is sent.
  SetControlValue(popup, 3);
  SetControlValue(popup, 3);
  SetControlMaximum(popup, 2); /* clamps the value to 2: a second change */
  EXPECT_EQ("popup draw, popup draw", log.Joined());
  EXPECT_EQ(2, GetControlValue(popup));
}

TEST_F(EventChainTest, StandardTrackingChangesEachKindThenSendsItsHit) {
  Logger hits{&log, "hit"};
  const EventTypeSpec hitOnly[] = {{kEventClassControl, kEventControlHit}};
  // One logger on five controls counts hits: one each for popup, button and edit plus two for
  // check make 5, and the label adds none.
  for (ControlRef c : {popup, check, button, edit, label}) Install(c, hits, hitOnly, 1);
  EXPECT_EQ(noErr, OxaToolkit::ChoosePopupItem(popup, 3));
  EXPECT_EQ(3, GetControlValue(popup));
  EXPECT_EQ(noErr, OxaToolkit::Click(check));
  EXPECT_EQ(noErr, OxaToolkit::Click(check));
  EXPECT_EQ(0, GetControlValue(check));
  EXPECT_EQ(noErr, OxaToolkit::Click(button));
  EXPECT_EQ(noErr, OxaToolkit::Click(edit));
  EXPECT_EQ(noErr, OxaToolkit::Click(label)); /* static text: nothing to hit */
  EXPECT_EQ(5u, log.lines.size()) << log.Joined();
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(edit, focus) << "a click gives an edit field the focus";
  EXPECT_EQ(paramErr, OxaToolkit::ChoosePopupItem(popup, 4));
}

// toRemove points at the ref rather than holding it, because the ref may be filled in after this
// struct is built, as selfRef is below.
struct Remover {
  EventLog *log;
  std::string tag;
  EventHandlerRef *toRemove;
};

// Logs the event, removes the target handler, then returns eventNotHandledErr so dispatch goes on
// to the handlers that remain.
OSStatus RemovingHandler(EventHandlerCallRef, EventRef event, void *userData) {
  auto *remover = static_cast<Remover *>(userData);
  remover->log->lines.push_back(remover->tag + " " + EventName(event));
  EXPECT_EQ(noErr, RemoveEventHandler(*remover->toRemove));
  return eventNotHandledErr;
}

TEST_F(EventChainTest, HandlerRemovedWhileTheEventFlowsIsNotCalled) {
  Logger lower{&log, "lower"};
  EventHandlerRef lowerRef = Install(button, lower, kClickAndHit, 2);
  Remover upper{&log, "upper", &lowerRef};
  // Installed after lower, so it runs first on the click and removes lower before the click
  // reaches it.
  InstallControlEventHandler(button, NewEventHandlerUPP(RemovingHandler), 1, kClickAndHit, &upper, nullptr);
  ASSERT_EQ(noErr, OxaToolkit::Click(button));
  /* The upper handler removed the lower one during the click: the click
     skips it, and so does the hit that follows. */
  EXPECT_EQ("upper click", log.Joined());
  EXPECT_EQ(paramErr, RemoveEventHandler(lowerRef)) << "removing twice";
}

TEST_F(EventChainTest, HandlerThatRemovesItselfLetsTheEventGoOn) {
  Logger lower{&log, "lower"};
  Install(button, lower, kClickAndHit, 1);
  EventHandlerRef selfRef = nullptr;
  Remover self{&log, "self", &selfRef};
  // selfRef is written by this install call, after self was built with a pointer to it; count 1
  // limits the handler to clicks.
  InstallControlEventHandler(button, NewEventHandlerUPP(RemovingHandler), 1, kClickAndHit, &self, &selfRef);
  ASSERT_EQ(noErr, OxaToolkit::Click(button));
  ASSERT_EQ(noErr, OxaToolkit::Click(button));
  // The first click runs self, which removes itself, and then lower; the second click finds only
  // lower.
  EXPECT_EQ("self click, lower click, lower click", log.Joined());
  EXPECT_EQ(1u, OxaToolkit::HandlerCount(GetControlEventTarget(button)));
}

TEST_F(EventChainTest, RemovingAHandlerOfADisposedControlSucceedsOnce) {
  Logger logger{&log, "edit2"};
  size_t before = OxaToolkit::InstalledHandlerCount();
  EventHandlerRef ref = Install(edit2, logger, kClickAndHit, 2);
  EXPECT_EQ(before + 1, OxaToolkit::InstalledHandlerCount());
  // Disposing of the control drops its handler from the installed count, yet the ref can still be
  // removed once.
  DisposeControl(edit2);
  EXPECT_EQ(before, OxaToolkit::InstalledHandlerCount());
  EXPECT_EQ(noErr, RemoveEventHandler(ref));
  EXPECT_EQ(paramErr, RemoveEventHandler(ref));
}

/* The OK button of a window disposes of its own window from its hit
   handler, and lets the event go on down the (now dead) button's stack. */
OSStatus DisposeOwnWindow(EventHandlerCallRef, EventRef event, void *) {
  ControlRef control = nullptr;
  // The button comes from the event's direct-object parameter.
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  DisposeWindow(GetControlOwner(control));
  return eventNotHandledErr;
}

TEST_F(EventChainTest, WindowDisposedFromItsOwnButtonsHandlerIsFreedSafely) {
  Rect content = MakeRect(200, 200, 200, 100), r = MakeRect(10, 10, 80, 20);
  WindowRef addWindow = nullptr;
  ControlRef ok = nullptr;
  CreateNewWindow(kMovableModalWindowClass, 0, &content, &addWindow);
  CreatePushButtonControl(addWindow, &r, CFSTR("OK"), &ok);
  const EventTypeSpec hitOnly[] = {{kEventClassControl, kEventControlHit}};
  Logger below{&log, "below"};
  Install(ok, below, hitOnly, 1);
  // Installed after below, so it runs first on the hit; with the window disposed of, below never
  // logs.
  InstallControlEventHandler(ok, NewEventHandlerUPP(DisposeOwnWindow), 1, hitOnly, nullptr, nullptr);
  ShowWindow(addWindow);
  size_t before = OxaToolkit::WindowCount();
  EXPECT_EQ(noErr, OxaToolkit::Click(ok));
  EXPECT_EQ(before - 1, OxaToolkit::WindowCount());
  EXPECT_EQ(window, FrontWindow());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(EventChainTest, EventParametersAreTypedAndPointsConvert) {
  EventRef event = nullptr;
  ASSERT_EQ(noErr, CreateEvent(nullptr, kEventClassControl, kEventControlClick, 0, 0, &event));
  Point where{12, 34};
  // Point holds v then h, so v is 12 and h is 34; read back as an HIPoint, h becomes x = 34 and v
  // becomes y = 12.
  SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
  HIPoint hp{};
  EventParamType actual = 0;
  EXPECT_EQ(noErr, GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, &actual, sizeof hp, nullptr, &hp));
  EXPECT_EQ(typeHIPoint, actual);
  EXPECT_FLOAT_EQ(34.0f, hp.x);
  EXPECT_FLOAT_EQ(12.0f, hp.y);
  UInt32 number = 0;
  // A point cannot be coerced to a UInt32, while a parameter that was never set is reported as not
  // found.
  EXPECT_EQ(errAECoercionFail,
            GetEventParameter(event, kEventParamMouseLocation, typeUInt32, nullptr, sizeof number, nullptr, &number));
  EXPECT_EQ(eventParameterNotFoundErr,
            GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof number, nullptr, &number));
  EventRecord record;
  EXPECT_TRUE(ConvertEventRefToEventRecord(event, &record));
  EXPECT_EQ(mouseDown, record.what);
  EXPECT_EQ(12, record.where.v);
  ReleaseEvent(event);
}

struct KeyUpRecord {
  bool converted = false;
  EventRecord record{};
};

OSStatus RecordKeyUp(EventHandlerCallRef, EventRef event, void *userData) {
  auto *seen = static_cast<KeyUpRecord *>(userData);
  seen->converted = ConvertEventRefToEventRecord(event, &seen->record);
  return noErr;
}

TEST_F(EventChainTest, KeyUpConvertsToAnOldStyleRecordWithVirtualKeyAndCharacter) {
  // Clicking the list gives it the keyboard focus, so the keys typed below reach its key-up
  // handler.
  ASSERT_EQ(noErr, OxaToolkit::Click(list));
  KeyUpRecord seen;
  InstallControlEventHandler(list, NewEventHandlerUPP(RecordKeyUp), 1, kKeyUp, &seen, nullptr);
  ASSERT_EQ(noErr, OxaToolkit::TypeNamedKey(window, OxaToolkit::Key::Up));
  EXPECT_TRUE(seen.converted);
  EXPECT_EQ(keyUp, seen.record.what);
  // message packs the virtual key in the high byte and the character in the low byte, as the B
  // case below spells out with 0x0B42.
  EXPECT_EQ(0x7E1Eu, seen.record.message);
  EXPECT_EQ(0, seen.record.modifiers);
  ASSERT_EQ(noErr, OxaToolkit::TypeNamedKey(window, OxaToolkit::Key::Down, shiftKey));
  EXPECT_EQ(0x7D1Fu, seen.record.message);
  EXPECT_EQ(shiftKey, seen.record.modifiers);
  // Each key-up overwrites the record, so it ends up holding the last key typed, the shifted B.
  ASSERT_EQ(noErr, OxaToolkit::TypeText(window, "vB"));
  EXPECT_EQ(0x0B42u, seen.record.message) << "B: virtual key 0x0B, typed with Shift";
  EXPECT_EQ(shiftKey, seen.record.modifiers);
}

} // namespace

namespace {

/* The add-window flow of the destination pane: Return in the window's edit
   field is blocked by its filter, which notes it; the edit field's key-up
   handler sends a hit to OK; OK's handler passes the hit to the pane's Add
   button, whose handler removes the window's handlers and disposes of the
   window, all while the key-up is still being dispatched to the edit field. */
struct AddWindowFlow {
  // Shared by the handlers below through gFlow; addWindow is set to null once the window has been
  // disposed of.
  WindowRef addWindow = nullptr;
  ControlRef edit = nullptr, ok = nullptr, paneAdd = nullptr;
  EventHandlerRef editHandler = nullptr, okHandler = nullptr;
  // Set by the key filter when Return is typed and cleared by the key-up handler that acts on it.
  bool okPressed = false;
  // The edit text, read by OK's handler before the window is disposed of.
  std::string taken;
};

// The key filter callback takes no user data, so the flow's state is reached through this pointer
// for the span of the test.
AddWindowFlow *gFlow = nullptr;

// 13 is the carriage-return character: it is blocked so it is not inserted into the field, and
// noted for the key-up; every other key passes.
ControlKeyFilterResult NoteReturn(ControlRef, SInt16 *, SInt16 *charCode, EventModifiers *) {
  if (*charCode != 13) return kControlKeyFilterPassKey;
  gFlow->okPressed = true;
  return kControlKeyFilterBlockKey;
}

OSStatus EditKeyUp(EventHandlerCallRef, EventRef, void *) {
  // Acts only on the key-up that follows a noted Return, clearing the flag so later key-ups pass
  // on, and then sends a fresh hit to OK.
  if (!gFlow->okPressed) return eventNotHandledErr;
  gFlow->okPressed = false;
  EventRef hit = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, kEventAttributeNone, &hit);
  OSStatus status = SendEventToEventTarget(hit, GetControlEventTarget(gFlow->ok));
  ReleaseEvent(hit);
  return status;
}

OSStatus OkHit(EventHandlerCallRef, EventRef event, void *) {
  // Reads the text while the field still exists, then forwards the same hit event to the pane's
  // Add button.
  gFlow->taken = OxaToolkit::Text(gFlow->edit);
  return SendEventToEventTarget(event, GetControlEventTarget(gFlow->paneAdd));
}

OSStatus PaneAddHit(EventHandlerCallRef, EventRef, void *) {
  // Removes the edit field's key-up handler while that handler is still running further up the
  // call stack, then disposes of the window that owns both controls.
  EXPECT_EQ(noErr, RemoveEventHandler(gFlow->editHandler));
  EXPECT_EQ(noErr, RemoveEventHandler(gFlow->okHandler));
  HideWindow(gFlow->addWindow);
  DisposeWindow(gFlow->addWindow);
  gFlow->addWindow = nullptr;
  return noErr;
}

TEST_F(EventChainTest, AddWindowClosedFromTheKeyUpOfItsOwnFieldIsSafe) {
  AddWindowFlow flow;
  gFlow = &flow;
  flow.paneAdd = button;
  const EventTypeSpec hitOnly[] = {{kEventClassControl, kEventControlHit}};
  InstallControlEventHandler(button, NewEventHandlerUPP(PaneAddHit), 1, hitOnly, nullptr, nullptr);
  Rect content = MakeRect(150, 150, 300, 90), r = MakeRect(20, 20, 260, 16), b = MakeRect(200, 60, 80, 20);
  CreateNewWindow(kMovableModalWindowClass, 0, &content, &flow.addWindow);
  CreateEditTextControl(flow.addWindow, &r, CFSTR(""), false, false, nullptr, &flow.edit);
  CreatePushButtonControl(flow.addWindow, &b, CFSTR("OK"), &flow.ok);
  SetWindowDefaultButton(flow.addWindow, flow.ok);
  ControlKeyFilterUPP filter = NewControlKeyFilterUPP(NoteReturn);
  SetControlData(flow.edit, 0, kControlEditTextKeyFilterTag, sizeof filter, &filter);
  InstallControlEventHandler(flow.edit, NewEventHandlerUPP(EditKeyUp), 1, kKeyUp, nullptr, &flow.editHandler);
  InstallControlEventHandler(flow.ok, NewEventHandlerUPP(OkHit), 1, hitOnly, nullptr, &flow.okHandler);
  ShowWindow(flow.addWindow);
  // With the focus in the field, the typed letters go to it and the Return goes through the key
  // filter.
  SetKeyboardFocus(flow.addWindow, flow.edit, kControlFocusNextPart);
  ASSERT_EQ(noErr, OxaToolkit::TypeText(flow.addWindow, "smith"));
  ASSERT_EQ(noErr, OxaToolkit::TypeNamedKey(flow.addWindow, OxaToolkit::Key::Return));
  // The letters passed the filter into the field, and the blocked Return still led, through OK, to
  // the Add handler.
  EXPECT_EQ("smith", flow.taken);
  EXPECT_EQ(nullptr, flow.addWindow);
  EXPECT_EQ(window, FrontWindow());
  gFlow = nullptr;
}

} // namespace
