/*
 * Builds the 4860 dialog config and parsed scripts for the tests. It also lets a DialogTest reopen
 * its host with emptied output and error streams.
 */
#include "DialogTestSupport.h"

using namespace PrintDialogHost;

HostConfig Config(SInt32 system) {
  HostConfig config;
  config.ppd = OXA_PPD_DIR "/Oxa4860.ppd";
  config.model = "Oxa 4860";
  config.queue = "Oxa_4860";
  config.paper = "A4";
  config.systemVersion = system;
  return config;
}

std::vector<Command> Script(const std::string &text) {
  std::istringstream in(text);
  std::vector<Command> commands;
  std::string error;
  EXPECT_TRUE(ParseScript(in, commands, error)) << error;
  return commands;
}

testing::AssertionResult DialogTest::Open(const HostConfig &config) {
  // The old host is destroyed before the streams are emptied, so anything it writes while ending
  // is dropped rather than kept with the new dialog's output.
  host_.reset();
  out_.str("");
  err_.str("");
  host_.emplace(config, out_, err_);
  if (host_->Start()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << err_.str();
}
