/*
 * PrivateCups.cpp - a private cupsd through scripts/cups-server.
 */
#include "PrivateCups.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

/* cups-server's status when no scheduler can run on this machine. */
constexpr int kCannotRunHere = 77;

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

/* Runs a shell command; its exit status (-1 when it did not end normally) and its output, stderr included. */
int Run(const std::string &command, std::string &output) {
  output.clear();
  FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  int status = pclose(pipe);
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string &word) { return "'" + word + "'"; }

} // namespace

bool PrivateCups::Start(std::string &why) {
  /* A directory of its own that does not exist yet, as cups-server wants,
     and short: the scheduler's socket path is limited to 108 bytes. */
  std::string parent = "/tmp/pdhcups-XXXXXX";
  if (mkdtemp(parent.data()) == nullptr) {
    why = "cannot make a directory for cupsd";
    ADD_FAILURE() << why;
    return false;
  }
  parent_ = parent;
  chmod(parent_.c_str(), 0755); /* the scheduler's user lp goes through it */
  dir_ = parent_ + "/cups";

  std::string output;
  int status = Run(Quoted(CUPS_SERVER_SCRIPT) + " start " + Quoted(dir_), output);
  const std::string::size_type found = output.rfind("CUPS_SERVER=");
  if (status == 0 && found != std::string::npos) {
    server_ = output.substr(found + 12);
    server_.erase(server_.find_last_not_of('\n') + 1);
  } else {
    why = "cups-server start: " + output;
    if (status != kCannotRunHere) ADD_FAILURE() << why;
    return false;
  }

  /* The stand-in deptfilter; written as root, as the scheduler wants its filters. */
  const std::string filter = dir_ + "/bin/filter/deptfilter";
  std::ofstream(filter) << "#!/bin/sh\n"
                           "# Records the job's options, then passes the job on.\n"
                           "printf '%s\\n' \"$5\" > " << dir_ << "/out/options.tmp && mv " << dir_
                        << "/out/options.tmp " << dir_ << "/out/options\n"
                           "if [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n";
  chmod(filter.c_str(), 0755);
  return true;
}

bool PrivateCups::AddQueue(const std::string &queue, const std::string &ppd, std::string &why) {
  std::string output;
  if (Run("CUPS_SERVER=" + server_ + " lpadmin -p " + Quoted(queue) + " -E -v 'lpd://127.0.0.1:" +
              std::to_string(FreePort()) + "/queue?snmp=false' -P " + Quoted(ppd),
          output) == 0)
    return true;
  why = "lpadmin failed: " + output;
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
  if (parent_.empty()) return;
  std::string output;
  if (Run(Quoted(CUPS_SERVER_SCRIPT) + " stop " + Quoted(dir_), output) != 0 || !output.empty())
    ADD_FAILURE() << "cups-server stop: " << output;
  rmdir(parent_.c_str());
}
