/*
 * Gives the plug-in core's tests fixtures that undo themselves: environment variables that are
 * restored on destruction, temporary directories that are removed with their contents, a
 * shell-script lpstat put first on PATH with a private TMPDIR, and a print session with its three
 * tickets attached. FakeLpstat is built from two TemporaryDirectory members and two
 * ScopedEnvironment settings. TestSession fills the page format and printer info tickets from a
 * PrinterDescription, finding the PPD through ProjectPPD when no path is given. UTF8 turns
 * CFStrings into std::string for assertions and failure messages.
 */
#include "PDECoreTestSupport.h"

#include <CoreFoundation/CFRef.h>
#include <PPDLib/PPDLib.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

ScopedEnvironment::ScopedEnvironment(const char *name, std::optional<std::string> value) : name_(name) {
  // The old value is read before anything changes, so the destructor can restore it. A variable
  // that was unset leaves saved_ empty and is unset again at the end.
  if (const char *old = getenv(name)) saved_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (saved_)
    setenv(name_.c_str(), saved_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

TemporaryDirectory::TemporaryDirectory() {
  const char *base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so the pattern never starts with a bare "/pdecore". mkdtemp
  // replaces the six X's in place, which is why pattern is passed as writable data and then kept
  // as the path.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/pdecore.XXXXXX";
  // A failure is recorded rather than thrown, so the test goes on.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary directory";
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // The path is single-quoted for the shell, so spaces in TMPDIR do not split it.
  std::string command = "rm -rf '" + path_ + "'";
  if (system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << path_;
}

std::string TemporaryDirectory::Listing() const {
  std::vector<std::string> names;
  if (DIR *dir = opendir(path_.c_str())) {
    while (dirent *entry = readdir(dir)) {
      std::string name = entry->d_name;
      // readdir also reports the directory itself and its parent. They are dropped, so an empty
      // directory lists as "".
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir gives no fixed order, so the names are sorted to make listings comparable. Each name
  // ends with a newline.
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string &name : names) listing += name + "\n";
  return listing;
}

FakeLpstat::FakeLpstat(const std::string &output) {
  // The canned text goes to a file beside the script, written in binary so the bytes come out
  // unchanged, and the script cats that file.
  std::ofstream(bin_.path() + "/lpstat.out", std::ios::binary) << output;
  std::string script = bin_.path() + "/lpstat";
  // The script answers only when its first argument is exactly -s. Any other call exits with
  // status 2 and prints nothing.
  std::ofstream(script) << "#!/bin/sh\n[ \"$1\" = -s ] || exit 2\ncat '" << bin_.path() << "/lpstat.out'\n";
  chmod(script.c_str(), 0755);
  const char *path = getenv("PATH");
  // bin_ is put before the old PATH so this lpstat is found first, with /usr/bin:/bin used when
  // PATH is unset. The settings are optional so they can be made after the directories exist.
  // Being declared later, they are destroyed first, so PATH and TMPDIR are restored before the
  // directories are removed.
  path_.emplace("PATH", bin_.path() + ":" + (path ? path : "/usr/bin:/bin"));
  tmpdirVariable_.emplace("TMPDIR", tmpdir_.path());
}

TestSession::TestSession(const PrinterDescription &printer) {
  // An empty ppdPath falls back to the project's PPD of the model: "Oxa 4860" gives
  // OXA_PPD_DIR/Oxa4860.ppd.
  std::string ppd = printer.ppdPath.empty() ? ProjectPPD(printer.makeAndModel) : printer.ppdPath;
  EXPECT_EQ(PMCreateSession(&session_), noErr);
  EXPECT_EQ(OxaCreatePrintSettingsTicket(&printSettings_), noErr);
  EXPECT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &pageFormat_), noErr);
  // With a paper named, the helper sets both paper and orientation from the PPD. With "" only the
  // orientation is stored, as a CFNumber that the CFRef releases after the call, and the page
  // format has no paper.
  if (!printer.paper.empty()) {
    EXPECT_EQ(OxaSetPageFormatPaper(pageFormat_, ppd.c_str(), printer.paper.c_str(), printer.orientation), noErr);
  } else {
    EXPECT_EQ(PMTicketSetItem(pageFormat_, CFSTR(kPMPrintingManagerClientID), CFSTR(kPMOrientationKey),
                              CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type,
                                                                       &printer.orientation)).get(),
                              false),
              noErr);
  }
  EXPECT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPrinterInfoTicket), &printerInfo_), noErr);
  EXPECT_EQ(OxaSetPrinterInfo(printerInfo_, printer.makeAndModel.c_str(), printer.queue.c_str(), ppd.c_str()), noErr);
  if (printer.installedOptions != nullptr) {
    EXPECT_EQ(PMTicketSetItem(printerInfo_, CFSTR(kPMPrintingManagerClientID), CFSTR(kPPDInstalledOptionsKey),
                              printer.installedOptions, true),
              noErr);
  }
  // The tickets are attached only once they are filled. The destructor releases the session and
  // each ticket itself.
  EXPECT_EQ(OxaSessionAttachTicket(session_, CFSTR(kPMSessionPrintSettingsTicketKey), printSettings_), noErr);
  EXPECT_EQ(OxaSessionAttachTicket(session_, CFSTR(kPMSessionPageFormatTicketKey), pageFormat_), noErr);
  EXPECT_EQ(OxaSessionAttachTicket(session_, CFSTR(kPMSessionPrinterInfoTicketKey), printerInfo_), noErr);
}

TestSession::~TestSession() {
  PMRelease(session_);
  PMTicketRelease(printSettings_);
  PMTicketRelease(pageFormat_);
  PMTicketRelease(printerInfo_);
}

std::string ProjectPPD(const std::string &makeAndModel) {
  std::string name = makeAndModel;
  // Every space is removed, not only the first: "Oxa 4860" becomes "Oxa4860".
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return std::string(OXA_PPD_DIR) + "/" + name + ".ppd";
}

std::string UTF8(CFStringRef string) {
  if (string == nullptr) return "";
  // When a string's UTF-8 form with its terminator does not fit in 1024 bytes, CFStringGetCString
  // fails and "<unconvertible>" is returned.
  char buffer[1024];
  return CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8) ? buffer : "<unconvertible>";
}
