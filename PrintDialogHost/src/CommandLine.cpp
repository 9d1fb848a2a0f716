/*
 * CommandLine.cpp - pdehost's arguments and help.
 */
#include <PrintDialogHost/CommandLine.h>

#include <CoreServices/Gestalt.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PDEHOST_INSTALLED_BUNDLE
// The path is relative to the directory that holds the pdehost executable, because DefaultBundle
// appends it after that directory and a slash. A build may define it otherwise.
#define PDEHOST_INSTALLED_BUNDLE "../lib/oxa/DeptPrinterPDE.plugin"
#endif

namespace PrintDialogHost {

// Each option and script verb described here has a matching branch in ParseCommandLine or the
// script parser. An option added there needs its line here too, since this text is all that --help
// shows.
const char *const kUsage =
    "Usage: pdehost [--script FILE|-] [options]\n"
    "\n"
    "Plays the system print dialog for a printer, with the DeptPrinterPDE dialog\n"
    "extension's pane \"Printer Specific Options\" open, and lets a script use it.\n"
    "\n"
    "Printer:\n"
    "  --ppd FILE             the printer's PPD (needed unless --cups gives the queue's)\n"
    "  --model NAME           make and model, e.g. \"Oxa 4860\" (default: the PPD's *ModelName)\n"
    "  --queue NAME           the queue name (default: the model with spaces as underscores)\n"
    "  --connection SCHEME    lpd, socket, ipp or usb (default lpd): the device that the\n"
    "                         host's own \"lpstat -s\" reports for the queue\n"
    "  --cups                 use the CUPS server (CUPS_SERVER) for lpstat, for the PPD of\n"
    "                         --queue when --ppd is not given, and for --submit\n"
    "  --system X.Y.Z         the emulated system version (default 10.2.8); 10.1 gives\n"
    "                         the dialog of Mac OS X 10.1\n"
    "  --paper NAME|WxH       the page format's paper: a page size of the PPD, or width x\n"
    "                         height in points (default: the PPD's default page size)\n"
    "  --orientation N        1 portrait, 2 landscape, 3 reverse portrait, 4 reverse\n"
    "                         landscape (default 1)\n"
    "  --destination printer|file   the print settings' destination\n"
    "\n"
    "Dialog:\n"
    "  --bundle DIR           the dialog extension bundle (default: the one built or\n"
    "                         installed beside pdehost)\n"
    "  --script FILE|-        the actions to play, from a file or standard input\n"
    "  --ticket FILE          the print settings: read at start when FILE exists, written\n"
    "                         at the end whether or not the job was printed\n"
    "  --options-out FILE     on Print: write the CUPS options string the job gets\n"
    "  --submit FILE          on Print, with --cups: submit FILE to the queue with them\n"
    "  --summary              after the script: the pane's summary, one \"title: value\" line each\n"
    "  --dump                 after the script: the pane's controls, one line each\n"
    "  --render FILE.png      after the script: a picture of the dialog with the pane, as a\n"
    "                         person sees it (needs the dialog still open)\n"
    "  --help                 this text\n"
    "\n"
    "Script lines (one each; # starts a comment; strings in double quotes, with \\\" and \\\\):\n"
    "  click C | select C N|\"text\" | check C on|off | type C \"text\" | paste C \"text\"\n"
    "  key C backspace|delete|left|right|up|down|return|enter|escape|tab [shift|option|control|command]...\n"
    "  selectall C | focus C | listclick C N | listdouble C N   (rows from 1)\n"
    "  tab N                  choose tab N (from 1) of the pane's tab control\n"
    "  answer N               the button (1 OK, 2 Cancel, 3 other) of the next alert\n"
    "  print | preview | pdf | cancel    the dialog's buttons; each closes the dialog\n"
    "  sync pane|ticket       show the ticket in the pane, or store the pane in the ticket\n"
    "  expect C value|min|max N          expect C text \"...\"\n"
    "  expect C enabled|visible|focused yes|no\n"
    "  expect C items N       expect C items \"a\" \"b\" ...    expect C selected N ...|none\n"
    "  expect C title N \"...\" (a tab's title)\n"
    "  expect alert \"part of the message\" | expect alerts N | expect window \"title\"\n"
    "C names a control: the pane's (staple, tabs, booklet.layout, dest.pin, ...) or the\n"
    "dialog's (dialog.printer, dialog.presets, dialog.panes, dialog.print, dialog.preview,\n"
    "dialog.pdf, dialog.cancel); dialog.panes holds \"Copies & Pages\" (1) and the pane (2).\n"
    "type, paste, key and selectall first give C the keyboard focus when it lacks it.\n"
    "Alerts are answered from \"answer\" lines, else with their default button, and\n"
    "written to standard output as they are shown.\n"
    "\n"
    "Exit status: 0 when the script ran and every expect held; 1 when an expect or an\n"
    "action failed (each written with its line number); 2 for unusable arguments or a\n"
    "script error.\n";

namespace {

// stat follows symbolic links, so a link to a readable regular file passes. A directory, a device
// or a missing path fails. access checks with the real user and group IDs.
bool ReadableFile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// Follows symbolic links, so a link to a bundle directory counts as a directory.
bool IsDirectory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// Takes the running executable's path from /proc/self/exe and drops its file name. It then tries
// three places in order and returns the first that is a directory: the parent directory (the build
// tree), the same directory, and the installed path. For /opt/bin/pdehost these are
// /opt/bin/../DeptPrinterPDE.plugin, /opt/bin/DeptPrinterPDE.plugin and
// /opt/bin/../lib/oxa/DeptPrinterPDE.plugin.
std::string DefaultBundle() {
  char exe[PATH_MAX];
  // readlink writes no terminating NUL, so the length it returns bounds the string. A failed read
  // or an empty result gives no default bundle at all.
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return "";
  std::string directory(exe, static_cast<size_t>(length));
  // Cuts at the last slash, removing the file name: "/opt/bin/pdehost" becomes "/opt/bin".
  directory.erase(directory.rfind('/'));
  for (const std::string &candidate : {directory + "/../DeptPrinterPDE.plugin", directory + "/DeptPrinterPDE.plugin",
                                       directory + "/" PDEHOST_INSTALLED_BUNDLE}) {
    if (IsDirectory(candidate)) return candidate;
  }
  return "";
}

// Walks argv once, accepting both "--name value" and "--name=value". It then runs the cross-checks
// in a fixed order and reports only the first one that fails.
bool ParseCommandLine(int argc, const char *const *argv, CommandLine &out, std::string &error) {
  // Starts from the defaults, so a second call keeps nothing from the first.
  out = CommandLine{};
  // Needed because out.connection already defaults to "lpd", which cannot show whether
  // --connection was actually given.
  bool haveConnection = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    // Only double-dash arguments are split, and only at the first '='. "--paper=A4" gives
    // "--paper" and "A4", and "--model=a=b" gives the value "a=b". "-h=x" is not split and ends up
    // as an unknown argument.
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
      inlineValue = true;
    }
    // Uses the inline value when there is one. Otherwise it consumes the next argv entry and
    // advances i so the loop skips it. That entry is taken even when it starts with "--": "--ppd
    // --cups" sets the PPD to "--cups".
    auto takeValue = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    // These switches take no value, so "--dump=yes" is an error rather than being silently
    // ignored.
    static const char *const kFlags[] = {"--cups", "--summary", "--dump", "--help", "-h"};
    bool flag = std::find(std::begin(kFlags), std::end(kFlags), arg) != std::end(kFlags);
    if (flag && inlineValue) {
      error = arg + " takes no value";
      return false;
    }
    if (arg == "--help" || arg == "-h") out.help = true;
    else if (arg == "--cups") out.config.cups = true;
    else if (arg == "--summary") out.summary = true;
    else if (arg == "--dump") out.dump = true;
    else if (arg == "--script" || arg == "--bundle" || arg == "--ppd" || arg == "--model" || arg == "--queue" ||
             arg == "--connection" || arg == "--system" || arg == "--paper" || arg == "--orientation" ||
             arg == "--destination" || arg == "--ticket" || arg == "--options-out" || arg == "--submit" ||
             arg == "--render") {
      if (!takeValue()) return false;
      // Rejects both "--ppd=" and an empty separate argument, so an empty field can keep meaning
      // "not given" elsewhere, such as an empty script meaning no script.
      if (value.empty()) {
        error = arg + " needs a value that is not empty";
        return false;
      }
      if (arg == "--script") out.script = value;
      else if (arg == "--bundle") out.config.bundle = value;
      else if (arg == "--ppd") out.config.ppd = value;
      else if (arg == "--model") out.config.model = value;
      else if (arg == "--queue") out.config.queue = value;
      else if (arg == "--paper") out.config.paper = value;
      else if (arg == "--ticket") out.config.ticketFile = value;
      else if (arg == "--options-out") out.config.optionsOut = value;
      else if (arg == "--submit") out.config.submitFile = value;
      else if (arg == "--render") out.render = value;
      else if (arg == "--connection") {
        // Only the four schemes the lpstat answer knows are accepted.
        if (value != "lpd" && value != "socket" && value != "ipp" && value != "usb") {
          error = "--connection is lpd, socket, ipp or usb, not " + value;
          return false;
        }
        out.connection = value;
        haveConnection = true;
      } else if (arg == "--system") {
        // OxaParseSystemVersion signals a value it cannot read by returning 0. That is the only
        // case rejected here, so any nonzero result replaces the default.
        out.config.systemVersion = OxaParseSystemVersion(value.c_str());
        if (out.config.systemVersion == 0) {
          error = "--system takes a version such as 10.2.8, not " + value;
          return false;
        }
      } else if (arg == "--orientation") {
        // Exactly one digit from 1 to 4, so "01", "5" and "2x" are refused. The digit minus '0' is
        // stored directly as the orientation number that the help text lists.
        if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
          error = "--orientation is 1, 2, 3 or 4, not " + value;
          return false;
        }
        out.config.orientation = value[0] - '0';
      } else if (arg == "--destination") {
        if (value != "printer" && value != "file") {
          error = "--destination is printer or file, not " + value;
          return false;
        }
        // Stored as a PrintCore destination type. Leaving it at 0 later means the ticket's own
        // destination is kept.
        out.config.destination = value == "printer" ? kPMDestinationPrinter : kPMDestinationFile;
      }
    } else {
      error = "unknown argument " + arg;
      return false;
    }
  }
  // --help skips every check, so "pdehost --help" works without a PPD or a bundle.
  if (out.help) return true;
  // A printer comes either from --ppd or from a CUPS queue's PPD, so one of --ppd or --cups must
  // be given.
  if (out.config.ppd.empty() && !out.config.cups) {
    error = "no printer: give --ppd FILE (or --cups with --queue NAME)";
    return false;
  }
  if (!out.config.ppd.empty() && !ReadableFile(out.config.ppd)) {
    error = "cannot read the PPD " + out.config.ppd;
    return false;
  }
  if (out.config.cups && out.config.queue.empty()) {
    error = "--cups needs --queue NAME, the CUPS queue to use";
    return false;
  }
  // With --cups the server answers lpstat, so a chosen scheme would have no effect. haveConnection
  // makes even an explicit "--connection lpd" an error here.
  if (out.config.cups && haveConnection) {
    error = "--connection chooses the host's own lpstat answer; with --cups the server's device counts";
    return false;
  }
  if (!out.config.submitFile.empty() && !out.config.cups) {
    error = "--submit needs --cups: jobs go to a CUPS server";
    return false;
  }
  if (!out.config.submitFile.empty() && !ReadableFile(out.config.submitFile)) {
    error = "cannot read the file to submit, " + out.config.submitFile;
    return false;
  }
  // "-" means standard input and is not checked as a file.
  if (!out.script.empty() && out.script != "-" && !ReadableFile(out.script)) {
    error = "cannot read the script " + out.script;
    return false;
  }
  // The default is looked up only when --bundle is absent. A bundle that was given and one that
  // was found both face the directory check below.
  if (out.config.bundle.empty()) out.config.bundle = DefaultBundle();
  if (out.config.bundle.empty()) {
    error = "no DeptPrinterPDE.plugin beside pdehost: build it or give --bundle DIR";
    return false;
  }
  if (!IsDirectory(out.config.bundle)) {
    error = "the bundle " + out.config.bundle + " is not a directory";
    return false;
  }
  return true;
}

} // namespace PrintDialogHost
