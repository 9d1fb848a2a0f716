// Helpers of the options pane's tests: what pdehost wrote (ticket, dump) and
// the project's PPDs; pdehost's sandbox and its job options come from the
// files these tests share with others (PdehostSandbox.h, OptionsText.h).

#ifndef OPTIONS_PANE_TEST_SUPPORT_H
#define OPTIONS_PANE_TEST_SUPPORT_H

#include <PrintCore/PrintCore.h>

#include "OptionsText.h"
#include "PdehostSandbox.h"

#include <map>
#include <string>

// The project's PPD of a model number: "4860" -> PPDs/Oxa4860.ppd.
std::string ModelPPD(const std::string &model);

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
