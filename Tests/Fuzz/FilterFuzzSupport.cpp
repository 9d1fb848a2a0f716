// FilterFuzzSupport.cpp - helpers of the filter fuzz targets.
#include "FilterFuzzSupport.h"

#include "FuzzSupport.h"

#include <PDESyncCUPSFilterConstants.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace OxaFuzz {

// Prepares the filter's inputs for fuzz runs and checks the PJL that opens its output.
// PlaceFilterInput splits the fuzz bytes by kPartSeparator and writes the second part as the side
// file only when a separator occurs; PlaceSideFile unlinks first, so no file from an earlier run
// remains. SideFileExists uses lstat, so a dangling link still counts. JobArguments builds argv
// with title, copies and options pointing into its own members, so it must outlive any use of
// argv. CheckOpeningPJL requires the universal exit, then CR LF ended "@PJL " lines without
// control bytes, with quotes only as one pair closing a line, ending with ENTER
// LANGUAGE=POSTSCRIPT.
void PlaceSideFile(std::string_view contents, bool absent)
{
  unlink(kPDEDestinationFilePath);
  if (!absent && !WriteFile(kPDEDestinationFilePath, contents))
    Fail("cannot write the side file");
}

bool SideFileExists()
{
  struct stat info;
  return lstat(kPDEDestinationFilePath, &info) == 0;
}

FilterInput PlaceFilterInput(const uint8_t *data, size_t size, size_t count)
{
  FilterInput input;
  input.parts = SplitInput(data, size, kPartSeparator, count);
  input.hasSideFile =
      std::string_view(reinterpret_cast<const char *>(data), size).find(kPartSeparator) != std::string_view::npos;
  PlaceSideFile(input.parts[1], !input.hasSideFile);
  return input;
}

JobArguments::JobArguments(std::string_view optionsText) : options(optionsText)
{
  static char program[] = "deptfilter", job[] = "1", user[] = "fuzz";
  argv[0] = program;
  argv[1] = job;
  argv[2] = user;
  argv[3] = title.data();
  argv[4] = copies.data();
  argv[5] = options.data();
  argv[6] = nullptr;
}

void CheckOpeningPJL(std::string_view block)
{
  if (block.substr(0, kUniversalExit.size()) != kUniversalExit)
    Fail("the PJL block does not open with the universal exit");
  block.remove_prefix(kUniversalExit.size());
  std::string_view lastLine;
  while (!block.empty()) {
    size_t end = block.find("\r\n");
    if (end == std::string_view::npos)
      Fail("a PJL line is not ended by CR LF");
    std::string_view line = block.substr(0, end);
    block.remove_prefix(end + 2);
    if (line.substr(0, 5) != "@PJL ")
      Fail("a PJL line does not start with @PJL: " + std::string(line));
    if (std::any_of(line.begin(), line.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7F; }))
      Fail("a control byte inside a PJL line");
    size_t quotes = std::count(line.begin(), line.end(), '"');
    if (quotes != 0 && (quotes != 2 || line.back() != '"'))
      Fail("a quoted PJL value breaks out of its quotes: " + std::string(line));
    lastLine = line;
  }
  if (lastLine != "@PJL ENTER LANGUAGE=POSTSCRIPT")
    Fail("the PJL block does not end with the switch to PostScript");
}

}  // namespace OxaFuzz
