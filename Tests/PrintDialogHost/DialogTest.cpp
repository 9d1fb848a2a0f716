/*
 * DialogTest.cpp - the print dialog without an extension: the control tree
 * where an extension looks for the dialog's controls, the dialog's buttons
 * and pane menu, expect lines, and the ticket file.
 */
#include "DialogTestSupport.h"
#include "PdehostSandbox.h"

#include <PrintDialogHost/DialogHost.h>

#include <CoreFoundation/CFRef.h>
#include <HIToolbox/OxaToolkit.h>
#include <PrintCore/OxaPrintTickets.h>
#include <cups/cups.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace PrintDialogHost;

namespace {

// Returns the item the popup's value selects: values are 1-based, so a value of 1 picks items[0];
// a popup with no items gives an empty string.
std::string FirstItem(ControlRef popup) {
  std::vector<std::string> items = OxaToolkit::MenuItems(popup);
  return items.empty() ? "" : items[static_cast<size_t>(GetControl32BitValue(popup)) - 1];
}

// On failure the expectation names the index and nullptr is returned, so the caller's equality
// check fails instead of the test stopping.
ControlRef Sub(ControlRef control, UInt16 index) {
  ControlRef sub = nullptr;
  EXPECT_EQ(GetIndexedSubControl(control, index, &sub), noErr) << "sub-control " << index;
  return sub;
}

// Like Sub, records a failure and returns nullptr when the control has no parent.
ControlRef Super(ControlRef control) {
  ControlRef parent = nullptr;
  EXPECT_EQ(GetSuperControl(control, &parent), noErr);
  return parent;
}

class PrintDialog : public DialogTest {};

} // namespace

TEST_F(PrintDialog, PlacesItsControlsWhereTheExtensionLooksForThem) {
  // One value at or above 0x1020 and one below it, so both branches of the layout check run.
  for (SInt32 system : {0x1028, 0x1015}) {
    SCOPED_TRACE(system);
    ASSERT_TRUE(Open(Config(system)));
    const DialogControls &c = host().controls();
    ControlRef root = nullptr;
    GetRootControl(c.window, &root);
    // The user pane's parent's parent must be the window's root control; sub-control indices below
    // are 1-based.
    ControlRef grandparent = Super(Super(c.userPane));
    EXPECT_EQ(grandparent, root);
    if (system >= 0x1020) {
      /* The Print button's hook and the PIN guard's table. */
      EXPECT_EQ(Sub(Sub(grandparent, 5), 1), c.print);
      EXPECT_EQ(Sub(Sub(root, 5), 3), c.preview);
      EXPECT_EQ(Sub(Sub(root, 5), 6), c.pdf);
      EXPECT_EQ(Sub(root, 1), c.printerPopup);
      EXPECT_EQ(Sub(root, 4), c.presetsPopup);
      EXPECT_EQ(Sub(root, 7), c.panesPopup);
    } else {
      /* 10.1: the Print button's container comes first, the printer popup second. */
      EXPECT_EQ(Sub(Sub(grandparent, 1), 1), c.print);
      EXPECT_EQ(Sub(grandparent, 2), c.printerPopup);
    }
    // The printer popup must have the printer named Oxa_4860 selected.
    EXPECT_EQ(FirstItem(c.printerPopup), "Oxa_4860");
    EXPECT_EQ(OxaToolkit::Title(c.print), "Print");
    EXPECT_EQ(FrontWindow(), c.window);
    // Finish must close every window, so the next loop pass opens a dialog on a clean slate.
    host().Finish();
    EXPECT_EQ(OxaToolkit::WindowCount(), 0u);
  }
}

TEST_F(PrintDialog, CountsEachExpectThatFailsWithItsLineNumber) {
  ASSERT_TRUE(Open(Config()));
  Play(
      "expect window \"Print\"\n"
      "expect dialog.panes items \"Copies & Pages\" \"Printer Specific Options\"\n"
      "expect dialog.panes items 2\n"
      "expect dialog.panes value 2\n"
      "expect dialog.print text \"Print\"\n"
      "expect dialog.print enabled yes\n"
      "expect dialog.copies.label visible no\n"
      "expect dialog.panes value 1\n"
      "expect dialog.presets items \"Custom\"\n"
      "expect no.such.control value 1\n"
      "expect alerts 1\n"
      "expect alert \"PIN\"\n"
      "expect dialog.print focused yes\n"
      "expect dialog.print items 1\n"
      "expect window \"Save\"\n");
  std::string errors = err();
  EXPECT_EQ(host().failures(), 8) << errors;
  // Lines that hold print nothing, so no error text names them.
  for (int line = 1; line <= 7; ++line)
    EXPECT_EQ(errors.find("line " + std::to_string(line) + ":"), std::string::npos) << errors;
  EXPECT_NE(errors.find("line 8: expect dialog.panes value 1: it is 2"), std::string::npos) << errors;
  EXPECT_NE(errors.find("line 9: expect dialog.presets items \"Custom\": its items are \"Standard\""),
            std::string::npos) << errors;
  EXPECT_NE(errors.find("line 10: expect no.such.control value 1: no control is named no.such.control"),
            std::string::npos) << errors;
  EXPECT_NE(errors.find("line 11: expect alerts 1: 0 alerts were shown"), std::string::npos) << errors;
  EXPECT_NE(errors.find("line 12: expect alert \"PIN\": no alert was shown"), std::string::npos) << errors;
  EXPECT_NE(errors.find("line 13: expect dialog.print focused yes: the keyboard focus is on no control"),
            std::string::npos) << errors;
  EXPECT_NE(errors.find("line 14: expect dialog.print items 1: dialog.print is not a popup, list or tab control"),
            std::string::npos) << errors;
  EXPECT_NE(errors.find("line 15: expect window \"Save\": the front window is \"Print\""), std::string::npos) << errors;
}

// Each of the seven actions cannot happen in this dialog, so each counts as a failure with a
// reason.
TEST_F(PrintDialog, ActionsThatCannotHappenAreFailures) {
  ASSERT_TRUE(Open(Config()));
  Play(
      "click dialog.copies.label\n"     /* inside the hidden pane */
      "select dialog.presets \"Custom\"\n"
      "select dialog.presets 5\n"
      "check dialog.print on\n"
      "type dialog.print \"x\"\n"
      "listclick dialog.panes 1\n"
      "tab 2\n");
  std::string errors = err();
  EXPECT_EQ(host().failures(), 7) << errors;
  EXPECT_NE(errors.find("line 1: click dialog.copies.label: dialog.copies.label ignores the user"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("line 2: select dialog.presets \"Custom\": dialog.presets has no item \"Custom\" (its items: "
                        "\"Standard\")"),
            std::string::npos) << errors;
  EXPECT_NE(errors.find("line 3: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("line 4: check dialog.print on: dialog.print is not a check box"), std::string::npos) << errors;
  EXPECT_NE(errors.find("line 5: type dialog.print \"x\": dialog.print is not an edit field"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("line 6: listclick dialog.panes 1: dialog.panes is not a list"), std::string::npos) << errors;
  // The tab action works on a control named tabs, which this dialog does not have.
  EXPECT_NE(errors.find("line 7: tab 2: no control is named tabs"), std::string::npos) << errors;
}

TEST_F(PrintDialog, PaneMenuShowsOnePaneAtATime) {
  ASSERT_TRUE(Open(Config()));
  // The dialog opens on the second pane, so the user pane is visible until another pane is
  // selected.
  Play(
      "expect dialog.userpane visible yes\n"
      "select dialog.panes \"Copies & Pages\"\n"
      "expect dialog.userpane visible no\n"
      "expect dialog.copies.label visible yes\n"
      "select dialog.panes 2\n"
      "expect dialog.userpane visible yes\n"
      "expect dialog.copies.label visible no\n");
  EXPECT_EQ(host().failures(), 0) << err();
}

// Printing writes the job options file and closes the dialog; a later action on the closed dialog
// is a failure.
TEST_F(PrintDialog, PrintWritesTheJobOptionsAndClosesTheDialog) {
  TempDir dir;
  HostConfig config = Config();
  config.optionsOut = dir.File("options");
  ASSERT_TRUE(Open(config));
  Play(
      "print\n"
      "expect dialog.print visible no\n"
      "click dialog.print\n");
  EXPECT_TRUE(host().dialogClosed());
  EXPECT_EQ(host().failures(), 1) << err();
  EXPECT_NE(err().find("line 3: click dialog.print: the dialog is closed"), std::string::npos) << err();

  std::string options = ReadFile(config.optionsOut);
  ASSERT_FALSE(options.empty());
  // The options file ends with a newline.
  EXPECT_EQ(options.back(), '\n');
  cups_option_t *parsed = nullptr;
  // The file is a CUPS option string; keys are looked up as written, with their type suffixes.
  int count = cupsParseOptions(options.c_str(), 0, &parsed);
  const char *collate = cupsGetOption("com.apple.print.PrintSettings.PMCopyCollate..b.", count, parsed);
  const char *destination = cupsGetOption("com.apple.print.PrintSettings.PMDestinationType..n.", count, parsed);
  EXPECT_STREQ(collate, "TRUE");
  EXPECT_STREQ(destination, "1");
  cupsFreeOptions(count, parsed);
}

// Cancel, Preview and Save As PDF each close the dialog without writing an options file.
TEST_F(PrintDialog, OnlyPrintMakesAJob) {
  for (const char *button : {"cancel", "preview", "pdf"}) {
    SCOPED_TRACE(button);
    TempDir dir;
    HostConfig config = Config();
    config.optionsOut = dir.File("options");
    ASSERT_TRUE(Open(config));
    Play(std::string(button) + "\n");
    EXPECT_TRUE(host().dialogClosed());
    EXPECT_EQ(host().failures(), 0) << err();
    EXPECT_FALSE(Exists(config.optionsOut));
  }
}

// A setting changed in one run must be read back from the ticket file by the next Open.
TEST_F(PrintDialog, KeepsTheTicketBetweenRuns) {
  TempDir dir;
  HostConfig config = Config();
  config.ticketFile = dir.File("settings.ticket");
  ASSERT_TRUE(Open(config));
  Play("pdf\n");  /* Save As PDF: the destination becomes a file */
  host().Finish();
  EXPECT_EQ(host().failures(), 0) << err();
  // Closed before reopening so the second Open reads the ticket from the file.
  Close();
  ASSERT_TRUE(Exists(config.ticketFile));
  ASSERT_TRUE(Open(config));
  CFNumberRef number = nullptr;
  ASSERT_EQ(
      PMTicketGetCFNumber(host().printSettings(), kPMTopLevel, kPMTopLevel, CFSTR(kPMDestinationTypeKey), &number),
      noErr);
  SInt32 destination = 0;
  CFNumberGetValue(number, kCFNumberSInt32Type, &destination);
  EXPECT_EQ(destination, kPMDestinationFile);
}

// A file that is no print settings ticket makes Open fail, the error names the file, and the file
// is left byte for byte as it was.
TEST_F(PrintDialog, RefusesAFileThatIsNoPrintSettingsTicketAndLeavesIt) {
  TempDir dir;
  /* A page format ticket in the file's place. */
  PMTicketRef pageFormat = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &pageFormat), noErr);
  ASSERT_EQ(PMTicketWriteXMLToFile(pageFormat, dir.File("page-format.ticket").c_str()), noErr);
  PMTicketRelease(pageFormat);
  /* Laid out by hand: a ticket written back would lose the blank lines. */
  std::ofstream(dir.File("page-format.ticket"), std::ios::app) << "\n\n";
  std::ofstream(dir.File("plist.ticket")) << "<plist><dict/></plist>\n";
  for (const char *name : {"page-format.ticket", "plist.ticket"}) {
    HostConfig config = Config();
    config.ticketFile = dir.File(name);
    const std::string before = ReadFile(config.ticketFile);
    EXPECT_FALSE(Open(config));
    Close();
    EXPECT_NE(err().find(config.ticketFile), std::string::npos) << err();
    EXPECT_EQ(ReadFile(config.ticketFile), before) << name;
  }
}

TEST_F(PrintDialog, RefusesAPaperThePrinterDoesNotHave) {
  // A named paper and two sizes each missing one side; each must make Open fail with a message
  // naming the paper.
  for (const char *paper : {"Tabloid", "0x842", "595x"}) {
    HostConfig config = Config();
    config.paper = paper;
    EXPECT_FALSE(Open(config)) << paper;
    EXPECT_NE(err().find(std::string("the paper \"") + paper + "\""), std::string::npos) << err();
  }
}

namespace {

// Counter shared by the handlers below; reset before each run that reads it.
int gHits = 0;

/* An extension's hook on the Print button: notes the press and lets the dialog go on. */
OSStatus PassingHitHandler(EventHandlerCallRef call, EventRef event, void *) {
  ++gHits;
  // Passing the event on lets the dialog's own Print handling run after this hook.
  return CallNextEventHandler(call, event);
}

/* A guard that keeps the click from the button. */
OSStatus StoppingClickHandler(EventHandlerCallRef, EventRef, void *) { return noErr; }

/* An extension's button that asks the user, as the PIN guard does. */
OSStatus AlertingHitHandler(EventHandlerCallRef, EventRef, void *) {
  SInt16 item = 0;
  // OK is the default button and Cancel the cancel button.
  AlertStdAlertParamRec param = {false, false, nullptr, kAlertDefaultOKText, kAlertDefaultCancelText, nullptr,
                                 kAlertStdAlertOKButton, kAlertStdAlertCancelButton, 0};
  // ConstStr255Param is a length-prefixed string: the leading byte gives the count of the 19
  // characters that follow.
  StandardAlert(kAlertCautionAlert, reinterpret_cast<ConstStr255Param>("\x13The PIN is invalid."), nullptr, &param,
                &item);
  // Stores which button answered the alert, so the test can tell which answer the script supplied.
  gHits = item;
  return noErr;
}

} // namespace

// Handlers installed after the dialog's own run before it, so an extension's hook sees the Print
// press first and a guard that stops the click keeps the dialog open.
TEST_F(PrintDialog, PrintsAfterTheHandlersInstalledAboveItsOwn) {
  static const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
  static const EventTypeSpec kClick[] = {{kEventClassControl, kEventControlClick}};
  for (bool stopClick : {false, true}) {
    SCOPED_TRACE(stopClick ? "click stopped" : "click passed");
    TempDir dir;
    HostConfig config = Config();
    config.optionsOut = dir.File("options");
    ASSERT_TRUE(Open(config));
    gHits = 0;
    EventHandlerRef hook = nullptr, guard = nullptr;
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(host().controls().print), PassingHitHandler, 1, kHit, nullptr,
                                  &hook), noErr);
    if (stopClick) {
      ASSERT_EQ(InstallEventHandler(GetControlEventTarget(host().controls().print), StoppingClickHandler, 1, kClick,
                                    nullptr, &guard), noErr);
    }
    Play("print\n");
    // With the click stopped no hit event occurs, the dialog stays open and no options file is
    // written.
    EXPECT_EQ(gHits, stopClick ? 0 : 1);
    EXPECT_EQ(host().dialogClosed(), !stopClick);
    EXPECT_EQ(Exists(config.optionsOut), !stopClick);
    EXPECT_EQ(host().failures(), 0) << err();
    // Removed before the next pass, whose Open creates a new dialog.
    RemoveEventHandler(hook);
    if (guard) RemoveEventHandler(guard);
  }
}

TEST_F(PrintDialog, AnswersAlertsFromTheScriptAndWritesThem) {
  static const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
  ASSERT_TRUE(Open(Config()));
  ControlRef help = nullptr;
  // The help button is the fourth sub-control of the button container.
  GetIndexedSubControl(host().controls().buttons, 4, &help);
  ASSERT_EQ(InstallEventHandler(GetControlEventTarget(help), AlertingHitHandler, 1, kHit, nullptr, nullptr), noErr);
  // answer queues a button number for the next alert; an alert with no answer queued takes its
  // default button.
  Play(
      "answer 2\n"
      "click dialog.help\n"
      "expect alerts 1\n"
      "expect alert \"PIN is\"\n"
      "click dialog.help\n"  /* no answer left: the default button */
      "expect alerts 2\n"
      "answer 1\n");       /* an answer left over is no error */
  // The second alert took the default OK button, item 1, and the handler stores the last answer.
  EXPECT_EQ(gHits, 1);
  EXPECT_EQ(host().failures(), 0) << err();
  // Each alert is written to the output with its kind, text, buttons and the answer given.
  EXPECT_EQ(out(),
            "alert (caution): \"The PIN is invalid.\" buttons [OK] [Cancel] answered 2 (Cancel)\n"
            "alert (caution): \"The PIN is invalid.\" buttons [OK] [Cancel] answered 1 (OK)\n");
}
