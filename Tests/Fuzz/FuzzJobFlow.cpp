// Fuzzes the filter's whole job flow: settings, PJL wrapper, scan, booklet,
// custom media type or plain copy. Input: the options string, the side file
// and the PostScript, in that order, parted by "--8<--" lines (with fewer
// lines the missing parts are empty and there is no side file).
//
// Whatever the input: a failed job writes nothing; no temporary copy or side
// file is left behind; PJL wraps the job exactly when the printer is a
// network printer; a job with no booklet and no custom media type goes out
// byte for byte; a booklet or media type job goes out either changed in the
// way asked or unchanged (when it cannot be rewritten).
#include "CUPSFilterMain.h"
#include "FilterFuzzSupport.h"
#include "FuzzSupport.h"

#include <cups/cups.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::string inputPath, outputPath, temporaryDirectory;

// The option's value, or "" when the options string lacks it.
std::string OptionValue(const std::string &options, const char *name)
{
  cups_option_t *parsed = nullptr;
  int count = cupsParseOptions(options.c_str(), 0, &parsed);
  const char *value = cupsGetOption(name, count, parsed);
  std::string text = value != nullptr ? value : "";
  cupsFreeOptions(count, parsed);
  return text;
}

// A booklet holds every page's body once its page comment is cut off, on
// numbered sheet sides: two for every four pages.
void CheckEveryPageImposed(std::string_view postScript, std::string_view printed)
{
  BookletPSStreamOffsets offsets;
  InitOffsets(&offsets);
  if (GetAllOffsetsInPSStream(inputPath.c_str(), &offsets) != 0)
    OxaFuzz::Fail("a booklet was made of a job that cannot be scanned");
  const std::vector<int32_t> &pages = offsets.offsetPagesArray;
  for (size_t page = 1; page < pages.size(); page++) {
    size_t body = postScript.find('\n', static_cast<size_t>(pages[page - 1]) + 1);
    if (body == std::string_view::npos || body + 1 >= static_cast<size_t>(pages[page]))
      continue;
    std::string_view text = postScript.substr(body + 1, static_cast<size_t>(pages[page]) - body - 1);
    if (printed.find(text) == std::string_view::npos)
      OxaFuzz::Fail("page " + std::to_string(page) + " is missing from the booklet");
  }
  size_t sides = 2 * ((pages.size() - 1 + 3) / 4);
  size_t at = 0;
  for (size_t side = 1; side <= sides; side++) {
    std::string comment = "\n%%Page: " + std::to_string(side) + " " + std::to_string(side) + "\n";
    at = printed.find(comment, at);
    if (at == std::string_view::npos)
      OxaFuzz::Fail("sheet side " + std::to_string(side) + " is missing from the booklet");
  }
}

bool EndsWith(std::string_view text, std::string_view end)
{
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  OxaFuzz::RequirePrivateTmp();
  inputPath = OxaFuzz::ScratchDirectory() + "/job.ps";
  outputPath = OxaFuzz::ScratchDirectory() + "/job.out";
  temporaryDirectory = OxaFuzz::ScratchDirectory() + "/tmpdir";
  mkdir(temporaryDirectory.c_str(), 0700);
  setenv("TMPDIR", temporaryDirectory.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  OxaFuzz::FilterInput input = OxaFuzz::PlaceFilterInput(data, size, 3);
  std::string_view postScript = input.parts[2];
  if (!OxaFuzz::WriteFile(inputPath, postScript))
    OxaFuzz::Fail("cannot write the job");
  OxaFuzz::JobArguments job(input.parts[0]);

  FILE *filePSStream = fopen(inputPath.c_str(), "rb");
  if (filePSStream == nullptr || freopen(outputPath.c_str(), "w", stdout) == nullptr)
    OxaFuzz::Fail("cannot open the job's input or output");
  int status = FilterFunction(6, job.argv, filePSStream);
  fclose(filePSStream);
  fflush(stdout);
  std::string output = OxaFuzz::ReadFile(outputPath);

  if (!OxaFuzz::ListDirectory(temporaryDirectory).empty())
    OxaFuzz::Fail("a temporary copy was left behind");
  bool sideFileLeft = OxaFuzz::SideFileExists();
  OxaFuzz::PlaceSideFile("", true);

  if (status != 0) {
    if (status != kFilterFileError && status != kFilterOptionMissing)
      OxaFuzz::Fail("the job failed with an unexpected status " + std::to_string(status));
    if (!output.empty())
      OxaFuzz::Fail("a failed job wrote output");
    if (sideFileLeft)
      OxaFuzz::Fail("a failed job left the side file behind");
    return 0;
  }
  // A job that read the side file removed it; one that kept it was none of
  // the dialog's and goes out as it came.
  if (sideFileLeft) {
    if (output != postScript)
      OxaFuzz::Fail("a job the dialog did not prepare was changed");
    return 0;
  }

  std::string_view printed = output;
  if (OptionValue(job.options, kOxaQuorvellaIsTCPIPPrinterOption) == "1") {
    const std::string closing = std::string("\r\n") + std::string(OxaFuzz::kUniversalExit);
    size_t opening = output.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n");
    if (opening == std::string::npos || !EndsWith(output, closing))
      OxaFuzz::Fail("a network printer's job is not wrapped in PJL");
    opening += strlen("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n");
    OxaFuzz::CheckOpeningPJL(printed.substr(0, opening));
    printed = printed.substr(opening, printed.size() - opening - closing.size());
  } else if (printed.substr(0, OxaFuzz::kUniversalExit.size()) == OxaFuzz::kUniversalExit &&
             postScript.substr(0, OxaFuzz::kUniversalExit.size()) != OxaFuzz::kUniversalExit) {
    OxaFuzz::Fail("a job for a printer that is no network printer got PJL");
  }

  const std::string layout = OptionValue(job.options, kOxaQuorvellaLayoutOption);
  const std::string mediaType = OptionValue(job.options, kOxaQuorvellaCustomMediaTypeMediaTypeOption);
  if (printed == postScript)
    return 0;
  if (layout == "1" && mediaType.empty())
    OxaFuzz::Fail("a job with no booklet and no media type was changed");
  if (layout != "1") {
    if (printed.find("\nuserdict/ESPsave save put\n") == std::string_view::npos)
      OxaFuzz::Fail("a booklet job was changed, yet is no booklet");
    CheckEveryPageImposed(postScript, printed);
  }
  if (layout == "1") {
    const std::string feature = "\n%%BeginFeature: *MediaType " + mediaType + "\n/MediaType (" + mediaType + ") def";
    size_t at = printed.find(feature);
    if (at == std::string_view::npos)
      OxaFuzz::Fail("a media type job was changed, yet lacks its media type");
    // After its setup the job goes on to its end as it came.
    std::string_view after = printed.substr(at + feature.size());
    std::string_view end = postScript.substr(postScript.size() - std::min<size_t>(postScript.size(), 16));
    if (!EndsWith(after, end))
      OxaFuzz::Fail("a media type job lost its end");
  }
  return 0;
}
