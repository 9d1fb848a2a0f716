/*
 * Reads what pdehost leaves behind. ModelPPD builds a PPD path from a model number, and ParseDump
 * turns --dump lines into bounds keyed by control name. TicketFile holds a ticket read from an XML
 * file and releases it when destroyed.
 */
#include "OptionsPaneTestSupport.h"

#include <PrintCore/OxaPrintTickets.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

std::string ModelPPD(const std::string &model)
{
  return std::string(OXA_PPD_DIR "/Oxa") + model + ".ppd";
}

std::map<std::string, DumpedControl> ParseDump(const std::string &dump)
{
  std::map<std::string, DumpedControl> controls;
  // Matches a word, a quoted name, then bounds=left,top,right,bottom as integers that may be
  // negative; group 1 is the name and groups 2 to 5 are the bounds in that order.
  static const std::regex line(R"re(^\s*\w+ "([^"]+)".* bounds=(-?\d+),(-?\d+),(-?\d+),(-?\d+))re");
  std::istringstream in(dump);
  std::string text;
  std::smatch match;
  while (std::getline(in, text)) {
    if (!std::regex_search(text, match, line))
      continue;
    DumpedControl control;
    control.left = static_cast<short>(std::stoi(match[2]));
    control.top = static_cast<short>(std::stoi(match[3]));
    control.right = static_cast<short>(std::stoi(match[4]));
    control.bottom = static_cast<short>(std::stoi(match[5]));
    control.line = text;
    // emplace keeps the first line seen for a name, so a later line with the same name is dropped.
    controls.emplace(match[1], control);
  }
  return controls;
}

TicketFile::TicketFile(const std::string &path)
{
  EXPECT_EQ(PMTicketReadXMLFromFile(nullptr, path.c_str(), &ticket_), noErr) << path;
}

TicketFile::~TicketFile()
{
  if (ticket_ != 0)
    PMTicketRelease(ticket_);
}
