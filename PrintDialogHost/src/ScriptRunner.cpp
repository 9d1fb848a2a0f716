/*
 * ScriptRunner.cpp - playing script lines: user actions through the
 * toolkit's event chain, and the checks of expect lines.
 */
#include <PrintDialogHost/DialogHost.h>

#include <HIToolbox/OxaToolkit.h>

#include <algorithm>

namespace PrintDialogHost {
namespace {

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

// An empty list is written as "no items" in messages; otherwise the texts are quoted and separated
// by single spaces.
std::string QuotedList(const std::vector<std::string> &texts) {
  if (texts.empty()) return "no items";
  std::string list;
  for (const std::string &text : texts) list += (list.empty() ? "" : " ") + Quoted(text);
  return list;
}

// Writes none for an empty list, the same word a script uses for an empty selection.
std::string NumberList(std::vector<long> numbers) {
  if (numbers.empty()) return "none";
  std::string list;
  for (long n : numbers) list += (list.empty() ? "" : " ") + std::to_string(n);
  return list;
}

const char *YesNo(bool value) { return value ? "yes" : "no"; }

/* The texts a control lists: a popup's menu items, a list's rows, the tabs' titles. */
bool ItemTexts(ControlRef control, std::vector<std::string> &texts) {
  switch (OxaToolkit::KindOf(control)) {
    case OxaToolkit::ControlKind::PopupButton: texts = OxaToolkit::MenuItems(control); return true;
    case OxaToolkit::ControlKind::DataBrowser: texts = OxaToolkit::ListRows(control); return true;
    case OxaToolkit::ControlKind::Tabs: texts = OxaToolkit::TabTitles(control); return true;
    default: return false;
  }
}

} // namespace

// Plays the commands in order. After each one, RunPending and then ReportNewAlerts run before the
// next command starts. The loop goes on after a command that failed, so one run reports every
// failing line.
void DialogHost::Run(const std::vector<Command> &commands) {
  for (const Command &command : commands) {
    RunCommand(command);
    RunPending();
    ReportNewAlerts();
  }
}

/* Windows front to back, the shown ones first: the add window's controls
   before the dialog's. */
ControlRef DialogHost::FindControl(const std::string &name) const {
  // Makes two passes: first over shown windows only, then over all of them. A name in a shown
  // window therefore wins over the same name in a hidden one, and within a pass the front window
  // wins.
  for (int shownOnly = 1; shownOnly >= 0; --shownOnly) {
    for (WindowRef w = FrontNonFloatingWindow(); w != nullptr; w = GetNextWindow(w)) {
      if (shownOnly && !IsWindowVisible(w)) continue;
      if (ControlRef control = OxaToolkit::FindControlByName(w, name)) return control;
    }
  }
  return nullptr;
}

/* Typing goes to the focused control: a control that lacks the focus gets it
   first, as when a person tabs to it. */
bool DialogHost::GiveFocus(const Command &command, ControlRef control) {
  WindowRef window = GetControlOwner(control);
  ControlRef focused = nullptr;
  GetKeyboardFocus(window, &focused);
  // A control that already holds the focus is left alone, so typing does not move the focus to
  // another part of it.
  if (focused == control) return true;
  SetKeyboardFocus(window, control, kControlFocusNextPart);
  // The focus is read back because setting it may leave it elsewhere. After a failure this returns
  // false, and the caller skips the typing.
  GetKeyboardFocus(window, &focused);
  if (focused == control) return true;
  Fail("line " + std::to_string(command.line) + ": " + command.source + ": " + command.control +
       " did not take the keyboard focus");
  return false;
}

// Turns a toolkit status into a verdict: noErr passes, the known statuses get a plain reason, and
// any other status is reported by its number.
bool DialogHost::UserAction(const Command &command, OSStatus status) {
  if (status == noErr) return true;
  std::string why;
  switch (status) {
    case errControlHiddenOrDisabled: why = command.control + " ignores the user: it is hidden or disabled"; break;
    case errCouldntSetFocus: why = "no control that takes keys holds the keyboard focus"; break;
    case paramErr: why = "there is no such item, row or tab, or a character has no Mac Roman form"; break;
    default: why = "the action failed (status " + std::to_string(status) + ")"; break;
  }
  Fail("line " + std::to_string(command.line) + ": " + command.source + ": " + why);
  return false;
}

void DialogHost::RunCommand(const Command &c) {
  const std::string where = "line " + std::to_string(c.line) + ": " + c.source + ": ";
  // expect and answer are handled before the closed_ test, so they still work after the dialog has
  // closed. answer hands its number to the toolkit's alert queue and touches no control.
  if (c.action == Action::Expect) {
    Expect(c);
    return;
  }
  if (c.action == Action::Answer) {
    OxaToolkit::QueueAlertAnswer(static_cast<SInt16>(c.number));
    return;
  }
  // Each remaining action needs the open dialog.
  if (closed_) {
    Fail(where + "the dialog is closed");
    return;
  }
  switch (c.action) {
    case Action::Print: UserAction(c, OxaToolkit::Click(controls_.print)); return;
    case Action::Preview: UserAction(c, OxaToolkit::Click(controls_.preview)); return;
    case Action::SaveAsPDF: UserAction(c, OxaToolkit::Click(controls_.pdf)); return;
    case Action::Cancel: UserAction(c, OxaToolkit::Click(controls_.cancel)); return;
    case Action::SyncPane:
    case Action::SyncTicket: {
      OSStatus status = SyncExtension(c.action == Action::SyncPane ? kSyncDirectionSetUserInterface
                                                                   : kSyncDirectionSetTickets);
      if (status != noErr) Fail(where + "the dialog extension answered status " + std::to_string(status));
      return;
    }
    default:
      break;
  }
  // The tab verb names no control in the script, so it always looks up the control named tabs.
  const std::string controlName = c.action == Action::Tab ? std::string("tabs") : c.control;
  ControlRef control = FindControl(controlName);
  if (control == nullptr) {
    Fail(where + "no control is named " + controlName);
    return;
  }
  WindowRef window = GetControlOwner(control);
  const OxaToolkit::ControlKind kind = OxaToolkit::KindOf(control);
  // The kind of control is checked before acting, so a wrong target gets a clear message rather
  // than a toolkit status.
  if ((c.action == Action::Type || c.action == Action::Paste || c.action == Action::SelectAll) &&
      kind != OxaToolkit::ControlKind::EditText) {
    Fail(where + c.control + " is not an edit field");
    return;
  }
  if (c.action == Action::Key && kind != OxaToolkit::ControlKind::EditText &&
      kind != OxaToolkit::ControlKind::DataBrowser) {
    Fail(where + c.control + " takes no keys: it is not an edit field or a list");
    return;
  }
  switch (c.action) {
    case Action::Click: UserAction(c, OxaToolkit::Click(control)); break;
    case Action::Tab: UserAction(c, OxaToolkit::ClickTab(control, static_cast<int>(c.number))); break;
    case Action::Select: {
      if (OxaToolkit::KindOf(control) != OxaToolkit::ControlKind::PopupButton) {
        Fail(where + c.control + " is not a popup");
        break;
      }
      long item = c.number;
      // Selecting by text uses the item's 1-based place among the menu texts. With the items "A4"
      // "Letter" "Legal", the text "Letter" gives item 2. The match is exact, so case and spaces
      // count.
      if (c.byText) {
        std::vector<std::string> items = OxaToolkit::MenuItems(control);
        auto found = std::find(items.begin(), items.end(), c.text);
        if (found == items.end()) {
          Fail(where + c.control + " has no item " + Quoted(c.text) + " (its items: " + QuotedList(items) + ")");
          break;
        }
        item = found - items.begin() + 1;
      }
      UserAction(c, OxaToolkit::ChoosePopupItem(control, static_cast<int>(item)));
      break;
    }
    case Action::Check:
      if (OxaToolkit::KindOf(control) != OxaToolkit::ControlKind::CheckBox) {
        Fail(where + c.control + " is not a check box");
        break;
      }
      /* A person clicks only a box that is not yet as wanted. */
      if ((GetControl32BitValue(control) != 0) != c.flag) UserAction(c, OxaToolkit::Click(control));
      break;
    case Action::Focus: {
      OSStatus status = SetKeyboardFocus(window, control, kControlFocusNextPart);
      // Only the two statuses that mean the control would not take the focus are reported, and
      // both are shown with the hidden-or-disabled reason.
      if (status == errCouldntSetFocus || status == paramErr) UserAction(c, errControlHiddenOrDisabled);
      break;
    }
    case Action::Type:
      // Typing happens only when GiveFocus succeeded; otherwise it has already reported the
      // failure.
      if (GiveFocus(c, control)) UserAction(c, OxaToolkit::TypeText(window, c.text));
      break;
    case Action::Paste:
      if (GiveFocus(c, control)) UserAction(c, OxaToolkit::Paste(window, c.text));
      break;
    case Action::Key:
      if (GiveFocus(c, control)) UserAction(c, OxaToolkit::TypeNamedKey(window, c.key, c.modifiers));
      break;
    case Action::SelectAll:
      if (GiveFocus(c, control)) UserAction(c, OxaToolkit::SelectAll(window));
      break;
    case Action::ListClick:
    case Action::ListDouble:
      if (OxaToolkit::KindOf(control) != OxaToolkit::ControlKind::DataBrowser) {
        Fail(where + c.control + " is not a list");
        break;
      }
      UserAction(c, OxaToolkit::ClickListRow(control, static_cast<int>(c.number), c.action == Action::ListDouble));
      break;
    default:
      break;
  }
}

// The alert and window checks need no control and return first. Every other property looks up the
// named control. Each mismatch is reported with the value actually found.
void DialogHost::Expect(const Command &c) {
  const std::string where = "line " + std::to_string(c.line) + ": " + c.source + ": ";
  const std::vector<OxaToolkit::AlertRecord> &alerts = OxaToolkit::Alerts();
  switch (c.property) {
    case Property::LastAlert:
      // The check passes if the text appears anywhere in the last alert's message. expect alert
      // "paper" matches the message "The paper size is not supported". alerts holds every alert
      // shown so far, and expect alerts counts them all.
      if (alerts.empty()) Fail(where + "no alert was shown");
      else if (alerts.back().message.find(c.text) == std::string::npos)
        Fail(where + "the last alert says " + Quoted(alerts.back().message));
      return;
    case Property::AlertCount:
      if (static_cast<long>(alerts.size()) != c.number)
        Fail(where + std::to_string(alerts.size()) + " alerts were shown");
      return;
    case Property::WindowTitle: {
      // This check uses FrontWindow, while FindControl starts from the front non-floating window.
      // When there is no window, the title is empty and the message says none.
      std::string title = FrontWindow() ? OxaToolkit::WindowTitle(FrontWindow()) : std::string();
      if (title != c.text) Fail(where + "the front window is " + (FrontWindow() ? Quoted(title) : "none"));
      return;
    }
    default:
      break;
  }
  ControlRef control = FindControl(c.control);
  if (control == nullptr) {
    Fail(where + "no control is named " + c.control);
    return;
  }
  WindowRef window = GetControlOwner(control);
  switch (c.property) {
    case Property::Value:
    case Property::Minimum:
    case Property::Maximum: {
      SInt32 actual = c.property == Property::Value     ? GetControl32BitValue(control)
                      : c.property == Property::Minimum ? GetControl32BitMinimum(control)
                                                        : GetControl32BitMaximum(control);
      if (actual != c.number) Fail(where + "it is " + std::to_string(actual));
      break;
    }
    case Property::Text: {
      std::string text = OxaToolkit::Text(control);
      if (text != c.text) Fail(where + "the text is " + Quoted(text));
      break;
    }
    case Property::Enabled: {
      bool enabled = OxaToolkit::IsEnabledForUser(control);
      if (enabled != c.flag) Fail(where + "enabled is " + YesNo(enabled));
      break;
    }
    case Property::Visible: {
      // A control counts as visible only if its window is shown as well, so a control in a hidden
      // window reads as not visible.
      bool visible = IsWindowVisible(window) && OxaToolkit::IsVisibleToUser(control);
      if (visible != c.flag) Fail(where + "visible is " + YesNo(visible));
      break;
    }
    case Property::Focused: {
      ControlRef focused = nullptr;
      GetKeyboardFocus(window, &focused);
      if ((focused == control) != c.flag) {
        std::string holder = focused ? OxaToolkit::ControlName(focused) : std::string();
        // The message names the control that holds the focus, or says it is unnamed or that
        // nothing holds it.
        Fail(where + "the keyboard focus is " + (focused ? "on " + (holder.empty() ? "an unnamed control" : holder) : "on no control"));
      }
      break;
    }
    case Property::ItemCount:
    case Property::ItemTexts: {
      std::vector<std::string> texts;
      if (!ItemTexts(control, texts)) {
        Fail(where + c.control + " is not a popup, list or tab control");
        break;
      }
      // ItemCount and ItemTexts share one fetch. Texts are compared in order and exactly, so
      // "Letter" "A4" does not match "A4" "Letter".
      if (c.property == Property::ItemCount && static_cast<long>(texts.size()) != c.number)
        Fail(where + "it has " + std::to_string(texts.size()) + " items: " + QuotedList(texts));
      if (c.property == Property::ItemTexts && texts != c.texts) Fail(where + "its items are " + QuotedList(texts));
      break;
    }
    case Property::Selected: {
      if (OxaToolkit::KindOf(control) != OxaToolkit::ControlKind::DataBrowser) {
        Fail(where + c.control + " is not a list");
        break;
      }
      // Both sides are sorted, so the order in the script does not matter: selected 3 1 matches a
      // selection of 1 and 3. Duplicates count, so selected 1 1 fails against a single 1.
      std::vector<long> actual, wanted = c.numbers;
      for (DataBrowserItemID item : OxaToolkit::SelectedListItems(control)) actual.push_back(static_cast<long>(item));
      std::sort(actual.begin(), actual.end());
      std::sort(wanted.begin(), wanted.end());
      if (actual != wanted) Fail(where + "the selection is " + NumberList(actual));
      break;
    }
    case Property::TabTitle: {
      if (OxaToolkit::KindOf(control) != OxaToolkit::ControlKind::Tabs) {
        Fail(where + c.control + " is not a tab control");
        break;
      }
      std::vector<std::string> titles = OxaToolkit::TabTitles(control);
      // Tab numbers start at 1: tab 1 is titles[0]. A number outside 1 to the tab count reports
      // how many tabs there are.
      if (c.number < 1 || c.number > static_cast<long>(titles.size()))
        Fail(where + "there are " + std::to_string(titles.size()) + " tabs");
      else if (titles[static_cast<size_t>(c.number) - 1] != c.text)
        Fail(where + "the title is " + Quoted(titles[static_cast<size_t>(c.number) - 1]));
      break;
    }
    default:
      break;
  }
}

} // namespace PrintDialogHost
