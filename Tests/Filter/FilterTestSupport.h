// Helpers for the filter's tests: running deptfilter, building jobs and
// options the way CUPS and the dialog hand them over.
//
// Every test process runs under private-tmp, so /tmp is its own.
#ifndef FILTER_TEST_SUPPORT_H
#define FILTER_TEST_SUPPORT_H

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace filtertest {

extern const char kSideFilePath[];

struct FilterRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status (0-255), or 1000 + signal number
};

struct FilterProcess {
  std::vector<std::string> arguments;  // argv[1] on
  std::vector<std::string> environment;  // NAME=VALUE, added to the test's own
  bool asUserLp = false;
};

// Starts deptfilter with stdin from stdinFd and output into the two files.
pid_t StartFilter(const FilterProcess &process, int stdinFd, const std::string &outPath, const std::string &errPath);
int WaitForFilter(pid_t pid);

// Runs deptfilter to the end with input on standard input.
FilterRun RunFilter(const FilterProcess &process, const std::string &input);

// The options the dialog writes with its defaults, with some replaced;
// a value of nullptr leaves that option out.
using Options = std::map<std::string, const char *>;
std::string DialogOptions(const Options &changes = {});

// A CUPS-style DSC job of the given pages (A4 unless said otherwise). Each
// page shows "PAGE n" and is padded, as real pages are, so that every marker
// lies in full blocks. Setup features are "*Keyword Option" pairs.
struct JobShape {
  int pages = 3;
  std::vector<std::string> features = {"Resolution 600dpi", "Duplex None", "MediaType Plain", "PageSize A4"};
  bool trailer = true;
  int width = 595;
  int height = 842;
};
std::string MakeJob(const JobShape &shape);

// The side file as the dialog writes it: four strings, each ended by a zero.
std::string SideFile(const std::string &jobName, const std::string &userName, const std::string &address,
                     const std::string &message);
void WriteSideFile(const std::string &content, mode_t mode = 0777);

std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &content);
bool FileExists(const std::string &path);

// A fresh directory under the private /tmp.
std::string MakeTemporaryDirectory();

// The low byte of a status, as the shell sees a filter's exit.
constexpr int ExitStatus(int status) { return status & 0xFF; }

}  // namespace filtertest

#endif
