// The destination tab as a user meets it: pdehost with the real bundle plays
// the print dialog, and each behaviour is checked with the script's expect
// lines where a person would see it, or in the files the dialog leaves (the
// preferences file, the job options, the side file).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "DestinationTestSupport.h"

namespace {

// The bounds (left, top, right, bottom) of a named control in pdehost's dump.
std::vector<int> DumpedBounds(const std::string &dump, const std::string &name) {
  // The name is searched with its quotes, so asking for "dest.username" cannot match a longer name
  // such as "dest.username.add".
  size_t at = dump.find("\"" + name + "\"");
  // This takes the first bounds= after the name, which relies on each control's bounds following
  // its name in the dump. When the name is missing, a search from npos also yields npos.
  size_t b = dump.find("bounds=", at);
  int left = 0, top = 0, right = 0, bottom = 0;
  // A missing name or bounds leaves all four values at 0, so a wrong name shows up as failed
  // comparisons rather than a crash.
  if (at != std::string::npos && b != std::string::npos)
    sscanf(dump.c_str() + b, "bounds=%d,%d,%d,%d", &left, &top, &right, &bottom);
  return std::vector<int>{left, top, right, bottom};
}

// The delivery menu items, written the way the script's "items" expectation takes them: each item
// quoted and separated by spaces.
const std::string kDeliveries8 =
    "\"Print now\" \"Print one copy and hold job\" \"Hold job until you enter PIN\" \"Print later\" "
    "\"Print now and save\" \"Save\" \"Print now and archive to Document Server\" \"Archive to Document Server\"";
// The six-item list is the first six entries of the eight-item list.
const std::string kDeliveries6 =
    "\"Print now\" \"Print one copy and hold job\" \"Hold job until you enter PIN\" \"Print later\" "
    "\"Print now and save\" \"Save\"";

} // namespace

// The same script runs for each model, differing only in the tab number and the delivery list.
// With delivery 1 and type 1 selected, the PIN and address controls must start disabled while the
// job name and Defaults are enabled.
TEST(DestinationPane, ShowsItsTextsMenusAndDefaultsForEachModel) {
  struct Model {
    const char *model;
    int tab;
    const std::string &deliveries;
    int count;
  } models[] = {{"4860", 4, kDeliveries8, 8}, {"4850", 3, kDeliveries6, 6}};
  for (const Model &m : models) {
    SCOPED_TRACE(m.model);
    std::string tab = std::to_string(m.tab);
    RunResult r = RunPdehost(m.model,
                             "tab " + tab + "\n"
                             "expect tabs title " + tab + " \"Destination\"\n"
                             "expect dest.jobname.label text \"Job name:\"\n"
                             "expect dest.jobname text \"Use application setting\"\n"
                             "expect dest.username.label text \"User name:\"\n"
                             "expect dest.username items \"tester\"\n"
                             "expect dest.username value 1\n"
                             "expect dest.username.add text \"Add\"\n"
                             "expect dest.delivery.label text \"Delivery:\"\n"
                             "expect dest.delivery items " + m.deliveries + "\n"
                             "expect dest.delivery max " + std::to_string(m.count) + "\n"
                             "expect dest.delivery value 1\n"
                             "expect dest.pin.label text \"PIN:\"\n"
                             "expect dest.pin text \"\"\n"
                             "expect dest.pin.range text \"(0000 - 9999)\"\n"
                             "expect dest.defaults text \"Defaults\"\n"
                             "expect mail.group text \"Email Notification\"\n"
                             "expect mail.type.label text \"Type:\"\n"
                             "expect mail.type items \"None\" \"Job completion only\" "
                             "\"Job completion and errors during job printing\"\n"
                             "expect mail.type value 1\n"
                             "expect mail.address.label text \"Address:\"\n"
                             "expect mail.address items 0\n"
                             "expect mail.address.add text \"Add\"\n"
                             "expect mail.message.label text \"Message:\"\n"
                             "expect mail.message text \"\"\n"
                             "expect dest.pin.label enabled no\nexpect dest.pin enabled no\nexpect dest.pin.range enabled no\n"
                             "expect mail.address.label enabled no\nexpect mail.address enabled no\n"
                             "expect mail.address.add enabled no\nexpect mail.message.label enabled no\n"
                             "expect mail.message enabled no\n"
                             "expect dest.jobname enabled yes\nexpect dest.defaults enabled yes\n");
    EXPECT_EQ(r.status, 0) << Describe(r);
  }
}

// Labels in a column, fields after the widest label, both "Add" buttons alike at the right, "Defaults" below.
TEST(DestinationPane, LaysOutItsControlsFromTheirTexts) {
  // LANG is fixed, so the widths the layout is derived from are those of the English label and
  // button texts.
  RunResult r = RunPdehost("4860", "tab 4\n", {"--dump"}, {"LANG=en_US"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  auto bounds = [&](const std::string &name) { return DumpedBounds(r.out, name); };
  auto userAdd = bounds("dest.username.add"), addressAdd = bounds("mail.address.add");
  EXPECT_EQ(userAdd[0], addressAdd[0]);
  EXPECT_EQ(userAdd[2], addressAdd[2]);
  // Each bounds vector is left, top, right, bottom, so index 2 minus index 0 is a width.
  EXPECT_EQ(userAdd[2] - userAdd[0], 75) << "a short \"Add\" still gives a button 75 pixels wide";
  auto jobLabel = bounds("dest.jobname.label"), userLabel = bounds("dest.username.label");
  auto jobEdit = bounds("dest.jobname"), userPopup = bounds("dest.username"), delivery = bounds("dest.delivery");
  EXPECT_EQ(jobLabel[0], userLabel[0]);
  // The field column is measured from the widest of the three labels, less 10. For example, a
  // widest label 70 wide gives 60, so the job name field starts 68 and the popups 65 to the right
  // of the label column.
  int widest = std::max({jobLabel[2] - jobLabel[0], userLabel[2] - userLabel[0],
                         bounds("dest.delivery.label")[2] - bounds("dest.delivery.label")[0]}) - 10;
  EXPECT_EQ(jobEdit[0], jobLabel[0] + widest + 8);
  EXPECT_EQ(userPopup[0], jobLabel[0] + widest + 5);
  EXPECT_EQ(delivery[0], userPopup[0]);
  EXPECT_LT(userPopup[2], userAdd[0]);
  auto defaults = bounds("dest.defaults"), group = bounds("mail.group");
  // Index 1 is top and index 3 is bottom, so Defaults must begin below the bottom of the group
  // box.
  EXPECT_GT(defaults[1], group[3]);
  EXPECT_EQ(defaults[2], userAdd[2]);

  // A longer "Add" widens both buttons alike and narrows what stands to their left.
  RunResult german = RunPdehost("4860", "tab 4\n", {"--dump"}, {"LANG=de_DE"});
  ASSERT_EQ(german.status, 0) << Describe(german);
  auto germanUserAdd = DumpedBounds(german.out, "dest.username.add");
  auto germanAddressAdd = DumpedBounds(german.out, "mail.address.add");
  EXPECT_GT(germanUserAdd[2] - germanUserAdd[0], 75);
  EXPECT_EQ(germanUserAdd[2] - germanUserAdd[0], germanAddressAdd[2] - germanAddressAdd[0]);
  // The right edges stay the same across languages, so the wider German button grows to the left.
  EXPECT_EQ(germanUserAdd[2], userAdd[2]);
  EXPECT_LT(germanUserAdd[0], userAdd[0]);
  // The type popup ends further left in German, because it has to stay clear of the wider button.
  EXPECT_LT(DumpedBounds(german.out, "mail.type")[2], bounds("mail.type")[2]);
}

TEST(DestinationPane, DeliveryEnablesThePINAndTypeTheAddress) {
  // One stored address gives the address popup an entry, so choosing a notice type can enable it
  // along with the message.
  WritePreferences({{"Email Addresses", {"a@b.cd"}}});
  // Disabling the PIN field keeps its text, and delivery 8 enables the field just as delivery 3
  // does.
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select dest.delivery 3\n"
                           "expect dest.pin.label enabled yes\nexpect dest.pin enabled yes\n"
                           "expect dest.pin.range enabled yes\n"
                           "type dest.pin \"12\"\n"
                           "select dest.delivery 2\n"
                           "expect dest.pin enabled no\nexpect dest.pin.range enabled no\n"
                           "expect dest.pin text \"12\"\n"
                           "select dest.delivery 8\n"
                           "expect dest.pin enabled yes\n"
                           "select dest.delivery 1\n"
                           "select mail.type 2\n"
                           "expect mail.address.label enabled yes\nexpect mail.address enabled yes\n"
                           "expect mail.address.add enabled yes\nexpect mail.message enabled yes\n"
                           "select mail.type 1\n"
                           "expect mail.address.label enabled no\nexpect mail.address enabled no\n"
                           "expect mail.address.add enabled no\nexpect mail.message enabled no\n"
                           "expect alerts 0\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}

TEST(DestinationPane, TypeWithoutAddressesEnablesOnlyTheWayToAddOne) {
  // With no stored address, the address popup and the message stay disabled even for a notice
  // type. Only the address label, Add and the message label come on.
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select mail.type 2\n"
                           "expect mail.address.label enabled yes\nexpect mail.address.add enabled yes\n"
                           "expect mail.message.label enabled yes\n"
                           "expect mail.address enabled no\nexpect mail.message enabled no\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}

// The user name window: OK, Return, Escape, Cancel, an entry already listed, a fourth entry, spaces only; the
// list is saved at every close and the file's other keys stay as they were.
TEST(DestinationPane, AddsUserNamesThroughTheAddWindowAndKeepsThem) {
  // The file also holds an unrelated key and four addresses. The popup shows only the first three
  // addresses, but the file must still hold all four and the media type when the dialog ends.
  WritePreferences({{"Custom Media Types", {"Gold"}}, {"Email Addresses", {"a@b.cd", "x@y.zz", "p@q.rs", "u@v.wx"}}});
  // A new name goes to the top and is selected. Shift-Return does not close the window but Return
  // does, and "  bob " is kept trimmed. Escape and Cancel add nothing. "alice" again is not
  // duplicated but selected at position 2. "dave" as a fourth name pushes out the last one,
  // "tester", and spaces alone add nothing. The edit holds 16 characters, so typing 20 keeps "a"
  // to "p" and a paste into the full field adds nothing. Clicking Add with the window open closes
  // it without taking the text.
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "expect dest.username items \"tester\"\n"
                           "expect mail.address items \"a@b.cd\" \"x@y.zz\" \"p@q.rs\"\n"
                           "click dest.username.add\n"
                           "expect window \"Enter user name\"\n"
                           "expect addwin.label text \"User name\"\n"
                           "expect addwin.edit focused yes\n"
                           "type addwin.edit \"alice\"\n"
                           "click addwin.ok\n"
                           "expect window \"Print\"\n"
                           "expect dest.username items \"alice\" \"tester\"\n"
                           "click dest.username.add\n"
                           "type addwin.edit \"  bob \"\n"
                           "key addwin.edit return shift\n"
                           "expect window \"Enter user name\"\n"
                           "key addwin.edit return\n"
                           "expect window \"Print\"\n"
                           "expect dest.username items \"bob\" \"alice\" \"tester\"\n"
                           "expect dest.username value 1\n"
                           "click dest.username.add\n"
                           "type addwin.edit \"carol\"\n"
                           "key addwin.edit escape\n"
                           "click dest.username.add\n"
                           "type addwin.edit \"carol\"\n"
                           "click addwin.cancel\n"
                           "expect dest.username items \"bob\" \"alice\" \"tester\"\n"
                           "click dest.username.add\n"
                           "type addwin.edit \"alice\"\n"
                           "click addwin.ok\n"
                           "expect dest.username items \"bob\" \"alice\" \"tester\"\n"
                           "expect dest.username value 2\n"
                           "click dest.username.add\n"
                           "type addwin.edit \"dave\"\n"
                           "click addwin.ok\n"
                           "expect dest.username items \"dave\" \"bob\" \"alice\"\n"
                           "expect dest.username value 1\n"
                           "click dest.username.add\n"
                           "type addwin.edit \"   \"\n"
                           "click addwin.ok\n"
                           "expect window \"Print\"\n"
                           "expect dest.username items \"dave\" \"bob\" \"alice\"\n"
                           "click dest.username.add\n"
                           "type addwin.edit \"abcdefghijklmnopqrst\"\n"
                           "expect addwin.edit text \"abcdefghijklmnop\"\n"
                           "paste addwin.edit \"xyz\"\n"
                           "expect addwin.edit text \"abcdefghijklmnop\"\n"
                           "click dest.username.add\n"
                           "expect window \"Print\"\n"
                           "expect dest.username items \"dave\" \"bob\" \"alice\"\n"
                           "expect alerts 0\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  // The saved list matches the popup, and the other two keys come back unchanged.
  EXPECT_EQ(StoredList("User Names"), (std::vector<std::string>{"dave", "bob", "alice"}));
  EXPECT_EQ(StoredList("Custom Media Types"), (std::vector<std::string>{"Gold"}));
  EXPECT_EQ(StoredList("Email Addresses"), (std::vector<std::string>{"a@b.cd", "x@y.zz", "p@q.rs", "u@v.wx"}));
}

TEST(DestinationPane, ListsComeFromThePreferencesFile) {
  // Five stored names show only the first three, and an empty list shows no items. A file without
  // the User Names key falls back to the login name "tester".
  struct Case {
    std::vector<std::pair<std::string, std::vector<std::string>>> file;
    const char *expected;
  } cases[] = {
      {{{"User Names", {"n1", "n2", "n3", "n4", "n5"}}}, "expect dest.username items \"n1\" \"n2\" \"n3\"\n"},
      {{{"User Names", {}}}, "expect dest.username items 0\n"},
      {{{"Email Addresses", {"a@b.cd"}}}, "expect dest.username items \"tester\"\nexpect mail.address items \"a@b.cd\"\n"},
  };
  for (const Case &c : cases) {
    WritePreferences(c.file);
    RunResult r = RunPdehost("4860", std::string("tab 4\n") + c.expected);
    EXPECT_EQ(r.status, 0) << Describe(r);
  }
  // A damaged file counts as none.
  WriteFile(kPreferencesFile, "<plist><dict><key>User Names</key>");
  RunResult r = RunPdehost("4860", "tab 4\nexpect dest.username items \"tester\"\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  // So does a pipe put in its place, which must not hold the dialog up.
  unlink(kPreferencesFile);
  // A FIFO takes the file's place. Opening a FIFO for reading blocks until a writer appears, so a
  // dialog that waited on it would never finish.
  ASSERT_EQ(mkfifo(kPreferencesFile, 0600), 0);
  // The script goes into a file because pdehost is started directly here rather than through
  // RunPdehost.
  WriteFile("/tmp/script", "tab 4\nexpect dest.username items \"tester\"\n");
  // timeout ends the run after 30 seconds, so a hang turns into a nonzero status and fails the
  // check below instead of stalling the test.
  r = ::Run("/usr/bin/timeout", {"30", PDEHOST_PATH, "--bundle", OXA_PDE_BUNDLE, "--ppd", ModelPPD("4860"), "--script",
                               "/tmp/script"});
  EXPECT_EQ(r.status, 0) << Describe(r);
}

// The address window checks the entry: a valid one is kept trimmed and joined by single spaces; an invalid
// one brings up the alert, whose "Cancel" leaves the window open and "OK" turns the notice off.
TEST(DestinationPane, AddsOnlyValidAddressEntries) {
  // "answer 2" picks the alert's second button, Cancel, and "answer 1" picks OK, as the logged
  // line checked below shows. The commas in the first entry vanish, leaving one item. OK in the
  // alert sets the type back to 1 and keeps the earlier item. Spaces alone give the alert with an
  // empty address.
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "select mail.type 2\n"
                           "click mail.address.add\n"
                           "expect window \"Address\"\n"
                           "expect addwin.label text \"Address\"\n"
                           "type addwin.edit \"  a@b.cd ,, x@y.zz , \"\n"
                           "click addwin.ok\n"
                           "expect window \"Print\"\n"
                           "expect mail.address items \"a@b.cd x@y.zz\"\n"
                           "expect mail.address enabled yes\nexpect mail.message enabled yes\n"
                           "click mail.address.add\n"
                           "type addwin.edit \"not an address\"\n"
                           "answer 2\n"
                           "click addwin.ok\n"
                           "expect alert \"The e-mail address 'not an address' is not valid.\"\n"
                           "expect window \"Address\"\n"
                           "expect addwin.edit text \"not an address\"\n"
                           "answer 1\n"
                           "key addwin.edit return\n"
                           "expect window \"Print\"\n"
                           "expect mail.type value 1\n"
                           "expect mail.address enabled no\nexpect mail.address.add enabled no\n"
                           "expect mail.address items \"a@b.cd x@y.zz\"\n"
                           "select mail.type 3\n"
                           "click mail.address.add\n"
                           "type addwin.edit \"   \"\n"
                           "answer 1\n"
                           "click addwin.ok\n"
                           "expect alert \"The e-mail address '' is not valid.\"\n"
                           "expect alerts 3\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  // The whole log line is checked: caution icon, both messages, the button order and the answer
  // given.
  EXPECT_NE(r.out.find("alert (caution): \"The e-mail address 'not an address' is not valid.\" \"Click OK to turn off "
                       "e-mail notification, or Cancel to enter a valid address.\" buttons [OK] [Cancel] answered 2"),
            std::string::npos)
      << r.out;
  // Only the valid entry is stored, as a single list element.
  EXPECT_EQ(StoredList("Email Addresses"), (std::vector<std::string>{"a@b.cd x@y.zz"}));
}

// When the stored names include the login name "tester", the list is kept and Defaults selects its
// position, 2. Without it, "tester" goes first and the last name, "c", is dropped to keep three.
// Either way the saved list follows the popup.
TEST(DestinationPane, DefaultsResetTheTabAndPutTheLoginNameFirst) {
  struct Case {
    std::vector<std::string> stored;
    const char *items;
    int value;
    std::vector<std::string> saved;
  } cases[] = {
      {{"bob", "tester", "carol"}, "\"bob\" \"tester\" \"carol\"", 2, {"bob", "tester", "carol"}},
      {{"a", "b", "c"}, "\"tester\" \"a\" \"b\"", 1, {"tester", "a", "b"}},
  };
  for (const Case &c : cases) {
    WritePreferences({{"User Names", c.stored}, {"Email Addresses", {"a@b.cd"}}});
    // Every control is changed first, so that Defaults can be seen resetting each one and moving
    // the focus to the job name field.
    RunResult r = RunPdehost("4860",
                             "tab 4\n"
                             "selectall dest.jobname\n"
                             "type dest.jobname \"Report\"\n"
                             "select dest.username 3\n"
                             "select dest.delivery 3\n"
                             "type dest.pin \"1234\"\n"
                             "select mail.type 2\n"
                             "type mail.message \"hello\"\n"
                             "click dest.defaults\n"
                             "expect dest.jobname text \"Use application setting\"\n"
                             "expect dest.jobname focused yes\n"
                             "expect dest.delivery value 1\n"
                             "expect dest.pin text \"\"\nexpect dest.pin enabled no\n"
                             "expect mail.type value 1\nexpect mail.message text \"\"\nexpect mail.message enabled no\n"
                             "expect dest.username items " + std::string(c.items) + "\n"
                             "expect dest.username value " + std::to_string(c.value) + "\n"
                             "expect alerts 0\n");
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(StoredList("User Names"), c.saved);
  }
}

TEST(DestinationPane, FieldsKeepTheirLengthsAndCharactersOnTypingAndPaste) {
  // The job name takes 80 characters: a pasted 83 keeps 80 and typing into the full field is
  // ignored. Backspace leaves 79 and Left moves the cursor before the last "j", so "k" lands
  // there, giving 78 "j", then "k", then "j".
  std::string eighty(80, 'j');
  // The PIN keeps only digits, four at most. "a1b2-3c4d5" gives "1234" with the 5 dropped, "9x8"
  // gives "98", and typing "765" then adds only 7 and 6, giving "9876".
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "selectall dest.jobname\n"
                           "paste dest.jobname \"" + eighty + "xyz\"\n"
                           "expect dest.jobname text \"" + eighty + "\"\n"
                           "type dest.jobname \"k\"\n"
                           "expect dest.jobname text \"" + eighty + "\"\n"
                           "key dest.jobname backspace\n"
                           "key dest.jobname left\n"
                           "type dest.jobname \"k\"\n"
                           "expect dest.jobname text \"" + std::string(78, 'j') + "kj\"\n"
                           "selectall dest.jobname\n"
                           "type dest.jobname \"new\"\n"
                           "expect dest.jobname text \"new\"\n"
                           "select dest.delivery 3\n"
                           "paste dest.pin \"a1b2-3c4d5\"\n"
                           "expect dest.pin text \"1234\"\n"
                           "selectall dest.pin\n"
                           "type dest.pin \"9x8\"\n"
                           "expect dest.pin text \"98\"\n"
                           "type dest.pin \"765\"\n"
                           "expect dest.pin text \"9876\"\n"
                           "select mail.type 2\n"
                           "expect mail.message enabled no\n");
  EXPECT_EQ(r.status, 0) << Describe(r);

  // An address is stored so that type 2 enables the message field. The message then holds at most
  // 341 characters, whether pasted or typed.
  WritePreferences({{"Email Addresses", {"a@b.cd"}}});
  std::string message(341, 'm');
  r = RunPdehost("4860",
                 "tab 4\n"
                 "select mail.type 2\n"
                 "paste mail.message \"" + message + "zz\"\n"
                 "expect mail.message text \"" + message + "\"\n"
                 "type mail.message \"z\"\n"
                 "expect mail.message text \"" + message + "\"\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
}

// The summary's destination lines show the controls as they are; a user name or address list that is empty
// shows an empty value rather than failing the whole summary.
TEST(DestinationPane, SummaryShowsTheDestinationLines) {
  // The job name is 26 letters long; the summary shows its first 22 followed by "...".
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "selectall dest.jobname\n"
                           "type dest.jobname \"abcdefghijklmnopqrstuvwxyz\"\n"
                           "select dest.delivery 3\n"
                           "type dest.pin \"0815\"\n",
                           {"--summary"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_NE(r.out.find("Destination:\n"
                       "      Job name: abcdefghijklmnopqrstuv...\n"
                       "      User name: tester\n"
                       "      Delivery: Hold job until you enter PIN\n"
                       "      PIN: 0815\n"
                       "      Email Notification:\n"
                       "            Type: None\n"
                       "            Address:\n"
                       "            Message:\n"),
            std::string::npos)
      << r.out;

  // An empty user name list and a 30-character address.
  WritePreferences({{"User Names", {}}, {"Email Addresses", {"a-rather-long-name@example.com"}}});
  r = RunPdehost("4860", "tab 4\nselectall dest.jobname\ntype dest.jobname \"abcdefghijklmnopqrstuvwxy\"\n",
                 {"--summary"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // A 25-letter job name is shown whole, so only longer names are cut to 22 plus "...". The empty
  // user name list gives an empty value rather than failing the summary.
  EXPECT_NE(r.out.find("      Job name: abcdefghijklmnopqrstuvwxy\n      User name:\n"), std::string::npos) << r.out;
  // The 30-character address is cut the same way, to its first 22 characters plus "...".
  EXPECT_NE(r.out.find("            Address: a-rather-long-name@exa...\n"), std::string::npos) << r.out;
}
