/*
 * CommandLine.h - pdehost's arguments.
 */
#ifndef OXA_PRINTDIALOGHOST_COMMANDLINE_H
#define OXA_PRINTDIALOGHOST_COMMANDLINE_H

#include <PrintDialogHost/DialogHost.h>

#include <string>

namespace PrintDialogHost {

struct CommandLine {
  HostConfig config;          /* model, queue and paper may still be empty: they come from the PPD */
  std::string script;         /* a file, "-" for standard input, empty for none */
  std::string connection = "lpd";
  bool summary = false;
  bool dump = false;
  std::string render;
  bool help = false;
};

/* The text of pdehost --help. */
extern const char *const kUsage;

/* Reads argv; false, with a sentence in error, for arguments that cannot be
   used. Checks what needs no PPD or server: values, files that must exist,
   options that go together. */
bool ParseCommandLine(int argc, const char *const *argv, CommandLine &out, std::string &error);

/* The bundle built beside pdehost (in the build tree) or installed with it;
   empty when there is none. */
std::string DefaultBundle();

} // namespace PrintDialogHost

#endif
