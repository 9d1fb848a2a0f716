/*
 * Runs pdehost as a child process inside a private temporary directory that holds a home and
 * passwd and group files. Output is captured in files and a time limit applies. TempDir makes and
 * removes the directory. The sandbox writes the user database once; each Run then builds a
 * filtered environment, spawns the program in its own process group, waits, and reads stdout and
 * stderr back. When the directory could not be made, Run returns a default result with status -1.
 */
#include "PdehostSandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

std::string PdehostResult::Describe() const {
  // The timeout prefix appears only for a run that was stopped.
  return (timedOut ? "stopped after " + std::to_string(kPdehostTimeoutSeconds) + " s, " : std::string()) + "exit " +
         std::to_string(status) + "\nstdout:\n" + out + "stderr:\n" + err;
}

TempDir::TempDir() {
  const char *tmp = getenv("TMPDIR");
  path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/hosttest-XXXXXX";
  /* On failure the path stays the template, a directory that is not there:
     files named in it cannot be written anywhere else. */
  made_ = mkdtemp(path_.data()) != nullptr;
  if (!made_) ADD_FAILURE() << "cannot make a temporary directory " << path_;
}

TempDir::~TempDir() {
  // Only a directory that mkdtemp made is removed, so the template path is never passed to rm.
  if (made_) std::system(("rm -rf '" + path_ + "'").c_str());
}

PdehostSandbox::PdehostSandbox() {
  if (!dir_.made()) return;
  mkdir(File("home").c_str(), 0700);
  // The passwd entry names the running user's and group's ids with the sandbox home. The NSS
  // wrapper variables set in Run point at these files.
  std::ofstream(File("passwd")) << "tester:x:" << geteuid() << ":" << getegid() << ":Tester:" << File("home")
                                << ":/bin/sh\n";
  std::ofstream(File("group")) << "tester:x:" << getegid() << ":\n";
}

PdehostResult PdehostSandbox::Run(std::vector<std::string> args, const std::string &script, bool debug,
                                  const std::string &cupsServer) {
  if (!dir_.made()) return PdehostResult{};
  if (!script.empty()) {
    std::ofstream(File("script")) << script;
    args.insert(args.begin(), {"--script", File("script")});
  }
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // Variables that Run sets itself are dropped from the inherited environment, so each appears
    // once with the sandbox's value.
    if (entry.rfind("LD_PRELOAD=", 0) == 0 || entry.rfind("NSS_WRAPPER_", 0) == 0 ||
        entry.rfind("PDEDebug=", 0) == 0 || entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("CUPS_SERVER=", 0) == 0 ||
        entry.rfind("LANG=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back(std::string("LD_PRELOAD=") + PDEHOST_PRELOAD);
  env.push_back("NSS_WRAPPER_PASSWD=" + File("passwd"));
  env.push_back("NSS_WRAPPER_GROUP=" + File("group"));
  env.push_back("TMPDIR=" + dir_.path());
  env.push_back("LANG=en_US");
  if (debug) env.push_back("PDEDebug=1");
  if (!cupsServer.empty()) {
    env.push_back("CUPS_SERVER=" + cupsServer);
    /* The system's lpstat is no sanitizer build: it runs without the
       runtime that pdehost needs preloaded (it hangs with it). */
    std::ofstream(File("lpstat")) << "#!/bin/sh\nunset LD_PRELOAD\nexec /usr/bin/lpstat \"$@\"\n";
    chmod(File("lpstat").c_str(), 0755);
    // Putting the sandbox first in PATH makes the wrapper lpstat be found before the system one.
    for (std::string &entry : env)
      if (entry.rfind("PATH=", 0) == 0) entry = "PATH=" + dir_.path() + ":" + entry.substr(5);
  }
  std::vector<char *> argv{const_cast<char *>(PDEHOST_PATH)};
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP); /* its own group, to stop it whole */
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  PdehostResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, PDEHOST_PATH, &actions, &attributes, argv.data(), envp.data()) == 0) {
    int status = 0;
    bool ended = false;
    // Polls every 50 ms, 20 times per second, so a limit of 60 seconds allows 1200 checks.
    for (int waited = 0; waited < kPdehostTimeoutSeconds * 20 && !ended; ++waited) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) usleep(50000);
    }
    if (!ended) {
      // The negative pid signals the whole group the child leads, so programs it started are
      // killed too. The blocking wait then reaps the child.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
    }
    // A child ended by a signal reports 128 plus the signal number, so SIGKILL gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The files are read even when spawn failed, giving whatever they hold, or empty when they
  // cannot be read.
  result.out = ReadFile(File("stdout"));
  result.err = ReadFile(File("stderr"));
  return result;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
