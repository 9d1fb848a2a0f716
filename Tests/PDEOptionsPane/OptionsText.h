// The job options pdehost writes on Print (--options-out): one line of CUPS
// options, read by name. Shared by the options pane's tests and the booklet's.

#ifndef OPTIONS_TEXT_H
#define OPTIONS_TEXT_H

#include <map>
#include <string>

// The options in text, by name, parsed as CUPS parses them.
std::map<std::string, std::string> ParseOptions(const std::string &text);

#endif
