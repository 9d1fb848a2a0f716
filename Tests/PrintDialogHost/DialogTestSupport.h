/*
 * DialogTestSupport.h - helpers of the tests that run the print dialog in
 * their own process: the dialog of the project's 4860, scripts, and a test
 * that opens dialogs and keeps what they write.
 */
#ifndef DIALOG_TEST_SUPPORT_H
#define DIALOG_TEST_SUPPORT_H

#include <PrintDialogHost/DialogHost.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

/* The dialog of an Oxa 4860 on the queue Oxa_4860 with A4 paper, on the
   given system, without an extension. */
PrintDialogHost::HostConfig Config(SInt32 system = 0x1028);

/* The commands of a script; one that does not parse fails the test. */
std::vector<PrintDialogHost::Command> Script(const std::string &text);

/* A test that opens print dialogs, one at a time, and keeps what the open
   one wrote to its standard output and error. */
class DialogTest : public testing::Test {
 protected:
  void TearDown() override { Close(); }

  /* Opens the dialog of config, after closing the one still open; fails
     with the dialog's errors when it does not start. */
  testing::AssertionResult Open(const PrintDialogHost::HostConfig &config);
  /* Plays script in the open dialog. */
  void Play(const std::string &script) { host_->Run(Script(script)); }
  /* Ends the dialog's host, as the program's end does; what it wrote stays. */
  void Close() { host_.reset(); }

  PrintDialogHost::DialogHost &host() { return *host_; }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }

 private:
  std::ostringstream out_, err_;
  std::optional<PrintDialogHost::DialogHost> host_;
};

#endif
