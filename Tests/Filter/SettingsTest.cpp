// The settings record: job options, the two plain arguments and the side
// file, read in the filter's own process (each test has its own /tmp).

#include "CUPSFilterMain.h"
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace filtertest;

namespace {

// Runs GetPDEUserSettings in the test's own process, with the side file at kSideFilePath written
// beforehand by WriteSideFile. Settings builds a CUPS-style argv (program, job 7, user jdoe,
// title, copies 2, options), clears the record, initializes the offsets and reads the settings.
// Its destructor releases both through ReleaseOffsetsAndUserSettings. The title and options are
// kept as members, so the buffers argv points into live as long as the object does. The tests
// expect the side file to be gone once a job with dialog options has been read, and left alone
// otherwise.
struct Settings {
  int status;
  PDEUserSettings record;
  BookletPSStreamOffsets offsets;

  Settings(const std::string &title, const std::string &options)
    : title_(title), options_(options)
  {
    char *argv[] = {const_cast<char *>("deptfilter"), const_cast<char *>("7"), const_cast<char *>("jdoe"),
                    title_.data(), const_cast<char *>("2"), options_.data(), nullptr};
    // Clearing the record leaves every pointer field null, so a failure before the options are
    // read shows as a null field, as the missing-file case checks.
    record = {};
    InitOffsets(&offsets);
    status = GetPDEUserSettings(&record, argv);
  }
  ~Settings() { ReleaseOffsetsAndUserSettings(offsets, record); }

 private:
  std::string title_, options_;
};

}  // namespace

TEST(GetPDEUserSettings, ReadsOptionsArgumentsAndSideFile)
{
  WriteSideFile(SideFile("Quarterly", "jdoe", "jdoe@example.com", "Done"));
  Settings settings("report", DialogOptions({{"com.apple.print.PrintSettings.OxaQuorvellaLayout..n.", "3"},
                                             {"com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.", "595"},
                                             {"com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN", "0042"},
                                             {"OxaQuorvellaDestinationLanguage", "de_DE"}}));
  ASSERT_EQ(settings.status, 0);
  const PDEUserSettings &r = settings.record;
  // The job name comes from the side file rather than the title "report", copies comes from
  // argv[4], and IsTCPIPPrinter keeps the dialog's default "0".
  EXPECT_TRUE(r.preparedByDialog);
  EXPECT_STREQ(r.IsTCPIPPrinter, "0");
  EXPECT_STREQ(r.BookletLayout, "3");
  EXPECT_STREQ(r.BookletPageWidth, "595");
  EXPECT_STREQ(r.destinationPIN, "0042");
  EXPECT_STREQ(r.destinationCopies, "2");
  EXPECT_STREQ(r.destinationLanguage, "de_DE");
  EXPECT_STREQ(r.destinationJobName, "Quarterly");
  EXPECT_STREQ(r.destinationUserName, "jdoe");
  EXPECT_STREQ(r.destinationAddress, "jdoe@example.com");
  EXPECT_STREQ(r.destinationMessage, "Done");
  EXPECT_FALSE(FileExists(kSideFilePath));
}

TEST(GetPDEUserSettings, CutsSideFileStringsToTheirFields)
{
  struct Case {
    const char *what;
    std::string sideFile, title;
    std::string jobName, userName, address, message;
  };
  // The lengths sit at the cuts the cases show: 80 for the job name, 16 for the user name, 255 for
  // the address and 341 for the message.
  const std::string name80(80, 'n'), message341(341, 'm'), title100(100, 't');
  // An empty job name falls back to the title, itself cut to 80 bytes. A file without zeros fills
  // only the job name, with its first 80 bytes or with the whole short file ("job"), and leaves
  // the other fields empty.
  const Case cases[] = {
    {"defaults", std::string(4, '\0'), "report", "report", "", "", ""},
    {"long title for an empty job name", std::string(4, '\0'), title100, title100.substr(0, 80), "", "", ""},
    {"fields at their limits", SideFile(name80, std::string(16, 'u'), std::string(255, 'a'), message341), "t",
     name80, std::string(16, 'u'), std::string(255, 'a'), message341},
    // An over-long string is cut; the next field starts after its own zero.
    {"over-long fields", SideFile(std::string(100, 'n'), std::string(20, 'u'), "a@b", "m"), "t", name80,
     std::string(16, 'u'), "a@b", "m"},
    {"no zeros at all", std::string(900, 'x'), "t", std::string(80, 'x'), "", "", ""},
    {"short file", "job", "t", "job", "", "", ""},
  };
  for (const Case &c : cases) {
    WriteSideFile(c.sideFile);
    Settings settings(c.title, DialogOptions());
    ASSERT_EQ(settings.status, 0) << c.what;
    EXPECT_EQ(settings.record.destinationJobName, c.jobName) << c.what;
    EXPECT_EQ(settings.record.destinationUserName, c.userName) << c.what;
    EXPECT_EQ(settings.record.destinationAddress, c.address) << c.what;
    EXPECT_EQ(settings.record.destinationMessage, c.message) << c.what;
  }
}

TEST(GetPDEUserSettings, FailsOnEachMissingOption)
{
  const char *names[] = {
    "com.apple.print.PrintSettings.OxaQuorvellaIsTCPIPPrinter",
    "com.apple.print.PrintSettings.OxaQuorvellaLayout..n.",
    "com.apple.print.PrintSettings.OxaQuorvellaMaintain..n.",
    "com.apple.print.PrintSettings.OxaQuorvellaCheckMaintain..n.",
    "com.apple.print.PrintSettings.OxaQuorvellaMaintainPageName",
    "com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.",
    "com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.",
    "com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationDelivery..n.",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationType..n.",
    "OxaQuorvellaDestinationLanguage",
  };
  // Each option in turn is left out of otherwise default dialog options; the job fails with
  // kFilterOptionMissing, and the side file is still removed.
  for (const char *name : names) {
    WriteSideFile(SideFile("", "", "", "done"));
    Settings settings("report", DialogOptions({{name, nullptr}}));
    EXPECT_EQ(settings.status, kFilterOptionMissing) << name;
    EXPECT_FALSE(FileExists(kSideFilePath)) << name;
  }

  // Without the language every other field is filled.
  WriteSideFile(SideFile("", "", "", "done"));
  // With only the language missing, fields from both the options and the side file are still
  // filled.
  Settings settings("report", DialogOptions({{"OxaQuorvellaDestinationLanguage", nullptr}}));
  EXPECT_STREQ(settings.record.destinationMessage, "done");
  EXPECT_STREQ(settings.record.destinationType, "1");
}

TEST(GetPDEUserSettings, MissingOrUnsafeSideFileFailsTheJob)
{
  // Missing: no file is left behind.
  {
    // Nothing exists at kSideFilePath here, so the job fails with kFilterFileError while
    // IsTCPIPPrinter is still null.
    Settings settings("report", DialogOptions());
    EXPECT_EQ(settings.status, kFilterFileError);
    EXPECT_EQ(settings.record.IsTCPIPPrinter, nullptr);
    EXPECT_FALSE(FileExists(kSideFilePath));
  }
  // A link is never followed: what it points to stays as it was.
  std::string target = MakeTemporaryDirectory() + "/precious";
  WriteFile(target, SideFile("from the link", "", "", ""));
  // A symbolic link at the side-file path must be rejected without its target being read or
  // changed, and the link itself is gone afterwards.
  ASSERT_EQ(symlink(target.c_str(), kSideFilePath), 0);
  {
    Settings settings("report", DialogOptions());
    EXPECT_EQ(settings.status, kFilterFileError);
  }
  EXPECT_EQ(ReadFile(target), SideFile("from the link", "", "", ""));
  EXPECT_FALSE(FileExists(kSideFilePath));
  // A pipe with no writer neither hangs the job nor counts as a side file.
  ASSERT_EQ(mkfifo(kSideFilePath, 0666), 0);
  {
    // A FIFO with no writer must not block the read, and the job fails with kFilterFileError.
    Settings settings("report", DialogOptions());
    EXPECT_EQ(settings.status, kFilterFileError);
  }
}

TEST(GetPDEUserSettings, JobWithoutDialogOptionsLeavesSideFileAlone)
{
  const std::string sideFile = SideFile("another job's", "", "", "");
  WriteSideFile(sideFile);
  // These options carry none of the dialog's names, so the record is not marked preparedByDialog,
  // and the side file, which may be another job's, keeps every byte.
  Settings settings("report", "job-uuid=urn:uuid:1 media=a4 sides=two-sided-long-edge noCollate");
  EXPECT_EQ(settings.status, 0);
  EXPECT_FALSE(settings.record.preparedByDialog);
  EXPECT_EQ(ReadFile(kSideFilePath), sideFile);
}
