// CUPS runs one filter process per job, and several jobs of a printer (or of
// several printers) may be filtered at once. Each keeps its own temporary
// copy, so eight jobs with different settings, all copying, scanning and
// writing at the same time, must give the same eight outputs as when each
// runs alone.
#include "HardeningSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

namespace Hardening {
namespace {

struct ConcurrentJob {
  const char *name;
  FilterJob filter;
  std::string sideFile;  // empty: a job the dialog did not prepare, which reads none
  std::string input;
  int printedPages;      // what Ghostscript prints of the output
};

std::vector<ConcurrentJob> EightJobs(const std::string &temporaryDirectory)
{
  const std::vector<std::string> noDuplexNoMediaType = {"Resolution 600dpi", "Staple None", "PageSize A4"};
  std::vector<ConcurrentJob> jobs = {
    {"plain", Job(DialogOptions()), SideFile(""), MakeJob(3), 3},
    {"network hold with PIN",
     Job(DialogOptions({{"IsTCPIPPrinter", "1"}, {"DestinationDelivery..n.", "3"}, {"DestinationPIN", "1234"}}), "held",
         "2"),
     SideFile("Held job", "jdoe"), MakeJob(2), 2},
    {"booklet left to right", Job(DialogOptions({{"Layout..n.", "2"}})), SideFile(""), MakeJob(5), 4},
    {"booklet right to left", Job(DialogOptions({{"Layout..n.", "3"}})), SideFile(""), MakeJob(9), 6},
    {"booklet kept on A3",
     Job(DialogOptions(
       {{"Layout..n.", "2"}, {"Maintain..n.", "1"}, {"CheckMaintain..n.", "1"}, {"MaintainPageName", "A3"}})),
     SideFile(""), MakeJob(8), 4},
    {"custom media type", Job(DialogOptions({{"CustomMediaTypeMediaType", "Glossy"}})), SideFile(""),
     MakeJob(4, noDuplexNoMediaType), 4},
    {"network booklet with media type",
     Job(DialogOptions({{"IsTCPIPPrinter", "1"}, {"Layout..n.", "3"}, {"CustomMediaTypeMediaType", "Heavy"},
                        {"DestinationDelivery..n.", "8"}, {"DestinationType..n.", "3"}}),
         "archived"),
     SideFile("", "jdoe", "jdoe@example.com", "printed"), MakeJob(6), 4},
    {"not from the dialog", Job("finishings=3 number-up=1"), "", MakeJob(7), 7},
  };
  for (ConcurrentJob &job : jobs)
    job.filter.environment.push_back("TMPDIR=" + temporaryDirectory);
  return jobs;
}

TEST(ConcurrentJobs, EightJobsAtOnceGiveTheOutputsTheyGiveAlone)
{
  std::string temporaryDirectory = MakeTemporaryDirectory();
  std::vector<ConcurrentJob> jobs = EightJobs(temporaryDirectory);

  std::vector<std::string> alone;
  for (const ConcurrentJob &job : jobs) {
    if (!job.sideFile.empty())
      WriteFile(kSideFilePath, job.sideFile);
    FilterRun run = RunFilter(job.filter, job.input);
    ASSERT_EQ(run.status, 0) << job.name << ": " << run.err;
    EXPECT_EQ(PrintedPages(run.out), job.printedPages) << job.name;
    alone.push_back(run.out);
  }
  EXPECT_EQ(std::set<std::string>(alone.begin(), alone.end()).size(), jobs.size()) << "settings made no difference";

  // Start all eight with their input held back. The side file has one path
  // for all jobs, so each dialog job is started once the one before it has
  // taken its side file; then every job gets its input at the same moment.
  std::string directory = MakeTemporaryDirectory();
  std::vector<pid_t> pids;
  std::vector<int> writers;
  for (size_t i = 0; i < jobs.size(); i++) {
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    if (!jobs[i].sideFile.empty())
      WriteFile(kSideFilePath, jobs[i].sideFile);
    pids.push_back(StartFilter(jobs[i].filter, input[0], directory + "/" + std::to_string(i) + ".out",
                               directory + "/" + std::to_string(i) + ".err"));
    close(input[0]);
    writers.push_back(input[1]);
    for (int wait = 0; wait < 1000 && PathExists(kSideFilePath); wait++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(PathExists(kSideFilePath)) << jobs[i].name << " did not take its side file";
  }
  std::vector<std::thread> feeders;
  for (size_t i = 0; i < jobs.size(); i++) {
    feeders.emplace_back([&, i] {
      const std::string &input = jobs[i].input;
      for (size_t written = 0; written < input.size();) {
        ssize_t count = write(writers[i], input.data() + written, std::min<size_t>(4096, input.size() - written));
        if (count <= 0)
          break;
        written += static_cast<size_t>(count);
      }
      close(writers[i]);
    });
  }
  for (std::thread &feeder : feeders)
    feeder.join();

  for (size_t i = 0; i < jobs.size(); i++) {
    SCOPED_TRACE(jobs[i].name);
    EXPECT_EQ(WaitForFilter(pids[i]), 0) << ReadFile(directory + "/" + std::to_string(i) + ".err");
    EXPECT_EQ(ReadFile(directory + "/" + std::to_string(i) + ".out"), alone[i]);
  }
  EXPECT_TRUE(ListDirectory(temporaryDirectory).empty()) << "a temporary copy was left behind";
}

}  // namespace
}  // namespace Hardening
