/*
 * PrivateCups.cpp - starting and stopping a private cupsd.
 */
#include "PrivateCups.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

bool Run(const std::string &command) { return std::system(command.c_str()) == 0; }

/* "lpstat -r" exits 0 either way; its words tell. */
bool SchedulerRunning(const std::string &server) {
  FILE *pipe = popen(("CUPS_SERVER=" + server + " lpstat -r 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  char line[128] = "";
  bool running = fgets(line, sizeof line, pipe) != nullptr && std::string(line) == "scheduler is running\n";
  pclose(pipe);
  return running;
}

} // namespace

bool PrivateCups::Start(std::string &why) {
  if (geteuid() != 0) {
    why = "a private cupsd needs root";
    return false;
  }
  if (access("/usr/sbin/cupsd", X_OK) != 0) {
    why = "cupsd is not installed";
    return false;
  }
  struct passwd *lp = getpwnam("lp");
  if (lp == nullptr) {
    why = "there is no user lp for the scheduler";
    return false;
  }
  /* Short, because the scheduler's socket path is limited to 108 bytes. */
  std::string dir = "/tmp/pdhcups-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    why = "cannot make a directory for cupsd";
    return false;
  }
  dir_ = dir;
  chmod(dir_.c_str(), 0755); /* the scheduler's user lp goes through it */
  for (const char *sub : {"etc", "cache", "state", "spool", "tmp", "bin", "bin/filter", "ssl", "log", "run", "out"})
    mkdir((dir_ + "/" + sub).c_str(), 0755);
  chown((dir_ + "/out").c_str(), lp->pw_uid, lp->pw_gid);
  for (const char *link : {"backend", "cgi-bin", "daemon", "driver", "monitor", "notifier"})
    symlink((std::string("/usr/lib/cups/") + link).c_str(), (dir_ + "/bin/" + link).c_str());
  if (DIR *filters = opendir("/usr/lib/cups/filter")) {
    while (dirent *entry = readdir(filters)) {
      if (entry->d_name[0] == '.') continue;
      symlink((std::string("/usr/lib/cups/filter/") + entry->d_name).c_str(),
              (dir_ + "/bin/filter/" + entry->d_name).c_str());
    }
    closedir(filters);
  }
  const std::string filter = dir_ + "/bin/filter/deptfilter";
  std::ofstream(filter) << "#!/bin/sh\n"
                           "# Records the job's options, then passes the job on.\n"
                           "printf '%s\\n' \"$5\" > " << dir_ << "/out/options.tmp && mv " << dir_
                        << "/out/options.tmp " << dir_ << "/out/options\n"
                           "if [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n";
  chmod(filter.c_str(), 0755);

  int port = FreePort();
  server_ = "127.0.0.1:" + std::to_string(port);
  std::ofstream(dir_ + "/etc/cupsd.conf") << "LogLevel info\n"
                                             "Listen " << server_ << "\n"
                                             "Listen " << dir_ << "/run/cups.sock\n"
                                             "Browsing No\nBrowseLocalProtocols none\nDefaultShared No\n"
                                             "WebInterface No\nErrorPolicy abort-job\nDefaultAuthType None\n"
                                             "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                             "</Policy>\n";
  std::ofstream(dir_ + "/etc/cups-files.conf")
      << "ServerRoot " << dir_ << "/etc\nCacheDir " << dir_ << "/cache\nStateDir " << dir_ << "/state\n"
      << "RequestRoot " << dir_ << "/spool\nTempDir " << dir_ << "/tmp\nServerBin " << dir_ << "/bin\n"
      << "ServerKeychain " << dir_ << "/ssl\nDataDir /usr/share/cups\n"
      << "AccessLog " << dir_ << "/log/access_log\nErrorLog " << dir_ << "/log/error_log\nPageLog " << dir_
      << "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\nFileDevice No\nCreateSelfSignedCerts no\n";

  pid_t pid = fork();
  if (pid == 0) {
    /* Filters inherit the scheduler's working directory. */
    if (chdir("/") != 0) _exit(127);
    int log = open((dir_ + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (dir_ + "/etc/cupsd.conf").c_str(), "-s",
          (dir_ + "/etc/cups-files.conf").c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    why = "cannot start cupsd";
    return false;
  }
  pid_ = pid;
  for (int i = 0; i < 100; ++i) {
    if (SchedulerRunning(server_)) return true;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::ifstream log(dir_ + "/log/cupsd.out");
  std::stringstream text;
  text << log.rdbuf();
  why = "cupsd did not come up: " + text.str();
  return false;
}

bool PrivateCups::AddQueue(const std::string &queue, const std::string &ppd, std::string &why) {
  const std::string log = dir_ + "/log/lpadmin.out";
  if (Run("CUPS_SERVER=" + server_ + " lpadmin -p '" + queue + "' -E -v 'lpd://127.0.0.1:" +
          std::to_string(FreePort()) + "/queue?snmp=false' -P '" + ppd + "' >'" + log + "' 2>&1"))
    return true;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  why = "lpadmin failed: " + text.str();
  return false;
}

std::string PrivateCups::WaitForFilterOptions(int seconds) const {
  for (int i = 0; i < seconds * 20; ++i) {
    std::ifstream in(dir_ + "/out/options");
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

PrivateCups::~PrivateCups() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) Run("rm -rf '" + dir_ + "'");
}
