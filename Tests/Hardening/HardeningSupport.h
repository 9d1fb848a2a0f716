// HardeningSupport.h - running deptfilter as CUPS does, jobs to give it, and
// small file helpers.
#ifndef OXA_HARDENING_SUPPORT_H
#define OXA_HARDENING_SUPPORT_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "FileHelpers.h"

namespace Hardening {

// The side file's fixed path.
extern const char *const kSideFilePath;

// A DSC job of pages pages (each with "Page N" in its text), the setup
// holding features ("Keyword Option" each), with a trailer.
std::string MakeJob(int pages, const std::vector<std::string> &features = {"Resolution 600dpi", "Duplex None",
                                                                              "MediaType Plain", "PageSize A4"});

// The side file's contents: four strings, each ended by a zero byte.
std::string SideFile(const std::string &jobName, const std::string &userName = "", const std::string &address = "",
                     const std::string &message = "");

// The options string of a job the dialog prepared: its defaults, with the
// given settings (names without the print settings prefix, number suffix
// included) replaced.
std::string DialogOptions(const std::map<std::string, std::string> &changes = {});

struct FilterJob {
  std::string title = "report";
  std::string copies = "1";
  std::string options;
  std::vector<std::string> environment;  // "NAME=value" added to the filter's
};

FilterJob Job(const std::string &options, const std::string &title = "report", const std::string &copies = "1");

// Starts deptfilter on the job with standard input from inputFd and the
// outputs into the named files. Returns its process id.
pid_t StartFilter(const FilterJob &job, int inputFd, const std::string &outPath, const std::string &errPath);
// The filter's exit status (its low byte), or 1000 + the signal that ended
// it; -1 when it has not ended within timeoutSeconds (it is then killed).
int WaitForFilter(pid_t pid, int timeoutSeconds = 20);

struct FilterRun {
  int status = -1;
  std::string out, err;
};
// Runs the filter on input to its end.
FilterRun RunFilter(const FilterJob &job, const std::string &input);

std::string MakeTemporaryDirectory(const std::string &under = "/tmp");
void WriteFile(const std::string &path, const std::string &contents);
using OxaTestFiles::ListDirectory;
using OxaTestFiles::ReadFile;
bool PathExists(const std::string &path);  // without following a link

// How many pages Ghostscript prints of a job (PJL wrapper included).
int PrintedPages(const std::string &job);

}  // namespace Hardening

#endif
