// The destination tab's settings in the job: the options the print system
// hands to CUPS, the side file the filter reads at the fixed path, and the
// tab shown again from a stored ticket; and, end to end, what deptfilter
// sends the printer for a job held with a PIN and a notice asked for.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "DestinationTestSupport.h"

namespace {


std::string Key(const std::string &name) { return "com.apple.print.PrintSettings.OxaQuorvellaDestination" + name; }

mode_t ModeOf(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(DestinationSync, UseApplicationSettingLeavesTheJobNameToTheApplication) {
  RunResult r = RunPdehost("4860", "tab 4\nprint\n", {"--options-out", "/tmp/options", "--ticket", "/tmp/ticket"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  std::string options = ReadFile("/tmp/options");
  EXPECT_EQ(Option(options, Key("JobName")), "\"\"") << options;
  EXPECT_EQ(Option(options, Key("UserName")), "tester") << options;
  EXPECT_EQ(ReadFile(kSideFile), std::string("\0tester\0\0\0", 10));
  EXPECT_EQ(ModeOf(kSideFile), 0777u);
  // The private dictionary keeps the empty name too, and the tab shows the setting again from it.
  r = RunPdehost("4860", "tab 4\nexpect dest.jobname text \"Use application setting\"\n", {"--ticket", "/tmp/ticket"});
  EXPECT_EQ(r.status, 0) << Describe(r);
}

TEST(DestinationSync, PrintingToAFileWritesNoSideFile) {
  RunResult r = RunPdehost("4860", "tab 4\npdf\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_FALSE(FileExists(kSideFile));
  r = RunPdehost("4860", "print\n", {"--destination", "file", "--options-out", "/tmp/options"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_TRUE(FileExists("/tmp/options"));
  EXPECT_FALSE(FileExists(kSideFile));
  // Storing the pane without Print writes none either.
  r = RunPdehost("4860", "sync ticket\ncancel\n");
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_FALSE(FileExists(kSideFile));
}

TEST(DestinationSync, PrinterWithoutTheTabGetsTheDefaults) {
  RunResult r = RunPdehost("4850", "print\n", {"--connection", "usb", "--options-out", "/tmp/options"}, {},
                           {"LANG"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(ReadFile(kSideFile), std::string(4, '\0'));
  EXPECT_EQ(ModeOf(kSideFile), 0777u);
  std::string options = ReadFile("/tmp/options");
  EXPECT_EQ(Option(options, Key("Delivery..n.")), "1") << options;
  EXPECT_EQ(Option(options, Key("Type..n.")), "1") << options;
  EXPECT_EQ(Option(options, Key("PIN")), "\"\"") << options;
  EXPECT_EQ(Option(options, "OxaQuorvellaDestinationLanguage"), "en_US") << options;
}

TEST(DestinationSync, SideFileTextsAreLatin1) {
  WritePreferences({{"Email Addresses", {"a@b.cd"}}});
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "selectall dest.jobname\n"
                           "type dest.jobname \"Caf\u00e9\"\n"
                           "click dest.username.add\n"
                           "type addwin.edit \"Jos\u00e9\"\n"
                           "click addwin.ok\n"
                           "select mail.type 2\n"
                           "type mail.message \"Stra\u00dfe \u00a9\"\n"
                           "print\n");
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_EQ(ReadFile(kSideFile), std::string("Caf\xe9\0Jos\xe9\0a@b.cd\0Stra\xdf" "e \xa9\0", 26));
}

// What the tab showed comes back from the ticket the dialog stored, for the same printer.
TEST(DestinationSync, TabComesBackFromTheStoredTicket) {
  WritePreferences({{"User Names", {"ann", "bob"}}, {"Email Addresses", {"a@b.cd", "x@y.zz"}}});
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "selectall dest.jobname\n"
                           "type dest.jobname \"Report\"\n"
                           "select dest.username 2\n"
                           "select dest.delivery 8\n"
                           "type dest.pin \"0042\"\n"
                           "select mail.type 3\n"
                           "select mail.address 2\n"
                           "type mail.message \"Done\"\n"
                           "print\n",
                           {"--ticket", "/tmp/ticket"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  r = RunPdehost("4860",
                 "tab 4\n"
                 "expect dest.jobname text \"Report\"\n"
                 "expect dest.username value 2\n"
                 "expect dest.delivery value 8\n"
                 "expect dest.pin text \"0042\"\nexpect dest.pin enabled yes\nexpect dest.pin.range enabled yes\n"
                 "expect mail.type value 3\n"
                 "expect mail.address value 2\nexpect mail.address enabled yes\n"
                 "expect mail.message text \"Done\"\nexpect mail.message enabled yes\n",
                 {"--ticket", "/tmp/ticket"});
  EXPECT_EQ(r.status, 0) << Describe(r);
  // A name no longer listed shows the first one.
  WritePreferences({{"User Names", {"carl"}}, {"Email Addresses", {"a@b.cd", "x@y.zz"}}});
  r = RunPdehost("4860", "tab 4\nexpect dest.username value 1\nexpect dest.username items \"carl\"\n",
                 {"--ticket", "/tmp/ticket"});
  EXPECT_EQ(r.status, 0) << Describe(r);
}

TEST(DestinationSync, SideFileIsNeverWrittenThroughALink) {
  WriteFile("/tmp/victim", "keep me");
  ASSERT_EQ(symlink("/tmp/victim", kSideFile), 0);
  RunResult r = RunPdehost("4860", "print\n", {"--options-out", "/tmp/options"});
  EXPECT_NE(r.status, 0) << Describe(r);
  EXPECT_NE(r.err.find("nothing was printed"), std::string::npos) << Describe(r);
  EXPECT_FALSE(FileExists("/tmp/options"));
  EXPECT_EQ(ReadFile("/tmp/victim"), "keep me");
}

// A job held until the PIN is entered, with its own name and an e-mail notice, chosen in the dialog as a person
// does; deptfilter then wraps it in exactly the printer's PJL, the notice in the language of the dialog's user.
TEST(DestinationSync, HeldJobWithNoticeReachesThePrinterAsPJL) {
  RunResult r = RunPdehost("4860",
                           "tab 4\n"
                           "selectall dest.jobname\n"
                           "type dest.jobname \"Quarterly report\"\n"
                           "select dest.delivery 3\n"
                           "type dest.pin \"4321\"\n"
                           "select mail.type 2\n"
                           "click mail.address.add\n"
                           "type addwin.edit \"ops@example.com\"\n"
                           "key addwin.edit return\n"
                           "type mail.message \"Call me when done\"\n"
                           "print\n"
                           "expect alerts 0\n",
                           {"--options-out", "/tmp/options"}, {"LANG=de_DE"});
  ASSERT_EQ(r.status, 0) << Describe(r);
  std::string options = ReadFile("/tmp/options");
  options.erase(options.find_last_not_of('\n') + 1);
  EXPECT_EQ(Option(options, "OxaQuorvellaDestinationLanguage"), "de_DE");

  RunResult filter = ::Run(DEPTFILTER_PATH, {"42", "tester", "Untitled", "2", options}, FIXTURES "/job.ps");
  EXPECT_EQ(filter.status, 0) << Describe(filter);
  EXPECT_EQ(filter.out, ReadFile(FIXTURES "/held-job-with-notice.out")) << Describe(filter);
  EXPECT_FALSE(FileExists(kSideFile)) << "the filter consumes the side file";
}
