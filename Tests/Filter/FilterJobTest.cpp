// Whole filter runs where the files around the job matter: the private
// temporary copy, the side file's owner, cancelled jobs, full disks.

#include "CUPSFilterMain.h"
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace filtertest;

namespace {

// Returns every entry except names starting with a dot, in readdir order. A directory that cannot
// be opened gives an empty list, which the callers read as "no files left".
std::vector<std::string> ListDirectory(const std::string &path)
{
  std::vector<std::string> names;
  if (DIR *directory = opendir(path.c_str())) {
    while (struct dirent *entry = readdir(directory))
      if (entry->d_name[0] != '.')
        names.push_back(entry->d_name);
    closedir(directory);
  }
  return names;
}

// Changes to the dialog defaults in DialogOptions: layout value "2" with a 595 by 842 page size.
// The filter tests use this to get booklet output; the first test checks the imposed page markers.
const Options kBooklet = {{"com.apple.print.PrintSettings.OxaQuorvellaLayout..n.", "2"},
                          {"com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.", "595"},
                          {"com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.", "842"}};

// Arguments in CUPS filter order: job id, user, title, copies, options. No file name follows, so
// the filter reads the job from standard input.
FilterProcess Job(const std::string &title, const Options &options, std::vector<std::string> environment = {})
{
  return {{"42", "jdoe", title, "1", DialogOptions(options)}, std::move(environment)};
}

// Waits until the filter has consumed the side file (it reads it first).
void WaitForSideFileTaken()
{
  // Polls up to 500 times at 10 ms, about five seconds. A new side file written for the next job
  // must not be picked up by a filter still starting.
  for (int i = 0; i < 500 && FileExists(kSideFilePath); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(FileExists(kSideFilePath));
}

}  // namespace

// Each job is first run alone to get its reference output. Then A and B overlap, and each output
// must still equal its reference. Matching outputs show that neither job read the other's
// temporary copy.
TEST(FilterJob, TwoJobsAtOnceKeepTheirOwnTemporaryCopies)
{
  const std::string jobA = MakeJob({.pages = 5});
  const std::string jobB = MakeJob({.pages = 9, .features = {"Resolution 1200dpi", "Duplex None", "PageSize A4"}});
  WriteSideFile(SideFile("", "", "", ""));
  const std::string expectedA = RunFilter(Job("a", kBooklet), jobA).out;
  WriteSideFile(SideFile("", "", "", ""));
  const std::string expectedB = RunFilter(Job("b", kBooklet), jobB).out;
  ASSERT_NE(expectedA.find("%%Page: 4 4"), std::string::npos);  // both were imposed
  ASSERT_NE(expectedB.find("%%Page: 6 6"), std::string::npos);

  // Job A is still reading its input while job B runs from start to end.
  std::string directory = MakeTemporaryDirectory();
  int pipeA[2];
  // With O_CLOEXEC, the write end is not inherited by the filters. Otherwise job A would hold its
  // own pipe's writer open and never see end of input. dup2 onto stdin clears the flag for the
  // read end.
  ASSERT_EQ(pipe2(pipeA, O_CLOEXEC), 0);
  WriteSideFile(SideFile("", "", "", ""));
  pid_t pidA = StartFilter(Job("a", kBooklet), pipeA[0], directory + "/a.out", directory + "/a.err");
  close(pipeA[0]);
  // Only half the job goes in, so A stays blocked reading its input while B runs to completion.
  ASSERT_EQ(write(pipeA[1], jobA.data(), jobA.size() / 2), static_cast<ssize_t>(jobA.size() / 2));
  WaitForSideFileTaken();

  WriteSideFile(SideFile("", "", "", ""));
  FilterRun runB = RunFilter(Job("b", kBooklet), jobB);

  const size_t rest = jobA.size() - jobA.size() / 2;
  ASSERT_EQ(write(pipeA[1], jobA.data() + jobA.size() / 2, rest), static_cast<ssize_t>(rest));
  close(pipeA[1]);
  EXPECT_EQ(WaitForFilter(pidA), 0) << ReadFile(directory + "/a.err");
  EXPECT_EQ(runB.status, 0) << runB.err;
  EXPECT_EQ(ReadFile(directory + "/a.out"), expectedA);
  EXPECT_EQ(runB.out, expectedB);
}

TEST(FilterJob, TemporaryCopyIsPrivateAndRemovedWhenJobIsCancelled)
{
  // TMPDIR is pointed at a fresh directory, so the filter's temporary copy is the only entry that
  // can appear there.
  std::string temporaryDirectory = MakeTemporaryDirectory();
  std::string directory = MakeTemporaryDirectory();
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  WriteSideFile(SideFile("", "", "", ""));
  pid_t pid = StartFilter(Job("a", kBooklet, {"TMPDIR=" + temporaryDirectory}), input[0], directory + "/out",
                          directory + "/err");
  close(input[0]);
  std::string job = MakeJob({.pages = 4});
  // A partial job keeps the filter waiting for input with its copy already created. The directory
  // can then be inspected mid-job.
  ASSERT_EQ(write(input[1], job.data(), 100), 100);
  WaitForSideFileTaken();

  std::vector<std::string> copies;
  for (int i = 0; i < 500 && copies.empty(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    copies = ListDirectory(temporaryDirectory);
  }
  ASSERT_EQ(copies.size(), 1u);
  struct stat info;
  ASSERT_EQ(stat((temporaryDirectory + "/" + copies[0]).c_str(), &info), 0);
  // Only the owner may read or write the copy of the job.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  kill(pid, SIGTERM);  // CUPS cancels the job
  // Exit codes stop at 255, so 1015 means the filter died by SIGTERM itself. The directory must
  // still be empty afterwards, so any cleanup happens before that death.
  EXPECT_EQ(WaitForFilter(pid), 1000 + SIGTERM);
  close(input[1]);
  EXPECT_TRUE(ListDirectory(temporaryDirectory).empty());

  // A job that ends normally leaves nothing either, on each path that copies.
  const Options customMediaType = {{"com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType", "Glossy"}};
  // Booklet layout and a custom media type each make a temporary copy. Each must remove it on a
  // normal exit too.
  for (const Options &options : {kBooklet, customMediaType}) {
    WriteSideFile(SideFile("", "", "", ""));
    FilterRun run = RunFilter(Job("a", options, {"TMPDIR=" + temporaryDirectory}), job);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ListDirectory(temporaryDirectory).empty());
  }
}

TEST(FilterJob, SideFileOfAnotherUserIsEmptiedWhenItCannotBeRemoved)
{
  // The dialog's user (here root) wrote it into sticky /tmp; CUPS runs the
  // filter as lp, which may empty it but not remove it.
  WriteSideFile(SideFile("Budget", "jdoe", "", ""), 0777);
  FilterProcess process = Job("title", {{"com.apple.print.PrintSettings.OxaQuorvellaIsTCPIPPrinter", "1"}});
  process.asUserLp = true;
  FilterRun run = RunFilter(process, MakeJob({}));
  EXPECT_EQ(run.status, 0) << run.err;
  // The job name comes from the side file's first field, which shows the file was read before it
  // was emptied.
  EXPECT_NE(run.out.find("@PJL JOB NAME=\"Budget\"\r\n"), std::string::npos);
  ASSERT_TRUE(FileExists(kSideFilePath));
  EXPECT_EQ(ReadFile(kSideFilePath), "");
}

TEST(FilterJob, FailedCopyFailsTheJobWithoutPartialOutput)
{
  // The temporary copy goes to a disk that fills up.
  std::string small = MakeTemporaryDirectory();
  // Needs root. The 16 KiB tmpfs is sticky and world-writable, so the filter can create its copy
  // there and then run out of space.
  ASSERT_EQ(mount("none", small.c_str(), "tmpfs", 0, "size=16k,mode=1777"), 0);
  // Each page carries about 30 comment lines of roughly 25 bytes, so 200 pages is far beyond 16
  // KiB.
  std::string job = MakeJob({.pages = 200});
  for (const Options &options :
       {kBooklet, Options{{"com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType", "Glossy"}}}) {
    WriteSideFile(SideFile("", "", "", ""));
    FilterRun run = RunFilter(Job("a", options, {"TMPDIR=" + small}), job);
    EXPECT_EQ(run.status, ExitStatus(kFilterFileError));
    // Nothing reaches standard output, so the failed copy is detected before any of the job is
    // sent on.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ERROR: unable to write into the local copy of the PS stream");
    EXPECT_TRUE(ListDirectory(small).empty());
  }
  umount(small.c_str());
}

TEST(FilterJob, OutputThatCannotBeWrittenFailsTheJob)
{
  std::string directory = MakeTemporaryDirectory();
  // Small jobs are written through the output stream, large ones (runs of
  // blocks) straight to its descriptor.
  for (int pages : {9, 2000}) {
    WriteFile(directory + "/job.ps", MakeJob({.pages = pages}));
    for (const Options &options : {Options{}, kBooklet}) {
      WriteSideFile(SideFile("", "", "", ""));
      int input = open((directory + "/job.ps").c_str(), O_RDONLY);
      // Standard output is /dev/full, so every write the filter makes fails.
      pid_t pid = StartFilter(Job("a", options), input, "/dev/full", directory + "/err");
      close(input);
      EXPECT_EQ(WaitForFilter(pid), ExitStatus(kFilterFileError)) << pages << ReadFile(directory + "/err");
    }
  }
}

TEST(FilterJob, JobsTheDialogDidNotPrepareGoOutUnchanged)
{
  const std::string job = MakeJob({.pages = 2});
  const std::string sideFile = SideFile("another job's", "", "", "");
  struct Case {
    const char *what;
    FilterProcess process;
  };
  // None of these runs should use the side file. The output must equal the input, and the side
  // file must be left exactly as written.
  const Case cases[] = {
    {"plain lp options", {{"42", "jdoe", "title", "1", "job-uuid=urn:uuid:1 media=a4 number-up=1 noCollate"}, {}}},
    {"no options at all", {{"42", "jdoe", "title", "1", ""}, {}}},
    {"system before 10.1", {{"42", "jdoe", "title", "1", DialogOptions(kBooklet)}, {"OXA_SYSTEM_VERSION=10.0.4"}}},
    {"system after 10.2", {{"42", "jdoe", "title", "1", DialogOptions(kBooklet)}, {"OXA_SYSTEM_VERSION=10.3"}}},
  };
  for (const Case &c : cases) {
    WriteSideFile(sideFile);
    FilterRun run = RunFilter(c.process, job);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, job) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(ReadFile(kSideFilePath), sideFile) << c.what;
  }

  // The first and last supported versions are filtered.
  for (const char *version : {"OXA_SYSTEM_VERSION=10.1", "OXA_SYSTEM_VERSION=10.2.15"}) {
    WriteSideFile(sideFile);
    FilterRun run = RunFilter({{"42", "jdoe", "title", "1", DialogOptions(kBooklet)}, {version}}, job);
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_NE(run.out.find("ESPshowpage"), std::string::npos) << version;
  }
}
