// deptfilter: the CUPS filter of the Oxa printers.
//
//   deptfilter job-id user title copies options [file]
//
// Reads the job from file or standard input and writes what the printer reads
// to standard output; exits with the job's status (0 on success).

#include "CUPSFilterMain.h"

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
  // Messages reach CUPS at once; a reader that went away shows up as a short
  // write rather than killing the filter.
  setbuf(stderr, nullptr);
  SetJobStreamBuffer(stdout, kJobStreamOutput);
  signal(SIGPIPE, SIG_IGN);
  InstallTemporaryCopyCleanup();

  if (argc < 6 || argc > 7) {
    fprintf(stderr, "ERROR: wrong number of arguments\n");
    return kFilterWrongArguments;
  }

  FILE *filePSStream = stdin;
  if (argc == 7 && (filePSStream = fopen(argv[6], "rb")) == nullptr) {
    fprintf(stderr, "ERROR: unable to open the print file - %s", argv[6]);
    return kFilterFileError;
  }
  SetJobStreamBuffer(filePSStream, kJobStreamInput);

  // Systems the dialog does not know get their jobs as they are.
  bool isSupported = false;
  int status = IsMacOSXSupported(&isSupported);
  if (status != 0 || !isSupported)
    status = CreateLocalCopyOfPSStream(filePSStream, nullptr, true);
  else
    status = FilterFunction(argc, argv, filePSStream);

  fclose(filePSStream);
  if (fflush(stdout) != 0 && status == 0)
    status = kFilterFileError;
  return status;
}
