/*
 * DialogHost.h - the print dialog: the tickets of one printer, the dialog
 * window, and a print dialog extension driven through its life cycle.
 *
 * Start builds everything and shows the dialog with the extension's pane
 * open (Prologue, Initialize, Open). Run plays a script against it. The
 * dialog's own buttons behave as the system's: Print has the extension store
 * the pane into the ticket and makes the job (the options file, the CUPS
 * job), Preview only stores, Save As PDF stores with the destination set to
 * a file, Cancel stores nothing; each closes the dialog. Choosing the other
 * pane in the pane menu closes the extension's pane (Close, nothing stored),
 * choosing it again opens it. Finish closes what is open, terminates and
 * releases the extension and writes the ticket file, printed or not.
 */
#ifndef OXA_PRINTDIALOGHOST_DIALOGHOST_H
#define OXA_PRINTDIALOGHOST_DIALOGHOST_H

#include <PrintDialogHost/DialogWindow.h>
#include <PrintDialogHost/ExtensionPlugIn.h>
#include <PrintDialogHost/Script.h>

#include <Carbon/Carbon.h>
#include <PrintCore/PrintCore.h>

#include <ostream>
#include <string>
#include <vector>

namespace PrintDialogHost {

struct HostConfig {
  std::string bundle;       /* the extension's bundle; empty: the dialog without an extension */
  std::string ppd;          /* the printer's PPD file */
  std::string model;        /* make and model, as the printer info ticket gives it */
  std::string queue;        /* the queue (printer) name */
  SInt32 systemVersion = 0x1028;
  std::string paper;        /* a page size name of the PPD, or "WxH" in points */
  SInt32 orientation = kPMPortrait;
  SInt32 destination = 0;   /* kPMDestinationPrinter or kPMDestinationFile; 0 keeps the ticket's */
  std::string ticketFile;   /* read at start when it exists, written by Finish */
  std::string optionsOut;   /* written on Print */
  std::string submitFile;   /* submitted on Print, with cupsQueue */
  bool cups = false;        /* Print may submit to the CUPS server */
};

class DialogHost {
 public:
  DialogHost(HostConfig config, std::ostream &out, std::ostream &err);
  DialogHost(const DialogHost &) = delete;
  DialogHost &operator=(const DialogHost &) = delete;
  ~DialogHost();

  /* false when the printer, the ticket file or the bundle cannot be used (a
     message is written); an extension that fails in its life cycle counts
     as a failure instead and leaves the dialog without its pane. */
  bool Start();
  /* Plays the commands in order; each failed expect or action is written
     with its line number and counted. */
  void Run(const std::vector<Command> &commands);
  /* The extension's summary, one "title: value" line each ("title:" when the value is empty). */
  void WriteSummary();
  /* The extension's pane, one line per control (OxaToolkit::DumpControl). */
  void WriteDump();
  /* A picture of the dialog window with the pane, as a PNG; a failure (the
     dialog already closed, an unwritable path) is written and counted. */
  void WriteRender(const std::string &path);
  /* Ends the dialog: Close when open, Terminate, releases, the ticket file. */
  void Finish();

  /* Failed expects, actions and extension calls so far. */
  int failures() const { return failures_; }
  bool dialogClosed() const { return closed_; }
  bool paneOpen() const { return paneOpen_; }
  const DialogControls &controls() const { return controls_; }
  PMTicketRef printSettings() const { return printSettings_; }

 private:
  enum class Pending { None, Print, Preview, SaveAsPDF, Cancel, CopiesPane, ExtensionPane };

  static OSStatus DialogButtonHandler(EventHandlerCallRef call, EventRef event, void *userData);
  bool MakeTickets();
  bool StartExtension();
  void DropExtension();
  void RemoveExtensionPane();
  OSStatus SyncExtension(Boolean direction);
  void RunPending();
  void PrintJob();
  void CloseDialog();
  void ShowPane(bool extension);
  void Fail(const std::string &message);
  void ReportNewAlerts();

  /* One script line; ScriptRunner.cpp. */
  void RunCommand(const Command &command);
  bool UserAction(const Command &command, OSStatus status);
  void Expect(const Command &command);
  ControlRef FindControl(const std::string &name) const;
  bool GiveFocus(const Command &command, ControlRef control);

  HostConfig config_;
  std::ostream &out_;
  std::ostream &err_;
  int failures_ = 0;

  PMPrintSession session_ = nullptr;
  PMTicketRef printSettings_ = 0, pageFormat_ = 0, printerInfo_ = 0;
  DialogControls controls_;
  std::vector<EventHandlerRef> handlers_;
  ExtensionPlugIn plugIn_;
  PMPDEContext context_ = nullptr;
  bool extensionStarted_ = false;
  bool paneOpen_ = false;
  bool closed_ = false;
  bool started_ = false;
  bool finished_ = false;
  Pending pending_ = Pending::None;
  size_t alertsReported_ = 0;
};

} // namespace PrintDialogHost

#endif
