/*
 * Script.h - the language in which people and tests drive the print dialog:
 * one action or check per line, '#' starts a comment outside strings.
 * Strings are UTF-8 in double quotes with \" and \\ as the only escapes.
 */
#ifndef OXA_PRINTDIALOGHOST_SCRIPT_H
#define OXA_PRINTDIALOGHOST_SCRIPT_H

#include <HIToolbox/OxaToolkit.h>

#include <istream>
#include <string>
#include <vector>

namespace PrintDialogHost {

enum class Action {
  Click, Select, Check, Type, Paste, Key, SelectAll, Focus, Tab, ListClick, ListDouble, Answer,
  Print, Preview, SaveAsPDF, Cancel, SyncPane, SyncTicket, Expect
};

/* What an expect line looks at. */
enum class Property {
  Value, Minimum, Maximum, Text, Enabled, Visible, Focused, ItemCount, ItemTexts, Selected, TabTitle,
  LastAlert, AlertCount, WindowTitle
};

struct Command {
  int line = 0;
  std::string source;             /* the line as written, without its comment */
  Action action = Action::Click;
  std::string control;            /* the control's name, for the verbs that take one */
  Property property = Property::Value;
  long number = 0;                /* item, tab, row, answer, or the number expected */
  bool byText = false;            /* select: by the item's text rather than its number */
  std::string text;               /* select, type, paste, and the text expected */
  bool flag = false;              /* check on, expect yes, sync pane */
  std::vector<std::string> texts; /* expect items "a" "b" ... */
  std::vector<long> numbers;      /* expect selected N ...; empty for "none" */
  OxaToolkit::Key key = OxaToolkit::Key::Return;
  UInt32 modifiers = 0;
};

/* Reads a whole script. On the first bad line returns false with error set
   to "line N: what is wrong"; commands then holds the lines before it. */
bool ParseScript(std::istream &in, std::vector<Command> &commands, std::string &error);

} // namespace PrintDialogHost

#endif
