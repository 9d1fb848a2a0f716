/*
 * LpstatStandIn.cpp - the private lpstat that answers for the chosen connection.
 */
#include <PrintDialogHost/LpstatStandIn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrintDialogHost {
namespace {

/* Writes a new file (never through an existing one) with mode. */
bool WriteNewFile(const std::string &path, const std::string &contents, mode_t mode) {
  // O_EXCL fails if the path already exists, and O_NOFOLLOW refuses a symbolic link at the path.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  bool ok = write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  // close is called and checked even when the write failed, so the descriptor is never leaked.
  return close(fd) == 0 && ok;
}

} // namespace

// Only the lpd URI embeds the queue name. Any other scheme outside the four gives an empty string,
// which Install rejects.
std::string LpstatStandIn::DeviceURI(const std::string &scheme, const std::string &queue) {
  if (scheme == "lpd") return "lpd://192.0.2.20/" + queue;
  if (scheme == "socket") return "socket://192.0.2.20:9100";
  if (scheme == "ipp") return "ipp://192.0.2.20/ipp/print";
  if (scheme == "usb") return "usb://Oxa/Printer?serial=0A1B2C3D";
  return "";
}

bool LpstatStandIn::Install(const std::string &scheme, const std::string &queue, std::string &error) {
  std::string uri = DeviceURI(scheme, queue);
  if (uri.empty()) {
    error = "unknown connection \"" + scheme + "\" (lpd, socket, ipp or usb)";
    return false;
  }
  const char *tmp = getenv("TMPDIR");
  // TMPDIR is used only when it is set and non-empty. Otherwise the directory is made under /tmp.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pdehost-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a private directory for lpstat in " + pattern + ": " + strerror(errno);
    return false;
  }
  // directory_ is recorded right after mkdtemp, so the destructor cleans up even if a later write
  // fails.
  directory_ = pattern;
  /* The script reads its answer from beside itself, so no queue name is ever
     interpreted by the shell. */
  const std::string script =
      "#!/bin/sh\n"
      "# The print dialog host's answer to \"lpstat -s\".\n"
      "exec cat \"$(dirname \"$0\")/devices\"\n";
  // The devices file holds two lines in the "lpstat -s" format: the default destination, then its
  // device URI.
  const std::string devices = "system default destination: " + queue + "\ndevice for " + queue + ": " + uri + "\n";
  // The devices file is written first. If that fails, the short-circuit means the script is never
  // written.
  if (!WriteNewFile(directory_ + "/devices", devices, 0600) || !WriteNewFile(directory_ + "/lpstat", script, 0700)) {
    error = "cannot write the lpstat stand-in in " + directory_ + ": " + strerror(errno);
    return false;
  }
  const char *path = getenv("PATH");
  hadPath_ = path != nullptr;
  savedPath_ = hadPath_ ? path : "";
  // The private directory goes first in PATH, so this lpstat is found before any other. If PATH
  // was unset, a fallback search path follows it.
  std::string newPath = directory_ + ":" + (hadPath_ ? savedPath_ : std::string("/usr/bin:/bin"));
  setenv("PATH", newPath.c_str(), 1);
  // This flag records the change so that the destructor undoes it.
  pathChanged_ = true;
  return true;
}

// The destructor does nothing if Install never made a directory. Otherwise it restores or unsets
// PATH as it was found, then removes both files before the directory, since rmdir removes only an
// empty directory.
LpstatStandIn::~LpstatStandIn() {
  if (directory_.empty()) return;
  if (pathChanged_ && hadPath_) setenv("PATH", savedPath_.c_str(), 1);
  else if (pathChanged_) unsetenv("PATH");
  unlink((directory_ + "/lpstat").c_str());
  unlink((directory_ + "/devices").c_str());
  rmdir(directory_.c_str());
}

} // namespace PrintDialogHost
