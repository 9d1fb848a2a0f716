// Booklet imposition: the pages re-ordered for saddle stitching, two to a
// sheet side, with duplex tumble, the custom media type and, on request, the
// larger sheet that keeps the pages' size.

#include "CUPSFilterBooklet.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Saves the interpreter's showpage as ESPshowpage and turns showpage into a no-op, so each page's
// own showpage leaves its side open. InsertTransformationString3 then prints the whole side with
// ESPshowpage.
const char k2UPShowpage[] = "\nuserdict/ESPshowpage/showpage load put\nuserdict/showpage{}put";
// Defines ESPrc, which InsertScaleAndClip uses to clip each half: it takes rectclip when the
// interpreter has one, else it builds the rectangle path by hand. Also defines ESPwl as an empty
// procedure, which InsertTransformationString3 calls.
const char kClipAndWatermarkProcedures[] =
  "\n% x y w h ESPrc - Clip to a rectangle.\n"
  "userdict/ESPrc/rectclip where{pop/rectclip load}\n"
  "{{newpath 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto\n"
  "neg 0 rlineto closepath clip newpath}bind}ifelse put\n"
  "userdict/ESPwl{}bind put\n";
// Only the opening and code of the section are written; CopyWithFeature closes it with the end
// marker of a section in the job.
const char kDuplexTumbleFeature[] = "\n%%BeginFeature: *Duplex DuplexTumble\n<< /Duplex true /Tumble true >>setpagedevice";

// The length comes from strlen, so text must be a non-null, NUL-terminated string.
int WriteText(FILE *file, const char *text)
{
  return WriteBytesToStream(file, text, strlen(text));
}

// Writes the texts one after the other, up to the first that fails.
int WriteTexts(FILE *file, std::initializer_list<const char *> texts)
{
  // After the first failure the remaining texts are skipped and that failure's status is returned;
  // an empty list returns 0.
  int status = 0;
  for (const char *text : texts)
    if (status == 0)
      status = WriteText(file, text);
  return status;
}

// The format attribute lets the compiler check the arguments against the format. Output of 128
// characters or more, or an encoding error, writes nothing and returns kFilterFileError rather
// than a truncated text.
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

// ftell's long is narrowed to the 32-bit offsets the scanner records. A failing ftell gives -1, a
// negative offset for which CopyBytesFromFileToFile copies nothing.
int32_t ReadPosition(FILE *fileCopyStream)
{
  return static_cast<int32_t>(ftell(fileCopyStream));
}

// Copies from the copy's read position up to offsetEnd.
int CopyUpTo(FILE *fileCopyStream, FILE *fileBookletStream, int32_t offsetEnd)
{
  // An offsetEnd at or before the read position copies nothing. This lets the feature steps below
  // call it even when a landmark is -1.
  return CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, ReadPosition(fileCopyStream), offsetEnd);
}

using FeatureWriter = int (*)(FILE *fileBookletStream, PDEUserSettings *userSettings);

// The settings parameter is unnamed only so the signature matches FeatureWriter; the tumble
// section is the same for every job.
int InsertDuplexTumbleInBookletStream(FILE *fileBookletStream, PDEUserSettings *)
{
  return WriteText(fileBookletStream, kDuplexTumbleFeature);
}

/*
 * The job from offsetFrom up to offsetFeature, then a feature section's
 * opening and code from the writer, then the job from offsetResume (the
 * end marker that closes the new section) up to offsetUntil.
 */
int CopyWithFeature(FILE *fileCopyStream, FILE *fileBookletStream, int32_t offsetFrom, int32_t offsetFeature,
                    FeatureWriter writeFeature, PDEUserSettings *userSettings, int32_t offsetResume,
                    int32_t offsetUntil)
{
  // Each step runs only if the one before succeeded. Skipping from offsetFeature to offsetResume
  // drops the job's old opening and code, and the end marker at offsetResume closes the new
  // section. Example: to replace a media type section at 300 whose end marker is at 380, from 0 to
  // 300, resume 380.
  int status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, offsetFrom, offsetFeature);
  if (status == 0)
    status = writeFeature(fileBookletStream, userSettings);
  if (status == 0)
    status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, offsetResume, offsetUntil);
  return status;
}

// The pages keep their size only on a standard sheet twice their size.
bool IsMaintained(const PDEUserSettings *userSettings)
{
  // strcmp needs both setting texts to be non-null.
  return strcmp(userSettings->BookletMaintain, PDEConstantText(kOxaQuorvellaMaintainOn)) == 0 &&
         strcmp(userSettings->BookletCheckMaintain, PDEConstantText(kOxaQuorvellaCheckMaintainStandardPaper)) == 0;
}

// Width over height, applied to both axes. For "595" by "842" this is about 0.7067.
// CanCreateBooklet requires a positive height, which keeps this from dividing by zero.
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
  // %f prints six decimals, so the example scale is written as "0.706651 0.706651 ".
  return WriteFormat(fileBookletStream, "%f %f ", scale, scale);
}

// The sheet that holds two pages side by side unscaled: width H, height 2W.
int InsertSheetSize(FILE *fileBookletStream, const PDEUserSettings *userSettings)
{
  // The height goes out as the option text, unparsed. The width is parsed and doubled, so a width
  // of "595.5" with a height of "842" gives "842 1190".
  int status = WriteText(fileBookletStream, userSettings->BookletPageHeight);
  if (status == 0)
    status = WriteFormat(fileBookletStream, " %ld", 2 * ReadPointsValue(userSettings->BookletPageWidth));
  return status;
}

// The width and height of one half of the side, for the clip.
int InsertClipSize(FILE *fileBookletStream, const PDEUserSettings *userSettings)
{
  if (IsMaintained(userSettings))
    return InsertSheetSize(fileBookletStream, userSettings);
  // Unmaintained, each half is clipped to the page's own width and height texts. A maintained half
  // is clipped to the full sheet of H by 2W.
  return WriteTexts(fileBookletStream, {userSettings->BookletPageWidth, " ", userSettings->BookletPageHeight});
}

// The turn of a half: shifted by H text on a maintained sheet, else by W text.
int InsertRotation(FILE *fileBookletStream, const PDEUserSettings *userSettings)
{
  // Example: a maintained job with height "842" gets "842 0.0 translate 90 rotate" followed by a
  // newline.
  const char *shift = IsMaintained(userSettings) ? userSettings->BookletPageHeight : userSettings->BookletPageWidth;
  return WriteTexts(fileBookletStream, {shift, " 0.0 translate 90 rotate\n"});
}

// The scale of the half and its clip, which ends its transformation.
int InsertScaleAndClip(FILE *fileBookletStream, const PDEUserSettings *userSettings)
{
  // Traced for a maintained job with width 595 and height 842: "1 1  scale", a newline, then "0 0
  // 842 1190 ESPrc".
  int status = InsertScale(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream, " scale\n0 0 ");
  if (status == 0)
    status = InsertClipSize(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream, " ESPrc\n");
  return status;
}

}  // namespace

long ReadPointsValue(const char *text)
{
  // strtol stops at the decimal point and saturates on overflow; the clamp then bounds the value
  // so that 2 * value fits even a 32-bit long. The text must not be null.
  const long kLimit = 1000000;
  long value = strtol(text, nullptr, 10);
  return value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
}

// Both checks on the size keep PageScale's divisor positive and the sheet size positive.
bool CanCreateBooklet(const BookletPSStreamOffsets *offsets, const PDEUserSettings *userSettings)
{
  // Without a page marker the first entry is the trailer's.
  return !offsets->offsetPagesArray.empty() && offsets->offsetPagesArray.front() != offsets->offsetTrailer &&
         ReadPointsValue(userSettings->BookletPageWidth) > 0 && ReadPointsValue(userSettings->BookletPageHeight) > 0;
}

// Writes, in order: the header up to the first command, the showpage redefinition, the procedures,
// the setup with its features, the pages two to a side, and the trailer. The output is appended
// to, so whatever a named output already holds stays ahead of the booklet.
int CreateBookletFromPSStream(const char *fileCopyPSStreamName, const char *fileBookletPSStreamName,
                              BookletPSStreamOffsets *offsets, PDEUserSettings *userSettings)
{
  // front() would be undefined on an empty array.
  if (offsets->offsetPagesArray.empty())
    return kFilterFileError;
  FILE *fileCopyStream = fopen(fileCopyPSStreamName, "rb");
  if (fileCopyStream == nullptr)
    return kFilterFileError;
  SetJobStreamBuffer(fileCopyStream, kJobStreamCopy);
  FILE *fileBookletStream = OpenJobOutput(fileBookletPSStreamName, "a");
  // The copy is closed here as well, since no status path below will reach its fclose.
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
  // The first page marker ends the setup: the feature code copies up to it, and the page loop
  // starts there.
  int32_t offsetFirstPage = offsets->offsetPagesArray.front();
  if (status == 0)
    status = CopyBodyOfStreamAndInsertPPDFeatures(fileCopyStream, fileBookletStream, ReadPosition(fileCopyStream),
                                                  offsetFirstPage, offsets, userSettings);
  if (status == 0)
    status = SendThePagesInBookletOrder(fileCopyStream, fileBookletStream, offsets, userSettings);
  // Seeking to the end makes ReadPosition the copy's size, so the trailer is copied through the
  // last byte.
  if (status == 0 && fseek(fileCopyStream, 0, SEEK_END) != 0)
    status = kFilterFileError;
  if (status == 0)
    status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, offsets->offsetTrailer,
                                     ReadPosition(fileCopyStream));

  // The copy is closed on every path; CloseJobOutput can still turn a success into
  // kFilterFileError when the final flush or close fails.
  fclose(fileCopyStream);
  return CloseJobOutput(fileBookletStream, status);
}

int CopyBodyOfStreamAndInsertPPDFeatures(FILE *fileCopyStream, FILE *fileBookletStream, int32_t currentOffset,
                                         int32_t offsetFirstPage, BookletPSStreamOffsets *offsets,
                                         PDEUserSettings *userSettings)
{
  const BookletPSStreamOffsets &o = *offsets;
  // An empty name means no custom media type; the name is read directly, so it must not be null.
  const bool hasCustomMediaType = userSettings->customMediaTypeName[0] != '\0';
  bool mediaTypeInserted = false;
  bool duplexInserted = false;

  // This leaves the read position at the second feature's begin marker, where missing sections are
  // inserted.
  int status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, currentOffset,
                                       o.offsetPPDSecondBeginFeaturePSCommand);

  // A feature the setup lacks goes between its first and second features; the
  // text from the first one's end marker to the second one's begin marker
  // closes the new section and reopens the next.
  const int32_t secondFeature = o.offsetPPDSecondBeginFeaturePSCommand;
  // An absent section has offset -1. Example: first end at 200, second begin at 260. The output
  // holds bytes up to 260, the new opening, then bytes 200 to 260 a second time: that text closes
  // the new section and the read position ends at 260.
  if (status == 0 && o.offsetPPDMediaTypeBeginFeaturePSCommand < 0 && hasCustomMediaType) {
    status = CopyWithFeature(fileCopyStream, fileBookletStream, secondFeature, secondFeature,
                             InsertMediaTypeInBookletStream, userSettings, o.offsetPPDFirstEndFeaturePSCommand,
                             secondFeature);
    mediaTypeInserted = true;
  }
  // With no custom type nothing needs inserting, so the media type counts as handled.
  if (status == 0 && !hasCustomMediaType)
    mediaTypeInserted = true;
  if (status == 0 && o.offsetPPDDuplexBeginFeaturePSCommand < 0) {
    status = CopyWithFeature(fileCopyStream, fileBookletStream, secondFeature, secondFeature,
                             InsertDuplexTumbleInBookletStream, userSettings, o.offsetPPDFirstEndFeaturePSCommand,
                             secondFeature);
    duplexInserted = true;
  }
  // When the page size offset is -1 it lies before the read position, so nothing is copied; the
  // last CopyUpTo carries the rest.
  if (status == 0 && mediaTypeInserted && duplexInserted)
    status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeBeginFeaturePSCommand);

  // Replace the features the setup has, in the order they come.
  if (status == 0 && o.offsetPPDDuplexBeginFeaturePSCommand < o.offsetPPDMediaTypeBeginFeaturePSCommand) {
    // The job's duplex section is replaced: its opening and code are dropped and its end marker
    // closes the tumble section.
    if (!duplexInserted)
      status = CopyWithFeature(fileCopyStream, fileBookletStream, ReadPosition(fileCopyStream),
                               o.offsetPPDDuplexBeginFeaturePSCommand, InsertDuplexTumbleInBookletStream, userSettings,
                               o.offsetPPDDuplexEndFeaturePSCommand, o.offsetPPDMediaTypeBeginFeaturePSCommand);
    // A custom type replaces the job's media type section; otherwise the text up to the page size
    // is copied unchanged.
    if (status == 0 && hasCustomMediaType)
      status = CopyWithFeature(fileCopyStream, fileBookletStream, ReadPosition(fileCopyStream),
                               o.offsetPPDMediaTypeBeginFeaturePSCommand, InsertMediaTypeInBookletStream, userSettings,
                               o.offsetPPDMediaTypeEndFeaturePSCommand, o.offsetPPDPageSizeBeginFeaturePSCommand);
    else if (status == 0)
      status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeBeginFeaturePSCommand);
  }
  // This also covers a job with duplex but no media type (-1). There, mediaTypeInserted means the
  // type was added above or none was wanted.
  if (status == 0 && o.offsetPPDDuplexBeginFeaturePSCommand > o.offsetPPDMediaTypeBeginFeaturePSCommand) {
    if (mediaTypeInserted)
      status = CopyUpTo(fileCopyStream, fileBookletStream, o.offsetPPDDuplexBeginFeaturePSCommand);
    else
      status = CopyWithFeature(fileCopyStream, fileBookletStream, ReadPosition(fileCopyStream),
                               o.offsetPPDMediaTypeBeginFeaturePSCommand, InsertMediaTypeInBookletStream, userSettings,
                               o.offsetPPDMediaTypeEndFeaturePSCommand, o.offsetPPDDuplexBeginFeaturePSCommand);
    const int32_t duplexAt = o.offsetPPDDuplexBeginFeaturePSCommand;
    // The read position is already at duplexAt, so the first copy is empty. The tumble section
    // takes the place of the job's duplex code, through to the page size.
    if (status == 0)
      status = CopyWithFeature(fileCopyStream, fileBookletStream, duplexAt, duplexAt, InsertDuplexTumbleInBookletStream,
                               userSettings, o.offsetPPDDuplexEndFeaturePSCommand,
                               o.offsetPPDPageSizeBeginFeaturePSCommand);
  }

  // The sheet: the job's own page size, or one that holds two pages unscaled.
  const char *checkMaintain = userSettings->BookletCheckMaintain;
  // A standard or custom sheet replaces the job's page size section, and CheckMaintainNo keeps it
  // unchanged. Any other CheckMaintain value copies nothing here and leaves the setup to the last
  // CopyUpTo.
  if (status == 0 && strcmp(userSettings->BookletMaintain, PDEConstantText(kOxaQuorvellaMaintainOn)) == 0) {
    FeatureWriter writeSheet = nullptr;
    if (strcmp(checkMaintain, PDEConstantText(kOxaQuorvellaCheckMaintainStandardPaper)) == 0)
      writeSheet = InsertStandardMaintainPaperSizeInBookletStream;
    else if (strcmp(checkMaintain, PDEConstantText(kOxaQuorvellaCheckMaintainCustomPaper)) == 0)
      writeSheet = InsertCustomMaintainPaperSizeInBookletStream;
    if (writeSheet != nullptr)
      status = CopyWithFeature(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeBeginFeaturePSCommand,
                               o.offsetPPDPageSizeBeginFeaturePSCommand, writeSheet, userSettings,
                               o.offsetPPDPageSizeEndFeaturePSCommand, offsetFirstPage);
    else if (strcmp(checkMaintain, PDEConstantText(kOxaQuorvellaCheckMaintainNo)) == 0)
      status = CopyBytesFromFileToFile(fileCopyStream, fileBookletStream, o.offsetPPDPageSizeBeginFeaturePSCommand,
                                       offsetFirstPage);
  }
  // When maintain is off, the job's own page size section is kept as it is.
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
  // The last entry closes the final page, hence one fewer page than entries. Example: 6 pages give
  // 2 sheets and 8 logical pages, with pages 7 and 8 left blank.
  int numberOfPages = static_cast<int>(offsets->offsetPagesArray.size()) - 1;
  int numberOfSheets = (numberOfPages + 3) / 4;
  int numberOfLogicalPages = 4 * numberOfSheets;
  int status = 0;
  // Each sheet takes four calls, two halves on each side, and the loop stops at the first failure.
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
  // Example with N 8, left to right: sheet 0 gets pages 8, 1, 2, 7 and sheet 1 gets 6, 3, 4, 5.
  // Right to left, sheet 0 gets 1, 8, 7, 2. Each page from 1 to N is placed exactly once.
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
  // An even k starts a side. Its number 2s + k/2 + 1 gives sides 1 and 2 for sheet 0 and 3 and 4
  // for sheet 1. "%%" is passed as an argument so the format needs no escaping.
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
    // Logical pages count from 1, and page p spans entries p-1 and p.
    int32_t offsetPage = offsets->offsetPagesArray[logicalPage - 1];
    int32_t offsetNextPage = offsets->offsetPagesArray[logicalPage];
    // The offset is the newline before the page comment. The step past it and the getc loop skip
    // the rest of that line, so the job's own page comment is not repeated under the booklet's.
    if (fseek(fileCopyStream, offsetPage + 1, SEEK_SET) != 0)
      status = kFilterFileError;
    int byte = 0;
    while (status == 0 && (byte = getc(fileCopyStream)) != EOF && byte != '\n')
      ;
    if (status == 0)
      status = CopyUpTo(fileCopyStream, fileBookletStream, offsetNextPage);
  }

  // Only after the second half is the side closed and printed.
  if (status == 0 && k % 2 == 1)
    status = InsertTransformationString3(fileBookletStream, userSettings);
  return status;
}

int InsertTransformationString1(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  // The state saved in ESPsave is restored by InsertTransformationString2, so this half's
  // transformation and clip do not carry into the other half.
  int status = WriteText(fileBookletStream, "\nuserdict/ESPsave save put\n0.0 0.0 translate\n");
  if (status == 0)
    status = InsertRotation(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream, "0.3 0.0 translate ");
  if (status == 0)
    status = InsertScaleAndClip(fileBookletStream, userSettings);
  return status;
}

int InsertTransformationString2(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  // The first half's state is restored and saved again, so each half starts from the same
  // untransformed, unclipped state.
  int status = WriteText(fileBookletStream,
                         "\nuserdict /ESPsave get restore\nuserdict/ESPsave save put\n0.0 0.0 translate\n");
  if (status == 0)
    status = InsertRotation(fileBookletStream, userSettings);
  // The second half starts where the first one ends.
  if (status == 0 && IsMaintained(userSettings))
    status = WriteTexts(fileBookletStream, {userSettings->BookletPageWidth, " "});
  else if (status == 0)
    status = WriteFormat(fileBookletStream, "%f ",
                         static_cast<float>(ReadPointsValue(userSettings->BookletPageHeight)) / 2);
  if (status == 0)
    status = WriteText(fileBookletStream, " 0.0 translate ");
  if (status == 0)
    status = InsertScaleAndClip(fileBookletStream, userSettings);
  return status;
}

int InsertTransformationString3(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  // gsave and grestore keep the rotation used for ESPwl away from the side's state. ESPshowpage
  // then prints the side, since showpage itself was made a no-op.
  int status = WriteText(fileBookletStream, "\nuserdict /ESPsave get restore\ngsave\n");
  if (status == 0)
    status = InsertRotation(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream, "ESPwl\ngrestore\nESPshowpage\n");
  return status;
}

// The name appears twice: on the comment line and as the /MediaType string. A later custom page
// size section reads MediaType from the current dictionary when it is known there.
int InsertMediaTypeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  const char *mediaType = userSettings->customMediaTypeName;
  return WriteTexts(fileBookletStream,
                    {"\n%%BeginFeature: *MediaType ", mediaType, "\n/MediaType (", mediaType, ") def"});
}

int InsertStandardMaintainPaperSizeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  // The sheet is written as "[H 2W]", for example "[842 1190]".
  int status = WriteTexts(fileBookletStream, {"\n%%BeginFeature: *PageSize ",
                                              userSettings->BookletMaintainPaperSizeName, "\n\n    << /PageSize ["});
  if (status == 0)
    status = InsertSheetSize(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream,
                       "] /ImagingBBox null\n    /Policies << /MediaType 2 /PageSize 2 >> >> setpagedevice");
  return status;
}

int InsertCustomMaintainPaperSizeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings)
{
  // The section pushes H, 2W and three zeros, then pops the zeros. Inside the dictionary, "7 -2
  // roll" moves H and 2W past the marks and keys so that "]" closes them into the PageSize array.
  int status = WriteText(fileBookletStream, "\n%%BeginFeature: *PageSize Custom\n");
  if (status == 0)
    status = InsertSheetSize(fileBookletStream, userSettings);
  if (status == 0)
    status = WriteText(fileBookletStream,
                       " 0 0 0\n\n pop pop pop\n"
                       " currentdict /MediaType known not {/MediaType (Plain) def} if\n"
                       " << /MediaType MediaType /PageSize [7 -2 roll] /ImagingBBox null\n"
                       "    /Policies << /MediaType 2 /PageSize 2 >> >> setpagedevice");
  return status;
}

// The whole job is copied unchanged except for its media type section, which is replaced or added.
int InsertCustomMediaTypeInPSStream(const char *fileCopyPSStreamName, const char *fileOutputPSStreamName,
                                    BookletPSStreamOffsets *offsets, PDEUserSettings *userSettings)
{
  FILE *fileCopyStream = fopen(fileCopyPSStreamName, "r");
  if (fileCopyStream == nullptr)
    return kFilterFileError;
  SetJobStreamBuffer(fileCopyStream, kJobStreamCopy);
  FILE *fileOutputStream = OpenJobOutput(fileOutputPSStreamName, "a");
  if (fileOutputStream == nullptr) {
    fclose(fileCopyStream);
    return kFilterFileError;
  }
  // The end position is the copy's size, the last offset copied. When the seek fails, status is
  // already nonzero and copySize goes unused.
  int status = fseek(fileCopyStream, 0, SEEK_END) == 0 ? 0 : kFilterFileError;
  const int32_t copySize = ReadPosition(fileCopyStream);

  // Without a media type section of its own the job gets one after its first
  // feature: the text between the first feature's end and the second one's
  // begin closes it and then stays in its place.
  const BookletPSStreamOffsets &o = *offsets;
  // Example: first end at 200, second begin at 260, size 5000. The output holds bytes 0 to 260,
  // the new opening, then bytes 200 to 5000.
  const bool added = o.offsetPPDMediaTypeBeginFeaturePSCommand < 0;
  if (status == 0)
    status = CopyWithFeature(
      fileCopyStream, fileOutputStream, 0,
      added ? o.offsetPPDSecondBeginFeaturePSCommand : o.offsetPPDMediaTypeBeginFeaturePSCommand,
      InsertMediaTypeInBookletStream, userSettings,
      added ? o.offsetPPDFirstEndFeaturePSCommand : o.offsetPPDMediaTypeEndFeaturePSCommand, copySize);

  fclose(fileCopyStream);
  return CloseJobOutput(fileOutputStream, status);
}
