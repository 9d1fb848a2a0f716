/*
 * CUPSFilterMain.h - the filter's job flow, its settings record, the copy
 * primitives and the PostScript stream scanner.
 *
 * Every function returns a status: 0 on success, else one of the codes
 * below (or a code passed through from a callee).
 */
#ifndef CUPS_FILTER_MAIN_H
#define CUPS_FILTER_MAIN_H

#include <MacTypes.h>
#include <cups/cups.h>

#include <PDESyncCUPSFilterConstants.h>

#include <cstdint>
#include <cstdio>
#include <vector>

enum {
  kFilterWrongArguments = -50,     // wrong argument count
  kFilterRemoveFailed = -1,        // the temporary copy cannot be removed
  kFilterFileError = -9634,        // a file cannot be opened, read or written
  kFilterOptionMissing = -30875,   // a required job option is missing
  kFilterFeaturesMissing = -30895  // fewer than two PPD features in the job's setup
};

// Blocks in which the copy primitives and the scanner move through a job.
// The copy primitives move up to kFilterBlocksPerRun whole blocks per read
// and write, so that a large job reaches the kernel in runs as large as cat's.
constexpr long kFilterBlockSize = 1024;
constexpr long kFilterBlocksPerRun = 128;

/*
 * 'SetJobStreamBuffer()' - give a stream of the job a buffer of
 * kFilterStreamBufferSize bytes, so that the job moves through the kernel in
 * large reads and writes while the filter still works in 1024-byte blocks.
 * Call it right after the stream is opened. Each kind has one buffer: one
 * stream of the temporary copy is open at a time.
 */
constexpr size_t kFilterStreamBufferSize = 64 * 1024;
enum JobStream { kJobStreamInput, kJobStreamOutput, kJobStreamCopy };
void SetJobStreamBuffer(FILE *file, JobStream kind);

/*
 * Everything the dialog extension decided for the job. The texts are
 * borrowed from options (or argv) and stay valid until the options are
 * freed; the four arrays are owned and always zero-terminated.
 */
struct PDEUserSettings {
  const char *IsTCPIPPrinter;
  const char *BookletLayout;
  const char *BookletMaintain;
  const char *BookletCheckMaintain;
  const char *BookletMaintainPaperSizeName;
  const char *BookletPageWidth;
  const char *BookletPageHeight;
  const char *customMediaTypeName;
  char destinationJobName[kPDEDestinationJobNameLength + 1];
  char destinationUserName[kPDEDestinationUserNameLength + 1];
  const char *destinationDelivery;
  const char *destinationPIN;
  const char *destinationCopies;
  const char *destinationType;
  char destinationAddress[kPDEDestinationAddressLength + 1];
  char destinationMessage[kPDEDestinationMessageLength + 1];
  const char *destinationLanguage;
  int num_options;
  cups_option_t *options;
  // False for a job whose options hold none of the dialog's settings (printed
  // from elsewhere): it goes out unchanged and the side file is left alone.
  bool preparedByDialog;
};

/*
 * Landmarks in the temporary copy: each offset points at the newline that
 * begins the landmark's line; -1 when not found.
 */
struct BookletPSStreamOffsets {
  int32_t offsetFirstPSCommand;
  int32_t offset2UPShowpagePSCommand;
  int32_t offsetPPDFirstBeginFeaturePSCommand;
  int32_t offsetPPDFirstEndFeaturePSCommand;
  int32_t offsetPPDSecondBeginFeaturePSCommand;
  int32_t offsetPPDDuplexBeginFeaturePSCommand;
  int32_t offsetPPDDuplexEndFeaturePSCommand;
  int32_t offsetPPDMediaTypeBeginFeaturePSCommand;
  int32_t offsetPPDMediaTypeEndFeaturePSCommand;
  int32_t offsetPPDPageSizeBeginFeaturePSCommand;
  int32_t offsetPPDPageSizeEndFeaturePSCommand;
  // Every page start in file order, closed by the trailer (or the end of the
  // copy when it has none): page p spans entries p-1 to p.
  std::vector<int32_t> offsetPagesArray;
  int32_t offsetTrailer;
};

// Entry and job flow.
int IsMacOSXSupported(bool *outBoolVal);
int FilterFunction(int argc, char *argv[], FILE *filePSStream);
int ReleaseOffsetsAndUserSettings(BookletPSStreamOffsets &offsets, PDEUserSettings &userSettings);
void InitOffsets(BookletPSStreamOffsets *offsets);

/*
 * The process-wide temporary copy of the job: a private file (mode 0600) in
 * $TMPDIR, else /tmp. It is removed by RemoveTemporaryCopy, or when the job
 * is cancelled (SIGTERM) once InstallTemporaryCopyCleanup has run.
 */
int CreateTemporaryCopyName(const char **outName);
int RemoveTemporaryCopy(void);
void InstallTemporaryCopyCleanup(void);

/*
 * 'CreateLocalCopyOfPSStream()' - copy the rest of filePSStream to the named
 * file (appended with updateFile, else replaced) or, with no name, to
 * standard output. A named file is closed when done.
 */
int CreateLocalCopyOfPSStream(FILE *filePSStream, const char *fileCopyPSStreamName, bool updateFile);

/*
 * 'CopyBytesFromFileToFile()' - copy [offsetBegin, offsetEnd) of the source
 * to the destination's position. A negative offset or a reversed range
 * copies nothing and leaves the source's position where it was.
 */
int CopyBytesFromFileToFile(FILE *fileSource, FILE *fileDestination, int32_t offsetBegin, int32_t offsetEnd);

/*
 * 'OpenJobOutput()' - a writer's output: the named file opened in mode, or
 * standard output when there is no name.
 * 'CloseJobOutput()' - closes a named output, flushes standard output; a
 * failure there (a full disk may show only then) turns a status of 0 into
 * kFilterFileError. Returns the status.
 */
FILE *OpenJobOutput(const char *fileOutputName, const char *mode);
int CloseJobOutput(FILE *fileOutput, int status);

/*
 * 'WriteBytesToStream()' - write bytes, reporting kFilterFileError when the
 * stream takes fewer or has seen a write error (a buffered stream may report
 * an earlier block's failure only now).
 */
int WriteBytesToStream(FILE *file, const char *bytes, size_t length);

// Settings.
int GetPDEUserSettings(PDEUserSettings *userSettings, char *argv[]);

// Scanner: the landmarks of the copy, one pass each in 1024-byte blocks.
int GetAllOffsetsInPSStream(const char *nameFileCopyStream, BookletPSStreamOffsets *offsets);
int GetFirstPostScriptCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets);
int Get2UPPSShowageCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets);
int GetPPDFirstFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets);
int GetPPDFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets, int32_t *offsetBeginFeature,
                               int32_t *offsetEndFeature, const char *stringBeginFeature, long lengthBeginFeature,
                               const char *stringEndFeature, long lengthEndFeature);
int GetPPDDuplexFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets);
int GetPPDMediaTypeFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets);
int GetPPDPageSizeFeatureCommandOffset(FILE *fileCopyStream, BookletPSStreamOffsets *offsets);
int GetPagesOffsets(FILE *fileCopyStream, BookletPSStreamOffsets *offsets);

#endif
