/*
 * Job.h - what Print makes of the print settings: the job's CUPS options,
 * written to a file, and the job itself, submitted to a CUPS queue.
 */
#ifndef OXA_PRINTDIALOGHOST_JOB_H
#define OXA_PRINTDIALOGHOST_JOB_H

#include <string>

namespace PrintDialogHost {

/* Writes contents to path through a new file in the same directory renamed
   into place: a failure leaves the old file whole, and a symbolic link at
   path is replaced rather than followed. */
bool ReplaceFile(const std::string &path, const std::string &contents, std::string &error);

/* Submits file to queue on the CUPS server with options (a string that
   cupsParseOptions reads); jobID receives the job's number. */
bool SubmitJob(const std::string &queue, const std::string &file, const std::string &options, int &jobID,
               std::string &error);

} // namespace PrintDialogHost

#endif
