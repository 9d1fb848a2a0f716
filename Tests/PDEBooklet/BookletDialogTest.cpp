// The booklet group and the custom media type tab as a user meets them in
// pdehost with the real bundle: labels, the maintain check box, the job
// options on Print, and what comes back from the ticket. Every test process
// runs under ../PDEDestination/private-home: its own /tmp and a fake user
// whose home lies in it.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "DestinationTestSupport.h"
#include "OptionsText.h"

namespace {

// A string literal, so kKey "Layout..n." concatenates at compile time into the full option name.
#define kKey "com.apple.print.PrintSettings.OxaQuorvella"

// The booklet's and custom media type's options, as "name=value" lines in a fixed order ("-" when missing).
std::string BookletOptions(const std::map<std::string, std::string> &options) {
  // Each line is written in the list's fixed order, whatever the map's order, so two results
  // compare as plain strings.
  std::string lines;
  for (const char *name : {kKey "Layout..n.", kKey "Maintain..n.", kKey "CheckMaintain..n.", kKey "MaintainPageName",
                           kKey "PageWidth..n.", kKey "PageHeight..n.", kKey "CustomMediaTypeMediaType"}) {
    auto found = options.find(name);
    // sizeof(kKey) - 1 is the prefix length without its terminating zero, so substr leaves just
    // the short name; a missing option shows "-".
    lines += std::string(name).substr(sizeof(kKey) - 1) + "=" + (found != options.end() ? found->second : "-") + "\n";
  }
  return lines;
}

// Builds the same lines in the same order as BookletOptions, so EXPECT_EQ shows a readable
// line-by-line difference.
std::string Expected(const char *layout, const char *maintain, const char *check, const char *name, const char *width,
                     const char *height, const char *mediaType) {
  return std::string("Layout..n.=") + layout + "\nMaintain..n.=" + maintain + "\nCheckMaintain..n.=" + check +
         "\nMaintainPageName=" + name + "\nPageWidth..n.=" + width + "\nPageHeight..n.=" + height +
         "\nCustomMediaTypeMediaType=" + mediaType + "\n";
}

// Layout value 1 is "Off"; the check box turns disabled whenever Off is chosen but keeps its
// checked value. "select booklet.layout 3" picks by index, giving Right to left, hence Layout 3 in
// the printed options.
TEST(BookletGroup, OffDisablesTheCheckBoxAndKeepsItsValue) {
  RunResult r = RunPdehost("4860",
                           "expect booklet.group text \"Booklet\"\n"
                           "expect booklet.layout.label text \"Layout:\"\n"
                           "expect booklet.maintain text \"Maintain input size\"\n"
                           "expect booklet.layout items \"Off\" \"Left to right\" \"Right to left\"\n"
                           "expect booklet.layout value 1\n"
                           "expect booklet.maintain value 0\n"
                           "expect booklet.maintain enabled no\n"
                           "select booklet.layout \"Left to right\"\n"
                           "expect booklet.maintain enabled yes\n"
                           "check booklet.maintain on\n"
                           "select booklet.layout \"Off\"\n"
                           "expect booklet.maintain enabled no\n"
                           "expect booklet.maintain value 1\n"
                           "select booklet.layout 3\n"
                           "expect booklet.maintain enabled yes\n"
                           "expect booklet.maintain value 1\n"
                           "print\n",
                           {"--options-out", "/tmp/options", "--summary"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  // With the default paper of this run, keeping the input size puts 595 by 842-point pages on an
  // A3 sheet, as the A4 case of the paper test below also expects.
  EXPECT_EQ(BookletOptions(ParseOptions(ReadFile("/tmp/options"))), Expected("3", "1", "1", "A3", "595.0", "842.0", ""));
  EXPECT_NE(r.out.find("      Booklet:\n            Layout: Right to left\n            Maintain input size: On\n"),
            std::string::npos)
      << r.out;
}

// A control's bounds (left, top, right, bottom) as pdehost --dump shows them.
struct Bounds {
  // All zero when BoundsIn finds no match, so a missing control gives width 0; the ASSERT_GT on
  // the tabs relies on that.
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
};

Bounds BoundsIn(const std::string &dump, const std::string &name) {
  Bounds b;
  std::smatch m;
  // Matches the quoted control name, then the rest of that dump line, then four possibly negative
  // integers; the closing quote keeps "booklet.layout" from matching "booklet.layout.label".
  std::regex line("\"" + name + "\"[^\n]* bounds=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+)");
  if (std::regex_search(dump, m, line))
    b = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
  return b;
}

TEST(BookletGroup, TheGroupAndTheCustomMediaTypeTabAreLaidOutFromTheirTexts) {
  for (const char *language : {"en_US.UTF-8", "fr_FR.UTF-8"}) {
    // The locale variables listed are overridden so only the given LANG chooses the texts.
    RunResult r = RunPdehost("4860", "", {"--dump"}, {std::string("LANG=") + language}, {"LANG", "LC_ALL", "LC_MESSAGES"});
    ASSERT_EQ(r.status, 0) << Describe(r);
    Bounds R = BoundsIn(r.out, "staple.label"), T = BoundsIn(r.out, "tabs");
    Bounds group = BoundsIn(r.out, "booklet.group"), label = BoundsIn(r.out, "booklet.layout.label");
    Bounds popup = BoundsIn(r.out, "booklet.layout"), maintain = BoundsIn(r.out, "booklet.maintain");
    SCOPED_TRACE(language);
    ASSERT_GT(T.width(), 0) << r.out;
    // Positions are fixed offsets from the staple label (R) and the tabs (T). Only the popup's
    // left edge follows its label's text, so both languages must meet the same offsets.
    EXPECT_EQ(group.left, R.left);
    EXPECT_EQ(group.top, R.top + 138);
    // The group spans the tab width less R's inset on both sides less one: with T.left 0, R.left
    // 20 and a tab width of 500, it is 459.
    EXPECT_EQ(group.width(), T.width() - 2 * (R.left - T.left) - 1);
    EXPECT_EQ(label.left, R.left + 25);
    EXPECT_EQ(label.top, R.top + 165);
    EXPECT_EQ(popup.left, label.right) << "the popup follows its label's text";
    EXPECT_EQ(maintain.left, R.left + 23);
    EXPECT_EQ(maintain.top, R.top + 200);

    Bounds add = BoundsIn(r.out, "cmt.add"), modify = BoundsIn(r.out, "cmt.modify");
    Bounds remove = BoundsIn(r.out, "cmt.remove"), list = BoundsIn(r.out, "cmt.list");
    // The list is four points wider than the group: the group subtracts one, the list adds three.
    EXPECT_EQ(list.width(), T.width() - 2 * (R.left - T.left) + 3);
    EXPECT_GE(add.width(), 120);
    EXPECT_EQ(modify.width(), add.width());
    EXPECT_EQ(remove.width(), add.width());
    EXPECT_EQ(add.left, R.left - 1);
    // Modify is centered on the tabs by half its width; Add aligns one point left of R, and
    // Remove's right edge sits R's inset from the tabs' right.
    EXPECT_EQ(modify.left, T.left + T.width() / 2 - add.width() / 2) << "Modify sits in the middle";
    EXPECT_EQ(remove.right, T.right - (R.left - T.left));
    EXPECT_EQ(add.top, T.bottom - 36);
  }
  // An empty script is not enough here; this run only checks the French texts, including the title
  // of the third tab.
  RunResult french = RunPdehost("4860",
                                "expect booklet.group text \"Livret\"\n"
                                "expect booklet.layout.label text \"Disposition:\"\n"
                                "expect booklet.layout items \"Désactivé\" \"De gauche à droite\" \"De droite à gauche\"\n"
                                "expect tabs title 3 \"Supports personnalisés\"\n",
                                {}, {"LANG=fr_FR.UTF-8"}, {"LANG", "LC_ALL", "LC_MESSAGES"});
  EXPECT_EQ(french.status, 0) << Describe(french);
}

TEST(BookletGroup, ATicketWithoutTheMaintainSettingShowsTheDefaults) {
  RunResult first = RunPdehost("4860", "select booklet.layout 3\ncheck booklet.maintain on\nsync ticket\n",
                               {"--ticket", "/tmp/ticket"});
  ASSERT_EQ(first.status, 0) << Describe(first);
  std::string ticket = ReadFile("/tmp/ticket");
  // Removes only the maintain entry with value 1 from the saved ticket; the ASSERT_NE proves it
  // was there to remove.
  std::string stripped = std::regex_replace(ticket, std::regex("<key>OxaQuorvellaMaintain</key>\\s*<integer>1</integer>"), "");
  ASSERT_NE(stripped, ticket) << ticket;
  WriteFile("/tmp/ticket", stripped);
  // Although the ticket still says Right to left, the second run expects layout Off and an
  // unchecked, disabled check box: one missing setting puts the whole group back to its defaults.
  RunResult second = RunPdehost("4860",
                                "expect booklet.layout value 1\n"
                                "expect booklet.maintain value 0\n"
                                "expect booklet.maintain enabled no\n",
                                {"--ticket", "/tmp/ticket"});
  EXPECT_EQ(second.status, 0) << Describe(second);
}

TEST(BookletGroup, PrintWritesWhetherThePagesSizeIsKeptAndOnWhichSheet) {
  // Per paper, the expected check value, sheet name and page size. A4 is kept on A3 and Letter on
  // elevenbyseventeen; 421x596 is near enough to A4 to use that sheet; 500x700 gives 2 and
  // "Custom"; 800x900 fits no sheet, giving 0 and an empty name.
  const struct {
    const char *paper;
    const char *check, *sheet, *width, *height;
  } cases[] = {
      {"A4", "1", "A3", "595.0", "842.0"},
      {"Letter", "1", "elevenbyseventeen", "612.0", "792.0"},
      {"421x596", "1", "A4", "421.0", "596.0"},  // within two points of the PPD's A4 sheet
      {"500x700", "2", "Custom", "500.0", "700.0"},
      {"800x900", "0", "", "800.0", "900.0"},
  };
  for (const auto &c : cases) {
    RunResult r = RunPdehost("4860", "select booklet.layout 2\ncheck booklet.maintain on\nprint\n",
                             {"--paper", c.paper, "--options-out", "/tmp/options"});
    ASSERT_EQ(r.status, 0) << c.paper << "\n" << Describe(r);
    EXPECT_EQ(BookletOptions(ParseOptions(ReadFile("/tmp/options"))), Expected("2", "1", c.check, c.sheet, c.width, c.height, ""))
        << c.paper;
  }
}

TEST(BookletGroup, PrintersWithoutTheGroupWriteTheDefaults) {
  // Printer 4850 has no booklet group, yet Print still writes every booklet option, with Off,
  // unchecked and 0.0 sizes.
  RunResult r = RunPdehost("4850", "print\n", {"--options-out", "/tmp/options"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(BookletOptions(ParseOptions(ReadFile("/tmp/options"))), Expected("1", "0", "0", "", "0.0", "0.0", ""));
}

TEST(BookletAndCustomMediaTypes, ComeBackFromTheTicket) {
  // Row 3 is selected and "Beige" typed without Modify, so the ticket must restore both the
  // selection and the unsaved text.
  RunResult first = RunPdehost("4860",
                               "select booklet.layout 2\n"
                               "check booklet.maintain on\n"
                               "tab 3\n"
                               "type cmt.edit \"Tan\"\nclick cmt.add\n"
                               "type cmt.edit \"Red\"\nclick cmt.add\n"
                               "type cmt.edit \"Gold\"\nclick cmt.add\n"
                               "tab 2\nselect mediatype \"Red\"\ntab 3\n"
                               "listclick cmt.list 3\n"
                               "type cmt.edit \"Beige\"\n"
                               "print\n",
                               {"--ticket", "/tmp/ticket", "--options-out", "/tmp/options"});
  ASSERT_EQ(first.status, 0) << Describe(first);
  std::map<std::string, std::string> options = ParseOptions(ReadFile("/tmp/options"));
  EXPECT_EQ(options[kKey "CustomMediaTypeMediaType"], "Red");
  // The printer option falls back to the first media type, "Plain", while the custom name travels
  // in its own setting.
  EXPECT_EQ(options["MediaType"], "Plain") << "a custom name goes with the printer's first media type";

  RunResult second = RunPdehost("4860",
                                "expect booklet.layout value 2\n"
                                "expect booklet.maintain value 1\n"
                                "expect booklet.maintain enabled yes\n"
                                "expect mediatype value 10\n"
                                "tab 3\n"
                                "expect cmt.list items \"Gold\" \"Red\" \"Tan\"\n"
                                "expect cmt.list selected 3\n"
                                "expect cmt.edit text \"Beige\"\n"
                                "expect cmt.add enabled yes\n"
                                "expect cmt.modify enabled yes\n"
                                "expect cmt.remove enabled yes\n"
                                // The first arrow after the pane opened only arms the arrows.
                                "focus cmt.list\n"
                                "key cmt.list up\n"
                                "expect cmt.list selected 3\n"
                                "key cmt.list up\n"
                                "expect cmt.list selected 2\n"
                                "tab 2\nselect mediatype \"Thick\"\n"
                                "print\n",
                                {"--ticket", "/tmp/ticket", "--options-out", "/tmp/options"});
  ASSERT_EQ(second.status, 0) << Describe(second);
  options = ParseOptions(ReadFile("/tmp/options"));
  // Choosing a printer media type clears the custom name to an empty string.
  EXPECT_EQ(options[kKey "CustomMediaTypeMediaType"], "");
  EXPECT_EQ(options["MediaType"], "Thick");
}

TEST(CustomMediaTypePane, TypingKeepsTwentyLettersDigitsAndUnderscores) {
  // The field keeps at most twenty characters and drops anything but letters, digits and
  // underscores. Typed text and pasted text are both filtered; a letter typed into a full field is
  // refused even mid-text.
  RunResult r = RunPdehost("4860",
                           "tab 3\n"
                           "expect cmt.edit.label text \"Custom media type:\"\n"
                           "expect cmt.add enabled no\nexpect cmt.modify enabled no\nexpect cmt.remove enabled no\n"
                           "type cmt.edit \"abcdefghijklmnopqrstuvwxy\"\n"
                           "expect cmt.edit text \"abcdefghijklmnopqrst\"\n"
                           "expect cmt.add enabled yes\n"
                           "key cmt.edit left\n"
                           "type cmt.edit \"Z\"\n"
                           "expect cmt.edit text \"abcdefghijklmnopqrst\"\n"
                           "selectall cmt.edit\n"
                           "type cmt.edit \"T a-n!_2\"\n"
                           "expect cmt.edit text \"Tan_2\"\n"
                           "selectall cmt.edit\n"
                           "paste cmt.edit \"Re d, 1!\"\n"
                           "expect cmt.edit text \"Red1\"\n"
                           "selectall cmt.edit\n"
                           "paste cmt.edit \"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\"\n"
                           "expect cmt.edit text \"ABCDEFGHIJKLMNOPQRST\"\n"
                           "selectall cmt.edit\n"
                           "key cmt.edit backspace\n"
                           "expect cmt.edit text \"\"\n"
                           "expect cmt.add enabled no\n"
                           "expect cmt.modify enabled no\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}

TEST(CustomMediaTypePane, AddModifyAndRemoveKeepTheChosenNameInTheMediaTypePopup) {
  // Popup values traced: after Red and Tan the popup has the eight printer types then Red and Tan;
  // Tan is 10, then 11 once Gold sorts before it. Renaming Tan to Beige keeps it chosen at 9.
  // Removing chosen Beige chooses the item before it, Colored, at 8.
  RunResult r = RunPdehost(
      "4860",
      "tab 3\n"
      "type cmt.edit \"Tan\"\nclick cmt.add\n"
      "expect cmt.list items \"Tan\"\n"
      "expect cmt.edit text \"\"\n"
      "expect cmt.edit focused yes\n"
      "expect cmt.add enabled no\nexpect cmt.modify enabled no\nexpect cmt.remove enabled no\n"
      "type cmt.edit \"Red\"\nclick cmt.add\n"
      "expect mediatype items \"Plain\" \"Recycled\" \"Thick\" \"Thin\" \"Transparency\" \"Labels\" \"Letterhead\" "
      "\"Colored\" \"Red\" \"Tan\"\n"
      "tab 2\nselect mediatype \"Tan\"\ntab 3\n"
      "type cmt.edit \"Gold\"\nclick cmt.add\n"
      "expect cmt.list items \"Gold\" \"Red\" \"Tan\"\n"
      "expect mediatype value 11\n"
      // Selecting with an empty field allows Remove only; a double click takes the name for changing.
      "listclick cmt.list 3\n"
      "expect cmt.remove enabled yes\nexpect cmt.modify enabled no\nexpect cmt.add enabled no\n"
      "listdouble cmt.list 3\n"
      "expect cmt.edit text \"Tan\"\n"
      "expect cmt.add enabled no\nexpect cmt.modify enabled yes\nexpect cmt.remove enabled yes\n"
      "click cmt.modify\n"
      "expect alerts 0\n"
      "selectall cmt.edit\ntype cmt.edit \"Beige\"\n"
      "click cmt.modify\n"
      "expect cmt.list items \"Beige\" \"Gold\" \"Red\"\n"
      "expect cmt.list selected none\n"
      "expect cmt.edit text \"\"\n"
      "expect cmt.modify enabled no\n"
      "expect mediatype value 9\n"
      // Removing another name keeps the choice; "No" keeps the name.
      "listclick cmt.list 2\n"
      "answer 2\nclick cmt.remove\n"
      "expect alert \"Do you want to delete the custom media type 'Gold'?\"\n"
      "expect cmt.list items \"Beige\" \"Gold\" \"Red\"\n"
      "answer 1\nclick cmt.remove\n"
      "expect alerts 2\n"
      "expect cmt.list items \"Beige\" \"Red\"\n"
      "expect mediatype value 9\n"
      "expect cmt.remove focused yes\n"
      "expect cmt.add enabled no\nexpect cmt.modify enabled no\n"
      // The chosen name removed: the item before it is chosen.
      "listclick cmt.list 1\n"
      "click cmt.remove\n"
      "expect cmt.list items \"Red\"\n"
      "expect mediatype value 8\n"
      "listclick cmt.list 1\nclick cmt.remove\n"
      "expect cmt.list items 0\n"
      "expect mediatype items 8\n"
      "expect cmt.remove enabled no\n"
      "expect cmt.edit focused yes\n"
      "type cmt.edit \"Linen\"\nclick cmt.add\n");
  ASSERT_EQ(r.status, 0) << Describe(r);
  // The custom names are written to the preferences file as they change, without Print; the last
  // list, holding only Linen, is what must be stored.
  std::string stored = ReadFile(kPreferencesFile);
  EXPECT_NE(stored.find("<key>Custom Media Types</key>"), std::string::npos) << stored;
  EXPECT_NE(stored.find("<string>Linen</string>"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("<string>Red</string>"), std::string::npos) << stored;
}

TEST(CustomMediaTypePane, DuplicatesAreRefusedWithTheirName) {
  // Only an exact duplicate or a printer media type's name is refused; "glossy" differs from
  // "Glossy" by case and is added. A refused Add leaves the selection and the field's text as they
  // were.
  RunResult r = RunPdehost("4860",
                           "tab 3\n"
                           "type cmt.edit \"Glossy\"\nclick cmt.add\n"
                           "type cmt.edit \"Red\"\nclick cmt.add\n"
                           "listclick cmt.list 2\n"
                           "type cmt.edit \"Glossy\"\n"
                           "expect cmt.add enabled yes\nexpect cmt.modify enabled yes\n"
                           "click cmt.add\n"
                           "expect alerts 1\n"
                           "expect alert \"The custom media type 'Glossy' already exists.\"\n"
                           "expect cmt.list items \"Glossy\" \"Red\"\n"
                           "expect cmt.list selected 2\n"
                           "expect cmt.add enabled yes\nexpect cmt.modify enabled yes\nexpect cmt.remove enabled yes\n"
                           "expect cmt.edit text \"Glossy\"\n"
                           "selectall cmt.edit\ntype cmt.edit \"Plain\"\n"
                           "click cmt.modify\n"
                           "expect alert \"The name 'Plain' is already used by a media type of the printer.\"\n"
                           "expect cmt.list items \"Glossy\" \"Red\"\n"
                           "selectall cmt.edit\ntype cmt.edit \"glossy\"\nclick cmt.add\n"
                           "expect alerts 2\n"
                           "expect cmt.list items \"Glossy\" \"glossy\" \"Red\"\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}

TEST(CustomMediaTypePane, ArrowKeysMoveTheSelectionWithinTheList) {
  // Up and down stop at the first and last rows without wrapping; down with shift leaves the
  // selection where it was.
  RunResult r = RunPdehost("4860",
                           "tab 3\n"
                           "type cmt.edit \"A\"\nclick cmt.add\n"
                           "type cmt.edit \"B\"\nclick cmt.add\n"
                           "type cmt.edit \"C\"\nclick cmt.add\n"
                           "listclick cmt.list 2\n"
                           "key cmt.list down\nexpect cmt.list selected 3\n"
                           "key cmt.list down\nexpect cmt.list selected 3\n"
                           "key cmt.list up\nkey cmt.list up\nexpect cmt.list selected 1\n"
                           "key cmt.list up\nexpect cmt.list selected 1\n"
                           "key cmt.list down shift\nexpect cmt.list selected 1\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}

TEST(CustomMediaTypePane, ShowsTheStoredNamesSortedAndStopsAddingAtAHundred) {
  std::string names;
  // Exactly one hundred stored names, N100 to N199: with the printer's eight media types the popup
  // shows 108 items.
  for (int i = 0; i < 100; i++)
    names += "<string>N" + std::to_string(100 + i) + "</string>";
  // The fake home's preferences folder may not exist yet, so it is made before the file is
  // written.
  system("mkdir -p /tmp/home/Library/Preferences");
  WriteFile(kPreferencesFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                              "<key>User Names</key><array><string>anna</string></array>"
                              "<key>Custom Media Types</key><array>" +
                                  names + "</array></dict></plist>");
  RunResult r = RunPdehost("4860",
                           "expect mediatype items 108\n"
                           "tab 3\n"
                           "expect cmt.list items 100\n"
                           "type cmt.edit \"Zinc\"\n"
                           "expect cmt.add enabled no\n");
  ASSERT_EQ(r.status, 0) << Describe(r);

  WriteFile(kPreferencesFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                              "<key>User Names</key><array><string>anna</string></array>"
                              "<key>Custom Media Types</key><array><string>beta</string><string>Alpha</string>"
                              "<string>_x</string><string>alpha2</string></array></dict></plist>");
  r = RunPdehost("4860",
                 "tab 3\n"
                 "expect cmt.list items \"_x\" \"Alpha\" \"alpha2\" \"beta\"\n"
                 "listclick cmt.list 4\nclick cmt.remove\n");
  ASSERT_EQ(r.status, 0) << Describe(r);
  std::string stored = ReadFile(kPreferencesFile);
  // Removing a name rewrites the file and keeps its other keys; the user names list must survive.
  EXPECT_NE(stored.find("<string>anna</string>"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("<string>beta</string>"), std::string::npos) << stored;
}

} // namespace
