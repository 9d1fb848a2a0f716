/*
 * Supplies the tests' file helpers and runs pdehost and deptfilter as child processes with a
 * chosen environment and stdin. The exit status, stdout and stderr come back through temporary
 * files. RunPdehost writes the script to /tmp/script and puts the bundle, PPD and script arguments
 * first before handing off to Run. WritePreferences builds the preferences plist as text, and
 * StoredList reads one array back by plain text search. Option takes one value out of the one-line
 * options text that pdehost writes.
 */
#include "DestinationTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

extern char **environ;

const char *const kHome = "/tmp/home";
const char *const kPreferencesFile = "/tmp/home/Library/Preferences/com.Oxa.DeptPrinter.PDE.plist";
const char *const kSideFile = "/tmp/destination.tmp";

// A file that is missing or cannot be opened gives an empty string, just as an empty file does;
// FileExists tells the two apart.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string &path, const std::string &contents) {
  // The temporary stream closes at the end of the statement, so the file is complete when
  // WriteFile returns.
  std::ofstream(path, std::ios::binary) << contents;
}

bool FileExists(const std::string &path) {
  // lstat looks at the link itself, so a symlink at the side file's path counts as existing even
  // when its target is gone.
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// For example, "4860" gives OXA_PPD_DIR "/Oxa4860.ppd".
std::string ModelPPD(const std::string &model) { return std::string(OXA_PPD_DIR "/Oxa") + model + ".ppd"; }

RunResult Run(const std::string &program, const std::vector<std::string> &args, const std::string &inputFile,
              const std::vector<std::string> &extraEnv, const std::vector<std::string> &unsetEnv) {
  // An inherited entry is dropped if it starts with "PDEDebug=", with a name from unsetEnv plus
  // '=', or with the "NAME=" part of an extraEnv entry. With {"LANG=de_DE"}, the child sees that
  // one LANG and not the inherited one as well.
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    bool dropped = entry.rfind("PDEDebug=", 0) == 0;
    for (const std::string &name : unsetEnv) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    // Each extraEnv entry needs an '='; without one, find gives npos, npos + 1 is 0, the prefix is
    // empty, and every inherited entry matches.
    for (const std::string &set : extraEnv) dropped = dropped || entry.rfind(set.substr(0, set.find('=') + 1), 0) == 0;
    if (!dropped) env.push_back(entry);
  }
  for (const std::string &entry : extraEnv) env.push_back(entry);
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char *> argv;
  // argv and envp point into argvStrings and env, so both vectors must live until posix_spawn
  // returns.
  for (std::string &a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // mkstemp replaces the XXXXXX in these arrays in place, so the later ReadFile and unlink calls
  // use the real names.
  char outName[] = "/tmp/run-out-XXXXXX";
  char errName[] = "/tmp/run-err-XXXXXX";
  int outFd = mkstemp(outName);
  int errFd = mkstemp(errName);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With an empty inputFile, a child that reads stdin gets end of file at once.
  posix_spawn_file_actions_addopen(&actions, 0, inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  RunResult result;
  pid_t pid = 0;
  // If the spawn fails, status keeps RunResult's -1, and out and err read the empty temporary
  // files.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, as shells do; SIGKILL (9)
    // gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  result.out = ReadFile(outName);
  result.err = ReadFile(errName);
  unlink(outName);
  unlink(errName);
  return result;
}

RunResult RunPdehost(const std::string &model, const std::string &script, std::vector<std::string> args,
                     const std::vector<std::string> &extraEnv, const std::vector<std::string> &unsetEnv) {
  WriteFile("/tmp/script", script);
  // The caller's own arguments come after these, for example "--ticket /tmp/ticket" after
  // "--script /tmp/script". Each call overwrites /tmp/script.
  args.insert(args.begin(), {"--bundle", OXA_PDE_BUNDLE, "--ppd", ModelPPD(model), "--script", "/tmp/script"});
  return Run(PDEHOST_PATH, args, "", extraEnv, unsetEnv);
}

std::string Describe(const RunResult &r) {
  return "exit " + std::to_string(r.status) + "\nstdout:\n" + r.out + "stderr:\n" + r.err;
}

// A preferences file holding the given arrays (key and its XML <string> items).
void WritePreferences(const PreferenceLists &lists) {
  // Keys and items go into the XML as they are, with no escaping, so they must not contain '<' or
  // '&'.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  for (const auto &[key, items] : lists) {
    xml += "  <key>" + key + "</key>\n  <array>\n";
    for (const std::string &item : items) xml += "    <string>" + item + "</string>\n";
    xml += "  </array>\n";
  }
  xml += "</dict>\n</plist>\n";
  // mkdir errors are ignored, so a second call finds the directories already there; kHome itself
  // must already exist.
  mkdir((std::string(kHome) + "/Library").c_str(), 0700);
  mkdir((std::string(kHome) + "/Library/Preferences").c_str(), 0700);
  WriteFile(kPreferencesFile, xml);
}

// The items of one array of the preferences file, in order, as the XML holds them.
std::vector<std::string> StoredList(const std::string &key) {
  std::string xml = ReadFile(kPreferencesFile);
  std::vector<std::string> items;
  size_t at = xml.find("<key>" + key + "</key>");
  if (at == std::string::npos) return items;
  size_t end = xml.find("</array>", at);
  // When the key's array is written as <array/>, the next </array> belongs to a later key, and its
  // items must not be taken.
  if (xml.find("<array/>", at) < end) return items;
  for (size_t item = xml.find("<string>", at); item < end; item = xml.find("<string>", item + 1)) {
    size_t close = xml.find("</string>", item);
    // Eight is the length of "<string>", so "<string>ann</string>" gives "ann".
    items.push_back(xml.substr(item + 8, close - item - 8));
  }
  return items;
}


std::string Option(const std::string &options, const std::string &name) {
  // The name must match at the very start or after a space, so "Language" does not match inside
  // "...DestinationLanguage=". The value ends at the next space or newline, or at the end of the
  // text.
  size_t at = options.rfind(name + "=", 0) == 0 ? 0 : options.find(" " + name + "=");
  if (at == std::string::npos) return "(missing)";
  at = options.find('=', at) + 1;
  size_t end = options.find_first_of(" \n", at);
  return options.substr(at, end - at);
}
