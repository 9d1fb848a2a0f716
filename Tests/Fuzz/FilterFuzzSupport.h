// FilterFuzzSupport.h - what the two filter fuzz targets share: the filter's
// command line for one job, the side file, and the PJL blocks' shape.
#ifndef OXA_FILTER_FUZZ_SUPPORT_H
#define OXA_FILTER_FUZZ_SUPPORT_H

#include <string>
#include <string_view>

namespace OxaFuzz {

// Parts of a filter fuzz input are cut at this line.
constexpr std::string_view kPartSeparator = "\n--8<--\n";

// The universal exit that opens and closes a PJL job.
constexpr std::string_view kUniversalExit = "\x1b%-12345X";

// Writes the side file at its fixed path, or removes it when absent is true.
void PlaceSideFile(std::string_view contents, bool absent);
bool SideFileExists();

// The filter's arguments for one job (argv[0] to argv[5]), owning their text.
struct JobArguments {
  std::string title = "fuzz job";
  std::string copies = "2";
  std::string options;
  char *argv[7] = {};
  explicit JobArguments(std::string_view options);
};

// Checks an opening PJL block: the universal exit, then only "@PJL " lines
// ended by CR LF, no control byte or stray quote inside a line, and the
// switch to PostScript last. Stops the process when it does not hold.
void CheckOpeningPJL(std::string_view block);

}  // namespace OxaFuzz

#endif
