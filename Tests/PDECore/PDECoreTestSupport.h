// Helpers of the plug-in core's tests: a print session as the print dialog
// makes it, a stand-in for "lpstat" first on PATH, and environment settings
// that are undone at the end of a test.

#ifndef PDE_CORE_TEST_SUPPORT_H
#define PDE_CORE_TEST_SUPPORT_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/OxaPrintTickets.h>
#include <PrintCore/PrintCore.h>

#include <optional>
#include <string>

// Sets (or, with nullopt, unsets) an environment variable until destroyed.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char *name, std::optional<std::string> value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment &) = delete;
  ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// A fresh directory, removed with its contents when destroyed.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  const std::string &path() const { return path_; }
  // The names of the files in it.
  std::string Listing() const;

 private:
  std::string path_;
};

// An "lpstat" program first on PATH that prints the given text for "lpstat -s",
// and a private TMPDIR in which the plug-in's temporary files can be seen.
class FakeLpstat {
 public:
  explicit FakeLpstat(const std::string &output);
  std::string TemporaryFilesListing() const { return tmpdir_.Listing(); }

 private:
  TemporaryDirectory bin_;
  TemporaryDirectory tmpdir_;
  std::optional<ScopedEnvironment> path_;
  std::optional<ScopedEnvironment> tmpdirVariable_;
};

// What the print dialog hands a dialog extension: a session holding the three tickets.
struct PrinterDescription {
  std::string makeAndModel = "Oxa 4860";
  std::string queue = "Oxa_4860";
  std::string ppdPath;           // the project's PPD of the model when empty
  std::string paper = "A4";      // "" leaves the page format without paper
  SInt32 orientation = kPMPortrait;
  CFDictionaryRef installedOptions = nullptr; // printer info item, when set
};

class TestSession {
 public:
  explicit TestSession(const PrinterDescription &printer);
  ~TestSession();
  TestSession(const TestSession &) = delete;
  TestSession &operator=(const TestSession &) = delete;

  PMPrintSession session() const { return session_; }
  PMTicketRef printerInfo() const { return printerInfo_; }

 private:
  PMPrintSession session_ = nullptr;
  PMTicketRef printSettings_ = 0;
  PMTicketRef pageFormat_ = 0;
  PMTicketRef printerInfo_ = 0;
};

// The project's PPD of a model: "Oxa 4860" -> PPDs/Oxa4860.ppd.
std::string ProjectPPD(const std::string &makeAndModel);

// A CFString's text in UTF-8 ("" for NULL).
std::string UTF8(CFStringRef string);

#endif
