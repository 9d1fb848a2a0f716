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

extern char **environ;

const char *const kHome = "/tmp/home";
const char *const kPreferencesFile = "/tmp/home/Library/Preferences/com.Oxa.DeptPrinter.PDE.plist";
const char *const kSideFile = "/tmp/destination.tmp";

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string &path, const std::string &contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

bool FileExists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string ModelPPD(const std::string &model) { return std::string(OXA_PPD_DIR "/Oxa") + model + ".ppd"; }

RunResult Run(const std::string &program, const std::vector<std::string> &args, const std::string &inputFile,
              const std::vector<std::string> &extraEnv, const std::vector<std::string> &unsetEnv) {
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    bool dropped = entry.rfind("PDEDebug=", 0) == 0;
    for (const std::string &name : unsetEnv) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped) env.push_back(entry);
  }
  for (const std::string &entry : extraEnv) env.push_back(entry);
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  char outName[] = "/tmp/run-out-XXXXXX";
  char errName[] = "/tmp/run-err-XXXXXX";
  int outFd = mkstemp(outName);
  int errFd = mkstemp(errName);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  RunResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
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
  args.insert(args.begin(), {"--bundle", OXA_PDE_BUNDLE, "--ppd", ModelPPD(model), "--script", "/tmp/script"});
  return Run(PDEHOST_PATH, args, "", extraEnv, unsetEnv);
}

std::string Describe(const RunResult &r) {
  return "exit " + std::to_string(r.status) + "\nstdout:\n" + r.out + "stderr:\n" + r.err;
}
