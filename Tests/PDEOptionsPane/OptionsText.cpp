/*
 * Turns one line of CUPS option text into a name-to-value map, copying the strings before CUPS's
 * array is freed.
 */
#include "OptionsText.h"

#include <cups/cups.h>

std::map<std::string, std::string> ParseOptions(const std::string &text)
{
  std::map<std::string, std::string> options;
  cups_option_t *parsed = nullptr;
  int count = cupsParseOptions(text.c_str(), 0, &parsed);
  for (int i = 0; i < count; i++)
    options[parsed[i].name] = parsed[i].value;
  cupsFreeOptions(count, parsed);
  return options;
}
