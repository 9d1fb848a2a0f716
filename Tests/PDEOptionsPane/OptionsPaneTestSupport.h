// Helpers of the options pane's tests: pdehost run in a private home under a
// fake user database, what it wrote (options, ticket, dump), and the project's
// PPDs.

#ifndef OPTIONS_PANE_TEST_SUPPORT_H
#define OPTIONS_PANE_TEST_SUPPORT_H

#include <PrintCore/PrintCore.h>

#include <map>
#include <string>
#include <vector>

struct PdehostResult {
  int status = -1;
  std::string out, err;
  // Exit status and both outputs, for failure messages.
  std::string Describe() const;
};

// A private directory with a home and a user database naming it; pdehost runs inside it.
class PdehostSandbox {
 public:
  PdehostSandbox();
  ~PdehostSandbox();
  PdehostSandbox(const PdehostSandbox &) = delete;
  PdehostSandbox &operator=(const PdehostSandbox &) = delete;

  std::string File(const std::string &name) const { return path_ + "/" + name; }
  // Runs pdehost with args and, when not empty, script as --script.
  PdehostResult Run(std::vector<std::string> args, const std::string &script = "");

 private:
  std::string path_;
};

// The project's PPD of a model number: "4860" -> PPDs/Oxa4860.ppd.
std::string ModelPPD(const std::string &model);
std::string ReadFile(const std::string &path);

// The CUPS options in a file written by pdehost --options-out, by name.
std::map<std::string, std::string> ReadOptions(const std::string &path);

// One control of a pdehost --dump, by name: its bounds and its whole line.
struct DumpedControl {
  short left = 0, top = 0, right = 0, bottom = 0;
  std::string line;
};
std::map<std::string, DumpedControl> ParseDump(const std::string &dump);

// A print settings ticket file written by pdehost --ticket; released when destroyed.
class TicketFile {
 public:
  explicit TicketFile(const std::string &path);
  ~TicketFile();
  TicketFile(const TicketFile &) = delete;
  TicketFile &operator=(const TicketFile &) = delete;
  PMTicketRef ticket() const { return ticket_; }

 private:
  PMTicketRef ticket_ = 0;
};

#endif
