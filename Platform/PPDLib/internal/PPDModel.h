// PPDModel.h - the compiled PPD behind a PPDContext: libcups's parsed PPD and
// the index tables that the C API answers from.
#ifndef OXA_PPDLIB_PPDMODEL_H
#define OXA_PPDLIB_PPDMODEL_H

#include <PPDLib/PPDLib.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ppd_file_s;

#define OXA_PPDLIB_EXPORT __attribute__((visibility("default")))

// What kind of main keyword, which decides the form of its invocations.
enum class PPDMainKind { UI, PaperDimension, ParamCustomPageSize };

struct PPDOption {
  Oindex key = 0;
  std::string translation;  // UTF-8, as libcups gives it
  bool translated = false;
  std::string code;              // UI keywords: the PostScript code
  std::vector<double> numbers;   // PaperDimension and ParamCustomPageSize: the values
  bool forbidden = false;
  bool chosen = false;
};

struct PPDMainKeyword {
  PPDMainKind kind = PPDMainKind::UI;
  std::string keyword;
  std::string translation;
  bool translated = false;
  bool installable = false;  // an option of the InstallableOptions group
  bool query = false;
  SInt16 group = 0;
  SInt16 pick = kPPDPickOne;
  Oindex defaultOption = 0;
  std::vector<PPDOption> options;
};

struct PPDFileCloser {
  void operator()(ppd_file_s *ppd) const noexcept;
};

struct OpaquePPDContext {
  std::unique_ptr<ppd_file_s, PPDFileCloser> ppd;
  std::string path;
  std::vector<PPDMainKeyword> mains;        // Mindex i is mains[i - 1]
  std::vector<std::string> optionKeywords;  // Oindex k is optionKeywords[k - 1]
  std::vector<std::string> groups;          // group index g is groups[g - 1], its translation
};

// Reads the PPD file at path into a new context (installed options as the
// PPD's defaults). noErr, fnfErr when the file cannot be opened, kPPDFormatErr
// when libcups cannot read it or it holds more than 16-bit indexes count.
OXA_PPDLIB_EXPORT OSStatus OxaPPDOpenFile(const char *path, PPDContext *context);

// Marks the PPD's defaults, then the installed options (main keyword -> option
// keyword) of the InstallableOptions group, and recomputes every option's
// forbidden and chosen flags.
OXA_PPDLIB_EXPORT void OxaPPDMarkInstalledOptions(PPDContext context,
                                                  const std::map<std::string, std::string> &installed);

// The main keyword at index, or NULL when the context or index is unusable.
OXA_PPDLIB_EXPORT PPDMainKeyword *OxaPPDMain(PPDContext context, Mindex index);

// Writes UTF-8 text as a Str255 in the system encoding: characters the
// encoding lacks become '?', text beyond 255 bytes is cut. Text that is not
// UTF-8 is read as ISO Latin-1. False (out left empty) only when no string
// can be made.
OXA_PPDLIB_EXPORT bool OxaPPDCopyText(std::string_view utf8, Str255 out);

// Encodes numbers as big-endian 16.16 fixed point after a length byte; false
// when a number is out of the fixed-point range.
OXA_PPDLIB_EXPORT bool OxaPPDEncodeFixed(const std::vector<double> &numbers, std::string &out);

#endif
