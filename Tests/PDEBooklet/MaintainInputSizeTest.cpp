// The printer's paper sizes and custom page size range as read from PPDs, and
// the decision whether a booklet keeps the document's page size, and on
// which sheet.

#include <CoreFoundation/OxaCFTesting.h>
#include <CoreServices/Gestalt.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PDEBooklet.h"
#include "PDEContextTest.h"
#include "PDECoreTestSupport.h"
#include "PDEUtilities.h"

namespace {

// Reads the length byte, then that many bytes, ignoring anything past the length.
std::string PascalText(ConstStringPtr pascal) { return std::string(reinterpret_cast<const char *>(pascal + 1), pascal[0]); }

// Width and height are in points.
struct Paper {
  const char *name;
  SInt32 width;
  SInt32 height;
};

// The papers of a context, as "name width x height".
std::vector<std::string> Papers(const PPDPaperDimensionInfo &papers) {
  // Each paper becomes one string, such as "A4 595x842", so a whole list compares in one assertion
  // and shows readably on failure.
  std::vector<std::string> list;
  for (SInt32 i = 0; i < papers.numberOfPapersSizes; i++)
    list.push_back(PascalText(papers.paperName[i]) + " " + std::to_string(papers.widthArray[i]) + "x" +
                   std::to_string(papers.heightArray[i]));
  return list;
}

class PaperDimensionTest : public PDEContextTest {
 protected:
  // Opens a session on the given PPD with no paper chosen, makes a fresh context in context_, and
  // fills that context's paper sizes and custom range from the PPD.
  OSStatus Read(const std::string &ppd) {
    PrinterDescription printer;
    printer.ppdPath = ppd;
    printer.paper = "";
    TestSession session(printer);
    context_ = OxaCreateContext();
    return SetContextForPaperDimensionFromPPD(context_, session.session());
  }
  OxaPrinterInfo &info() { return context_->customContext->printerInfo; }
};

TEST_F(PaperDimensionTest, ThePrintersPapersAndCustomRangeComeInPPDOrder) {
  ASSERT_EQ(Read(ProjectPPD("Oxa 4860")), noErr);
  // The last entry's name is used just as the PPD gives it.
  EXPECT_EQ(Papers(info().paperDimensions),
            (std::vector<std::string>{"A3 842x1191", "A4 595x842", "A5 420x595", "B4 729x1032", "B5 516x729",
                                      "Letter 612x792", "Legal 612x1008", "elevenbyseventeen 792x1224",
                                      "210x340 595x964"}));
  EXPECT_EQ(info().minCustomPageWidth, 288);
  EXPECT_EQ(info().maxCustomPageWidth, 864);
  EXPECT_EQ(info().minCustomPageHeight, 420);
  EXPECT_EQ(info().maxCustomPageHeight, 1296);
}

TEST_F(PaperDimensionTest, APPDWithoutCustomSizeKeepsItsPapersInWholePoints) {
  ASSERT_EQ(Read(OXA_TEST_FIXTURES "/NoCustomSize.ppd"), noErr);
  EXPECT_EQ(Papers(info().paperDimensions), (std::vector<std::string>{"A4 595x842", "Wide 700x1000"}));
  // A maximum of 0 means the PPD offers no custom size.
  EXPECT_EQ(info().maxCustomPageWidth, 0);
  EXPECT_EQ(info().maxCustomPageHeight, 0);
}

TEST_F(PaperDimensionTest, APPDWithoutPapersStillGivesItsCustomRange) {
  ASSERT_EQ(Read(OXA_TEST_FIXTURES "/NoPaperDimension.ppd"), noErr);
  EXPECT_EQ(info().paperDimensions.numberOfPapersSizes, 0);
  EXPECT_EQ(info().minCustomPageWidth, 100);
  EXPECT_EQ(info().maxCustomPageWidth, 1000);
  EXPECT_EQ(info().minCustomPageHeight, 200);
  EXPECT_EQ(info().maxCustomPageHeight, 2000);
}

TEST_F(PaperDimensionTest, APrinterWithoutItsPPDFailsTheReading) {
  // The read fails, and the context is left with no papers.
  EXPECT_NE(Read(OXA_TEST_FIXTURES "/missing.ppd"), noErr);
  EXPECT_EQ(info().paperDimensions.numberOfPapersSizes, 0);
}

// A context holding papers and a custom range, for the decision alone.
class MaintainDecisionTest : public ::testing::Test {
 protected:
  // Releases the context that the member initializer below creates for each test.
  void TearDown() override { OxaReleaseCustomContext(context_); }
  void SetPapers(const std::vector<Paper> &papers) {
    PPDPaperDimensionInfo &info = context_->printerInfo.paperDimensions;
    info.numberOfPapersSizes = static_cast<SInt32>(papers.size());
    // Each array gets one extra slot. calloc zeroes every slot, so any name past the count has
    // length 0.
    info.widthArray = static_cast<SInt32 *>(calloc(papers.size() + 1, sizeof(SInt32)));
    info.heightArray = static_cast<SInt32 *>(calloc(papers.size() + 1, sizeof(SInt32)));
    info.paperName = static_cast<Str255 *>(calloc(papers.size() + 1, sizeof(Str255)));
    for (size_t i = 0; i < papers.size(); i++) {
      info.widthArray[i] = papers[i].width;
      info.heightArray[i] = papers[i].height;
      info.paperName[i][0] = static_cast<UInt8>(strlen(papers[i].name));
      memcpy(info.paperName[i] + 1, papers[i].name, strlen(papers[i].name));
    }
  }
  void SetCustomRange(SInt32 minWidth, SInt32 maxWidth, SInt32 minHeight, SInt32 maxHeight) {
    context_->printerInfo.minCustomPageWidth = minWidth;
    context_->printerInfo.maxCustomPageWidth = maxWidth;
    context_->printerInfo.minCustomPageHeight = minHeight;
    context_->printerInfo.maxCustomPageHeight = maxHeight;
  }
  // "decision sheet" for a page, the name buffer starting with leftovers.
  std::string Decide(double width, double height) {
    // The keyed sheet must be about as wide as the page is tall and about twice as tall as the
    // page is wide. A 595 x 842 page needs about 842 x 1190.
    context_->widthPage = width;
    context_->heightPage = height;
    SInt32 decision = -1;
    Str255 name;
    // The name starts as the 5-byte Pascal string "stale", and decision starts at -1. This shows
    // whether the check clears or leaves each of them.
    memcpy(name, "\005stale", 6);
    EXPECT_EQ(CheckMaintainInputSize(context_, &decision, name), noErr);
    return std::to_string(decision) + " " + PascalText(name);
  }

  OxaCustomContext context_ = OxaCreateCustomContext();
};

TEST_F(MaintainDecisionTest, StandardPagesGoOnTheFixedSheetWhateverThePPDHolds) {
  SetPapers({{"Bigger", 842, 1190}});
  const struct {
    double width, height;
    const char *expected;
  } cases[] = {
      {595, 842, "1 A3"},   {420, 595, "1 A4"},   {297, 420, "1 A5"},
      {516, 729, "1 B4"},   {363, 516, "1 B5"},   {612, 792, "1 elevenbyseventeen"},
      {396, 612, "1 Letter"}, {481, 595, "1 210x340"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Decide(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST_F(MaintainDecisionTest, APPDPaperMatchesWithinTwoPointsAndTheFirstMatchWins) {
  SetPapers({{"Narrow", 700, 900}, {"Sheet1", 842, 1191}, {"Sheet2", 843, 1190}, {"Edge", 1002, 1402}});
  // Narrow fails at once, since its 700 width is far from 841.9. Sheet2 would also match (1.1 and
  // 0.6 away), so the PPD order decides.
  EXPECT_EQ(Decide(595.3, 841.9), "1 Sheet1");  // |1190.6 - 1191| = 0.4, |841.9 - 842| = 0.1: both match, first wins
  // The two-point bound is inclusive.
  EXPECT_EQ(Decide(700, 1000), "1 Edge");       // 1400 and 1000 lie exactly 2.0 away
  EXPECT_EQ(Decide(700, 999.99), "0 ");         // 2.01 away
  // A page of 842 x 595 needs a sheet of about 595 x 1684, and no paper is near that.
  EXPECT_EQ(Decide(842, 595), "0 ");            // the orientation plays no part: a landscape A4 has no sheet
}

TEST_F(MaintainDecisionTest, TheCustomRangeTakesPagesStrictlyInside) {
  SetPapers({{"A3", 842, 1191}});
  SetCustomRange(288, 1000, 432, 1200);
  // A 500 x 700 page needs a 700 x 1000 sheet. Both lie inside 288–1000 and 432–1200, so the
  // result is 2 with the name "Custom". The PPD's A3 is 142 points too wide to match.
  EXPECT_EQ(Decide(500, 700), "2 Custom");
  SetCustomRange(288, 1000, 432, 1000);  // twice the width is the maximum itself
  EXPECT_EQ(Decide(500, 700), "0 ");
  SetCustomRange(700, 1000, 432, 1200);  // the height is the minimum itself
  EXPECT_EQ(Decide(500, 700), "0 ");
}

TEST_F(MaintainDecisionTest, WithoutPapersOrRangeOnlyTheFixedTableKeepsTheSize) {
  // A fresh context has no papers and a zero range. Only the fixed table matches here, and a miss
  // gives 0 with the name cleared to empty.
  EXPECT_EQ(Decide(595, 842), "1 A3");
  EXPECT_EQ(Decide(500, 700), "0 ");
}

TEST_F(MaintainDecisionTest, TheFixedTableAloneLeavesTheNameUntouchedWithoutAMatch) {
  context_->widthPage = 500;
  context_->heightPage = 700;
  SInt32 decision = -1;
  Str255 name;
  memcpy(name, "\005stale", 6);
  // The fixed-table check on its own sets decision to 0 on a miss, but keeps the old name, unlike
  // CheckMaintainInputSize above.
  EXPECT_EQ(CheckMaintainInputSizeForStandardToStandard(context_, &decision, name), noErr);
  EXPECT_EQ(decision, 0);
  EXPECT_EQ(PascalText(name), "stale");
}

} // namespace
