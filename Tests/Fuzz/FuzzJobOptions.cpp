// Fuzzes the filter's settings: the job options string (argv[5]) and the side
// file, read into the settings record, and the PJL blocks written from it.
// Input: the options string, then, after a "--8<--" line, the side file
// (without that line there is no side file).
//
// The record is either refused or complete, with its texts ended within
// their fields; the side file is gone once a dialog's job has read it; and no
// value can break out of its PJL line or quotes.
#include "CUPSFilterDestination.h"
#include "CUPSFilterMain.h"
#include "FilterFuzzSupport.h"
#include "FuzzSupport.h"

#include <cstring>

namespace {

std::string outputPath;

void CheckTerminated(const char *field, size_t size, const char *name)
{
  if (strnlen(field, size) >= size)
    OxaFuzz::Fail(std::string(name) + " is not ended within its field");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  OxaFuzz::RequirePrivateTmp();
  outputPath = OxaFuzz::ScratchDirectory() + "/pjl.out";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  OxaFuzz::FilterInput input = OxaFuzz::PlaceFilterInput(data, size, 2);
  OxaFuzz::JobArguments job(input.parts[0]);

  PDEUserSettings settings;
  memset(&settings, 0, sizeof(settings));
  int status = GetPDEUserSettings(&settings, job.argv);
  if (status != 0 && status != kFilterFileError && status != kFilterOptionMissing)
    OxaFuzz::Fail("the settings failed with an unknown status " + std::to_string(status));
  if (settings.preparedByDialog && OxaFuzz::SideFileExists())
    OxaFuzz::Fail("the side file was left behind");
  if (!settings.preparedByDialog && OxaFuzz::SideFileExists() != input.hasSideFile)
    OxaFuzz::Fail("the side file of a job the dialog did not prepare was touched");

  if (status == 0 && settings.preparedByDialog) {
    for (const char *text : {settings.IsTCPIPPrinter, settings.BookletLayout, settings.BookletMaintain,
                             settings.BookletCheckMaintain, settings.BookletMaintainPaperSizeName,
                             settings.BookletPageWidth, settings.BookletPageHeight, settings.customMediaTypeName,
                             settings.destinationDelivery, settings.destinationPIN, settings.destinationCopies,
                             settings.destinationType, settings.destinationLanguage})
      if (text == nullptr)
        OxaFuzz::Fail("a complete record lacks a text");
    CheckTerminated(settings.destinationJobName, sizeof(settings.destinationJobName), "the job name");
    CheckTerminated(settings.destinationUserName, sizeof(settings.destinationUserName), "the user name");
    CheckTerminated(settings.destinationAddress, sizeof(settings.destinationAddress), "the address");
    CheckTerminated(settings.destinationMessage, sizeof(settings.destinationMessage), "the message");
    if (settings.destinationJobName[0] == '\0')
      OxaFuzz::Fail("an empty job name was not replaced by the title");

    if (InsertFirstPJLCommandsInPPStream(outputPath.c_str(), &settings) != 0)
      OxaFuzz::Fail("the opening PJL block failed");
    OxaFuzz::CheckOpeningPJL(OxaFuzz::ReadFile(outputPath));
    if (InsertLastPJLCommandsInPPStream(outputPath.c_str(), &settings) != 0)
      OxaFuzz::Fail("the closing PJL block failed");
  }

  BookletPSStreamOffsets offsets;
  InitOffsets(&offsets);
  ReleaseOffsetsAndUserSettings(offsets, settings);
  OxaFuzz::PlaceSideFile("", true);
  return 0;
}
