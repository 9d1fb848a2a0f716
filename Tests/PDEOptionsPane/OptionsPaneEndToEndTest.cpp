// From the dialog to the printer: the options that pdehost's Print writes,
// with a job that CUPS's pstops prepared for them, go through deptfilter as
// CUPS would run it, and the printer gets what the filter defines for them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "OptionsPaneTestSupport.h"
#include "PDESyncCUPSFilterConstants.h"

namespace {

// Single quotes for the shell.
std::string Quoted(const std::string &text)
{
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

const char kJob[] = "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n"
                    "%%Page: 1 1\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (One) show showpage\n"
                    "%%Page: 2 2\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (Two) show showpage\n"
                    "%%EOF\n";

} // namespace

TEST(OptionsPaneEndToEnd, PrintedChoicesReachThePrinterThroughTheFilter)
{
  struct Case {
    const char *model, *connection, *orientation;
    const char *staple, *outputBin;
    bool pjl;
  } cases[] = {
      {"4850", "usb", "2", "*StapleLocation TopLeftLandscape", "*OutputBin FaceUp", false},
      {"4860", "lpd", "1", "*StapleLocation TopLeftPortrait", "*OutputBin FaceUp", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.connection);
    PdehostSandbox box;
    remove(kPDEDestinationFilePath);
    PdehostResult r = box.Run({"--ppd", ModelPPD(c.model), "--connection", c.connection, "--orientation",
                               c.orientation, "--options-out", box.File("options")},
                              "select staple 2\nselect outputbin 3\nprint\n");
    ASSERT_EQ(r.status, 0) << r.Describe();
    std::string options = ReadFile(box.File("options"));
    options.erase(options.find_last_not_of('\n') + 1);
    // Print has left the side file for the filter.
    struct stat sideFile;
    ASSERT_EQ(stat(kPDEDestinationFilePath, &sideFile), 0);

    std::ofstream(box.File("job.ps")) << kJob;
    std::string pstops = "PPD=" + Quoted(ModelPPD(c.model)) + " " CUPS_PSTOPS_PATH " 7 tester report 1 " +
                         Quoted(options) + " <" + Quoted(box.File("job.ps")) + " >" + Quoted(box.File("cups.ps")) +
                         " 2>/dev/null";
    ASSERT_EQ(std::system(pstops.c_str()), 0) << pstops;
    std::string prepared = ReadFile(box.File("cups.ps"));
    ASSERT_NE(prepared.find(std::string("%%BeginFeature: ") + c.staple), std::string::npos) << prepared;
    ASSERT_NE(prepared.find(std::string("%%BeginFeature: ") + c.outputBin), std::string::npos) << prepared;

    std::string filter = DEPTFILTER_PATH " 7 tester report 1 " + Quoted(options) + " " + Quoted(box.File("cups.ps")) +
                         " >" + Quoted(box.File("printer.out")) + " 2>" + Quoted(box.File("filter.err"));
    ASSERT_EQ(std::system(filter.c_str()), 0) << filter << "\n" << ReadFile(box.File("filter.err"));
    std::string printed = ReadFile(box.File("printer.out"));
    // The filter has taken the side file.
    EXPECT_NE(stat(kPDEDestinationFilePath, &sideFile), 0);
    if (c.pjl) {
      // A network printer gets the job inside PJL: the universal exit, the job's lines, the job, the exit.
      const std::string exit = "\x1b%-12345X";
      EXPECT_EQ(printed.rfind(exit + "@PJL", 0), 0u) << printed;
      EXPECT_EQ(printed.substr(printed.size() - exit.size()), exit) << printed;
      EXPECT_NE(printed.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + prepared), std::string::npos) << printed;
    } else {
      // Any other printer gets the job as CUPS prepared it.
      EXPECT_EQ(printed, prepared);
    }
  }
}
