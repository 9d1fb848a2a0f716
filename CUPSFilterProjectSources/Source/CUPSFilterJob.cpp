// The job flow: settings, PJL wrapper, then booklet, custom media type or a
// plain copy; and the copy primitives the other parts build on.

#include "CUPSFilterBooklet.h"
#include "CUPSFilterDestination.h"
#include "CUPSFilterMain.h"

#include <CoreServices/Gestalt.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdio_ext.h>
#include <unistd.h>

namespace {

// The temporary copy's path, readable from the SIGTERM handler: the name is
// complete before temporaryCopyExists is set, and the handler only unlinks.
char temporaryCopyName[PATH_MAX];
volatile sig_atomic_t temporaryCopyExists = 0;

alignas(64) char jobStreamBuffers[3][kFilterStreamBufferSize];

// A run of whole blocks for the copy primitives: a read or write larger than
// the stream's buffer goes between the kernel and the run directly, instead of
// block by block through the stream buffer.
alignas(64) char blockRun[kFilterBlocksPerRun * kFilterBlockSize];

/*
 * Writes a run of blocks. A whole run goes straight to the stream's
 * descriptor once the stream's buffer is written out, as cat writes: copying
 * it into the buffer first would only cost time. Anything else, and streams
 * without a descriptor, go through the stream.
 */
int WriteBlockRun(FILE *destination, const char *bytes, size_t length)
{
  const int descriptor = fileno(destination);
  if (length < sizeof(blockRun) || descriptor < 0)
    return WriteBytesToStream(destination, bytes, length);
  if (fflush(destination) != 0)
    return kFilterFileError;
  for (size_t written = 0; written < length;) {
    const ssize_t count = write(descriptor, bytes + written, length - written);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return kFilterFileError;
    written += static_cast<size_t>(count);
  }
  return 0;
}

/*
 * Copies up to length bytes of the source to the destination, run by run,
 * until they are copied or a read comes up short. The whole blocks of a short
 * read are written, so the output is what a copy block by block would give;
 * the bytes of its last, partial block are left at the start of blockRun and
 * counted in *outPartialBlock for the caller to write or refuse.
 * Returns 0 with *outShortRead telling whether a read came up short, or
 * kFilterFileError when a write failed.
 */
int CopyWholeBlocks(FILE *source, FILE *destination, long length, size_t *outPartialBlock, bool *outShortRead)
{
  *outPartialBlock = 0;
  *outShortRead = false;
  while (length > 0) {
    const size_t wanted = static_cast<size_t>(std::min<long>(length, sizeof(blockRun)));
    const size_t bytesRead = fread(blockRun, 1, wanted, source);
    const size_t wholeBlocks = bytesRead - bytesRead % kFilterBlockSize;
    if (WriteBlockRun(destination, blockRun, bytesRead == wanted ? bytesRead : wholeBlocks) != 0)
      return kFilterFileError;
    if (bytesRead != wanted) {
      memmove(blockRun, blockRun + wholeBlocks, bytesRead - wholeBlocks);
      *outPartialBlock = bytesRead - wholeBlocks;
      *outShortRead = true;
      return 0;
    }
    length -= static_cast<long>(bytesRead);
  }
  return 0;
}

void RemoveTemporaryCopyOnSignal(int signalNumber)
{
  if (temporaryCopyExists)
    unlink(temporaryCopyName);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Sends the temporary copy unchanged to standard output: the job is printed
// as it came when it cannot be imposed or given its media type.
int SendCopyUnchanged(const char *fileCopyPSStreamName)
{
  FILE *fileCopy = fopen(fileCopyPSStreamName, "r");
  if (fileCopy == nullptr) {
    fprintf(stderr, "ERROR: unable to open the print file - %s", fileCopyPSStreamName);
    return kFilterFileError;
  }
  SetJobStreamBuffer(fileCopy, kJobStreamCopy);
  int status = CreateLocalCopyOfPSStream(fileCopy, nullptr, true);
  fclose(fileCopy);
  return status;
}

/*
 * Rewrites the job through the temporary copy: as a booklet, or with the
 * custom media type. A failed copy fails the job; a job whose copy cannot be
 * scanned (or imposed) goes out unchanged. The copy is removed on every path.
 */
int RewritePSStreamThroughCopy(FILE *filePSStream, bool booklet, BookletPSStreamOffsets *offsets,
                               PDEUserSettings *userSettings)
{
  const char *fileCopyName = nullptr;
  int status = CreateTemporaryCopyName(&fileCopyName);
  if (status == 0)
    status = CreateLocalCopyOfPSStream(filePSStream, fileCopyName, false);
  bool scanned = status == 0 && GetAllOffsetsInPSStream(fileCopyName, offsets) == 0;
  if (scanned && booklet && !CanCreateBooklet(offsets, userSettings))
    scanned = false;

  if (status == 0 && scanned && booklet)
    status = CreateBookletFromPSStream(fileCopyName, nullptr, offsets, userSettings);
  else if (status == 0 && scanned)
    status = InsertCustomMediaTypeInPSStream(fileCopyName, nullptr, offsets, userSettings);
  else if (status == 0)
    status = SendCopyUnchanged(fileCopyName);

  int removeStatus = RemoveTemporaryCopy();
  return status != 0 ? status : removeStatus;
}

}  // namespace

void SetJobStreamBuffer(FILE *file, JobStream kind)
{
  setvbuf(file, jobStreamBuffers[kind], _IOFBF, sizeof(jobStreamBuffers[kind]));
  // The filter has one thread: its 1024-byte reads and writes need not lock the stream each time.
  __fsetlocking(file, FSETLOCKING_BYCALLER);
}

int IsMacOSXSupported(bool *outBoolVal)
{
  SInt32 systemVersion = 0;
  int status = Gestalt(gestaltSystemVersion, &systemVersion);
  if (status == 0)
    *outBoolVal = systemVersion >= 0x1010 && systemVersion <= 0x102F;
  return status;
}

void InstallTemporaryCopyCleanup(void)
{
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = RemoveTemporaryCopyOnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
}

int CreateTemporaryCopyName(const char **outName)
{
  const char *directory = getenv("TMPDIR");
  if (directory == nullptr || directory[0] == '\0')
    directory = "/tmp";
  int length = snprintf(temporaryCopyName, sizeof(temporaryCopyName), "%s/deptfilterXXXXXX", directory);
  int descriptor = -1;
  if (length > 0 && static_cast<size_t>(length) < sizeof(temporaryCopyName))
    descriptor = mkstemp(temporaryCopyName);  // mode 0600, created exclusively
  if (descriptor < 0) {
    fprintf(stderr, "ERROR: unable to open the print file - %s", temporaryCopyName);
    return kFilterFileError;
  }
  temporaryCopyExists = 1;
  close(descriptor);
  *outName = temporaryCopyName;
  return 0;
}

int RemoveTemporaryCopy(void)
{
  if (!temporaryCopyExists)
    return 0;
  // Cleared only after the unlink, so that a cancel in between still removes it.
  int status = unlink(temporaryCopyName) == 0 ? 0 : kFilterRemoveFailed;
  temporaryCopyExists = 0;
  return status;
}

void InitOffsets(BookletPSStreamOffsets *offsets)
{
  offsets->offsetFirstPSCommand = -1;
  offsets->offset2UPShowpagePSCommand = -1;
  offsets->offsetPPDFirstBeginFeaturePSCommand = -1;
  offsets->offsetPPDFirstEndFeaturePSCommand = -1;
  offsets->offsetPPDSecondBeginFeaturePSCommand = -1;
  offsets->offsetPPDDuplexBeginFeaturePSCommand = -1;
  offsets->offsetPPDDuplexEndFeaturePSCommand = -1;
  offsets->offsetPPDMediaTypeBeginFeaturePSCommand = -1;
  offsets->offsetPPDMediaTypeEndFeaturePSCommand = -1;
  offsets->offsetPPDPageSizeBeginFeaturePSCommand = -1;
  offsets->offsetPPDPageSizeEndFeaturePSCommand = -1;
  offsets->offsetPagesArray.clear();
  offsets->offsetTrailer = -1;
}

int FilterFunction(int argc, char *argv[], FILE *filePSStream)
{
  (void)argc;
  int status = 0;
  BookletPSStreamOffsets offsets;
  PDEUserSettings userSettings = {};
  InitOffsets(&offsets);

  status = GetPDEUserSettings(&userSettings, argv);

  // A job the dialog did not prepare is none of this filter's business.
  const bool prepared = status == 0 && userSettings.preparedByDialog;
  if (status == 0 && !prepared)
    status = CreateLocalCopyOfPSStream(filePSStream, nullptr, true);

  const bool isTCPIPPrinter =
    prepared && strcmp(userSettings.IsTCPIPPrinter, kOxaQuorvellaIsTCPIPPrinterYes) == 0;
  if (status == 0 && isTCPIPPrinter)
    status = InsertFirstPJLCommandsInPPStream(nullptr, &userSettings);

  if (status == 0 && prepared) {
    if (strcmp(userSettings.BookletLayout, PDEConstantText(kOxaQuorvellaLayoutOff)) != 0)
      status = RewritePSStreamThroughCopy(filePSStream, true, &offsets, &userSettings);
    else if (userSettings.customMediaTypeName[0] != '\0')
      status = RewritePSStreamThroughCopy(filePSStream, false, &offsets, &userSettings);
    else
      status = CreateLocalCopyOfPSStream(filePSStream, nullptr, true);
  }

  if (status == 0 && isTCPIPPrinter)
    status = InsertLastPJLCommandsInPPStream(nullptr, &userSettings);

  ReleaseOffsetsAndUserSettings(offsets, userSettings);
  return status;
}

int ReleaseOffsetsAndUserSettings(BookletPSStreamOffsets &offsets, PDEUserSettings &userSettings)
{
  std::vector<int32_t>().swap(offsets.offsetPagesArray);
  if (userSettings.options != nullptr) {
    cupsFreeOptions(userSettings.num_options, userSettings.options);
    userSettings.options = nullptr;
    userSettings.num_options = 0;
  }
  return 0;
}

int CreateLocalCopyOfPSStream(FILE *filePSStream, const char *fileCopyPSStreamName, bool updateFile)
{
  int status = 0;
  FILE *fileCopy = OpenJobOutput(fileCopyPSStreamName, updateFile ? "a" : "w");
  if (fileCopy == nullptr) {
    fprintf(stderr, "ERROR: unable to open the print file - %s", fileCopyPSStreamName);
    return kFilterFileError;
  }
  if (fileCopy != stdout)
    SetJobStreamBuffer(fileCopy, kJobStreamCopy);

  size_t partialBlock = 0;
  bool shortRead = false;
  bool writeFailed = CopyWholeBlocks(filePSStream, fileCopy, LONG_MAX, &partialBlock, &shortRead) != 0;
  if (!writeFailed && !feof(filePSStream)) {
    fprintf(stderr, "ERROR: unable to read from the print file - ");
    status = kFilterFileError;
  } else if (!writeFailed && WriteBytesToStream(fileCopy, blockRun, partialBlock) != 0) {
    writeFailed = true;
  }

  if (CloseJobOutput(fileCopy, 0) != 0)
    writeFailed = true;
  if (status == 0 && writeFailed) {
    fprintf(stderr, "ERROR: unable to write into the local copy of the PS stream");
    status = kFilterFileError;
  }
  return status;
}

FILE *OpenJobOutput(const char *fileOutputName, const char *mode)
{
  return fileOutputName != nullptr ? fopen(fileOutputName, mode) : stdout;
}

int CloseJobOutput(FILE *fileOutput, int status)
{
  const bool failed = fileOutput != stdout ? fclose(fileOutput) != 0 : fflush(fileOutput) != 0;
  return failed && status == 0 ? kFilterFileError : status;
}

int WriteBytesToStream(FILE *file, const char *bytes, size_t length)
{
  return fwrite(bytes, 1, length, file) == length && !ferror(file) ? 0 : kFilterFileError;
}

int CopyBytesFromFileToFile(FILE *fileSource, FILE *fileDestination, int32_t offsetBegin, int32_t offsetEnd)
{
  if (offsetBegin > offsetEnd || offsetBegin < 0 || offsetEnd < 0)
    return 0;
  if (fseek(fileSource, offsetBegin, SEEK_SET) != 0) {
    fprintf(stderr, "ERROR: Unable to read from the output stream");
    return kFilterFileError;
  }

  size_t partialBlock = 0;
  bool shortRead = false;
  if (CopyWholeBlocks(fileSource, fileDestination, offsetEnd - offsetBegin, &partialBlock, &shortRead) != 0) {
    fprintf(stderr, "ERROR: Unable to write into the output stream");
    return kFilterFileError;
  }
  if (shortRead) {
    fprintf(stderr, "ERROR: Unable to read from the output stream");
    return kFilterFileError;
  }
  return 0;
}
