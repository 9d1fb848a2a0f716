/*
 * Runs the built filter binary as a child process, with given arguments, environment and standard
 * input, and with stdout and stderr in files. The result is returned as exit status plus captured
 * output. Tests build the options string with DialogOptions, the PostScript input with MakeJob,
 * and the side file with SideFile. They write the side file before starting each run, because the
 * filter reads that fixed path. The remaining helpers read, write and test files and make
 * temporary directories under /tmp.
 */
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace filtertest {

// A single fixed path shared by every test. Each run must write the side file again before
// starting the filter.
const char kSideFilePath[] = "/tmp/destination.tmp";

// argv points into process.arguments. Those strings outlive the fork, and the child's copy of them
// is what execv receives.
pid_t StartFilter(const FilterProcess &process, int stdinFd, const std::string &outPath, const std::string &errPath)
{
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(DEPTFILTER_PATH));
  for (const std::string &argument : process.arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);

  // Looked up in the parent, so the child only needs system calls between fork and exec.
  struct passwd *lp = process.asUserLp ? getpwnam("lp") : nullptr;
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // Any setup failure exits with 127, the same code as a failed execv. A caller therefore sees
    // 127 for both.
    if (out < 0 || err < 0 || dup2(stdinFd, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(127);
    for (const std::string &variable : process.environment)
      putenv(const_cast<char *>(variable.c_str()));
    // As CUPS runs filters: user lp, files private to it.
    if (lp != nullptr && (setgroups(0, nullptr) != 0 || setgid(lp->pw_gid) != 0 || setuid(lp->pw_uid) != 0))
      _exit(127);
    if (lp != nullptr)
      umask(077);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Separates signals from exit codes: a death by signal is returned as 1000 plus the signal. For
// example, SIGTERM (15) gives 1015, which can never collide with an exit code of 0 to 255.
int WaitForFilter(pid_t pid)
{
  int waitStatus = 0;
  // Retries when interrupted by a signal, so the status read is the child's real one.
  while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR)
    ;
  if (WIFSIGNALED(waitStatus))
    return 1000 + WTERMSIG(waitStatus);
  return WEXITSTATUS(waitStatus);
}

// The input is staged in a file in a fresh directory, and the filter gets that file as standard
// input. The parent's descriptor is closed after fork, and the child keeps its own.
FilterRun RunFilter(const FilterProcess &process, const std::string &input)
{
  std::string directory = MakeTemporaryDirectory();
  WriteFile(directory + "/input", input);
  int inputFd = open((directory + "/input").c_str(), O_RDONLY);
  FilterRun run;
  pid_t pid = StartFilter(process, inputFd, directory + "/out", directory + "/err");
  close(inputFd);
  run.status = WaitForFilter(pid);
  run.out = ReadFile(directory + "/out");
  run.err = ReadFile(directory + "/err");
  return run;
}

// Starts from the dialog's full default set and overrides entries by name. A null value drops an
// option from the text.
std::string DialogOptions(const Options &changes)
{
  Options options = {
    {"com.apple.print.PrintSettings.OxaQuorvellaIsTCPIPPrinter", "0"},
    {"com.apple.print.PrintSettings.OxaQuorvellaLayout..n.", "1"},
    {"com.apple.print.PrintSettings.OxaQuorvellaMaintain..n.", "0"},
    {"com.apple.print.PrintSettings.OxaQuorvellaCheckMaintain..n.", "0"},
    {"com.apple.print.PrintSettings.OxaQuorvellaMaintainPageName", ""},
    {"com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.", "0"},
    {"com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.", "0"},
    {"com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType", ""},
    {"com.apple.print.PrintSettings.OxaQuorvellaDestinationDelivery..n.", "1"},
    {"com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN", ""},
    {"com.apple.print.PrintSettings.OxaQuorvellaDestinationType..n.", "1"},
    {"OxaQuorvellaDestinationLanguage", "en_US"},
  };
  for (const auto &[name, value] : changes)
    options[name] = value;

  // Options CUPS itself adds come first, as in a real job.
  std::string text = "job-uuid=urn:uuid:5b1e1f7a-0000-4000-8000-000000000001 number-up=1";
  for (const auto &[name, value] : options) {
    if (value == nullptr)
      continue;
    text += " " + name + "='";
    // Each value is single-quoted, with quotes and backslashes escaped. For example, it's becomes
    // 'it\'s'.
    for (const char *c = value; *c != '\0'; ++c) {
      if (*c == '\'' || *c == '\\')
        text += '\\';
      text += *c;
    }
    text += "'";
  }
  return text;
}

std::string MakeJob(const JobShape &shape)
{
  std::ostringstream job;
  job << "%!PS-Adobe-3.0\n%%Creator: Oxa test job\n%%LanguageLevel: 2\n%%Pages: " << shape.pages
      << "\n%%BoundingBox: 0 0 " << shape.width << " " << shape.height << "\n%%EndComments\n%%BeginProlog\n"
      << "/ShowPageNumber { /Helvetica findfont 48 scalefont setfont 100 400 moveto show } bind def\n";
  for (int line = 0; line < 12; line++)
    job << "% prolog: procedures of the application would be here (" << line << ")\n";
  job << "%%EndProlog\n%%BeginSetup\n";
  for (const std::string &feature : shape.features) {
    // "Resolution 1200dpi" splits into Resolution and 1200dpi. With no space, find gives npos, so
    // the keyword is the whole string and npos + 1 wraps to 0, making the option the whole string
    // too.
    std::string keyword = feature.substr(0, feature.find(' '));
    std::string option = feature.substr(feature.find(' ') + 1);
    job << "%%BeginFeature: *" << feature << "\n";
    // The page size is taken from the shape's width and height, not from the feature text.
    if (keyword == "PageSize")
      job << "<</PageSize [" << shape.width << " " << shape.height << "] /ImagingBBox null>>setpagedevice\n";
    else if (keyword == "Duplex")
      job << "<</Duplex false /Tumble false>>setpagedevice\n";
    else if (keyword == "MediaType")
      job << "<</MediaType (" << option << ")>>setpagedevice\n";
    else
      job << "% " << keyword << " " << option << "\n";
    job << "%%EndFeature\n";
  }
  job << "%%EndSetup\n";
  for (int page = 1; page <= shape.pages; page++) {
    job << "%%Page: " << page << " " << page << "\n(PAGE " << page << ") ShowPageNumber\n";
    for (int line = 0; line < 30; line++)
      job << "% page " << page << " drawing, line " << line << "\n";
    job << "showpage\n";
  }
  if (shape.trailer)
    job << "%%Trailer\n%%EOF\n";
  return job.str();
}

std::string SideFile(const std::string &jobName, const std::string &userName, const std::string &address,
                     const std::string &message)
{
  // Four fields, each ended by a NUL. All-empty fields give a 4-byte file.
  return jobName + '\0' + userName + '\0' + address + '\0' + message + '\0';
}

void WriteSideFile(const std::string &content, mode_t mode)
{
  WriteFile(kSideFilePath, content);
  // Set after writing, because the mode WriteFile creates depends on the umask.
  ASSERT_EQ(chmod(kSideFilePath, mode), 0);
}

std::string ReadFile(const std::string &path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened inserts nothing, so the result is empty. The golden cases rely on
  // this when input.ps is missing.
  content << file.rdbuf();
  return content.str();
}

void WriteFile(const std::string &path, const std::string &content)
{
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  // A failed assertion here ends only this helper, not the calling test.
  ASSERT_TRUE(file.good()) << path;
}

bool FileExists(const std::string &path)
{
  struct stat info;
  // lstat, so a symlink counts as existing even if it points nowhere.
  return lstat(path.c_str(), &info) == 0;
}

std::string MakeTemporaryDirectory()
{
  // mkdtemp replaces the six X characters and creates the directory 0700. The chmod to 0755 lets a
  // filter running as lp reach files inside.
  char name[] = "/tmp/filtertestXXXXXX";
  EXPECT_NE(mkdtemp(name), nullptr);
  chmod(name, 0755);
  return name;
}

}  // namespace filtertest
