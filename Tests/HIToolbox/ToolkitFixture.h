/*
 * ToolkitFixture.h - a shown window with a small control tree, and a log of
 * the events that handlers saw, for the toolkit tests.
 */
#ifndef OXA_TESTS_HITOOLBOX_TOOLKITFIXTURE_H
#define OXA_TESTS_HITOOLBOX_TOOLKITFIXTURE_H

#include <Carbon/Carbon.h>
#include <HIToolbox/OxaToolkit.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

/* One line per event a logging handler saw: "<tag> <what>". */
struct EventLog {
  std::vector<std::string> lines;
  /* Joins the lines with ", " and no leading separator. Example: {"a", "b"} gives "a, b", and an
     empty log gives "". */
  std::string Joined() const {
    std::string out;
    for (const std::string &line : lines) out += (out.empty() ? "" : ", ") + line;
    return out;
  }
};

/* Names an event for the log: click, hit, draw, focus(<part>), keydown, keyup or key. Any other
   control or class event falls through to "other". */
inline std::string EventName(EventRef event) {
  UInt32 c = GetEventClass(event), k = GetEventKind(event);
  if (c == kEventClassControl) {
    switch (k) {
      case kEventControlClick: return "click";
      case kEventControlHit: return "hit";
      case kEventControlDraw: return "draw";
      case kEventControlSetFocusPart: {
        /* Starts at 0, so an event without a part parameter logs as focus(0). */
        ControlPartCode part = 0;
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
        return "focus(" + std::to_string(part) + ")";
      }
    }
  }
  if (c == kEventClassKeyboard) return k == kEventRawKeyDown ? "keydown" : k == kEventRawKeyUp ? "keyup" : "key";
  return "other";
}

/* A handler that logs and hands the event on. */
struct Logger {
  EventLog *log;
  std::string tag;
  /* eventNotHandledErr lets the event continue past this handler to the others and to the default
     behaviour. */
  OSStatus result = eventNotHandledErr;
};

inline OSStatus LoggingHandler(EventHandlerCallRef, EventRef event, void *userData) {
  auto *logger = static_cast<Logger *>(userData);
  logger->log->lines.push_back(logger->tag + " " + EventName(event));
  return logger->result;
}

/* Event type lists for Install and InstallControlEventHandler. Each holds one or two entries, and
   callers pass that count. */
inline const EventTypeSpec kClickAndHit[] = {{kEventClassControl, kEventControlClick},
                                             {kEventClassControl, kEventControlHit}};
inline const EventTypeSpec kFocusEvents[] = {{kEventClassControl, kEventControlSetFocusPart}};
inline const EventTypeSpec kKeyUp[] = {{kEventClassKeyboard, kEventRawKeyUp}};

/* Takes a width and height, because SetRect wants right and bottom. Example: (30, 80, 100, 20)
   gives right 130 and bottom 100. */
inline Rect MakeRect(short left, short top, short width, short height) {
  Rect r;
  SetRect(&r, left, top, static_cast<short>(left + width), static_cast<short>(top + height));
  return r;
}

/* A 400 by 300 window at (100, 100), shown, holding:
   root > pane (user pane) > label (static text), edit (edit text),
                             box (group box) > check (check box), button (push button)
        > popup (popup with items One, Two, Three), list (data browser), edit2 (edit text) */
class ToolkitTest : public ::testing::Test {
protected:
  WindowRef window = nullptr;
  ControlRef root = nullptr, pane = nullptr, label = nullptr, edit = nullptr, box = nullptr, check = nullptr,
             button = nullptr, popup = nullptr, list = nullptr, edit2 = nullptr;
  EventLog log;

  /* Alerts are reset first. Each control is created in the window, then label, edit and box are
     moved into pane, and check and button into box. The creation order sets the embedding order
     that Tab walks. The window is shown last. */
  void SetUp() override {
    OxaToolkit::ResetAlerts();
    Rect content = MakeRect(100, 100, 400, 300);
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &content, &window));
    GetRootControl(window, &root);
    Rect r = MakeRect(10, 10, 380, 200);
    CreateUserPaneControl(window, &r, 0, &pane);
    r = MakeRect(20, 20, 80, 20);
    CreateStaticTextControl(window, &r, CFSTR("Label:"), nullptr, &label);
    r = MakeRect(110, 20, 150, 16);
    CreateEditTextControl(window, &r, CFSTR(""), false, false, nullptr, &edit);
    r = MakeRect(20, 60, 300, 100);
    CreateGroupBoxControl(window, &r, CFSTR("Group"), true, &box);
    r = MakeRect(30, 80, 100, 20);
    CreateCheckBoxControl(window, &r, CFSTR("Check"), 0, true, &check);
    r = MakeRect(30, 120, 80, 20);
    CreatePushButtonControl(window, &r, CFSTR("Push"), &button);
    for (ControlRef c : {label, edit, box}) EmbedControl(c, pane);
    for (ControlRef c : {check, button}) EmbedControl(c, box);
    r = MakeRect(10, 220, 120, 20);
    /* Created with no menu. After the three-item menu is attached, the dump test expects min 1 and
       max 3. */
    CreatePopupButtonControl(window, &r, nullptr, 0, false, 0, 0, 0, &popup);
    MenuRef menu = nullptr;
    CreateNewMenu(1, 0, &menu);
    for (CFStringRef item : {CFSTR("One"), CFSTR("Two"), CFSTR("Three")})
      AppendMenuItemTextWithCFString(menu, item, 0, 0, nullptr);
    SetControlPopupMenuHandle(popup, menu);
    r = MakeRect(140, 220, 150, 70);
    CreateDataBrowserControl(window, &r, kDataBrowserListView, &list);
    r = MakeRect(300, 220, 90, 16);
    CreateEditTextControl(window, &r, CFSTR(""), false, false, nullptr, &edit2);
    const std::pair<ControlRef, const char *> names[] = {{pane, "pane"},     {label, "label"}, {edit, "edit"},
                                                          {box, "box"},       {check, "check"}, {button, "button"},
                                                          {popup, "popup"},   {list, "list"},   {edit2, "edit2"}};
    /* These names are what FindControlByName and DumpWindow use. */
    for (const auto &[control, name] : names) OxaToolkit::SetControlName(control, name);
    ShowWindow(window);
  }

  /* The window is disposed before alerts are reset. */
  void TearDown() override {
    DisposeWindow(window);
    OxaToolkit::ResetAlerts();
  }

  /* Installs a logging handler; the Logger must outlive the window. */
  EventHandlerRef Install(ControlRef control, Logger &logger, const EventTypeSpec *types, ItemCount count) {
    EventHandlerRef ref = nullptr;
    EXPECT_EQ(noErr, InstallEventHandler(GetControlEventTarget(control), NewEventHandlerUPP(LoggingHandler), count,
                                         types, &logger, &ref));
    return ref;
  }
};

#endif
