/*
 * DialogHost.cpp - the dialog's life cycle: tickets, window, the extension's
 * calls, and the dialog's own buttons and pane menu.
 */
#include <PrintDialogHost/DialogHost.h>
#include <PrintDialogHost/Job.h>

#include <CoreFoundation/CFRef.h>
#include <CoreServices/Gestalt.h>
#include <HIToolbox/OxaRender.h>
#include <HIToolbox/OxaToolkit.h>
#include <PrintCore/OxaPrintTickets.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace PrintDialogHost {
namespace {

// The buffer is sized for the worst-case UTF-8 length plus a NUL, then trimmed to the converted
// text. A null string or a failed conversion gives "".
std::string UTF8(CFStringRef string) {
  if (string == nullptr) return "";
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string buffer(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8)) return "";
  buffer.resize(strlen(buffer.c_str()));
  return buffer;
}

std::string StatusText(OSStatus status) { return "status " + std::to_string(status); }

// Any alert kind not named here is reported as "plain".
const char *AlertKindName(AlertType kind) {
  switch (kind) {
    case kAlertStopAlert: return "stop";
    case kAlertNoteAlert: return "note";
    case kAlertCautionAlert: return "caution";
    default: return "plain";
  }
}

} // namespace

// Only stores the settings and streams; Start does all the work.
DialogHost::DialogHost(HostConfig config, std::ostream &out, std::ostream &err)
    : config_(std::move(config)), out_(out), err_(err) {}

// Finish runs whenever a session or window exists, even after Start failed partway. Finish itself
// returns at once on a second call.
DialogHost::~DialogHost() {
  if (session_ != nullptr || controls_.window != nullptr) Finish();
}

void DialogHost::Fail(const std::string &message) {
  ++failures_;
  err_ << "pdehost: " << message << "\n";
}

// Builds the session and the three tickets in a fixed order: print settings (from the ticket file,
// else new), the destination override, page format, printer info, then all three attached to the
// session. Each failure writes a message and returns false without counting a failure.
bool DialogHost::MakeTickets() {
  OSStatus status = PMCreateSession(&session_);
  if (status != noErr) {
    err_ << "pdehost: cannot make a print session (" << StatusText(status) << ")\n";
    return false;
  }
  if (!config_.ticketFile.empty()) {
    status = PMTicketReadXMLFromFile(nullptr, config_.ticketFile.c_str(), &printSettings_);
    CFStringRef type = nullptr;
    // A file that reads fine but holds another ticket type, such as a saved page format, is
    // refused. The ticket read stays in printSettings_ and is released by Finish.
    if (status == noErr && (PMTicketGetType(printSettings_, &type) != noErr ||
                            CFStringCompare(type, CFSTR(kPMPrintSettingsTicket), 0) != kCFCompareEqualTo)) {
      err_ << "pdehost: " << config_.ticketFile << " holds a " << UTF8(type) << ", not print settings\n";
      return false;
    }
    // Only a missing file (fnfErr) is tolerated. Any other read error stops Start, and since
    // started_ stays false, Finish never overwrites the file.
    if (status != noErr && status != fnfErr) {
      err_ << "pdehost: " << config_.ticketFile << " cannot be read as a print settings ticket ("
           << StatusText(status) << "); it is left as it is\n";
      return false;
    }
  }
  // printSettings_ is still 0 here when there was no ticket file or it did not exist, because
  // PMTicketReadXMLFromFile zeroes its output first.
  if (printSettings_ == 0 && (status = OxaCreatePrintSettingsTicket(&printSettings_)) != noErr) {
    err_ << "pdehost: cannot make the print settings (" << StatusText(status) << ")\n";
    return false;
  }
  if (config_.destination != 0) {
    CFRef<CFNumberRef> destination =
        CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &config_.destination));
    status = PMTicketSetCFNumber(printSettings_, CFSTR(kPMPrintingManagerClientID), CFSTR(kPMDestinationTypeKey),
                                 destination.get(), false);
    if (status != noErr) {
      err_ << "pdehost: cannot set the destination in the print settings (" << StatusText(status) << ")\n";
      return false;
    }
  }
  // A failed PMTicketCreate skips the paper step and the steps below, and is reported by the
  // general message at the end.
  status = PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &pageFormat_);
  if (status == noErr) {
    status = OxaSetPageFormatPaper(pageFormat_, config_.ppd.c_str(), config_.paper.c_str(), config_.orientation);
    if (status != noErr) {
      err_ << "pdehost: the paper \"" << config_.paper << "\" with orientation " << config_.orientation
           << " is not usable with " << config_.ppd << " (a page size of the PPD, or WxH in points; orientation 1 to 4)\n";
      return false;
    }
  }
  // Each step runs only while status is still noErr, so the first failure is the one reported.
  if (status == noErr) status = PMTicketCreate(nullptr, CFSTR(kPMPrinterInfoTicket), &printerInfo_);
  if (status == noErr)
    status = OxaSetPrinterInfo(printerInfo_, config_.model.c_str(), config_.queue.c_str(), config_.ppd.c_str());
  if (status == noErr)
    status = OxaSessionAttachTicket(session_, CFSTR(kPMSessionPrintSettingsTicketKey), printSettings_);
  if (status == noErr) status = OxaSessionAttachTicket(session_, CFSTR(kPMSessionPageFormatTicketKey), pageFormat_);
  if (status == noErr) status = OxaSessionAttachTicket(session_, CFSTR(kPMSessionPrinterInfoTicketKey), printerInfo_);
  if (status != noErr) {
    err_ << "pdehost: cannot make the printer's tickets (" << StatusText(status) << ")\n";
    return false;
  }
  return true;
}

// Sets the emulated system version and clears the alert record, then builds the tickets. Next it
// loads the bundle and runs Prologue, which supplies the pane's title and size. It then builds the
// window and installs the button handlers. Finally it runs Initialize, shows the window and opens
// the pane. A Prologue or Initialize failure is counted and the dialog continues without the pane.
bool DialogHost::Start() {
  OxaSetSystemVersion(config_.systemVersion);
  OxaToolkit::ResetAlerts();
  alertsReported_ = 0;
  if (!MakeTickets()) return false;

  std::string paneTitle = "Printer Specific Options";
  // The pane's size when there is no extension; Prologue may overwrite both through its pointers.
  UInt32 maxH = 400, maxV = 245;
  if (!config_.bundle.empty()) {
    std::string error;
    // A bundle that cannot be loaded ends Start, unlike an extension that fails in its calls.
    if (!plugIn_.Load(config_.bundle, error)) {
      err_ << "pdehost: " << error << "\n";
      return false;
    }
    PMPlugInAPIVersion version{};
    plugIn_.table().plugInHeader.GetAPIVersion(plugIn_.header(), &version);
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr; /* both stay the extension's */
    OSStatus status = plugIn_.table().Prologue(&context_, &creator, &kind, &title, &maxH, &maxV);
    if (status != noErr) {
      Fail("the dialog extension's Prologue failed (" + StatusText(status) + "); the dialog has no pane of it");
      context_ = nullptr;
      plugIn_.Unload();
    } else {
      extensionStarted_ = true;
      if (title != nullptr) paneTitle = UTF8(title);
    }
  }

  // Versions below 10.2 get the 10.1 control layout: 0x1015 is below 0x1020 and gets it, 0x1028
  // does not.
  OSStatus status = CreateDialogWindow(config_.systemVersion < 0x1020, config_.queue, paneTitle, maxH, maxV, controls_);
  if (status != noErr) {
    err_ << "pdehost: cannot build the dialog window (" << StatusText(status) << ")\n";
    return false;
  }
  /* Installed before the extension starts, so that the extension's own
     handlers on these controls run first and reach these through
     CallNextEventHandler, as they reach the system dialog's. */
  static const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
  // One handler serves all five controls and receives this host as its user data.
  for (ControlRef control : {controls_.print, controls_.preview, controls_.pdf, controls_.cancel, controls_.panesPopup}) {
    EventHandlerRef handler = nullptr;
    status = InstallEventHandler(GetControlEventTarget(control), NewEventHandlerUPP(DialogButtonHandler), 1, kHit,
                                 this, &handler);
    if (status != noErr) {
      err_ << "pdehost: cannot install the dialog's handlers (" << StatusText(status) << ")\n";
      return false;
    }
    handlers_.push_back(handler);
  }

  // If Prologue failed, the pane's menu item is removed now. If Initialize fails, DropExtension
  // removes it.
  if (extensionStarted_) StartExtension();
  else if (!config_.bundle.empty()) RemoveExtensionPane();
  ShowWindow(controls_.window);
  // Open comes only after the window is shown and after Initialize succeeded, since a failed
  // Initialize clears extensionStarted_.
  if (extensionStarted_) ShowPane(true);
  ReportNewAlerts();
  // Set only when every step succeeded. Finish writes the ticket file only when this is true.
  started_ = true;
  return true;
}

/* Initialize: the extension builds its pane in the user pane and shows the ticket in it. */
bool DialogHost::StartExtension() {
  PMPDEFlags flags = kPMPDENoFlags;
  OSStatus status = plugIn_.table().Initialize(context_, &flags, nullptr, controls_.userPane, session_);
  if (status != noErr) {
    Fail("the dialog extension's Initialize failed (" + StatusText(status) + "); the dialog has no pane of it");
    DropExtension();
    return false;
  }
  // Runs after Initialize because the extension may build a pane larger than the size Prologue
  // gave.
  FitDialogToPane(controls_);
  return true;
}

/* An extension that cannot go on is terminated and its pane leaves the menu. */
void DialogHost::DropExtension() {
  // Terminate must run while the plug-in's code is still loaded, so Unload comes after it.
  OSStatus status = plugIn_.table().Terminate(context_, noErr);
  if (status != noErr) Fail("the dialog extension's Terminate failed (" + StatusText(status) + ")");
  context_ = nullptr;
  extensionStarted_ = false;
  plugIn_.Unload();
  RemoveExtensionPane();
}

// Deletes item 2 and shrinks the popup's maximum to the remaining count (1), selecting "Copies &
// Pages". ShowPane(false) closes the pane first if it is open.
void DialogHost::RemoveExtensionPane() {
  MenuRef panes = GetControlPopupMenuHandle(controls_.panesPopup);
  DeleteMenuItem(panes, kExtensionPaneItem);
  SetControl32BitMaximum(controls_.panesPopup, CountMenuItems(panes));
  SetControl32BitValue(controls_.panesPopup, kCopiesAndPagesItem);
  ShowPane(false);
}

// Records only which button or menu choice was hit, so the last hit before RunPending wins. Any
// pane menu value other than item 2 counts as choosing "Copies & Pages". Returning noErr ends the
// event's handling.
OSStatus DialogHost::DialogButtonHandler(EventHandlerCallRef, EventRef event, void *userData) {
  auto *host = static_cast<DialogHost *>(userData);
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  /* The work is done once the user's action has gone through every handler
     (RunPending), not in the middle of the extension's event handling. */
  const DialogControls &c = host->controls_;
  if (control == c.print) host->pending_ = Pending::Print;
  else if (control == c.preview) host->pending_ = Pending::Preview;
  else if (control == c.pdf) host->pending_ = Pending::SaveAsPDF;
  else if (control == c.cancel) host->pending_ = Pending::Cancel;
  else if (control == c.panesPopup)
    host->pending_ = GetControl32BitValue(control) == kExtensionPaneItem ? Pending::ExtensionPane : Pending::CopiesPane;
  return noErr;
}

// Without a started extension there is nothing to store, so Print and the other buttons still
// work.
OSStatus DialogHost::SyncExtension(Boolean direction) {
  if (!extensionStarted_) return noErr;
  return plugIn_.table().Sync(context_, session_, direction);
}

void DialogHost::RunPending() {
  // The pending action is cleared before it runs, so an action recorded during that work is kept
  // for the next run instead of being lost.
  Pending pending = std::exchange(pending_, Pending::None);
  switch (pending) {
    case Pending::Print:
      PrintJob();
      break;
    case Pending::Preview:
    case Pending::SaveAsPDF: {
      const char *button = pending == Pending::Preview ? "Preview" : "Save As PDF";
      // The destination is set to a file before the pane is stored.
      if (pending == Pending::SaveAsPDF) {
        SInt32 file = kPMDestinationFile;
        CFRef<CFNumberRef> destination = CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &file));
        OSStatus status = PMTicketSetCFNumber(printSettings_, CFSTR(kPMPrintingManagerClientID),
                                              CFSTR(kPMDestinationTypeKey), destination.get(), false);
        // On any failure the dialog stays open with its pane, so the script can go on.
        if (status != noErr) {
          Fail(std::string(button) + ": cannot set the destination to a file (" + StatusText(status) + ")");
          return;
        }
      }
      OSStatus status = SyncExtension(kSyncDirectionSetTickets);
      if (status != noErr) {
        Fail(std::string(button) + ": the dialog extension could not store the pane into the ticket (" +
             StatusText(status) + ")");
        return;
      }
      CloseDialog();
      break;
    }
    // Stores nothing in the ticket.
    case Pending::Cancel:
      CloseDialog();
      break;
    case Pending::CopiesPane:
      ShowPane(false);
      break;
    case Pending::ExtensionPane:
      ShowPane(true);
      break;
    case Pending::None:
      break;
  }
}

// Stores the pane, turns the ticket into a CUPS options string, writes it to the options file and
// submits the job, then closes the dialog. Any failure is counted and leaves the dialog open. The
// options file may already be written when submission fails.
void DialogHost::PrintJob() {
  OSStatus status = SyncExtension(kSyncDirectionSetTickets);
  if (status != noErr) {
    Fail("Print: the dialog extension could not store the pane into the ticket (" + StatusText(status) +
         "); nothing was printed");
    return;
  }
  char *options = nullptr;
  status = OxaCopyCUPSOptionsFromTicket(printSettings_, &options);
  if (status != noErr || options == nullptr) {
    Fail("Print: the print settings cannot be made into job options (" + StatusText(status) + "); nothing was printed");
    return;
  }
  // Copied before free, which this code uses to release the returned string.
  std::string text = options;
  free(options);
  std::string error;
  if (!config_.optionsOut.empty() && !ReplaceFile(config_.optionsOut, text + "\n", error)) {
    Fail("Print: " + error);
    return;
  }
  if (!config_.submitFile.empty()) {
    int job = 0;
    if (!SubmitJob(config_.queue, config_.submitFile, text, job, error)) {
      Fail("Print: " + error);
      return;
    }
    // Printed in the form lp uses, for example "request id is Oxa_4860-12 (1 file(s))".
    out_ << "request id is " << config_.queue << "-" << job << " (1 file(s))\n";
  }
  CloseDialog();
}

// Close is called only for an open pane. paneOpen_ is cleared first, so Finish does not call Close
// again even if this Close failed. The window is only hidden here; Finish disposes of it.
void DialogHost::CloseDialog() {
  if (paneOpen_) {
    paneOpen_ = false;
    OSStatus status = plugIn_.table().Close(context_);
    if (status != noErr) Fail("the dialog extension's Close failed (" + StatusText(status) + ")");
  }
  HideWindow(controls_.window);
  closed_ = true;
}

// Swaps which pane is visible. Open and Close are called only on a real change, so choosing the
// open pane again does nothing to the extension.
void DialogHost::ShowPane(bool extension) {
  if (extension) {
    HideControl(controls_.copiesPane);
    ShowControl(controls_.userPane);
    if (paneOpen_ || !extensionStarted_) return;
    /* Open pairs with a Close whatever it answers: it may have installed
       some handlers before it failed. */
    paneOpen_ = true;
    OSStatus status = plugIn_.table().Open(context_);
    if (status != noErr) Fail("the dialog extension's Open failed (" + StatusText(status) + ")");
    return;
  }
  if (paneOpen_) {
    paneOpen_ = false;
    OSStatus status = plugIn_.table().Close(context_);
    if (status != noErr) Fail("the dialog extension's Close failed (" + StatusText(status) + ")");
  }
  HideControl(controls_.userPane);
  ShowControl(controls_.copiesPane);
}

// alertsReported_ marks how many alerts were already written, so each call writes only the new
// ones. A line reads, for example, alert (note): "Low toner" buttons [OK] [Cancel] answered 1
// (OK).
void DialogHost::ReportNewAlerts() {
  const std::vector<OxaToolkit::AlertRecord> &alerts = OxaToolkit::Alerts();
  for (; alertsReported_ < alerts.size(); ++alertsReported_) {
    const OxaToolkit::AlertRecord &a = alerts[alertsReported_];
    out_ << "alert (" << AlertKindName(a.kind) << "): \"" << a.message << "\"";
    if (!a.explanation.empty()) out_ << " \"" << a.explanation << "\"";
    out_ << " buttons";
    // Empty button texts are left out of the list but still count toward the answer's position.
    for (const std::string &button : a.buttons)
      if (!button.empty()) out_ << " [" << button << "]";
    out_ << " answered " << a.answer;
    // An answer outside 1 to the number of buttons, such as 0, is shown as a number only.
    if (a.answer >= 1 && static_cast<size_t>(a.answer) <= a.buttons.size())
      out_ << " (" << a.buttons[static_cast<size_t>(a.answer) - 1] << ")";
    out_ << "\n";
  }
}

void DialogHost::WriteSummary() {
  if (!extensionStarted_) {
    Fail("no summary: the dialog has no extension");
    return;
  }
  CFArrayRef titles = nullptr, values = nullptr;
  OSStatus status = plugIn_.table().GetSummaryText(context_, &titles, &values);
  // Both arrays are adopted before the status check, so they are released on every path.
  CFRef<CFArrayRef> ownedTitles = CFRef<CFArrayRef>::adopt(titles), ownedValues = CFRef<CFArrayRef>::adopt(values);
  if (status != noErr || titles == nullptr || values == nullptr) {
    Fail("the dialog extension gave no summary (" + StatusText(status) + ")");
    return;
  }
  CFIndex count = CFArrayGetCount(titles);
  // A count mismatch is counted as a failure, but the pairs both arrays have are still written.
  if (CFArrayGetCount(values) != count) Fail("the dialog extension's summary has as many titles as values");
  for (CFIndex i = 0; i < count && i < CFArrayGetCount(values); ++i) {
    auto title = static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles, i));
    auto value = static_cast<CFStringRef>(CFArrayGetValueAtIndex(values, i));
    std::string text = UTF8(value);
    // An empty value gives "Staple:" with no trailing space; "Staple" with "On" gives "Staple:
    // On".
    out_ << UTF8(title) << ":" << (text.empty() ? "" : " ") << text << "\n";
  }
}

void DialogHost::WriteDump() { out_ << OxaToolkit::DumpControl(controls_.userPane); }

// Once the script has closed the dialog, nothing is drawn and paramErr is reported.
void DialogHost::WriteRender(const std::string &path) {
  // The whole window: controls the pane lays out may reach past the user pane's bounds.
  OSStatus status = closed_ ? static_cast<OSStatus>(paramErr) : OxaRenderWindowToPNG(controls_.window, path.c_str(), 1);
  if (status != noErr)
    Fail("cannot draw the dialog into " + path + " (" + StatusText(status) + ")" +
         (closed_ ? ": the script closed the dialog" : ""));
}

// Runs once. It closes an open pane, terminates and unloads the extension, and writes the last
// alerts. It then writes the ticket file if Start succeeded, removes handlers, disposes of windows
// and releases the session and tickets. Finish does not call Sync, so the ticket holds only what
// an earlier Sync stored.
void DialogHost::Finish() {
  if (finished_) return;
  finished_ = true;
  if (extensionStarted_) {
    if (paneOpen_) {
      paneOpen_ = false;
      OSStatus status = plugIn_.table().Close(context_);
      if (status != noErr) Fail("the dialog extension's Close failed (" + StatusText(status) + ")");
    }
    OSStatus status = plugIn_.table().Terminate(context_, noErr);
    if (status != noErr) Fail("the dialog extension's Terminate failed (" + StatusText(status) + ")");
    context_ = nullptr;
    extensionStarted_ = false;
  }
  plugIn_.Unload();
  ReportNewAlerts();

  /* A dialog that never came up leaves the ticket file as it found it. */
  if (started_ && !config_.ticketFile.empty()) {
    OSStatus status = PMTicketWriteXMLToFile(printSettings_, config_.ticketFile.c_str());
    if (status != noErr) Fail("cannot write the ticket file " + config_.ticketFile + " (" + StatusText(status) + ")");
  }
  // The handlers are removed while the controls they are installed on still exist.
  for (EventHandlerRef handler : handlers_) RemoveEventHandler(handler);
  handlers_.clear();
  if (controls_.window != nullptr) DisposeWindow(controls_.window);
  // The cleared controls keep the destructor and later calls from seeing a disposed window.
  controls_ = DialogControls{};
  /* Windows the extension left open go with the dialog. */
  while (WindowRef left = FrontNonFloatingWindow()) {
    err_ << "pdehost: warning: the dialog extension left a window open; it is closed with the dialog\n";
    DisposeWindow(left);
  }
  if (session_ != nullptr) PMRelease(session_);
  session_ = nullptr;
  // Each ticket is released only if it was made, then zeroed so a second release cannot happen.
  for (PMTicketRef *ticket : {&printSettings_, &pageFormat_, &printerInfo_}) {
    if (*ticket != 0) PMTicketRelease(*ticket);
    *ticket = 0;
  }
}

} // namespace PrintDialogHost
