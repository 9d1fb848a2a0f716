// The PostScript stream scanner: finds the landmarks of the temporary copy,
// one pass per landmark in 1024-byte blocks. Consecutive blocks overlap by the
// longest pattern of the search minus one byte, so a marker that straddles two
// blocks is found whole in the second.

#include "CUPSFilterMain.h"
#include "SearchKMP.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>

namespace {

constexpr char k2UPShowpage[] = "\nuserdict/ESPshowpage/showpage load put\nuserdict/showpage{}put";
constexpr char kBeginFeature[] = "\n%%BeginFeature: *";
constexpr char kEndFeature[] = "\n%%EndFeature";
constexpr char kEndSetup[] = "\n%%EndSetup";
constexpr char kBeginDuplexFeature[] = "\n%%BeginFeature: *Duplex ";
constexpr char kBeginMediaTypeFeature[] = "\n%%BeginFeature: *MediaType ";
constexpr char kBeginPageSizeFeature[] = "\n%%BeginFeature: *PageSize ";
constexpr char kPage[] = "\n%%Page: ";
constexpr char kTrailer[] = "\n%%Trailer";

constexpr long Length(const char *pattern)
{
  return static_cast<long>(std::char_traits<char>::length(pattern));
}

const char kReadErrorMessage[] = "ERROR: unable to read from the print file - ";

struct Block {
  char bytes[kFilterBlockSize];
  long length;
  int32_t offset;  // of the block's first byte in the file

  // Reads the block at offset; false when the seek fails.
  bool Read(FILE *file, long at)
  {
    if (fseek(file, at, SEEK_SET) != 0)
      return false;
    length = static_cast<long>(fread(bytes, 1, sizeof(bytes), file));
    offset = static_cast<int32_t>(at);
    return true;
  }
  bool IsFull() const { return length == kFilterBlockSize; }
  bool Find(const char *pattern, long patternLength, long *index) const
  {
    return SearchKMP(bytes, length, pattern, patternLength, index);
  }
};

}  // namespace

int GetAllOffsetsInPSStream(const char *nameFileCopyStream, BookletPSStreamOffsets *offsets)
{
  FILE *fileCopyStream = fopen(nameFileCopyStream, "rb");
  if (fileCopyStream == nullptr) {
    fprintf(stderr, "ERROR: unable to open the print file - %s", nameFileCopyStream);
    return kFilterFileError;
  }

  // The offsets are 32-bit: a larger copy cannot be scanned.
  int status = 0;
  if (fseek(fileCopyStream, 0, SEEK_END) != 0 || ftell(fileCopyStream) > INT32_MAX) {
    fprintf(stderr, "%s", kReadErrorMessage);
    status = kFilterFileError;
  }
  if (status == 0)
    status = GetFirstPostScriptCommandOffset(fileCopyStream, offsets);
  if (status == 0)
    status = Get2UPPSShowageCommandOffset(fileCopyStream, offsets);
  if (status == 0)
    status = GetPPDFirstFeatureCommandOffset(fileCopyStream, offsets);
  if (status == 0)
    status = GetPPDDuplexFeatureCommandOffset(fileCopyStream, offsets);
  if (status == 0)
    status = GetPPDMediaTypeFeatureCommandOffset(fileCopyStream, offsets);
  if (status == 0)
    status = GetPPDPageSizeFeatureCommandOffset(fileCopyStream, offsets);
  if (status == 0)
    status = GetPagesOffsets(fileCopyStream, offsets);
  fclose(fileCopyStream);
  return status;
}

int GetFirstPostScriptCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets)
{
  rewind(fileCopyStream);
  long position = 0;  // of the next byte to read
  int byte;
  while ((byte = getc(fileCopyStream)) != EOF) {
    position++;
    if (byte != '\n')
      continue;
    long lastNewline = position - 1;
    while ((byte = getc(fileCopyStream)) == '\n')
      lastNewline = position++;
    if (byte == EOF)
      break;
    position++;
    if (byte != '%') {
      offsets->offsetFirstPSCommand = static_cast<int32_t>(lastNewline);
      return 0;
    }
  }
  return kFilterFileError;
}

int Get2UPPSShowageCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets)
{
  offsets->offset2UPShowpagePSCommand = -1;
  Block block;
  long next = offsets->offsetFirstPSCommand;
  long index = 0;
  for (;;) {
    if (!block.Read(fileCopyStream, next) || (!block.IsFull() && !feof(fileCopyStream))) {
      fprintf(stderr, "%s", kReadErrorMessage);
      return kFilterFileError;
    }
    if (!block.IsFull())
      return 0;  // the last, short block is not searched
    if (block.Find(k2UPShowpage, Length(k2UPShowpage), &index)) {
      offsets->offset2UPShowpagePSCommand = block.offset + static_cast<int32_t>(index);
      return 0;
    }
    if (block.Find(kEndSetup, Length(kEndSetup), &index))
      return 0;
    next = block.offset + block.length - (Length(k2UPShowpage) - 1);
  }
}

int GetPPDFirstFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets)
{
  int status = 0;
  offsets->offsetPPDFirstBeginFeaturePSCommand = -1;
  offsets->offsetPPDFirstEndFeaturePSCommand = -1;
  offsets->offsetPPDSecondBeginFeaturePSCommand = -1;
  Block block;
  long next = offsets->offsetFirstPSCommand;
  while (offsets->offsetPPDSecondBeginFeaturePSCommand < 0) {
    if (!block.Read(fileCopyStream, next) || !block.IsFull()) {
      fprintf(stderr, "%s", kReadErrorMessage);
      return kFilterFileError;
    }
    long endSetup = 0;
    bool hasEndSetup = block.Find(kEndSetup, Length(kEndSetup), &endSetup);

    long index = 0;
    if (block.Find(kBeginFeature, Length(kBeginFeature), &index)) {
      // A section that begins after the setup's end is none of the setup's.
      if (hasEndSetup && endSetup < index)
        return kFilterFeaturesMissing;
      if (offsets->offsetPPDFirstBeginFeaturePSCommand < 0) {
        offsets->offsetPPDFirstBeginFeaturePSCommand = block.offset + static_cast<int32_t>(index);
        next = offsets->offsetPPDFirstBeginFeaturePSCommand + 1;
        continue;
      }
      offsets->offsetPPDSecondBeginFeaturePSCommand = block.offset + static_cast<int32_t>(index);
    }

    if (block.Find(kEndFeature, Length(kEndFeature), &index)) {
      if (offsets->offsetPPDFirstBeginFeaturePSCommand >= 0) {
        if (offsets->offsetPPDFirstEndFeaturePSCommand < 0)
          offsets->offsetPPDFirstEndFeaturePSCommand = block.offset + static_cast<int32_t>(index);
        next = block.offset + index + 1;
        continue;  // ends the search once the second feature's start is known
      }
      status = kFilterFeaturesMissing;  // an end before any feature began
    }

    if (offsets->offsetPPDSecondBeginFeaturePSCommand < 0 && hasEndSetup)
      return kFilterFeaturesMissing;
    next = block.offset + block.length - (Length(kBeginFeature) - 1);
  }
  return status;
}

int GetPPDFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets, int32_t *offsetBeginFeature,
                               int32_t *offsetEndFeature, const char *stringBeginFeature, long lengthBeginFeature,
                               const char *stringEndFeature, long lengthEndFeature)
{
  *offsetBeginFeature = -1;
  *offsetEndFeature = -1;
  long overlap = std::max({lengthBeginFeature, lengthEndFeature, Length(kEndSetup)}) - 1;
  Block block;
  long next = offsets->offsetPPDFirstBeginFeaturePSCommand;
  for (;;) {
    if (!block.Read(fileCopyStream, next) || (!block.IsFull() && !feof(fileCopyStream))) {
      fprintf(stderr, "%s", kReadErrorMessage);
      return kFilterFileError;
    }
    // The last, short block is searched too: a feature whose end marker lies
    // there would otherwise be replaced only in part.
    if (block.length == 0) {
      *offsetBeginFeature = -1;
      return 0;
    }
    long endSetup = 0;
    bool hasEndSetup = block.Find(kEndSetup, Length(kEndSetup), &endSetup);

    // A feature counts only when both its markers lie within the setup.
    long index = 0;
    if (*offsetBeginFeature < 0 && block.Find(stringBeginFeature, lengthBeginFeature, &index)) {
      if (hasEndSetup && endSetup < index)
        return 0;
      *offsetBeginFeature = block.offset + static_cast<int32_t>(index);
      next = *offsetBeginFeature + 1;
      continue;
    }
    if (*offsetBeginFeature >= 0 && block.Find(stringEndFeature, lengthEndFeature, &index) &&
        !(hasEndSetup && endSetup < index)) {
      *offsetEndFeature = block.offset + static_cast<int32_t>(index);
      return 0;
    }
    if (hasEndSetup || !block.IsFull()) {
      *offsetBeginFeature = -1;
      return 0;
    }
    next = block.offset + block.length - overlap;
  }
}

int GetPPDDuplexFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets)
{
  return GetPPDFeatureCommandOffset(fileCopyStream, offsets, &offsets->offsetPPDDuplexBeginFeaturePSCommand,
                                    &offsets->offsetPPDDuplexEndFeaturePSCommand, kBeginDuplexFeature,
                                    Length(kBeginDuplexFeature), kEndFeature, Length(kEndFeature));
}

int GetPPDMediaTypeFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets)
{
  return GetPPDFeatureCommandOffset(fileCopyStream, offsets, &offsets->offsetPPDMediaTypeBeginFeaturePSCommand,
                                    &offsets->offsetPPDMediaTypeEndFeaturePSCommand, kBeginMediaTypeFeature,
                                    Length(kBeginMediaTypeFeature), kEndFeature, Length(kEndFeature));
}

int GetPPDPageSizeFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets)
{
  return GetPPDFeatureCommandOffset(fileCopyStream, offsets, &offsets->offsetPPDPageSizeBeginFeaturePSCommand,
                                    &offsets->offsetPPDPageSizeEndFeaturePSCommand, kBeginPageSizeFeature,
                                    Length(kBeginPageSizeFeature), kEndFeature, Length(kEndFeature));
}

int GetPagesOffsets(FILE *fileCopyStream, BookletPSStreamOffsets *offsets)
{
  std::vector<int32_t> &pages = offsets->offsetPagesArray;
  pages.clear();
  Block block;
  long next = offsets->offsetPPDFirstBeginFeaturePSCommand;
  try {
    for (;;) {
      if (!block.Read(fileCopyStream, next) || (!block.IsFull() && !feof(fileCopyStream))) {
        fprintf(stderr, "%s", kReadErrorMessage);
        return kFilterFileError;
      }
      if (block.IsFull() || block.length > Length(kPage))
        FindAllTheOccurrencesInBuffer(block.bytes, block.length, kPage, Length(kPage), block.offset, pages);
      if (!block.IsFull())
        break;
      next = block.offset + block.length - (Length(kPage) - 1);
    }

    // The trailer closes the last page; every trailer marker near the end
    // enters the array. A copy without one is closed by its end.
    long fileSize = 0;
    if (fseek(fileCopyStream, 0, SEEK_END) != 0 || (fileSize = ftell(fileCopyStream)) < kFilterBlockSize ||
        !block.Read(fileCopyStream, fileSize - kFilterBlockSize) || !block.IsFull()) {
      fprintf(stderr, "%s", kReadErrorMessage);
      return kFilterFileError;
    }
    size_t firstTrailer = pages.size();
    FindAllTheOccurrencesInBuffer(block.bytes, block.length, kTrailer, Length(kTrailer), block.offset, pages);
    if (pages.size() == firstTrailer)
      pages.push_back(static_cast<int32_t>(fileSize));
    offsets->offsetTrailer = pages[firstTrailer];
  } catch (const std::bad_alloc &) {
    fprintf(stderr, "ERROR: unable to create the offset array - ");
    return kFilterFileError;
  }
  return 0;
}
