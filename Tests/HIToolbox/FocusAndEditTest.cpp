/*
 * Keyboard focus and its events, Tab navigation, and typing, pasting and
 * cutting in edit fields with key filters and validators.
 */
#include "ToolkitFixture.h"

#include <cctype>

namespace {

using FocusTest = ToolkitTest;

// Returns the window's current keyboard focus, or nullptr when no control holds it, because
// `focus` starts as nullptr and stays so if GetKeyboardFocus sets nothing.
ControlRef Focus(WindowRef window) {
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  return focus;
}

/* Logs focus events with whether any control held the focus at that moment. */
struct FocusWatcher {
  EventLog *log;
  std::string tag;
  // What the handler returns. The default, eventNotHandledErr, lets the focus change go ahead; the
  // refusal test passes noErr, and the focus then stays away from the control.
  OSStatus result = eventNotHandledErr;
};

// Records "<tag> focus(<part>) held|free" for each set-focus-part event it sees. Taking a log line
// at the moment of the event is what shows whether the old holder had already let go.
OSStatus WatchFocus(EventHandlerCallRef, EventRef event, void *userData) {
  auto *watcher = static_cast<FocusWatcher *>(userData);
  ControlRef holder = nullptr;
  // The handler is given no window, so it asks the front window, which in these tests is the
  // fixture's shown window.
  GetKeyboardFocus(FrontWindow(), &holder);
  watcher->log->lines.push_back(watcher->tag + " " + EventName(event) + (holder ? " held" : " free"));
  return watcher->result;
}

// Part -1 is kControlFocusNextPart and 0 is kControlFocusNoPart. The first call focuses edit while
// nothing holds the focus. The second first tells edit to drop it with part 0 while it still holds
// it, then offers part -1 to edit2 once the focus is free.
TEST_F(FocusTest, FocusMoveTellsTheHolderFirstThenTheNewControlWhileNoneHoldsIt) {
  FocusWatcher onEdit{&log, "edit"}, onEdit2{&log, "edit2"};
  InstallControlEventHandler(edit, NewEventHandlerUPP(WatchFocus), 1, kFocusEvents, &onEdit, nullptr);
  InstallControlEventHandler(edit2, NewEventHandlerUPP(WatchFocus), 1, kFocusEvents, &onEdit2, nullptr);
  ASSERT_EQ(noErr, SetKeyboardFocus(window, edit, kControlFocusNextPart));
  ASSERT_EQ(noErr, SetKeyboardFocus(window, edit2, kControlFocusNextPart));
  EXPECT_EQ("edit focus(-1) free, edit focus(0) held, edit2 focus(-1) free", log.Joined());
  EXPECT_EQ(edit2, Focus(window));
}

TEST_F(FocusTest, NoPartOnlyClearsTheFocus) {
  FocusWatcher onEdit{&log, "edit"}, onButton{&log, "button"};
  // Focused before the handlers go in, so this first move leaves no line in the log.
  SetKeyboardFocus(window, edit, kControlFocusNextPart);
  InstallControlEventHandler(edit, NewEventHandlerUPP(WatchFocus), 1, kFocusEvents, &onEdit, nullptr);
  InstallControlEventHandler(button, NewEventHandlerUPP(WatchFocus), 1, kFocusEvents, &onButton, nullptr);
  // Asking with no part only tells the holder, edit, to let go. The button gets no event and the
  // window ends with no focus.
  ASSERT_EQ(noErr, SetKeyboardFocus(window, button, kControlFocusNoPart));
  EXPECT_EQ("edit focus(0) held", log.Joined());
  EXPECT_EQ(nullptr, Focus(window));
  // Tab skips the button, but a direct request with a real part still focuses it.
  ASSERT_EQ(noErr, SetKeyboardFocus(window, button, kControlFocusNextPart));
  EXPECT_EQ(button, Focus(window)) << "code may focus a push button";
  ASSERT_EQ(noErr, ClearKeyboardFocus(window));
  EXPECT_EQ(nullptr, Focus(window));
}

// edit2 gives up the focus first. edit's handler then returns noErr, so the move reports noErr yet
// no control ends up holding the focus.
TEST_F(FocusTest, HandlerThatStopsTheFocusEventKeepsTheFocusAway) {
  FocusWatcher refuse{&log, "edit", noErr};
  InstallControlEventHandler(edit, NewEventHandlerUPP(WatchFocus), 1, kFocusEvents, &refuse, nullptr);
  SetKeyboardFocus(window, edit2, kControlFocusNextPart);
  EXPECT_EQ(noErr, SetKeyboardFocus(window, edit, kControlFocusNextPart));
  EXPECT_EQ(nullptr, Focus(window)) << "edit2 lost it, edit refused it";
}

// edit is embedded in pane, so hiding pane also hides edit. A disabled or hidden control gets
// errCouldntSetFocus, and the holder, edit2, keeps the focus. Hiding the holder's parent
// afterwards clears the focus.
TEST_F(FocusTest, HiddenOrDisabledControlsCannotTakeTheFocus) {
  SetKeyboardFocus(window, edit2, kControlFocusNextPart);
  DisableControl(edit);
  EXPECT_EQ(errCouldntSetFocus, SetKeyboardFocus(window, edit, kControlFocusNextPart));
  EnableControl(edit);
  HideControl(pane);
  EXPECT_EQ(errCouldntSetFocus, SetKeyboardFocus(window, edit, kControlFocusNextPart));
  EXPECT_EQ(edit2, Focus(window)) << "a refused move leaves the focus where it was";
  ShowControl(pane);
  SetKeyboardFocus(window, edit, kControlFocusNextPart);
  HideControl(pane);
  EXPECT_EQ(nullptr, Focus(window)) << "hiding the holder takes the focus away";
}

// Cycle traced from the code: edit → list → edit2 → edit. The label, group box, check box, button
// and popup are passed over. Shift-Tab walks the cycle backwards.
TEST_F(FocusTest, TabMovesAmongVisibleEditFieldsAndListsInEmbeddingOrder) {
  using OxaToolkit::Key;
  SetKeyboardFocus(window, edit, kControlFocusNextPart);
  OxaToolkit::TypeNamedKey(window, Key::Tab);
  EXPECT_EQ(list, Focus(window)) << "the popup is skipped";
  OxaToolkit::TypeNamedKey(window, Key::Tab);
  EXPECT_EQ(edit2, Focus(window));
  OxaToolkit::TypeNamedKey(window, Key::Tab);
  EXPECT_EQ(edit, Focus(window)) << "wraps around";
  OxaToolkit::TypeNamedKey(window, Key::Tab, shiftKey);
  EXPECT_EQ(edit2, Focus(window));
  HideControl(list);
  // From edit2, the first Tab wraps to edit. The second Tab passes the hidden list and lands on
  // edit2 again.
  OxaToolkit::TypeNamedKey(window, Key::Tab);
  OxaToolkit::TypeNamedKey(window, Key::Tab);
  EXPECT_EQ(edit2, Focus(window)) << "hidden lists are skipped";
}

/* Key filter and validator that log into a global log, as the plug-in's
   do through its process-wide context. */
EventLog *gEditLog = nullptr;
// LimitFilter blocks a character once the text is at least this many bytes long and nothing is
// selected.
int gFilterLimit = 5;

// Logs the character code and the text as it was before the key. Codes 8 and 28–31 always pass, so
// deleting and moving the caret work even in a full field. Any other key passes while there is
// room or while a selection would be replaced. gEditLog must be set, so only EditTest's fields may
// use this filter.
ControlKeyFilterResult LimitFilter(ControlRef control, SInt16 *, SInt16 *charCode, EventModifiers *) {
  gEditLog->lines.push_back("filter " + std::to_string(*charCode) + " text=" + OxaToolkit::Text(control));
  if (*charCode == 8 || (*charCode >= 28 && *charCode <= 31)) return kControlKeyFilterPassKey;
  ControlEditTextSelectionRec selection{};
  GetControlData(control, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
  Size length = 0;
  GetControlDataSize(control, 0, kControlEditTextTextTag, &length);
  // Example: "abcde" has length 5 and the caret gives selStart == selEnd, so 5 < 5 is false and
  // the key is blocked. With "bc" selected it passes.
  bool room = length < gFilterLimit || selection.selEnd > selection.selStart;
  return room ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
}

/* Keeps only letters. */
void LettersValidator(ControlRef control) {
  // Logs the text as the edit left it, then writes back only its letters. The logs show one
  // validator line per change, so this write does not call the validator again.
  std::string text = OxaToolkit::Text(control), kept;
  // The cast to unsigned char keeps bytes above 127 in the range std::isalpha accepts.
  for (char c : text)
    if (std::isalpha(static_cast<unsigned char>(c))) kept += c;
  gEditLog->lines.push_back("validator text=" + text);
  SetControlData(control, 0, kControlEditTextTextTag, static_cast<Size>(kept.size()), kept.data());
}

// Gives `edit` the limit filter and the letters validator, clicks it so typing goes to it, and
// logs its key-ups. keyUps is a member, so it outlives the window that TearDown disposes, as
// Install requires.
class EditTest : public ToolkitTest {
protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Set before the click and before any typing, since the filter and validator dereference it.
    gEditLog = &log;
    ControlKeyFilterUPP filter = NewControlKeyFilterUPP(LimitFilter);
    ControlEditTextValidationUPP validator = NewControlEditTextValidationUPP(LettersValidator);
    ASSERT_EQ(noErr, SetControlData(edit, 0, kControlEditTextKeyFilterTag, sizeof filter, &filter));
    ASSERT_EQ(noErr, SetControlData(edit, 0, kControlEditTextValidationProcTag, sizeof validator, &validator));
    ASSERT_EQ(noErr, OxaToolkit::Click(edit));
    keyUps = Logger{&log, "edit"};
    Install(edit, keyUps, kKeyUp, 1);
  }
  void TearDown() override {
    // The window is disposed first, so no filter or validator call can run after the pointer is
    // cleared.
    ToolkitTest::TearDown();
    gEditLog = nullptr;
  }
  Logger keyUps;
};

// The order is: the filter sees the old text, the validator sees the new text, then the key-up
// comes. "1" passes the filter; the validator gets "a1" and writes back "a".
TEST_F(EditTest, TypedKeyGoesThroughFilterThenEditThenValidatorThenKeyUp) {
  ASSERT_EQ(noErr, OxaToolkit::TypeText(window, "a"));
  EXPECT_EQ("filter 97 text=, validator text=a, edit keyup", log.Joined());
  log.lines.clear();
  ASSERT_EQ(noErr, OxaToolkit::TypeText(window, "1"));
  EXPECT_EQ("filter 49 text=a, validator text=a1, edit keyup", log.Joined());
  EXPECT_EQ("a", OxaToolkit::Text(edit)) << "the validator's correction stands";
}

// The text "abcde" is exactly gFilterLimit long and only the caret is set, so "f" is blocked. No
// validator runs, but the key-up still reaches edit.
TEST_F(EditTest, BlockedKeyChangesNothingButStillSendsTheKeyUp) {
  OxaToolkit::TypeText(window, "abcde");
  log.lines.clear();
  OxaToolkit::TypeText(window, "f");
  EXPECT_EQ("filter 102 text=abcde, edit keyup", log.Joined());
  EXPECT_EQ("abcde", OxaToolkit::Text(edit));
}

// Selection {1, 3} covers "bc", so "X" turns "abcde" into "aXde". The filter lets it through even
// at full length because something is selected.
TEST_F(EditTest, PassedCharacterReplacesTheSelection) {
  OxaToolkit::TypeText(window, "abcde");
  ControlEditTextSelectionRec selection{1, 3};
  SetControlData(edit, 0, kControlEditTextSelectionTag, sizeof selection, &selection);
  OxaToolkit::TypeText(window, "X");
  EXPECT_EQ("aXde", OxaToolkit::Text(edit));
  OxaToolkit::SelectAll(window);
  OxaToolkit::TypeText(window, "z");
  EXPECT_EQ("z", OxaToolkit::Text(edit));
}

// Trace: "abcd", Left puts the caret before d, Backspace removes c → "abd". Up moves the caret to
// the start, and ForwardDelete removes a → "bd". Up again, and Backspace at the start finds
// nothing to delete, so only the filter and the key-up are logged.
TEST_F(EditTest, EditingKeysDeleteAndMoveTheCaret) {
  using OxaToolkit::Key;
  OxaToolkit::TypeText(window, "abcd");
  OxaToolkit::TypeNamedKey(window, Key::Left);
  OxaToolkit::TypeNamedKey(window, Key::Backspace);
  EXPECT_EQ("abd", OxaToolkit::Text(edit));
  OxaToolkit::TypeNamedKey(window, Key::Up);
  OxaToolkit::TypeNamedKey(window, Key::ForwardDelete);
  EXPECT_EQ("bd", OxaToolkit::Text(edit));
  OxaToolkit::TypeNamedKey(window, Key::Up);
  log.lines.clear();
  OxaToolkit::TypeNamedKey(window, Key::Backspace);
  EXPECT_EQ("filter 8 text=bd, edit keyup", log.Joined()) << "nothing to delete: no validator";
}

// The pasted text is 17 bytes, well past gFilterLimit, yet it goes in whole. The filter is never
// asked, and the validator strips the digits, spaces and dash. Cut then returns the one selected
// character. Without a focused field, Paste fails.
TEST_F(EditTest, PasteReplacesTheSelectionAndRunsTheValidatorWithoutTheFilter) {
  OxaToolkit::TypeText(window, "ab");
  log.lines.clear();
  OxaToolkit::SelectAll(window);
  ASSERT_EQ(noErr, OxaToolkit::Paste(window, "x1 y2-z3 and more"));
  EXPECT_EQ("validator text=x1 y2-z3 and more", log.Joined());
  EXPECT_EQ("xyzandmore", OxaToolkit::Text(edit));
  ControlEditTextSelectionRec selection{0, 1};
  SetControlData(edit, 0, kControlEditTextSelectionTag, sizeof selection, &selection);
  std::string cut;
  ASSERT_EQ(noErr, OxaToolkit::Cut(window, &cut));
  EXPECT_EQ("x", cut);
  EXPECT_EQ("yzandmore", OxaToolkit::Text(edit));
  ClearKeyboardFocus(window);
  EXPECT_EQ(errCouldntSetFocus, OxaToolkit::Paste(window, "q"));
}

// Return with no modifier reaches the filter, then presses the default button before the key-up.
// With Command held it only reaches the filter, and no text is added. Tab moves the focus to list
// without calling the filter and logs nothing.
TEST_F(EditTest, TabIsNotFilteredAndReturnPressesTheDefaultButton) {
  Logger hits{&log, "button"};
  const EventTypeSpec hitOnly[] = {{kEventClassControl, kEventControlHit}};
  Install(button, hits, hitOnly, 1);
  SetWindowDefaultButton(window, button);
  OxaToolkit::TypeNamedKey(window, OxaToolkit::Key::Return);
  EXPECT_EQ("filter 13 text=, button hit, edit keyup", log.Joined());
  log.lines.clear();
  OxaToolkit::TypeNamedKey(window, OxaToolkit::Key::Return, cmdKey);
  EXPECT_EQ("filter 13 text=, edit keyup", log.Joined()) << "with a modifier Return is just a key";
  EXPECT_EQ("", OxaToolkit::Text(edit));
  log.lines.clear();
  OxaToolkit::TypeNamedKey(window, OxaToolkit::Key::Tab);
  EXPECT_EQ(list, Focus(window));
  EXPECT_EQ("", log.Joined()) << "Tab left the field without reaching its filter";
}

// The field keeps the focus, but while it is disabled, typing neither calls the filter nor changes
// the text. edit's key-up handler still logs the key. Paste is refused with errCouldntSetFocus.
TEST_F(EditTest, FieldDisabledWhileFocusedTakesNoTyping) {
  OxaToolkit::TypeText(window, "ab");
  DisableControl(edit);
  log.lines.clear();
  OxaToolkit::TypeText(window, "c");
  EXPECT_EQ("ab", OxaToolkit::Text(edit));
  EXPECT_EQ("edit keyup", log.Joined());
  EXPECT_EQ(errCouldntSetFocus, OxaToolkit::Paste(window, "x"));
}

TEST_F(EditTest, TextIsKeptInMacRoman) {
  // The pasted UTF-8 is stored as Mac Roman before the validator sees it. The validator keeps only
  // "Caf".
  ASSERT_EQ(noErr, OxaToolkit::Paste(window, "Caf\xC3\xA9"));
  EXPECT_EQ("Caf", OxaToolkit::Text(edit)) << "the validator keeps ASCII letters only";
  ControlEditTextValidationUPP none = nullptr;
  // A null procedure removes the validator, so the next paste is kept as is.
  SetControlData(edit, 0, kControlEditTextValidationProcTag, sizeof none, &none);
  OxaToolkit::Paste(window, "\xC3\xA9");
  char bytes[8];
  Size size = 0;
  // The caret is at the end, so the paste appends one byte: size 4, and the last byte is bytes[3].
  GetControlData(edit, 0, kControlEditTextTextTag, sizeof bytes, bytes, &size);
  ASSERT_EQ(4, size);
  EXPECT_EQ('\x8E', bytes[3]) << "e acute is one Mac Roman byte";
  EXPECT_EQ(paramErr, OxaToolkit::TypeText(window, "\xE4\xB8\x80")) << "no Mac Roman form";
}

} // namespace
