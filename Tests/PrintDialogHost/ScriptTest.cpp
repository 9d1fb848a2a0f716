/*
 * ScriptTest.cpp - reading dialog scripts: what each line becomes, and the
 * line number and reason for lines that cannot be read.
 */
#include <PrintDialogHost/Script.h>

#include <gtest/gtest.h>

#include <sstream>

#include "DialogTestSupport.h"

using namespace PrintDialogHost;

namespace {

// Parses a script that must be refused and returns whatever ParseScript left in error; an accepted
// script is recorded as a non-fatal failure naming it, and the commands read are thrown away.
std::string ParseError(const std::string &script) {
  std::istringstream in(script);
  std::vector<Command> commands;
  std::string error;
  EXPECT_FALSE(ParseScript(in, commands, error)) << "accepted: " << script;
  return error;
}

} // namespace

TEST(ScriptParser, ReadsEveryVerbWithItsArguments) {
  std::vector<Command> c = Script(
      "# a comment line\n"
      "\n"
      "click dest.username.add\n"
      "select staple 3\n"
      "select mediatype \"Plain # paper\"   # the # inside the string is text\n"
      "check booklet.maintain off\n"
      "type dest.pin \"say \\\"hi\\\" \\\\ bye\"\n"
      "paste mail.message \"Grüße\"\n"
      "key cmt.edit backspace shift command\n"
      "selectall cmt.edit\n"
      "focus dest.jobname\n"
      "tab 4\n"
      "listclick cmt.list 2\n"
      "listdouble cmt.list 1\n"
      "answer 2\n"
      "print\n"
      "preview\n"
      "pdf\n"
      "cancel\n"
      "sync pane\n"
      "sync ticket\n");
  // Twenty-one lines give 19 commands because the comment line and the blank line yield nothing.
  ASSERT_EQ(c.size(), 19u);
  EXPECT_EQ(c[0].action, Action::Click);
  EXPECT_EQ(c[0].control, "dest.username.add");
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].action, Action::Select);
  // A bare number selects by item number, so byText stays false and the number lands in number.
  EXPECT_FALSE(c[1].byText);
  EXPECT_EQ(c[1].number, 3);
  // A quoted argument selects by text instead.
  EXPECT_TRUE(c[2].byText);
  // The # inside the quotes is kept as text, while the # after the closing quote starts a comment.
  EXPECT_EQ(c[2].text, "Plain # paper");
  // source keeps the line as written, without its trailing comment and the spaces before it.
  EXPECT_EQ(c[2].source, "select mediatype \"Plain # paper\"");
  EXPECT_EQ(c[3].action, Action::Check);
  EXPECT_FALSE(c[3].flag);
  EXPECT_EQ(c[4].text, "say \"hi\" \\ bye");
  EXPECT_EQ(c[5].action, Action::Paste);
  EXPECT_EQ(c[5].text, "Grüße");
  EXPECT_EQ(c[6].key, OxaToolkit::Key::Backspace);
  // Several modifier words are ORed together, so shift and command give shiftKey | cmdKey.
  EXPECT_EQ(c[6].modifiers, UInt32(shiftKey | cmdKey));
  EXPECT_EQ(c[7].action, Action::SelectAll);
  EXPECT_EQ(c[8].action, Action::Focus);
  EXPECT_EQ(c[9].action, Action::Tab);
  EXPECT_EQ(c[9].number, 4);
  EXPECT_EQ(c[10].action, Action::ListClick);
  EXPECT_EQ(c[11].action, Action::ListDouble);
  EXPECT_EQ(c[12].action, Action::Answer);
  EXPECT_EQ(c[12].number, 2);
  EXPECT_EQ(c[13].action, Action::Print);
  EXPECT_EQ(c[14].action, Action::Preview);
  EXPECT_EQ(c[15].action, Action::SaveAsPDF);
  EXPECT_EQ(c[16].action, Action::Cancel);
  EXPECT_EQ(c[17].action, Action::SyncPane);
  EXPECT_EQ(c[18].action, Action::SyncTicket);
}

// Each property keyword of expect once, plus the alert, alerts and window forms that name no
// control.
TEST(ScriptParser, ReadsEveryKindOfExpect) {
  std::vector<Command> c = Script(
      "expect dest.pin value -3\n"
      "expect dest.pin min 0\n"
      "expect cmt.edit text \"\"\n"
      "expect dest.pin enabled true\n"
      "expect booklet.layout visible no\n"
      "expect cmt.list focused yes\n"
      "expect staple items 0\n"
      "expect staple items \"None\" \"Top left\"\n"
      "expect cmt.list selected 3 1\n"
      "expect cmt.list selected none\n"
      "expect tabs title 2 \"Booklet\"\n"
      "expect alert \"PIN\"\n"
      "expect alerts 2\n"
      "expect window \"Print\"\n");
  ASSERT_EQ(c.size(), 14u);
  EXPECT_EQ(c[0].property, Property::Value);
  EXPECT_EQ(c[0].number, -3);
  EXPECT_EQ(c[1].property, Property::Minimum);
  EXPECT_EQ(c[2].property, Property::Text);
  EXPECT_EQ(c[2].text, "");
  // true is read as yes, just as yes is read for focused and no for visible.
  EXPECT_TRUE(c[3].flag);
  EXPECT_EQ(c[4].property, Property::Visible);
  EXPECT_FALSE(c[4].flag);
  EXPECT_EQ(c[5].property, Property::Focused);
  EXPECT_EQ(c[6].property, Property::ItemCount);
  EXPECT_EQ(c[6].number, 0);
  EXPECT_EQ(c[7].property, Property::ItemTexts);
  EXPECT_EQ(c[7].texts, (std::vector<std::string>{"None", "Top left"}));
  // Item IDs are kept in the order written, 3 then 1, not sorted.
  EXPECT_EQ(c[8].numbers, (std::vector<long>{3, 1}));
  EXPECT_EQ(c[9].property, Property::Selected);
  // The word none gives an empty list of selected items.
  EXPECT_TRUE(c[9].numbers.empty());
  EXPECT_EQ(c[10].property, Property::TabTitle);
  EXPECT_EQ(c[10].number, 2);
  EXPECT_EQ(c[10].text, "Booklet");
  EXPECT_EQ(c[11].property, Property::LastAlert);
  EXPECT_EQ(c[12].property, Property::AlertCount);
  EXPECT_EQ(c[12].number, 2);
  EXPECT_EQ(c[13].property, Property::WindowTitle);
  EXPECT_EQ(c[13].text, "Print");
}

TEST(ScriptParser, RefusesBadLinesNamingTheLineAndTheReason) {
  struct Case {
    const char *line;
    const char *reason;
  } cases[] = {
      {"press dialog.print", "unknown action \"press\""},
      {"click", "expected a control name at the end of the line"},
      {"click \"dialog.print\"", "expected a control name, found the string"},
      {"click dialog print", "unexpected print"},
      {"select staple", "expected an item number or the item's text"},
      {"select staple two", "expected an item number or the item's text, found two"},
      {"check booklet.maintain yes", "expected on or off"},
      {"type dest.pin 1234", "expected the text in double quotes"},
      {"type dest.pin \"1234", "not closed"},
      {"type dest.pin \"12\\n34\"", "only \\\" and \\\\"},
      {"type dest.pin \"12\"34", "followed by a space"},
      {"key cmt.edit space", "expected a key"},
      {"key cmt.edit left alt", "expected shift, option, control or command"},
      {"tab", "expected a tab number"},
      {"tab 99999999999", "expected a tab number, found 99999999999"},
      {"answer 4", "buttons 1, 2 and 3"},
      {"sync both", "expected pane or ticket"},
      {"print now", "unexpected now"},
      {"expect", "expected a control name, alert, alerts or window"},
      {"expect staple color 2", "expected value, min, max"},
      {"expect staple value", "expected a number"},
      {"expect staple enabled maybe", "expected yes or no"},
      {"expect staple items \"a\" 3", "expected an item text"},
      {"expect cmt.list selected 1 none", "expected an item ID"},
      {"expect tabs title 1", "expected the tab's title"},
      {"expect alerts many", "expected a number of alerts"},
      {"expect window Print", "expected a window title in double quotes"},
      {"click dest/pin", "is not a control name"},
  };
  for (const Case &c : cases) {
    std::string error = ParseError(std::string("click dialog.print\n# fine so far\n") + c.line + "\nprint\n");
    // rfind with position 0 only matches at the start, so this checks that the error begins with
    // the line number.
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.line << " -> " << error;
    // Only a part of the reason has to appear, so the wording around it may change.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
  }
}
