/*
 * Printer.h - what the host reads about a printer: its PPD's model name and
 * default paper, and a CUPS queue's PPD.
 */
#ifndef OXA_PRINTDIALOGHOST_PRINTER_H
#define OXA_PRINTDIALOGHOST_PRINTER_H

#include <string>

namespace PrintDialogHost {

/* Reads the PPD's *ModelName and its default PageSize choice; false, with a
   sentence in error, when the file cannot be read as a PPD. */
bool ReadPrinterDescription(const std::string &ppdPath, std::string &modelName, std::string &defaultPaper,
                            std::string &error);

/* Copies the PPD of a queue of the CUPS server (CUPS_SERVER) into a new
   private temporary file whose path goes to ppdPath; the caller removes it. */
bool FetchQueuePPD(const std::string &queue, std::string &ppdPath, std::string &error);

/* A CUPS queue name: 1 to 127 printable characters without space, '/', '#', '\'' or '"'. */
bool IsQueueName(const std::string &name);

} // namespace PrintDialogHost

#endif
