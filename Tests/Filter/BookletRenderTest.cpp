// Booklets as a printer sees them: Ghostscript renders each sheet side of the
// filter's output, and the page numbers must show up in the right halves.

#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace filtertest;

namespace {

// Page numbers in the first and second half of one sheet side; 0 is blank.
struct Side {
  int first, second;
  bool operator==(const Side &other) const { return first == other.first && second == other.second; }
};

std::ostream &operator<<(std::ostream &stream, const Side &side)
{
  return stream << "(" << side.first << " | " << side.second << ")";
}

// Runs Ghostscript on the job; returns each output page's text with coordinates.
std::vector<std::string> RenderText(const std::string &job)
{
  std::string directory = MakeTemporaryDirectory();
  WriteFile(directory + "/job.ps", job);
  // Coordinates in points, whatever resolution the job's setup asks for.
  std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r72 -dFIXEDRESOLUTION -sDEVICE=txtwrite -dTextFormat=0 "
                        "-sOutputFile=" +
                        directory + "/side-%d.txt " + directory + "/job.ps";
  EXPECT_EQ(system(command.c_str()), 0) << command;
  std::vector<std::string> sides;
  // txtwrite writes one file per output page through %d, counting from 1. Reading stops at the
  // first number that has no file.
  for (int n = 1; FileExists(directory + "/side-" + std::to_string(n) + ".txt"); n++)
    sides.push_back(ReadFile(directory + "/side-" + std::to_string(n) + ".txt"));
  return sides;
}

// The sheet is A4 portrait; the first half of a side lies in its upper part.
Side ReadSide(const std::string &text)
{
  Side side{0, 0};
  // Group 1 is the second bbox number, the span's vertical coordinate, and group 2 is its body.
  // The lazy [\s\S]*? ends each match at its own </span>.
  static const std::regex span(R"re(<span bbox="[0-9.-]+ ([0-9.-]+) [^"]*"[^>]*>([\s\S]*?)</span>)re");
  // Each character's text sits in a c attribute, and joining them rebuilds the span's text.
  static const std::regex character(R"re(c="([^"]*)")re");
  for (auto match = std::sregex_iterator(text.begin(), text.end(), span); match != std::sregex_iterator(); ++match) {
    std::string content;
    const std::string body = (*match)[2];
    for (auto c = std::sregex_iterator(body.begin(), body.end(), character); c != std::sregex_iterator(); ++c)
      content += (*c)[1];
    // rfind at position 0 is a prefix test, so spans that do not start with "PAGE " are skipped.
    if (content.rfind("PAGE ", 0) != 0)
      continue;
    // stoi reads the digits after "PAGE " and stops at the first non-digit.
    int page = std::stoi(content.substr(5));
    // 421 is half of the 842-point page height passed in the dialog options. A span above it
    // counts toward the first half.
    int &half = std::stod((*match)[1]) > 421 ? side.first : side.second;
    half = half == 0 ? page : -1;  // -1: two pages in one half
  }
  return side;
}

std::string BookletJob(int pages, const char *layout, bool network)
{
  WriteSideFile(SideFile("booklet", "jdoe", "", ""));
  // The first four arguments are the CUPS job id, user, title and copies, followed by the options.
  // The page is 595 by 842 points, and network only switches the TCP/IP option between "0" and
  // "1".
  FilterRun run = RunFilter(
    {{"42", "jdoe", "title", "1",
      DialogOptions({{"com.apple.print.PrintSettings.OxaQuorvellaIsTCPIPPrinter", network ? "1" : "0"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaLayout..n.", layout},
                     {"com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.", "595"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.", "842"}})},
     {}},
    MakeJob({.pages = pages}));
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

}  // namespace

TEST(BookletRender, PagesLandInSaddleStitchOrder)
{
  struct Case {
    int pages;
    const char *layout;
    std::vector<Side> sides;
  };
  // With layout "2", four pages make one sheet: 4 and 1 on the front, 2 and 3 on the back. Layout
  // "3" expects the same pages with the halves of every side swapped. Halves left over after the
  // pages run out are blank (0).
  const Case cases[] = {
    {1, "2", {{0, 1}, {0, 0}}},
    {4, "2", {{4, 1}, {2, 3}}},
    {5, "2", {{0, 1}, {2, 0}, {0, 3}, {4, 5}}},
    {9, "2", {{0, 1}, {2, 0}, {0, 3}, {4, 9}, {8, 5}, {6, 7}}},
    {1, "3", {{1, 0}, {0, 0}}},
    {4, "3", {{1, 4}, {3, 2}}},
    {5, "3", {{1, 0}, {0, 2}, {3, 0}, {5, 4}}},
    {9, "3", {{1, 0}, {0, 2}, {3, 0}, {9, 4}, {5, 8}, {7, 6}}},
  };
  for (const Case &c : cases) {
    // Every case runs with and without the network option and must give the same sides.
    for (bool network : {false, true}) {
      std::vector<Side> sides;
      for (const std::string &text : RenderText(BookletJob(c.pages, c.layout, network)))
        sides.push_back(ReadSide(text));
      EXPECT_EQ(sides, c.sides) << c.pages << " pages, layout " << c.layout << (network ? ", in PJL" : "");
    }
  }
}

TEST(BookletRender, SetupAsksForDuplexTumble)
{
  std::string out = BookletJob(4, "2", false);
  // Only the text from %%BeginSetup up to %%EndSetup is searched.
  std::string setup = out.substr(out.find("%%BeginSetup"), out.find("%%EndSetup") - out.find("%%BeginSetup"));
  EXPECT_NE(setup.find("%%BeginFeature: *Duplex DuplexTumble\n<< /Duplex true /Tumble true >>setpagedevice\n"
                       "%%EndFeature\n"),
            std::string::npos)
    << setup;
  // No Duplex false may remain beside the tumble request.
  EXPECT_EQ(setup.find("/Duplex false"), std::string::npos) << setup;
  EXPECT_NE(setup.find("%%BeginFeature: *Resolution 600dpi"), std::string::npos) << setup;
}

TEST(BookletRender, MaintainedA4PagesAskForA3)
{
  // Renders at 36 dpi to monochrome PNG and reads each page's size from its header.
  auto sheetSizes = [](const std::string &job) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/job.ps", job);
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pngmono -r36 -sOutputFile=" + directory +
                          "/side-%d.png " + directory + "/job.ps";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    // Width and height from each picture's header, in points (36 dpi: pixels × 2,
    // rounded up to even numbers).
    std::vector<std::pair<int, int>> sizes;
    for (int n = 1; FileExists(directory + "/side-" + std::to_string(n) + ".png"); n++) {
      std::string png = ReadFile(directory + "/side-" + std::to_string(n) + ".png");
      // Reads a 4-byte big-endian number. In a PNG the IHDR width sits at byte 16 and the height
      // at byte 20, after the 8-byte signature and the chunk's length and type.
      auto number = [&png](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
      };
      // At 36 dpi one pixel is 2 points. A4's 595 points become 298 pixels, hence 596, and 842
      // points become 421 pixels, hence 842.
      sizes.emplace_back(number(16) * 2, number(20) * 2);
    }
    return sizes;
  };

  WriteSideFile(SideFile("", "", "", ""));
  FilterRun run = RunFilter(
    {{"42", "jdoe", "title", "1",
      DialogOptions({{"com.apple.print.PrintSettings.OxaQuorvellaLayout..n.", "2"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaMaintain..n.", "1"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaCheckMaintain..n.", "1"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaMaintainPageName", "A3"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.", "595"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.", "842"}})},
     {}},
    MakeJob({.pages = 4}));
  ASSERT_EQ(run.status, 0) << run.err;
  using Sizes = std::vector<std::pair<int, int>>;
  // With the maintain options the sheet is A3, 842 by 1190 points, while the plain booklet stays
  // on A4 sheets.
  EXPECT_EQ(sheetSizes(run.out), (Sizes{{842, 1190}, {842, 1190}}));
  EXPECT_EQ(sheetSizes(BookletJob(4, "2", false)), (Sizes{{596, 842}, {596, 842}}));

  // The pages keep their size: text as large as on the original page.
  std::vector<std::string> sides = RenderText(run.out);
  ASSERT_EQ(sides.size(), 2u);
  // Only the first side is checked for text whose size starts with 48.
  EXPECT_NE(sides[0].find("size=\"48"), std::string::npos) << sides[0];
}

TEST(BookletRender, JobPreparedByCupsPstopsIsImposed)
{
  // CUPS's pstops puts the printer's features into the setup, in the order
  // of the PPD, each inside its own stopped context.
  std::string directory = MakeTemporaryDirectory();
  // The job is made with an empty features list before pstops adds the PPD's features to its
  // setup.
  WriteFile(directory + "/job.ps", MakeJob({.pages = 5, .features = {}}));
  // pstops gets the fixture PPD through the PPD variable and the option MediaType=Thick, and its
  // stderr is discarded.
  std::string command = std::string("PPD=") + FILTER_FIXTURES_DIR + "/four-features.ppd " + CUPS_PSTOPS_PATH +
                        " 42 jdoe title 1 'MediaType=Thick' <" + directory + "/job.ps >" + directory +
                        "/cups.ps 2>/dev/null";
  ASSERT_EQ(system(command.c_str()), 0) << command;
  std::string cupsJob = ReadFile(directory + "/cups.ps");
  // The pstops output must contain a Duplex None feature for the filter to replace.
  ASSERT_NE(cupsJob.find("%%BeginFeature: *Duplex None"), std::string::npos);

  WriteSideFile(SideFile("", "", "", ""));
  FilterRun run = RunFilter(
    {{"42", "jdoe", "title", "1",
      DialogOptions({{"com.apple.print.PrintSettings.OxaQuorvellaLayout..n.", "2"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType", "Recycled"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.", "595"},
                     {"com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.", "842"}})},
     {}},
    cupsJob);
  ASSERT_EQ(run.status, 0) << run.err;
  // Everything before %%EndSetup is searched, header included.
  std::string setup = run.out.substr(0, run.out.find("%%EndSetup"));
  // The tumble request must sit inside pstops's own wrapping, "[{" through "} stopped
  // cleartomark".
  EXPECT_NE(setup.find("[{\n%%BeginFeature: *Duplex DuplexTumble\n<< /Duplex true /Tumble true >>setpagedevice\n"
                       "%%EndFeature\n} stopped cleartomark"),
            std::string::npos)
    << setup;
  EXPECT_NE(setup.find("[{\n%%BeginFeature: *MediaType Recycled\n/MediaType (Recycled) def\n%%EndFeature\n"),
            std::string::npos)
    << setup;
  EXPECT_EQ(setup.find("/Duplex false"), std::string::npos) << setup;
  // The Recycled media type from the dialog must replace the Thick one given to pstops.
  EXPECT_EQ(setup.find("(Thick)"), std::string::npos) << setup;

  std::vector<Side> sides;
  for (const std::string &text : RenderText(run.out))
    sides.push_back(ReadSide(text));
  // Five pages give the same four sides as the five-page layout "2" case above.
  EXPECT_EQ(sides, (std::vector<Side>{{0, 1}, {2, 0}, {0, 3}, {4, 5}}));
}
