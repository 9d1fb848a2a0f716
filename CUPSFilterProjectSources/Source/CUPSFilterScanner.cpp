// The PostScript stream scanner: finds the landmarks of the temporary copy,
// one pass per landmark in 1024-byte blocks. Consecutive blocks overlap by the
// longest pattern of the search minus one byte, so a marker that straddles two
// blocks is found whole in the second.

#include "CUPSFilterMain.h"
#include "SearchKMP.h"

#include <algorithm>
#include <climits>
#include <cstring>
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

// Each marker's failure table is built once, not once per block (the three
// named features build theirs once per search).
const KMPModel k2UPShowpageModel(k2UPShowpage, Length(k2UPShowpage));
const KMPModel kBeginFeatureModel(kBeginFeature, Length(kBeginFeature));
const KMPModel kEndFeatureModel(kEndFeature, Length(kEndFeature));
const KMPModel kEndSetupModel(kEndSetup, Length(kEndSetup));
const KMPModel kPageModel(kPage, Length(kPage));
const KMPModel kTrailerModel(kTrailer, Length(kTrailer));

const char kReadErrorMessage[] = "ERROR: unable to read from the print file - ";

struct Block {
  char bytes[kFilterBlockSize];
  long length = 0;
  int32_t offset = 0;  // of the block's first byte in the file

  /*
   * Reads the 1024 bytes at offset; false when the seek fails. The file must
   * be where this block's last read left it (or the block empty): a block
   * that starts inside the previous one keeps the bytes they share and reads
   * only the rest, without a seek, which would make the stream drop its
   * buffer and read it again.
   */
  bool Read(FILE *file, long at)
  {
    long kept = 0;
    if (length > 0 && at > offset && at < offset + length) {
      kept = offset + length - at;
      memmove(bytes, bytes + (at - offset), static_cast<size_t>(kept));
    } else if (fseek(file, at, SEEK_SET) != 0) {
      length = 0;
      return false;
    }
    length = kept + static_cast<long>(fread(bytes + kept, 1, sizeof(bytes) - static_cast<size_t>(kept), file));
    offset = static_cast<int32_t>(at);
    return true;
  }
  bool IsFull() const { return length == kFilterBlockSize; }
  bool Find(const KMPModel &model, long *index) const { return SearchKMP(bytes, length, model, index); }
};

}  // namespace

int GetAllOffsetsInPSStream(const char *nameFileCopyStream, BookletPSStreamOffsets *offsets)
{
  FILE *fileCopyStream = fopen(nameFileCopyStream, "rb");
  if (fileCopyStream == nullptr) {
    fprintf(stderr, "ERROR: unable to open the print file - %s", nameFileCopyStream);
    return kFilterFileError;
  }
  SetJobStreamBuffer(fileCopyStream, kJobStreamCopy);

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
    if (block.Find(k2UPShowpageModel, &index)) {
      offsets->offset2UPShowpagePSCommand = block.offset + static_cast<int32_t>(index);
      return 0;
    }
    if (block.Find(kEndSetupModel, &index))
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
    bool hasEndSetup = block.Find(kEndSetupModel, &endSetup);

    long index = 0;
    if (block.Find(kBeginFeatureModel, &index)) {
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

    if (block.Find(kEndFeatureModel, &index)) {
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
  // The writers close a feature they add with the text from the first
  // feature's end to the second one's begin: without that end there, the
  // setup cannot be rewritten.
  if (status == 0 && (offsets->offsetPPDFirstEndFeaturePSCommand < 0 ||
                      offsets->offsetPPDFirstEndFeaturePSCommand > offsets->offsetPPDSecondBeginFeaturePSCommand))
    status = kFilterFeaturesMissing;
  return status;
}

int GetPPDFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets, int32_t *offsetBeginFeature,
                               int32_t *offsetEndFeature, const char *stringBeginFeature, long lengthBeginFeature,
                               const char *stringEndFeature, long lengthEndFeature)
{
  *offsetBeginFeature = -1;
  *offsetEndFeature = -1;
  long overlap = std::max({lengthBeginFeature, lengthEndFeature, Length(kEndSetup)}) - 1;
  const KMPModel beginModel(stringBeginFeature, lengthBeginFeature);
  const KMPModel endModel(stringEndFeature, lengthEndFeature);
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
    bool hasEndSetup = block.Find(kEndSetupModel, &endSetup);

    // A feature counts only when both its markers lie within the setup.
    long index = 0;
    if (*offsetBeginFeature < 0 && block.Find(beginModel, &index)) {
      if (hasEndSetup && endSetup < index)
        return 0;
      *offsetBeginFeature = block.offset + static_cast<int32_t>(index);
      next = *offsetBeginFeature + 1;
      continue;
    }
    if (*offsetBeginFeature >= 0 && block.Find(endModel, &index) &&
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
        FindAllTheOccurrencesInBuffer(block.bytes, block.length, kPageModel, block.offset, pages);
      if (!block.IsFull())
        break;
      next = block.offset + block.length - (Length(kPage) - 1);
    }

    // The trailer closes the last page; every trailer marker near the end
    // enters the array. A copy without one is closed by its end. (A block of
    // its own: the seek to the end has moved the file.)
    long fileSize = 0;
    Block lastBlock;
    if (fseek(fileCopyStream, 0, SEEK_END) != 0 || (fileSize = ftell(fileCopyStream)) < kFilterBlockSize ||
        !lastBlock.Read(fileCopyStream, fileSize - kFilterBlockSize) || !lastBlock.IsFull()) {
      fprintf(stderr, "%s", kReadErrorMessage);
      return kFilterFileError;
    }
    size_t firstTrailer = pages.size();
    FindAllTheOccurrencesInBuffer(lastBlock.bytes, lastBlock.length, kTrailerModel, lastBlock.offset, pages);
    if (pages.size() == firstTrailer)
      pages.push_back(static_cast<int32_t>(fileSize));
    offsets->offsetTrailer = pages[firstTrailer];
  } catch (const std::bad_alloc &) {
    fprintf(stderr, "ERROR: unable to create the offset array - ");
    return kFilterFileError;
  }
  return 0;
}
