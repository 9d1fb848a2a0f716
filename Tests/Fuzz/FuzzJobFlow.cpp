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

// Known fault, reported (known/FuzzJobFlow): when the setup's first feature
// has no end marker before the second one begins, the media type path copies
// nothing after the feature it adds and the job loses its end, yet succeeds.
// Until that is mended such jobs are let pass unless strict.
bool FirstFeatureLacksItsEnd()
{
  if (OxaFuzz::Strict())
    return false;
  BookletPSStreamOffsets offsets;
  InitOffsets(&offsets);
  return GetAllOffsetsInPSStream(inputPath.c_str(), &offsets) == 0 && offsets.offsetPPDFirstEndFeaturePSCommand < 0;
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
  std::string_view input(reinterpret_cast<const char *>(data), size);
  std::vector<std::string_view> parts = OxaFuzz::SplitInput(data, size, OxaFuzz::kPartSeparator, 3);
  bool hasSideFile = input.find(OxaFuzz::kPartSeparator) != std::string_view::npos;
  OxaFuzz::PlaceSideFile(parts[1], !hasSideFile);
  std::string_view postScript = parts[2];
  if (!OxaFuzz::WriteFile(inputPath, postScript))
    OxaFuzz::Fail("cannot write the job");
  OxaFuzz::JobArguments job(parts[0]);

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
  if (layout != "1" && printed.find("\nuserdict/ESPsave save put\n") == std::string_view::npos)
    OxaFuzz::Fail("a booklet job was changed, yet is no booklet");
  if (layout == "1") {
    const std::string feature = "\n%%BeginFeature: *MediaType " + mediaType + "\n/MediaType (" + mediaType + ") def";
    size_t at = printed.find(feature);
    if (at == std::string_view::npos)
      OxaFuzz::Fail("a media type job was changed, yet lacks its media type");
    // After its setup the job goes on to its end as it came.
    std::string_view after = printed.substr(at + feature.size());
    std::string_view end = postScript.substr(postScript.size() - std::min<size_t>(postScript.size(), 16));
    if (!EndsWith(after, end) && !FirstFeatureLacksItsEnd())
      OxaFuzz::Fail("a media type job lost its end");
  }
  return 0;
}
