/*
 * ExtensionLifeCycleTest.cpp - the dialog drives an extension as the system
 * dialog does: a recording extension (Fixtures/RecordingPDE) writes each call
 * it gets, and fails the one a test names.
 */
#include "DialogTestSupport.h"
#include "PdehostSandbox.h"

#include <PrintDialogHost/DialogHost.h>

#include <HIToolbox/OxaToolkit.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace PrintDialogHost;

namespace {

// Each test gets a private directory, and the recording extension appends the calls it gets to the
// file "calls" in it.
class ExtensionLifeCycle : public DialogTest {
 protected:
  void SetUp() override {
    // The extension reads both variables again at each call. The failure variable is cleared so
    // that none comes in from the environment.
    setenv("RECORDING_PDE_LOG", File("calls").c_str(), 1);
    unsetenv("RECORDING_PDE_FAIL");
  }
  void TearDown() override {
    // The host ends first, while RECORDING_PDE_LOG is still set, so the calls made as it ends
    // (Terminate, Release) are still logged.
    DialogTest::TearDown();
    unsetenv("RECORDING_PDE_LOG");
    unsetenv("RECORDING_PDE_FAIL");
  }

  std::string File(const std::string &name) const { return dir_.File(name); }

  /* The dialog with the recording extension. */
  static HostConfig Config(SInt32 system = 0x1028) {
    // The qualified name reaches the free Config of DialogTestSupport, which this static member
    // hides.
    HostConfig config = ::Config(system);
    config.bundle = RECORDING_PDE_BUNDLE;
    return config;
  }

  std::string Read(const std::string &name) const { return ReadFile(File(name)); }

  TempDir dir_;
};

} // namespace

TEST_F(ExtensionLifeCycle, RunsEveryCallInTheSystemDialogsOrder) {
  // Both system values must give the very same sequence of calls.
  for (SInt32 system : {0x1028, 0x1015}) {
    SCOPED_TRACE(system);
    // The extension appends to the log, so the previous pass's calls are removed first.
    remove(File("calls").c_str());
    HostConfig config = Config(system);
    config.optionsOut = File("options");
    ASSERT_TRUE(Open(config));
    Play(
        "expect dialog.panes items \"Copies & Pages\" \"Recording Options\"\n"
        "select dialog.panes 1\n"
        "expect recording.check visible no\n"
        "select dialog.panes 2\n"
        "check recording.check on\n"
        "sync ticket\n"
        "print\n");
    EXPECT_TRUE(host().dialogClosed());
    host().Finish();
    EXPECT_EQ(host().failures(), 0) << err();
    Close();
    // Sync 1 is the load that Initialize makes itself. Each pane switch gives Close or Open. The
    // two Sync 0 come from the script's sync ticket and then from print.
    EXPECT_EQ(Read("calls"),
              "Factory\nPrologue\nInitialize grandparent=root\nSync 1\nOpen\nClose\nOpen\nSync 0\nSync 0\nClose\n"
              "Terminate\nRelease\n");
    // The check box value 1 that Sync stored reaches the options file under the name
    // RecordingChecked..n..
    EXPECT_NE(Read("options").find("RecordingChecked..n.=1"), std::string::npos) << Read("options");
    // Every window must be gone once the host is closed.
    EXPECT_EQ(OxaToolkit::WindowCount(), 0u);
  }
}

TEST_F(ExtensionLifeCycle, AnExtensionThatCannotStartLeavesTheDialogWithoutItsPane) {
  for (const char *failing : {"Prologue", "Initialize"}) {
    SCOPED_TRACE(failing);
    remove(File("calls").c_str());
    // Prologue fails before it makes a context, and Initialize fails after one exists. The two
    // cases differ only in Terminate.
    setenv("RECORDING_PDE_FAIL", failing, 1);
    ASSERT_TRUE(Open(Config()));
    Play(
        "expect dialog.panes items \"Copies & Pages\"\n"
        "expect dialog.copies.label visible yes\n"
        "print\n");
    host().Finish();
    // The failed start counts as exactly one failure, although the dialog itself opens and prints.
    EXPECT_EQ(host().failures(), 1) << err();
    EXPECT_NE(err().find(std::string("the dialog extension's ") + failing + " failed (status -4242)"),
              std::string::npos) << err();
    std::string calls = Read("calls");
    EXPECT_EQ(calls.find("Open"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("Sync 0"), std::string::npos) << calls;
    /* A context that was made is given back. */
    EXPECT_EQ(calls.find("Terminate") != std::string::npos, std::string(failing) == "Initialize") << calls;
    // Release is expected in both cases, because the factory made the interface either way.
    EXPECT_NE(calls.find("Release"), std::string::npos) << calls;
    Close();  /* before the next run starts its calls anew */
  }
}

TEST_F(ExtensionLifeCycle, PrintThatCannotStoreThePaneMakesNoJobAndKeepsTheDialog) {
  // The value must equal the exact text Sync logs for a store, "Sync " followed by 0.
  setenv("RECORDING_PDE_FAIL", "Sync 0", 1);
  HostConfig config = Config();
  config.optionsOut = File("options");
  ASSERT_TRUE(Open(config));
  Play(
      "print\n"
      "expect window \"Print\"\n"
      "cancel\n");
  // Print fails and the dialog stays open, so the script's cancel is what closes it.
  EXPECT_EQ(host().failures(), 1) << err();
  EXPECT_NE(err().find("Print: the dialog extension could not store the pane into the ticket (status -4242); "
                       "nothing was printed"),
            std::string::npos) << err();
  EXPECT_TRUE(host().dialogClosed());
  struct stat st;
  // When the store failed, no options file may exist.
  EXPECT_NE(stat(config.optionsOut.c_str(), &st), 0);
}

TEST_F(ExtensionLifeCycle, TheTicketFileBringsTheExtensionsSettingsBack) {
  HostConfig config = Config();
  config.ticketFile = File("settings.ticket");
  // The three runs share one ticket file. The cancelled change is not kept, the previewed one is
  // kept, and the third dialog shows it.
  for (const char *script : {"expect recording.check value 0\ncheck recording.check on\ncancel\n",
                             "expect recording.check value 0\ncheck recording.check on\npreview\n",
                             "expect recording.check value 1\n"}) {
    SCOPED_TRACE(script);
    ASSERT_TRUE(Open(config));
    Play(script);
    host().Finish();
    EXPECT_EQ(host().failures(), 0) << err();
  }
}

TEST_F(ExtensionLifeCycle, WritesTheExtensionsSummary) {
  ASSERT_TRUE(Open(Config()));
  Play("check recording.check on\n");
  host().WriteSummary();
  EXPECT_EQ(out(), "Record: On\n");
  // The failure takes effect from the next call, with the same dialog still open.
  setenv("RECORDING_PDE_FAIL", "GetSummaryText", 1);
  host().WriteSummary();
  EXPECT_EQ(host().failures(), 1);
  EXPECT_NE(err().find("the dialog extension gave no summary (status -4242)"), std::string::npos) << err();
}

TEST_F(ExtensionLifeCycle, MakesRoomForAPaneLargerThanItSaid) {
  ASSERT_TRUE(Open(Config()));
  const DialogControls &c = host().controls();
  Rect pane, area, print, content;
  GetControlBounds(c.userPane, &pane);
  GetControlBounds(c.paneArea, &area);
  GetControlBounds(c.print, &print);
  GetWindowBounds(c.window, kWindowContentRgn, &content);
  // 250 is the height Initialize gives the pane, not the 100 that Prologue reports. The pane area
  // and window must grow to hold it, with the Print button below the area and inside the window.
  EXPECT_EQ(pane.bottom - pane.top, 250);
  EXPECT_GE(area.bottom, pane.bottom);
  EXPECT_GE(area.right, pane.right);
  EXPECT_GT(print.top, area.bottom);
  EXPECT_LE(print.bottom, content.bottom - content.top);
  EXPECT_LE(print.right, content.right - content.left);
  Play("print\n");
  EXPECT_TRUE(host().dialogClosed());
}
