// Fuzzes the compiled-PPD library on mutated PPD files: libcups reads the
// file, the library builds its index tables, and every one of its questions
// is asked about every keyword and option, before and after installed
// options are applied.
//
// Beyond not crashing, the answers must agree with each other: indexes in
// range, each main keyword found again under its own name, the header's
// counts those of the options, invocations that fit what they claim.
#include "PPDModel.h"

#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"

namespace {

using OxaFuzz::Check;

std::string ppdPath;

// Asks every question about every main keyword and option.
void AskEverything(PPDContext context)
{
  Str255 text;
  for (Mindex main = 1; OxaPPDMain(context, main) != nullptr; main++) {
    xUIHeader header;
    Check(ppdGetUIHeader(context, main, &header), "no header for a main keyword");
    Check(header.numOptions == ppdCountUIOptions(context, main), "the header's count differs from the count");
    const std::string &keyword = OxaPPDMain(context, main)->keyword;
    Check(ppdGetMainString(context, main, text), "a main keyword has no name");
    // Str255 texts are Mac Roman: only an ASCII keyword comes back as it is.
    if (std::all_of(keyword.begin(), keyword.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
      Check(ppdGetMainIndex(context, text) != 0, "a main keyword is not found under its own name");
    (void)ppdGetMainAlias(context, main, text);
    (void)ppdGetUIKeyType(context, main);
    if (header.groupKeyIndex != 0)
      Check(ppdGetGroupAlias(context, header.groupKeyIndex, text), "a main keyword's group cannot be read");
    bool defaultFound = header.defaultOption == 0;
    for (SInt16 position = 0; position < header.numOptions; position++) {
      xUIOption option;
      option.version = 1;
      Check(ppdGetIndUIOption(context, main, position, &option), "an option within the count is missing");
      Check(ppdGetOptionString(context, option.optionKeyIndex, text), "an option's keyword cannot be read");
      defaultFound = defaultFound || option.optionKeyIndex == header.defaultOption;
      (void)ppdGetOptionAlias(context, main, option.optionKeyIndex, text);
      for (UInt32 bufferSize : {0u, 9u, 256u}) {
        UInt8 buffer[256];
        OSStatus status = ppdGetInvocationString(context, main, option.optionKeyIndex, buffer, bufferSize);
        Check(status == noErr || status == kPPDBufferTooSmallErr || status == paramErr,
              "an invocation failed in an undocumented way");
        if (status == noErr)
          Check(buffer[0] + 1u <= bufferSize, "an invocation overran its buffer");
      }
    }
    Check(defaultFound, "the default option is none of the keyword's options");
    xUIOption beyond;
    beyond.version = 1;
    Check(!ppdGetIndUIOption(context, main, header.numOptions, &beyond), "an option past the count was given");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  OxaFuzz::RequirePrivateTmp();
  ppdPath = OxaFuzz::ScratchDirectory() + "/Fuzz.ppd";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (!OxaFuzz::WriteFile(ppdPath, std::string_view(reinterpret_cast<const char *>(data), size)))
    OxaFuzz::Fail("cannot write the PPD");
  PPDContext context = nullptr;
  OSStatus status = OxaPPDOpenFile(ppdPath.c_str(), &context);
  if (status != noErr) {
    Check(context == nullptr, "a PPD that failed to open was handed out");
    Check(status == kPPDFormatErr || status == fnfErr, "a PPD failed to open in an undocumented way");
    return 0;
  }
  AskEverything(context);

  // Install, for every installable keyword, the option picked by the input's
  // last byte, and ask again.
  std::map<std::string, std::string> installed;
  for (Mindex main = 1; PPDMainKeyword *keyword = OxaPPDMain(context, main); main++) {
    if (keyword->installable && !keyword->options.empty()) {
      const PPDOption &option = keyword->options[(size > 0 ? data[size - 1] : 0) % keyword->options.size()];
      installed[keyword->keyword] = context->optionKeywords[option.key - 1];
    }
  }
  installed["NoSuchKeyword"] = "NoSuchOption";
  OxaPPDMarkInstalledOptions(context, installed);
  AskEverything(context);
  Check(ppdCloseCompiledPPDFromTicket(context, nullptr) == noErr, "the context cannot be closed");
  return 0;
}
