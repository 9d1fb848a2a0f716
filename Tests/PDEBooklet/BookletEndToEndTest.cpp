// A booklet chosen in pdehost and printed through deptfilter, as the printer
// would print it (rendered by Ghostscript): pages in booklet order on A3
// sheets when the A4 pages keep their size, with the custom media type in the
// job's setup.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DestinationTestSupport.h"

namespace {

// Each rendered side's page numbers ("PAGE n" texts) and its size in points.
struct Side {
  std::multiset<int> pages;
  std::pair<int, int> size;
};

std::vector<Side> Render(const std::string &job) {
  WriteFile("/tmp/job.ps", job);
  std::vector<Side> sides;
  std::string text = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=/tmp/side-%d.txt /tmp/job.ps";
  std::string picture = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pngmono -r36 -sOutputFile=/tmp/side-%d.png /tmp/job.ps";
  EXPECT_EQ(system(text.c_str()), 0);
  EXPECT_EQ(system(picture.c_str()), 0);
  static const std::regex pageNumber("PAGE ([0-9]+)");
  for (int n = 1; FileExists("/tmp/side-" + std::to_string(n) + ".txt"); n++) {
    Side side;
    std::string content = ReadFile("/tmp/side-" + std::to_string(n) + ".txt");
    for (auto m = std::sregex_iterator(content.begin(), content.end(), pageNumber); m != std::sregex_iterator(); ++m)
      side.pages.insert(std::stoi((*m)[1]));
    // 36 dpi: the picture's pixels are half the points.
    std::string png = ReadFile("/tmp/side-" + std::to_string(n) + ".png");
    auto number = [&png](size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    if (png.size() > 24)
      side.size = {number(16) * 2, number(20) * 2};
    sides.push_back(side);
  }
  return sides;
}

TEST(BookletEndToEnd, ABookletChosenInTheDialogPrintsAsThatBooklet) {
  RunResult dialog = RunPdehost("4860",
                                "select booklet.layout \"Left to right\"\n"
                                "check booklet.maintain on\n"
                                "tab 3\n"
                                "type cmt.edit \"Linen_90\"\nclick cmt.add\n"
                                "tab 2\nselect mediatype \"Linen_90\"\n"
                                "print\n",
                                {"--options-out", "/tmp/options"});
  ASSERT_EQ(dialog.status, 0) << Describe(dialog);

  RunResult job = ::Run(DEPTFILTER_PATH, {"42", "tester", "Report", "1", ReadFile("/tmp/options")},
                      OXA_FILTER_FIXTURES "/a4-5-pages.ps");
  ASSERT_EQ(job.status, 0) << job.err;
  std::string setup = job.out.substr(job.out.find("%%BeginSetup"), job.out.find("%%EndSetup") - job.out.find("%%BeginSetup"));
  EXPECT_NE(setup.find("%%BeginFeature: *MediaType Linen_90\n"), std::string::npos) << setup;
  EXPECT_NE(setup.find("/Duplex true /Tumble true"), std::string::npos) << setup;

  // Five pages make a booklet of two sheets: four sides, two pages (or blanks) on each, every page once.
  std::vector<Side> sides = Render(job.out);
  ASSERT_EQ(sides.size(), 4u);
  std::multiset<int> printed;
  for (const Side &side : sides) {
    EXPECT_LE(side.pages.size(), 2u);
    EXPECT_EQ(side.size, (std::pair<int, int>{842, 1190})) << "the A4 pages keep their size on A3";
    printed.insert(side.pages.begin(), side.pages.end());
  }
  EXPECT_EQ(printed, (std::multiset<int>{1, 2, 3, 4, 5}));
  // Saddle-stitch order over eight pages, 6 to 8 blank: (8 | 1), (2 | 7), (6 | 3), (4 | 5).
  EXPECT_EQ(sides[0].pages, (std::multiset<int>{1}));
  EXPECT_EQ(sides[1].pages, (std::multiset<int>{2}));
  EXPECT_EQ(sides[2].pages, (std::multiset<int>{3}));
  EXPECT_EQ(sides[3].pages, (std::multiset<int>{4, 5}));
}

} // namespace
