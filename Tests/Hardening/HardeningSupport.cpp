// HardeningSupport.cpp - helpers of the hardening tests.
#include "HardeningSupport.h"

#include <PDESyncCUPSFilterConstants.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

// The test process's own environment, walked up to its null entry in StartFilter so the filter
// inherits every variable the test runs with.
extern char **environ;

namespace Hardening {

// Bound to the shared header's constant, so the tests place their links, pipes and directories at
// exactly the path the filter reads.
const char *const kSideFilePath = kPDEDestinationFilePath;

std::string MakeJob(int pages, const std::vector<std::string> &features)
{
  // The prolog defines F, which selects 24-point Helvetica; every page calls it before showing its
  // "Page N" text.
  std::string job = "%!PS-Adobe-3.0\n%%Title: hardening\n%%Pages: " + std::to_string(pages) +
                    "\n%%EndComments\n%%BeginProlog\n/F{/Helvetica findfont 24 scalefont setfont}def\n%%EndProlog\n"
                    "%%BeginSetup\n";
  for (const std::string &feature : features) {
    // Each feature splits at its first space: "PageSize A4" gives keyword "PageSize" and option
    // "A4", emitted as a DSC feature plus "userdict /OxaPageSize (A4) put".
    std::string keyword = feature.substr(0, feature.find(' '));
    std::string option = feature.substr(feature.find(' ') + 1);
    job += "%%BeginFeature: *" + feature + "\nuserdict /Oxa" + keyword + " (" + option + ") put\n%%EndFeature\n";
  }
  job += "%%EndSetup\n";
  for (int page = 1; page <= pages; page++) {
    // Each page also carries a 400-character comment line of x's, so every page body has bulk
    // beyond its visible text.
    job += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\nF 72 720 moveto (Page " +
           std::to_string(page) + ") show\n% " + std::string(400, 'x') + "\nshowpage\n";
  }
  return job + "%%Trailer\n%%EOF\n";
}

std::string SideFile(const std::string &jobName, const std::string &userName, const std::string &address,
                     const std::string &message)
{
  // The '\0' is a char, so each + appends one zero byte. A literal "\0" would append nothing.
  // SideFile("Budget") is therefore six letters and four zero bytes, ten bytes in all.
  return jobName + '\0' + userName + '\0' + address + '\0' + message + '\0';
}

std::string DialogOptions(const std::map<std::string, std::string> &changes)
{
  // Held in a std::map, so the options come out sorted by setting name, not in this order; changes
  // replace a default or add a new name.
  std::map<std::string, std::string> settings = {
    {"IsTCPIPPrinter", "0"},          {"Layout..n.", "1"},           {"Maintain..n.", "0"},
    {"CheckMaintain..n.", "0"},       {"MaintainPageName", "''"},    {"PageWidth..n.", "595"},
    {"PageHeight..n.", "842"},        {"CustomMediaTypeMediaType", "''"}, {"DestinationDelivery..n.", "1"},
    {"DestinationPIN", "''"},         {"DestinationType..n.", "1"},
  };
  for (const auto &[name, value] : changes)
    settings[name] = value;
  // The language option always comes first; each setting follows, space-separated, as
  // com.apple.print.PrintSettings.OxaQuorvella<name>=<value>.
  std::string options = "OxaQuorvellaDestinationLanguage=en_US";
  for (const auto &[name, value] : settings)
    options += " com.apple.print.PrintSettings.OxaQuorvella" + name + "=" + value;
  return options;
}

FilterJob Job(const std::string &options, const std::string &title, const std::string &copies)
{
  FilterJob job;
  job.options = options;
  job.title = title;
  job.copies = copies;
  return job;
}

pid_t StartFilter(const FilterJob &job, int inputFd, const std::string &outPath, const std::string &errPath)
{
  // The arguments mirror a CUPS filter call: path, job id, user, title, copies and options. No
  // file argument is given, so the filter reads the job from standard input.
  std::vector<std::string> arguments = {DEPTFILTER_PATH, "7", "jdoe", job.title, job.copies, job.options};
  std::vector<std::string> environment;
  for (char **variable = environ; *variable != nullptr; variable++)
    environment.emplace_back(*variable);
  // The job's own "NAME=value" entries are appended after the inherited ones.
  environment.insert(environment.end(), job.environment.begin(), job.environment.end());
  std::vector<char *> argv, envp;
  // The pointers come from data() on strings that are no longer resized, so they stay valid until
  // execve.
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (std::string &variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);

  // Opened close-on-exec; dup2 onto descriptors 0 to 2 clears that flag on the copies, so only
  // standard input, output and error reach the filter.
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || err < 0)
    throw std::runtime_error("cannot open the filter's outputs");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(inputFd, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    // If execve fails, the child leaves with status 127 through _exit, so it never returns into
    // the test framework or runs the parent's exit handlers.
    _exit(127);
  }
  // The parent's copies are closed before the fork result is checked, so a failed fork leaks
  // neither descriptor.
  close(out);
  close(err);
  if (pid < 0)
    throw std::runtime_error("cannot start the filter");
  return pid;
}

int WaitForFilter(pid_t pid, int timeoutSeconds)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs, so this polls every 5 ms until it
  // ends or the deadline passes.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait after SIGKILL reaps the killed child, so no zombie is left behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A plain exit with 3 returns 3. A child ended by signal 11 returns 1011.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

FilterRun RunFilter(const FilterJob &job, const std::string &input)
{
  // Each run gets a fresh mkdtemp directory, so input and outputs of separate runs never share
  // files.
  std::string directory = MakeTemporaryDirectory();
  WriteFile(directory + "/in", input);
  // The filter reads from a regular file, so it sees end of file once the whole job is read.
  int in = open((directory + "/in").c_str(), O_RDONLY | O_CLOEXEC);
  pid_t pid = StartFilter(job, in, directory + "/out", directory + "/err");
  close(in);
  FilterRun run;
  run.status = WaitForFilter(pid);
  run.out = ReadFile(directory + "/out");
  run.err = ReadFile(directory + "/err");
  return run;
}

std::string MakeTemporaryDirectory(const std::string &under)
{
  std::string name = under + "/hardeningXXXXXX";
  // mkdtemp rewrites the six X's in place and creates the directory with mode 0700;
  // std::string::data() is writable since C++17.
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot make a directory under " + under);
  return name;
}

void WriteFile(const std::string &path, const std::string &contents)
{
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
  // Checking the stream after flush catches both a failed open and a failed write.
  if (!file.flush())
    throw std::runtime_error("cannot write " + path);
}

bool PathExists(const std::string &path)
{
  struct stat info;
  // lstat inspects the path itself, so a dangling link still counts as present.
  return lstat(path.c_str(), &info) == 0;
}

int PrintedPages(const std::string &job)
{
  std::string directory = MakeTemporaryDirectory();
  WriteFile(directory + "/job.ps", job);
  // Ghostscript's txtwrite device writes one page-N.txt file per printed page into the same
  // directory.
  std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" + directory +
                        "/page-%d.txt " + directory + "/job.ps >/dev/null 2>&1";
  // A nonzero status, including Ghostscript being absent, yields -1 rather than a page count.
  if (system(command.c_str()) != 0)
    return -1;
  // The directory holds job.ps plus one file per page. A two-page job lists three entries and
  // yields 2.
  return static_cast<int>(ListDirectory(directory).size()) - 1;
}

}  // namespace Hardening
