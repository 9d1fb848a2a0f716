// Booklet imposition: the pages re-ordered for saddle stitching, two to a
// sheet side, with duplex tumble, the custom media type and, on request, the
// larger sheet that keeps the pages' size.

#include "CUPSFilterBooklet.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

const char k2UPShowpage[] = "\nuserdict/ESPshowpage/showpage load put\nuserdict/showpage{}put";
const char kClipAndWatermarkProcedures[] =
  "\n% x y w h ESPrc - Clip to a rectangle.\n"
  "userdict/ESPrc/rectclip where{pop/rectclip load}\n"
  "{{newpath 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto\n"
  "neg 0 rlineto closepath clip newpath}bind}ifelse put\n"
  "userdict/ESPwl{}bind put\n";
const char kDuplexTumbleFeature[] = "\n%%BeginFeature: *Duplex DuplexTumble\n<< /Duplex true /Tumble true >>setpagedevice";

int WriteText(FILE *file, const char *text)
{
  return WriteBytesToStream(file, text, strlen(text));
}

__attribute__((format(printf, 2, 3))) int WriteFormat(FILE *file, const char *format, ...)
{
  char text[128];
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<size_t>(length) >= sizeof(text))
    return kFilterFileError;
  return WriteText(file, text);
}

// Copies from the copy's read position up to offsetEnd.
int CopyUpTo(FILE *fileCopyStream, FILE *fileBookletStream, int32_t offsetEnd)
{
  return CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, static_cast<int32_t>(ftell(fileCopyStream)),
                                 offsetEnd);
}

// The pages keep their size only on a standard sheet twice their size.
bool IsMaintained(const PDEUserSettings *userSettings)
{
  return strcmp(userSettings->BookletMaintain, PDEConstantText(kOxaQuorvellaMaintainOn)) == 0 &&
         strcmp(userSettings->BookletCheckMaintain, PDEConstantText(kOxaQuorvellaCheckMaintainStandardPaper)) == 0;
}

float PageScale(const PDEUserSettings *userSettings)
{
  return static_cast<float>(ReadPointsValue(userSettings->BookletPageWidth)) /
         static_cast<float>(ReadPointsValue(userSettings->BookletPageHeight));
}

// The scale of a scaled-down page, or "1 1 " when it keeps its size.
int InsertScale(FILE *fileBookletStream, const PDEUserSettings *userSettings)
{
  if (IsMaintained(userSettings))
    return WriteText(fileBookletStream, "1 1 ");
  float scale = PageScale(userSettings);
  return WriteFormat(fileBookletStream, "%f %f ", scale, scale);
}

// The width and height of one half of the side, for the clip.
int InsertClipSize(FILE *fileBookletStream, const PDEUserSettings *userSettings)
{
  int status = 0;
  if (IsMaintained(userSettings)) {
    status = WriteText(fileBookletStream, userSettings->BookletPageHeight);
    if (status == 0)
      status = WriteFormat(fileBookletStream, " %ld", 2 * ReadPointsValue(userSettings->BookletPageWidth));
  } else {
    status = WriteText(fileBookletStream, userSettings->BookletPageWidth);
    if (status == 0)
      status = WriteText(fileBookletStream, " ");
    if (status == 0)
      status = WriteText(fileBookletStream, userSettings->BookletPageHeight);
  }
  return status;
}

// H text on a maintained sheet, else W text: the shift that precedes the turn.
const char *RotationShift(const PDEUserSettings *userSettings)
{
  return IsMaintained(userSettings) ? userSettings->BookletPageHeight : userSettings->BookletPageWidth;
}

}  // namespace

long ReadPointsValue(const char *text)
{
  const long kLimit = 1000000;
  long value = strtol(text, nullptr, 10);
  return value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
}

bool CanCreateBooklet(const BookletPSStreamOffsets *offsets, const PDEUserSettings *userSettings)
{
  // Without a page marker the first entry is the trailer's.
  return !offsets->offsetPagesArray.empty() && offsets->offsetPagesArray.front() != offsets->offsetTrailer &&
         ReadPointsValue(userSettings->BookletPageWidth) > 0 && ReadPointsValue(userSettings->BookletPageHeight) > 0;
}

int CreateBookletFromPSStream(const char *fileCopyPSStreamName, const char *fileBookletPSStreamName,
                              BookletPSStreamOffsets *offsets, PDEUserSettings *userSettings)
{
  if (offsets->offsetPagesArray.empty())
    return kFilterFileError;
  FILE *fileCopyStream = fopen(fileCopyPSStreamName, "rb");
  if (fileCopyStream == nullptr)
    return kFilterFileError;
  SetJobStreamBuffer(fileCopyStream, kJobStreamCopy);
  FILE *fileBookletStream = fileBookletPSStreamName != nullptr ? fopen(fileBookletPSStreamName, "a") : stdout;
  if (fileBookletStream == nullptr) {
    fclose(fileCopyStream);
    return kFilterFileError;
  }

  int status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, 0, offsets->offsetFirstPSCommand);
  // A job laid out two-up brings its own redefinition right there.
  if (status == 0 && offsets->offsetFirstPSCommand != offsets->offset2UPShowpagePSCommand)
    status = WriteText(fileBookletStream, k2UPShowpage);
  if (status == 0)
    status = WriteText(fileBookletStream, kClipAndWatermarkProcedures);
  int32_t offsetFirstPage = offsets->offsetPagesArray.front();
  if (status == 0)
    status = CopyBodyOfStreamAndInsertPPDFeatures(fileCopyStream, fileBookletStream,
                                                  static_cast<int32_t>(ftell(fileCopyStream)), offsetFirstPage,
                                                  offsets, userSettings);
  if (status == 0)
    status = SendThePagesInBookletOrder(fileCopyStream, fileBookletStream, offsets, userSettings);
  if (status == 0 && fseek(fileCopyStream, 0, SEEK_END) != 0)
    status = kFilterFileError;
  if (status == 0)
    status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, offsets->offsetTrailer,
                                     static_cast<int32_t>(ftell(fileCopyStream)));

  fclose(fileCopyStream);
  if (fileBookletStream != stdout) {
    if (fclose(fileBookletStream) != 0 && status == 0)
      status = kFilterFileError;
  } else if (fflush(fileBookletStream) != 0 && status == 0) {
    status = kFilterFileError;
  }
  return status;
}

int CopyBodyOfStreamAndInsertPPDFeatures(FILE *fileCopyStream, FILE *fileBookletStream, int32_t currentOffset,
                                         int32_t offsetFirstPage, BookletPSStreamOffsets *offsets,
                                         PDEUserSettings *userSettings)
{
  const BookletPSStreamOffsets &o = *offsets;
  const bool hasCustomMediaType = userSettings->customMediaTypeName[0] != '\0';
  bool mediaTypeInserted = false;
  bool duplexInserted = false;

  int status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, currentOffset,
                                       o.offsetPPDSecondBeginFeaturePSCommand);

  // A feature the setup lacks goes between its first and second features; the
  // text from the first one's end marker to the second one's begin marker
  // closes the new section and reopens the next.
  if (status == 0 && o.offsetPPDMediaTypeBeginFeaturePSCommand < 0 && hasCustomMediaType) {
    status = InsertMediaTypeInBookletStream(fileBookletStream, userSettings);
    if (status == 0)
      status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDFirstEndFeaturePSCommand,
                                       o.offsetPPDSecondBeginFeaturePSCommand);
    mediaTypeInserted = true;
  }
  if (status == 0 && !hasCustomMediaType)
    mediaTypeInserted = true;
  if (status == 0 && o.offsetPPDDuplexBeginFeaturePSCommand < 0) {
    status = WriteText(fileBookletStream, kDuplexTumbleFeature);
    if (status == 0)
      status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDFirstEndFeaturePSCommand,
                                       o.offsetPPDSecondBeginFeaturePSCommand);
    duplexInserted = true;
  }
  if (status == 0 && mediaTypeInserted && duplexInserted)
    status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeBeginFeaturePSCommand);

  // Replace the features the setup has, in the order they come.
  if (status == 0 && o.offsetPPDDuplexBeginFeaturePSCommand < o.offsetPPDMediaTypeBeginFeaturePSCommand) {
    if (!duplexInserted) {
      status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDDuplexBeginFeaturePSCommand);
      if (status == 0)
        status = WriteText(fileBookletStream, kDuplexTumbleFeature);
      if (status == 0)
        status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDDuplexEndFeaturePSCommand,
                                         o.offsetPPDMediaTypeBeginFeaturePSCommand);
    }
    if (status == 0 && hasCustomMediaType) {
      status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDMediaTypeBeginFeaturePSCommand);
      if (status == 0)
        status = InsertMediaTypeInBookletStream(fileBookletStream, userSettings);
      if (status == 0)
        status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDMediaTypeEndFeaturePSCommand,
                                         o.offsetPPDPageSizeBeginFeaturePSCommand);
    } else if (status == 0) {
      status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeBeginFeaturePSCommand);
    }
  }
  if (status == 0 && o.offsetPPDDuplexBeginFeaturePSCommand > o.offsetPPDMediaTypeBeginFeaturePSCommand) {
    if (mediaTypeInserted) {
      status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDDuplexBeginFeaturePSCommand);
    } else {
      status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDMediaTypeBeginFeaturePSCommand);
      if (status == 0)
        status = InsertMediaTypeInBookletStream(fileBookletStream, userSettings);
      if (status == 0)
        status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDMediaTypeEndFeaturePSCommand,
                                         o.offsetPPDDuplexBeginFeaturePSCommand);
    }
    if (status == 0)
      status = WriteText(fileBookletStream, kDuplexTumbleFeature);
    if (status == 0)
      status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDDuplexEndFeaturePSCommand,
                                       o.offsetPPDPageSizeBeginFeaturePSCommand);
  }

  // The sheet: the job's own page size, or one that holds two pages unscaled.
  const char *checkMaintain = userSettings->BookletCheckMaintain;
  if (status == 0 && strcmp(userSettings->BookletMaintain, PDEConstantText(kOxaQuorvellaMaintainOn)) == 0) {
    if (strcmp(checkMaintain, PDEConstantText(kOxaQuorvellaCheckMaintainNo)) == 0) {
      status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeBeginFeaturePSCommand,
                                       offsetFirstPage);
    } else if (strcmp(checkMaintain, PDEConstantText(kOxaQuorvellaCheckMaintainStandardPaper)) == 0) {
      status = InsertStandardMaintainPaperSizeInBookletStream(fileBookletStream, userSettings);
      if (status == 0)
        status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeEndFeaturePSCommand,
                                         offsetFirstPage);
    } else if (strcmp(checkMaintain, PDEConstantText(kOxaQuorvellaCheckMaintainCustomPaper)) == 0) {
      status = InsertCustomMaintainPaperSizeInBookletStream(fileBookletStream, userSettings);
      if (status == 0)
        status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeEndFeaturePSCommand,
                                         offsetFirstPage);
    }
  }
  if (status == 0 && strcmp(userSettings->BookletMaintain, PDEConstantText(kOxaQuorvellaMaintainOff)) == 0)
    status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeBeginFeaturePSCommand,
                                     offsetFirstPage);

  // The rest of the setup, when the job has no page size feature.
  if (status == 0)
    status = CopyUpTo(fileCopyStream, fileBookletStream, offsetFirstPage);
  return status;
}

int SendThePagesInBookletOrder(FILE *fileCopyStream, FILE *fileBookletStream, BookletPSStreamOffsets *offsets,
                               PDEUserSettings *userSettings)
{
  int numberOfPages = static_cast<int>(offsets->offsetPagesArray.size()) - 1;
  int numberOfSheets = (numberOfPages + 3) / 4;
  int numberOfLogicalPages = 4 * numberOfSheets;
  int status = 0;
  for (int sheet = 0; status == 0 && sheet < numberOfSheets; sheet++)
    for (int index = 0; status == 0 && index < 4; index++)
      status = InsertBookletPageInPSStream(fileCopyStream, fileBookletStream, offsets, numberOfLogicalPages, sheet,
                                           index, userSettings);
  return status;
}

int InsertBookletPageInPSStream(FILE *fileCopyStream, FILE *fileBookletStream, BookletPSStreamOffsets *offsets,
                                int numberOfLogicalPagesInBooklet, int currentPageInBooklet, int pageIndexInBookletPage,
                                PDEUserSettings *userSettings)
{
  const int N = numberOfLogicalPagesInBooklet;
  const int s = currentPageInBooklet;
  const int k = pageIndexInBookletPage;
  const bool leftToRight =
    strcmp(userSettings->BookletLayout, PDEConstantText(kOxaQuorvellaLayoutLeftToRight)) == 0;
  // Front side k 0 and 1, back side 2 and 3; even k go to the first half.
  const int leftToRightPages[4] = {N - 2 * s, 2 * s + 1, 2 * s + 2, N - 2 * s - 1};
  const int rightToLeftPages[4] = {2 * s + 1, N - 2 * s, N - 2 * s - 1, 2 * s + 2};
  const int logicalPage = leftToRight ? leftToRightPages[k] : rightToLeftPages[k];
  const int numberOfPages = static_cast<int>(offsets->offsetPagesArray.size()) - 1;

  int status = 0;
  if (k % 2 == 0) {
    int side = 2 * s + k / 2 + 1;
    status = WriteFormat(fileBookletStream, "\n%sPage: %d %d", "%%", side, side);
    if (status == 0)
      status = InsertTransformationString1(fileBookletStream, userSettings);
  } else {
    status = InsertTransformationString2(fileBookletStream, userSettings);
  }

  // The page's body without its own page comment; a page past the end of the
  // job leaves its half blank.
  if (status == 0 && logicalPage <= numberOfPages) {
    int32_t offsetPage = offsets->offsetPagesArray[logicalPage - 1];
    int32_t offsetNextPage = offsets->offsetPagesArray[logicalPage];
    if (fseek(fileCopyStream, offsetPage + 1, SEEK_SET) != 0)
      status = kFilterFileError;
    int byte = 0;
    while (status == 0 && (byte = getc(fileCopyStream)) != EOF && byte != '\n')
      ;
    if (status == 0)
      status = CopyUpTo(fileCopyStream, fileBookletStream, offsetNextPage);
  }

  if (status == 0 && k % 2 == 1)
    status = InsertTransformationString3(fileBookletStream, userSettings);
  return status;
}

int InsertTransformationString1(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  int status = WriteText(fileBookletStream, "\nuserdict/ESPsave save put\n0.0 0.0 translate\n");
  if (status == 0)
    status = WriteText(fileBookletStream, RotationShift(userSettings));
  if (status == 0)
    status = WriteText(fileBookletStream, " 0.0 translate 90 rotate\n0.3 0.0 translate ");
  if (status == 0)
    status = InsertScale(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream, " scale\n0 0 ");
  if (status == 0)
    status = InsertClipSize(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream, " ESPrc\n");
  return status;
}

int InsertTransformationString2(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  int status = WriteText(fileBookletStream,
                         "\nuserdict /ESPsave get restore\nuserdict/ESPsave save put\n0.0 0.0 translate\n");
  if (status == 0)
    status = WriteText(fileBookletStream, RotationShift(userSettings));
  if (status == 0)
    status = WriteText(fileBookletStream, " 0.0 translate 90 rotate\n");
  // The second half starts where the first one ends.
  if (status == 0 && IsMaintained(userSettings)) {
    status = WriteText(fileBookletStream, userSettings->BookletPageWidth);
    if (status == 0)
      status = WriteText(fileBookletStream, " ");
  } else if (status == 0) {
    status = WriteFormat(fileBookletStream, "%f ",
                         static_cast<float>(ReadPointsValue(userSettings->BookletPageHeight)) / 2);
  }
  if (status == 0)
    status = WriteText(fileBookletStream, " 0.0 translate ");
  if (status == 0)
    status = InsertScale(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream, " scale\n0 0 ");
  if (status == 0)
    status = InsertClipSize(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream, " ESPrc\n");
  return status;
}

int InsertTransformationString3(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  int status = WriteText(fileBookletStream, "\nuserdict /ESPsave get restore\ngsave\n");
  if (status == 0)
    status = WriteText(fileBookletStream, RotationShift(userSettings));
  if (status == 0)
    status = WriteText(fileBookletStream, " 0.0 translate 90 rotate\nESPwl\ngrestore\nESPshowpage\n");
  return status;
}

int InsertMediaTypeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  const char *mediaType = userSettings->customMediaTypeName;
  int status = WriteText(fileBookletStream, "\n%%BeginFeature: *MediaType ");
  if (status == 0)
    status = WriteText(fileBookletStream, mediaType);
  if (status == 0)
    status = WriteText(fileBookletStream, "\n/MediaType (");
  if (status == 0)
    status = WriteText(fileBookletStream, mediaType);
  if (status == 0)
    status = WriteText(fileBookletStream, ") def");
  return status;
}

int InsertStandardMaintainPaperSizeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  // The sheet holds two pages side by side: width H, height 2W.
  int status = WriteText(fileBookletStream, "\n%%BeginFeature: *PageSize ");
  if (status == 0)
    status = WriteText(fileBookletStream, userSettings->BookletMaintainPaperSizeName);
  if (status == 0)
    status = WriteText(fileBookletStream, "\n\n    << /PageSize [");
  if (status == 0)
    status = WriteText(fileBookletStream, userSettings->BookletPageHeight);
  if (status == 0)
    status = WriteFormat(fileBookletStream, " %ld", 2 * ReadPointsValue(userSettings->BookletPageWidth));
  if (status == 0)
    status = WriteText(fileBookletStream,
                       "] /ImagingBBox null\n    /Policies << /MediaType 2 /PageSize 2 >> >> setpagedevice");
  return status;
}

int InsertCustomMaintainPaperSizeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  int status = WriteText(fileBookletStream, "\n%%BeginFeature: *PageSize Custom\n");
  if (status == 0)
    status = WriteText(fileBookletStream, userSettings->BookletPageHeight);
  if (status == 0)
    status = WriteFormat(fileBookletStream, " %ld", 2 * ReadPointsValue(userSettings->BookletPageWidth));
  if (status == 0)
    status = WriteText(fileBookletStream,
                       " 0 0 0\n\n pop pop pop\n"
                       " currentdict /MediaType known not {/MediaType (Plain) def} if\n"
                       " << /MediaType MediaType /PageSize [7 -2 roll] /ImagingBBox null\n"
                       "    /Policies << /MediaType 2 /PageSize 2 >> >> setpagedevice");
  return status;
}

int InsertCustomMediaTypeInPSStream(const char *fileCopyPSStreamName, const char *fileOutputPSStreamName,
                                    BookletPSStreamOffsets *offsets, PDEUserSettings *userSettings)
{
  FILE *fileCopyStream = fopen(fileCopyPSStreamName, "r");
  if (fileCopyStream == nullptr)
    return kFilterFileError;
  SetJobStreamBuffer(fileCopyStream, kJobStreamCopy);
  FILE *fileOutputStream = fileOutputPSStreamName != nullptr ? fopen(fileOutputPSStreamName, "a") : stdout;
  if (fileOutputStream == nullptr) {
    fclose(fileCopyStream);
    return kFilterFileError;
  }
  int status = fseek(fileCopyStream, 0, SEEK_END) == 0 ? 0 : kFilterFileError;
  int32_t copySize = static_cast<int32_t>(ftell(fileCopyStream));

  if (status == 0 && offsets->offsetPPDMediaTypeBeginFeaturePSCommand < 0) {
    // Added after the first feature: the text between the first feature's end
    // and the second one's begin closes it and then stays in its place.
    status = CopyBytesFromFileToFile(fileCopyStream, fileOutputStream, 0, offsets->offsetPPDSecondBeginFeaturePSCommand);
    if (status == 0)
      status = InsertMediaTypeInBookletStream(fileOutputStream, userSettings);
    if (status == 0)
      status = CopyBytesFromFileToFile(fileCopyStream, fileOutputStream, offsets->offsetPPDFirstEndFeaturePSCommand,
                                       copySize);
  } else if (status == 0) {
    status =
      CopyBytesFromFileToFile(fileCopyStream, fileOutputStream, 0, offsets->offsetPPDMediaTypeBeginFeaturePSCommand);
    if (status == 0)
      status = InsertMediaTypeInBookletStream(fileOutputStream, userSettings);
    if (status == 0)
      status = CopyBytesFromFileToFile(fileCopyStream, fileOutputStream,
                                       offsets->offsetPPDMediaTypeEndFeaturePSCommand, copySize);
  }

  fclose(fileCopyStream);
  if (fileOutputStream != stdout) {
    if (fclose(fileOutputStream) != 0 && status == 0)
      status = kFilterFileError;
  } else if (fflush(fileOutputStream) != 0 && status == 0) {
    status = kFilterFileError;
  }
  return status;
}
