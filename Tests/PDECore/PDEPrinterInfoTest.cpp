// The facts the plug-in gathers before it builds the pane: model, system
// version, printer name, TCP/IP connection (from a stand-in "lpstat -s"),
// paper size and orientation.

#include <CoreFoundation/OxaCFTesting.h>
#include <CoreServices/Gestalt.h>
#include <HIToolbox/OxaToolkit.h>
#include <gtest/gtest.h>

#include <string>

#include "PDECore.h"
#include "PDECoreTestSupport.h"
#include "PDEUtilities.h"

namespace {

// Each test gets a fresh context under system version 0x1028, which lies in the 0x1020–0x102F
// range that the version test below treats as 10.2, and the context is released afterwards.
class PrinterInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The version is read when it is asked for, not when the context is made. The 10.1 test
    // changes it after SetUp and still finds 0x1015 in macOSXversion, so a test can override this
    // default before the call it checks.
    OxaSetSystemVersion(0x1028);
    context_ = OxaCreateContext();
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { OxaReleaseContext(context_); }

  // Shortcut to the printer facts in the fixture's context; it is valid only between SetUp and
  // TearDown.
  OxaPrinterInfo &printerInfo() { return context_->customContext->printerInfo; }

  OxaContext context_ = nullptr;
};

TEST_F(PrinterInfoTest, TheSixModelsAreKnownByTheirExactNames) {
  // With empty lpstat output the connection check finds no device line, so only the model name
  // decides each case.
  FakeLpstat lpstat("");
  struct Case {
    const char *makeAndModel;
    OSStatus status;
    bool isTavrinQuessel;
  };
  // Only the six exact names succeed. A lowercase or uppercase maker, a trailing space or an
  // unlisted number returns status 1 with isTavrinQuessel false, so the match is neither
  // case-folded nor trimmed.
  const Case cases[] = {
      {"Oxa 4810", 0, true},  {"Oxa 4820", 0, true},  {"Oxa 4830", 0, false}, {"Oxa 4840", 0, true},
      {"Oxa 4850", 0, false}, {"Oxa 4860", 0, true},  {"oxa 4860", 1, false}, {"OXA 4810", 1, false},
      {"Oxa 4830 ", 1, false}, {"Oxa 4870", 1, false},
  };
  for (const Case &c : cases) {
    PrinterDescription printer;
    printer.makeAndModel = c.makeAndModel;
    // Every case uses the same 4860 PPD, so only makeAndModel differs between cases.
    printer.ppdPath = ProjectPPD("Oxa 4860");
    TestSession session(printer);
    // Each case creates and releases its own context instead of reusing the fixture's, so a flag
    // set for one model cannot carry into the next.
    OxaContext context = OxaCreateContext();
    EXPECT_EQ(GetOSAndPrinterInformation(session.session(), context, nullptr), c.status) << c.makeAndModel;
    EXPECT_EQ(context->customContext->printerInfo.isTavrinQuessel, c.isTavrinQuessel) << c.makeAndModel;
    OxaReleaseContext(context);
  }
}

TEST_F(PrinterInfoTest, SystemVersionsFrom101To102AreSupported) {
  struct Case {
    SInt32 version;
    bool is102;
    bool supported;
  };
  // The pairs straddle each boundary. 0x100F is just below support, 0x1010 and 0x102F are its ends
  // and 0x1030 is just past them; is102 turns on at 0x1020.
  const Case cases[] = {
      {0x100F, false, false}, {0x1010, false, true}, {0x101F, false, true},
      {0x1020, true, true},   {0x102F, true, true},  {0x1030, true, false},
  };
  for (const Case &c : cases) {
    OxaSetSystemVersion(c.version);
    // Each output starts at the opposite of the expected value, so a passing check proves the
    // function wrote it.
    Boolean is102 = !c.is102;
    Boolean supported = !c.supported;
    EXPECT_EQ(IsMacOS102(&is102), noErr);
    EXPECT_EQ(IsMacOSXSupported(&supported), noErr);
    EXPECT_EQ(is102, c.is102) << std::hex << c.version;
    EXPECT_EQ(supported, c.supported) << std::hex << c.version;
  }
}

TEST_F(PrinterInfoTest, OnSystem102TheQueueNamePaperAndOrientationAreTaken) {
  FakeLpstat lpstat("");
  PrinterDescription printer;
  printer.queue = "Office";
  // The paper string is width x height. The expectations show 595 kept as the width and 842 as the
  // height even with landscape set, so the size is not swapped for orientation.
  printer.paper = "595x842";
  printer.orientation = kPMLandscape;
  TestSession session(printer);
  ASSERT_EQ(GetOSAndPrinterInformation(session.session(), context_, nullptr), noErr);
  // Page size and orientation reach the context through this separate call, made after the printer
  // information.
  ASSERT_EQ(SetOrientationPageInContext(context_, session.session()), noErr);
  EXPECT_EQ(UTF8(printerInfo().printerName), "Office");
  EXPECT_EQ(printerInfo().macOSXversion, 0x1028);
  EXPECT_EQ(context_->customContext->heightPage, 842.0);
  EXPECT_EQ(context_->customContext->widthPage, 595.0);
  EXPECT_EQ(context_->customContext->orientationPage, kPMLandscape);
}

TEST_F(PrinterInfoTest, APageFormatWithoutThePaperRectangleIsRefused) {
  FakeLpstat lpstat("");
  PrinterDescription printer;
  printer.paper = "";
  TestSession session(printer);
  // Without a paper rectangle GetPaperSize returns -30876, and GetOSAndPrinterInformation passes
  // that same status up instead of succeeding.
  EXPECT_EQ(GetPaperSize(session.session(), context_), -30876);
  EXPECT_EQ(GetOSAndPrinterInformation(session.session(), context_, nullptr), -30876);
}

TEST_F(PrinterInfoTest, OnSystem101ThePrinterNameIsTheDialogsPrinterPopupChoice) {
  // 0x1015 lies below 0x1020, so the 10.1 path is taken.
  OxaSetSystemVersion(0x1015);
  // Lpstat would call it an LPD printer; before 10.2 nobody asks it.
  FakeLpstat lpstat("device for Oxa_4860: lpd://printer/queue\n");
  TestSession session(PrinterDescription{});

  // The dialog's layout: the printer popup is sub-control 2 of the user pane's grandparent.
  Rect bounds = {0, 0, 400, 600};
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window), noErr);
  ControlRef dialog = nullptr;
  ControlRef label = nullptr;
  ControlRef printerPopup = nullptr;
  ControlRef paneContainer = nullptr;
  ControlRef userPane = nullptr;
  Rect small = {0, 0, 20, 100};
  ASSERT_EQ(CreateUserPaneControl(window, &bounds, 0, &dialog), noErr);
  ASSERT_EQ(CreateStaticTextControl(window, &small, CFSTR("Printer:"), nullptr, &label), noErr);
  ASSERT_EQ(CreatePopupButtonControl(window, &small, nullptr, 0, false, 0, 0, 0, &printerPopup), noErr);
  ASSERT_EQ(CreateUserPaneControl(window, &bounds, 0, &paneContainer), noErr);
  ASSERT_EQ(CreateUserPaneControl(window, &bounds, 0, &userPane), noErr);
  // Label, popup and container go into the dialog in that order, which makes the popup its second
  // sub-control. The user pane sits inside the container, so the dialog is its grandparent.
  for (ControlRef control : {label, printerPopup, paneContainer}) ASSERT_EQ(EmbedControl(control, dialog), noErr);
  ASSERT_EQ(EmbedControl(userPane, paneContainer), noErr);
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
  AppendMenuItemTextWithCFString(menu, CFSTR("Oxa 4860 (Office)"), 0, 0, nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("Oxa 4860 (Caf\u00e9)"), 0, 0, nullptr);
  SetControlPopupMenuHandle(printerPopup, menu);
  SetControlMaximum(printerPopup, 2);
  // Value 2 picks the second menu item, whose text, with its non-ASCII character, must come back
  // unchanged as the printer name.
  SetControlValue(printerPopup, 2);

  // The user pane is passed here, unlike the nullptr in the other tests, because on 10.1 the popup
  // is reached by walking up from it.
  EXPECT_EQ(GetOSAndPrinterInformation(session.session(), context_, userPane), noErr);
  EXPECT_EQ(UTF8(printerInfo().printerName), "Oxa 4860 (Caf\u00e9)");
  EXPECT_EQ(printerInfo().macOSXversion, 0x1015);
  EXPECT_FALSE(printerInfo().isTCPIPPrinter);
  DisposeWindow(window);
}

// The queue is an LPD printer when "lpstat -s" lists it with an lpd device exactly once.
TEST_F(PrinterInfoTest, OnlyOneLpdDeviceLineForTheQueueMakesATCPIPPrinter) {
  struct Case {
    const char *what;
    std::string output;
    bool isTCPIPPrinter;
  };
  // A socket device for another queue, mixed in to show that lines for other queues are ignored.
  const std::string other = "device for Lab: socket://10.0.0.9:9100\n";
  // Only exactly one lpd line for the full queue name counts. A second identical line, a name with
  // an extra prefix or suffix, or any other scheme leaves the printer not TCP/IP.
  const Case cases[] = {
      {"lpd", "system default destination: Lab\n" + other + "device for Oxa_4860: lpd://10.0.0.7/queue\n", true},
      {"lpd with a port and options", "device for Oxa_4860: lpd://10.0.0.7:515/q?snmp=false\n" + other, true},
      {"socket", "device for Oxa_4860: socket://10.0.0.7:9100\n", false},
      {"ipp", "device for Oxa_4860: ipp://10.0.0.7/ipp/print\n", false},
      {"usb", "device for Oxa_4860: usb://Oxa/4860?serial=42\n", false},
      {"the lpd line twice", "device for Oxa_4860: lpd://10.0.0.7/q\ndevice for Oxa_4860: lpd://10.0.0.7/q\n", false},
      {"only a longer queue name", "device for Oxa_4860_2: lpd://10.0.0.7/q\n", false},
      {"its own line and a longer name", "device for Oxa_4860_2: lpd://10.0.0.8/q\ndevice for Oxa_4860: lpd://10.0.0.7/q\n",
       true},
      {"only a queue ending in its name", "device for Lab_Oxa_4860: lpd://10.0.0.7/q\n", false},
      {"nothing", "", false},
      {"no queues", "no system default destination\n", false},
  };
  for (const Case &c : cases) {
    FakeLpstat lpstat(c.output);
    TestSession session(PrinterDescription{});
    printerInfo().isTCPIPPrinter = !c.isTCPIPPrinter;
    EXPECT_EQ(GetConnectionType(session.session(), context_), noErr) << c.what;
    EXPECT_EQ(printerInfo().isTCPIPPrinter, c.isTCPIPPrinter) << c.what;
    // The check must leave no temporary files behind, whatever the output was.
    EXPECT_EQ(lpstat.TemporaryFilesListing(), "") << c.what;
  }
}

TEST_F(PrinterInfoTest, ALineAcrossTheBlockBoundaryIsFoundOnce) {
  const std::string line = "device for Oxa_4860: lpd://10.0.0.7/queue\n";
  // The line starts anywhere from well before to just after offset 1024, and a third block follows.
  for (size_t start = 990; start <= 1030; start++) {
    std::string output;
    while (output.size() < start) output += "device for Lab: socket://10.0.0.9:9100\n";
    output.resize(start - 1);
    output += "\n" + line + std::string(1500, '#') + "\n";
    FakeLpstat lpstat(output);
    TestSession session(PrinterDescription{});
    EXPECT_EQ(GetConnectionType(session.session(), context_), noErr) << start;
    EXPECT_TRUE(printerInfo().isTCPIPPrinter) << "line at " << start;
  }
}

TEST_F(PrinterInfoTest, WithoutLpstatThePrinterIsNotATCPIPPrinter) {
  // PATH and TMPDIR both point at an empty directory. lpstat cannot be found, and any temporary
  // file would land here, so the empty listing shows that none was left.
  TemporaryDirectory empty;
  ScopedEnvironment path("PATH", empty.path());
  ScopedEnvironment tmpdir("TMPDIR", empty.path());
  TestSession session(PrinterDescription{});
  // The flag is set true first, so a false result proves the call cleared it.
  printerInfo().isTCPIPPrinter = true;
  EXPECT_EQ(GetConnectionType(session.session(), context_), noErr);
  EXPECT_FALSE(printerInfo().isTCPIPPrinter);
  EXPECT_EQ(empty.Listing(), "");
}

TEST_F(PrinterInfoTest, AnUnreadableLpstatOutputFailsTheConnectionTest) {
  TemporaryDirectory directory;
  // 18 is the length of the prefix "device for Q: lpd:". A path that does not exist gives -9780.
  EXPECT_EQ(GetConnectionTypeAuxiliary((directory.path() + "/missing").c_str(), "device for Q: lpd:", 18,
                                       context_->customContext),
            -9780);
  EXPECT_EQ(GetConnectionTypeAuxiliary(directory.path().c_str(), "device for Q: lpd:", 18, context_->customContext),
            -9780);  // a directory opens but cannot be read
}

// Two tabs, each an item pane holding a content pane with two edit fields. The second tab is
// shown, and after OxaOpen the focus must be in that tab's second field.
TEST_F(PrinterInfoTest, OpenPutsTheFocusInTheVisibleTab) {
  Rect bounds = {0, 0, 300, 400};
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window), noErr);
  ControlRef tabs = nullptr;
  ASSERT_EQ(CreateTabsControl(window, &bounds, 0, 0, 2, nullptr, &tabs), noErr);
  ControlRef edits[2][2] = {};
  for (int tab = 0; tab < 2; tab++) {
    ControlRef item = nullptr;
    ControlRef content = nullptr;
    ASSERT_EQ(CreateUserPaneControl(window, &bounds, 0, &item), noErr);
    ASSERT_EQ(CreateUserPaneControl(window, &bounds, 0, &content), noErr);
    ASSERT_EQ(EmbedControl(item, tabs), noErr);
    ASSERT_EQ(EmbedControl(content, item), noErr);
    for (ControlRef &edit : edits[tab]) {
      Rect field = {10, 10, 30, 200};
      ASSERT_EQ(CreateEditTextControl(window, &field, CFSTR(""), false, false, nullptr, &edit), noErr);
      ASSERT_EQ(EmbedControl(edit, content), noErr);
    }
  }
  SetControlMaximum(tabs, 2);
  SetControlValue(tabs, 2);
  ShowWindow(window);
  // OxaOpen finds the tabs through the context, so they must be stored before it is called.
  context_->customContext->tabControl = tabs;

  EXPECT_EQ(OxaOpen(context_), noErr);
  ControlRef focus = nullptr;
  EXPECT_EQ(GetKeyboardFocus(window, &focus), noErr);
  EXPECT_EQ(focus, edits[1][1]);
  // Close pairs with the Open above and comes before the window that holds the controls is
  // disposed.
  EXPECT_EQ(OxaClose(context_), noErr);
  DisposeWindow(window);
}

}  // namespace
