/*
 * LpstatStandInTest.cpp - the lpstat that answers for the chosen connection
 * without a CUPS server, as the extension runs it: "lpstat -s" through the shell.
 */
#include <PrintDialogHost/LpstatStandIn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

using PrintDialogHost::LpstatStandIn;

namespace {

// Runs lpstat through the shell's PATH lookup, as the extension does, and returns all of its
// standard output. The result is empty when the pipe cannot be opened.
std::string RunLpstat() {
  std::string output;
  FILE *pipe = popen("lpstat -s", "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

} // namespace

TEST(LpstatStandIn, AnswersWithADeviceOfTheChosenSchemeForTheQueue) {
  struct Case {
    const char *scheme;
    const char *device;
  } cases[] = {{"lpd", "lpd://192.0.2.20/Oxa_4860"},
               {"socket", "socket://"},
               {"ipp", "ipp://"},
               {"usb", "usb://"}};
  const std::string pathBefore = getenv("PATH") ? getenv("PATH") : "";
  for (const Case &c : cases) {
    std::string directory;
    {
      LpstatStandIn lpstat;
      std::string error;
      ASSERT_TRUE(lpstat.Install(c.scheme, "Oxa_4860", error)) << error;
      directory = std::string(getenv("PATH")).substr(0, std::string(getenv("PATH")).find(':'));
      std::string output = RunLpstat();
      // rfind at position 0 tests that the output starts with the default destination line.
      EXPECT_EQ(output.rfind("system default destination: Oxa_4860\n", 0), 0u) << output;
      EXPECT_NE(output.find(std::string("\ndevice for Oxa_4860: ") + c.device), std::string::npos) << output;
    }
    struct stat st;
    // Leaving the scope must remove the directory and restore PATH exactly.
    EXPECT_NE(stat(directory.c_str(), &st), 0) << directory << " is left behind";
    EXPECT_EQ(getenv("PATH") ? getenv("PATH") : "", pathBefore);
  }
}

TEST(LpstatStandIn, RefusesAnUnknownSchemeAndChangesNothing) {
  const std::string pathBefore = getenv("PATH") ? getenv("PATH") : "";
  LpstatStandIn lpstat;
  std::string error;
  // An unknown scheme fails, names the scheme in the error, and leaves PATH untouched.
  EXPECT_FALSE(lpstat.Install("serial", "Oxa_4860", error));
  EXPECT_NE(error.find("serial"), std::string::npos);
  EXPECT_EQ(getenv("PATH") ? getenv("PATH") : "", pathBefore);
}
