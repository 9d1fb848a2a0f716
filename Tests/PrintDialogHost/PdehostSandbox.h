// pdehost run as people run it, in a private directory with a home and a
// fake user database naming it; private directories, and files read back.
// Shared by the print dialog host's tests and the options pane's.

#ifndef PDEHOST_SANDBOX_H
#define PDEHOST_SANDBOX_H

#include <string>
#include <vector>

// A pdehost run that takes longer hangs: it is stopped and fails.
constexpr int kPdehostTimeoutSeconds = 60;

struct PdehostResult {
  int status = -1;
  bool timedOut = false;
  std::string out, err;
  // Exit status and both outputs, for failure messages.
  std::string Describe() const;
};

// A private directory, removed with what is in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  bool made() const { return made_; }
  const std::string &path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  bool made_ = false;
};

// A private directory with a home and a user database naming it; pdehost runs inside it.
class PdehostSandbox {
 public:
  PdehostSandbox();

  std::string File(const std::string &name) const { return dir_.File(name); }
  // Runs pdehost with args and, when not empty, script as --script; debug
  // sets PDEDebug, and cupsServer (when not empty) is the CUPS server it and
  // lpstat ask. It runs in English, with TMPDIR the sandbox.
  PdehostResult Run(std::vector<std::string> args, const std::string &script = "", bool debug = false,
                    const std::string &cupsServer = "");

 private:
  TempDir dir_;
};

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string &path);
bool Exists(const std::string &path);

#endif
