/*
 * Printer.cpp - reading PPDs through libcups.
 */
#include <PrintDialogHost/Printer.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdio>

namespace PrintDialogHost {

/* libcups 2.4 marks its PPD API deprecated; it is still the reader we want. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

bool ReadPrinterDescription(const std::string &ppdPath, std::string &modelName, std::string &defaultPaper,
                            std::string &error) {
  ppd_file_t *ppd = ppdOpenFile(ppdPath.c_str());
  if (ppd == nullptr) {
    int line = 0;
    // ppdLastError reports both the reason and the line where parsing stopped, and both go into
    // the message.
    ppd_status_t status = ppdLastError(&line);
    error = ppdPath + ": not a readable PPD (" + ppdErrorString(status) + ", line " + std::to_string(line) + ")";
    return false;
  }
  // A PPD with no model name yields an empty string.
  modelName = ppd->modelname != nullptr ? ppd->modelname : "";
  ppd_option_t *pageSize = ppdFindOption(ppd, "PageSize");
  // The strings are copied into the outputs before ppdClose frees the PPD. A PPD without a
  // PageSize option gives an empty defaultPaper.
  defaultPaper = pageSize != nullptr ? pageSize->defchoice : "";
  ppdClose(ppd);
  return true;
}

bool FetchQueuePPD(const std::string &queue, std::string &ppdPath, std::string &error) {
  char path[1024] = "";
  time_t modified = 0;
  // cupsGetPPD3 writes the path of a downloaded file into path. On failure any such file is
  // removed here. On success the caller receives the path and owns that file.
  http_status_t status = cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.c_str(), &modified, path, sizeof path);
  if (status != HTTP_STATUS_OK) {
    if (path[0] != '\0') remove(path);
    error = "the CUPS server has no PPD for the queue " + queue + " (" + cupsLastErrorString() + ")";
    return false;
  }
  ppdPath = path;
  return true;
}

#pragma GCC diagnostic pop

// A name is accepted only if it is 1 to 127 bytes long and has no control character, space, DEL,
// slash, '#', quote or backslash. Bytes of 0x80 and above pass, so UTF-8 names are allowed.
bool IsQueueName(const std::string &name) {
  if (name.empty() || name.size() > 127) return false;
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7F || c == '/' || c == '#' || c == '\'' || c == '"' || c == '\\') return false;
  return true;
}

} // namespace PrintDialogHost
