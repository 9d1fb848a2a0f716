// FilterFuzzSupport.h - what the two filter fuzz targets share: the filter's
// command line for one job, the side file, and the PJL blocks' shape.
#ifndef OXA_FILTER_FUZZ_SUPPORT_H
#define OXA_FILTER_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OxaFuzz {

// Parts of a filter fuzz input are cut at this line.
constexpr std::string_view kPartSeparator = "\n--8<--\n";

// The universal exit that opens and closes a PJL job.
constexpr std::string_view kUniversalExit = "\x1b%-12345X";

// Writes the side file at its fixed path, or removes it when absent is true.
void PlaceSideFile(std::string_view contents, bool absent);
bool SideFileExists();

// A filter fuzz input cut at kPartSeparator into count parts: the job's
// options, the side file, then (when count is 3) the job.
struct FilterInput {
  std::vector<std::string_view> parts;
  bool hasSideFile = false;  // false when the input holds no separator
};
// Cuts the input and places its side file (removes it when it has none).
FilterInput PlaceFilterInput(const uint8_t *data, size_t size, size_t count);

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
