// The side file lies in world-writable /tmp at a fixed path, so anyone may
// put something else there before the filter reads it: a link to a file of
// the filter's user, a pipe, a directory, a huge file. The filter must
// neither follow, hang on, nor damage any of them, and must not print a job
// from what it could not read as the dialog's side file.
#include "HardeningSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace Hardening {
namespace {

// What deptfilter's exit status is for a file that cannot be read (-9634).
constexpr int kExitFileError = -9634 & 0xFF;

const FilterJob kNetworkJob = Job(DialogOptions({{"IsTCPIPPrinter", "1"}}));

struct HostileCase {
  const char *name;
  // Puts the hostile thing at the side file's path inside directory; returns
  // a check of what must be left as it was afterwards.
  std::function<std::function<void()>(const std::string &directory)> place;
};

const HostileCase kRefusedSideFiles[] = {
  {"link to another file",
   [](const std::string &directory) -> std::function<void()> {
     std::string target = directory + "/lp-owned";
     WriteFile(target, SideFile("from the link"));
     EXPECT_EQ(symlink(target.c_str(), kSideFilePath), 0);
     return [target] { EXPECT_EQ(ReadFile(target), SideFile("from the link")); };
   }},
  {"dangling link",
   [](const std::string &directory) -> std::function<void()> {
     std::string target = directory + "/created-through-the-link";
     EXPECT_EQ(symlink(target.c_str(), kSideFilePath), 0);
     return [target] { EXPECT_FALSE(PathExists(target)); };
   }},
  {"link to a pipe",
   [](const std::string &directory) -> std::function<void()> {
     std::string pipePath = directory + "/pipe";
     EXPECT_EQ(mkfifo(pipePath.c_str(), 0666), 0);
     EXPECT_EQ(symlink(pipePath.c_str(), kSideFilePath), 0);
     return [] {};
   }},
  {"pipe nobody writes to",
   [](const std::string &) -> std::function<void()> {
     EXPECT_EQ(mkfifo(kSideFilePath, 0666), 0);
     return [] {};
   }},
  {"pipe held open by a writer that never writes",
   [](const std::string &) -> std::function<void()> {
     EXPECT_EQ(mkfifo(kSideFilePath, 0666), 0);
     int writer = open(kSideFilePath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
     EXPECT_GE(writer, 0);
     return [writer] { close(writer); };
   }},
  {"directory",
   [](const std::string &) -> std::function<void()> {
     EXPECT_EQ(mkdir(kSideFilePath, 0777), 0);
     WriteFile(std::string(kSideFilePath) + "/kept", "kept");
     return [] { EXPECT_EQ(ReadFile(std::string(kSideFilePath) + "/kept"), "kept"); };
   }},
};

TEST(HostileSideFile, AnythingButARegularFileFailsTheJobAndIsLeftUnharmed)
{
  for (const HostileCase &hostile : kRefusedSideFiles) {
    SCOPED_TRACE(hostile.name);
    std::string directory = MakeTemporaryDirectory();
    std::function<void()> checkLeftAlone = hostile.place(directory);
    auto started = std::chrono::steady_clock::now();
    FilterRun run = RunFilter(kNetworkJob, MakeJob(2));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(run.status, kExitFileError) << run.err;
    EXPECT_EQ(run.out, "");
    checkLeftAlone();
    // A link or pipe is removed itself (never what a link points to); a
    // directory cannot be, and stays as it was.
    struct stat info = {};
    bool present = lstat(kSideFilePath, &info) == 0;
    if (present && S_ISDIR(info.st_mode)) {
      unlink((std::string(kSideFilePath) + "/kept").c_str());
      rmdir(kSideFilePath);
    } else if (present) {
      ADD_FAILURE() << "the side file's path still holds something";
      unlink(kSideFilePath);
    }
  }
}

TEST(HostileSideFile, HugeSideFileIsReadOnlyAsFarAsItsFieldsAndRemoved)
{
  std::string contents = SideFile("Budget", "jdoe", "jdoe@example.com", "done");
  WriteFile(kSideFilePath, contents);
  ASSERT_EQ(truncate(kSideFilePath, 8LL << 30), 0);  // 8 GiB, sparse
  auto started = std::chrono::steady_clock::now();
  FilterRun run = RunFilter(kNetworkJob, MakeJob(2));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("@PJL JOB NAME=\"Budget\"\r\n@PJL SET JOBNAME=\"Budget\"\r\n@PJL SET USERNAME=\"jdoe\"\r\n"),
            std::string::npos);
  EXPECT_FALSE(PathExists(kSideFilePath));
}

}  // namespace
}  // namespace Hardening
