/*
 * Job.cpp - the options file and the CUPS job.
 */
#include <PrintDialogHost/Job.h>

#include <cups/cups.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace PrintDialogHost {

// The contents go to a temporary file in the target's directory, which is then renamed over the
// target, so path is replaced in one step. For example, "/a.txt" uses directory "/" and "a.txt"
// uses ".".
bool ReplaceFile(const std::string &path, const std::string &contents, std::string &error) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string temporary = directory + "/.pdehost-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  bool ok = write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  // errno from the write is saved before fchmod and close can overwrite it.
  int saved = errno;
  // mkstemp creates the file with mode 0600. The replacement is widened to 0644.
  fchmod(fd, 0644);
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    // The temporary file is removed on every failure after mkstemp, so no stray file is left
    // beside path.
    unlink(temporary.c_str());
    error = "cannot write " + path + ": " + strerror(saved);
  }
  return ok;
}

bool SubmitJob(const std::string &queue, const std::string &file, const std::string &options, int &jobID,
               std::string &error) {
  cups_option_t *parsed = nullptr;
  // The option string is parsed into name/value pairs, which are passed to cupsPrintFile and freed
  // before its result is checked.
  int count = cupsParseOptions(options.c_str(), 0, &parsed);
  size_t slash = file.rfind('/');
  // The job title is the file's base name, so "/tmp/out.pdf" becomes "out.pdf". A jobID of 0 means
  // CUPS refused the job.
  std::string title = slash == std::string::npos ? file : file.substr(slash + 1);
  jobID = cupsPrintFile(queue.c_str(), file.c_str(), title.c_str(), count, parsed);
  cupsFreeOptions(count, parsed);
  if (jobID == 0) {
    error = "the CUPS server did not take the job for " + queue + ": " + cupsLastErrorString();
    return false;
  }
  return true;
}

} // namespace PrintDialogHost
