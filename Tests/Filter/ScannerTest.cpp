// The PostScript stream scanner on real files: the landmarks it finds are
// checked against plain string searches of the same text.

#include "CUPSFilterMain.h"
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace {

// Runs the filter's PostScript scanner on text written to a temporary copy and checks each offset
// it records against a plain std::string search of the same text. ScanText writes the text, resets
// the offsets with InitOffsets, calls GetAllOffsetsInPSStream on the path and captures what it
// prints to standard error, so each test can check status, offsets and message together. Find
// returns -1 for an absent pattern, the value the tests expect for landmarks the scanner did not
// find. Insert and Padding build variants of a MakeJob job by splicing text in after a known
// marker.
struct Scan {
  int status;
  BookletPSStreamOffsets offsets;
  std::string err;
};

// Each call writes into a fresh directory, so a scan never reads the copy of an earlier case.
Scan ScanText(const std::string &text)
{
  std::string path = MakeTemporaryDirectory() + "/copy.ps";
  WriteFile(path, text);
  Scan scan;
  InitOffsets(&scan.offsets);
  // Capture covers only the scanner call; GetCapturedStderr also ends the capture, so the next
  // ScanText can start its own.
  testing::internal::CaptureStderr();
  scan.status = GetAllOffsetsInPSStream(path.c_str(), &scan.offsets);
  scan.err = testing::internal::GetCapturedStderr();
  return scan;
}

// The cast gives the int32_t type of the offset fields, so results compare directly with them.
int32_t Find(const std::string &text, const std::string &pattern, size_t from = 0)
{
  size_t at = text.find(pattern, from);
  return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

// Takes the text by value and returns the changed copy, so calls nest, each inserting into the
// result of the inner one.
std::string Insert(std::string text, const std::string &after, const std::string &what)
{
  size_t at = text.find(after);
  EXPECT_NE(at, std::string::npos) << after;
  return text.insert(at + after.size(), what);
}

// Builds a comment line of exactly length bytes: '%' first, '\n' last, dots between. Padding(2) is
// "%\n", Padding(1) is just "\n", and zero gives nothing, so shift 0 leaves the job unchanged.
std::string Padding(size_t length)
{
  if (length == 0)
    return "";
  std::string line(length, '.');
  line[0] = '%';
  line[length - 1] = '\n';
  return line;
}

}  // namespace

TEST(Scanner, FindsEveryLandmarkWhereverBlockBoundariesFall)
{
  const std::string job = MakeJob({.pages = 3});
  // Padding in the setup and in the first page moves every marker across the
  // boundaries of the 1024-byte blocks of each search.
  for (size_t shift = 0; shift <= 1040; shift += 1) {
    // The same padding goes into the setup and into the first page, so landmarks in the setup move
    // by shift and those after the first page marker by twice that. Since shift runs over more
    // than 1024 bytes, every marker's offset crosses a block boundary somewhere in the loop.
    std::string text = Insert(Insert(job, "%%BeginSetup\n", Padding(shift)), "%%Page: 1 1\n", Padding(shift));
    Scan scan = ScanText(text);
    ASSERT_EQ(scan.status, 0) << "shift " << shift << ": " << scan.err;
    const BookletPSStreamOffsets &o = scan.offsets;
    // The first feature is whichever setup feature comes first; the search for the second one
    // starts one byte past it.
    int32_t first = Find(text, "\n%%BeginFeature: *");
    ASSERT_EQ(o.offsetFirstPSCommand, Find(text, "\n/ShowPageNumber")) << shift;
    // The generated job has no showpage redefinition, so the two-up offset must stay -1 at every
    // shift.
    ASSERT_EQ(o.offset2UPShowpagePSCommand, -1);
    ASSERT_EQ(o.offsetPPDFirstBeginFeaturePSCommand, first) << shift;
    ASSERT_EQ(o.offsetPPDFirstEndFeaturePSCommand, Find(text, "\n%%EndFeature")) << shift;
    ASSERT_EQ(o.offsetPPDSecondBeginFeaturePSCommand, Find(text, "\n%%BeginFeature: *", first + 1)) << shift;
    int32_t duplex = Find(text, "\n%%BeginFeature: *Duplex ");
    ASSERT_EQ(o.offsetPPDDuplexBeginFeaturePSCommand, duplex) << shift;
    ASSERT_EQ(o.offsetPPDDuplexEndFeaturePSCommand, Find(text, "\n%%EndFeature", duplex)) << shift;
    int32_t mediaType = Find(text, "\n%%BeginFeature: *MediaType ");
    ASSERT_EQ(o.offsetPPDMediaTypeBeginFeaturePSCommand, mediaType) << shift;
    ASSERT_EQ(o.offsetPPDMediaTypeEndFeaturePSCommand, Find(text, "\n%%EndFeature", mediaType)) << shift;
    int32_t pageSize = Find(text, "\n%%BeginFeature: *PageSize ");
    ASSERT_EQ(o.offsetPPDPageSizeBeginFeaturePSCommand, pageSize) << shift;
    ASSERT_EQ(o.offsetPPDPageSizeEndFeaturePSCommand, Find(text, "\n%%EndFeature", pageSize)) << shift;
    // The array holds each page marker followed by the trailer, one entry more than there are
    // pages, and its last entry equals offsetTrailer.
    std::vector<int32_t> pages = {Find(text, "\n%%Page: 1"), Find(text, "\n%%Page: 2"), Find(text, "\n%%Page: 3"),
                                  Find(text, "\n%%Trailer")};
    ASSERT_EQ(o.offsetPagesArray, pages) << shift;
    ASSERT_EQ(o.offsetTrailer, pages.back());
  }
}

TEST(Scanner, HeaderEndsAtLastNewlineBeforeFirstCommand)
{
  std::string header = "%!PS-Adobe-3.0\n%%Title: two comment lines\n\n\n";
  // The header is 15 + 27 + 2 = 44 bytes, so the expected offset is 43. That is the newline just
  // before /ShowPageNumber, the same newline-led convention as the searches in the first test.
  Scan scan = ScanText(header + MakeJob({}).substr(MakeJob({}).find("/ShowPageNumber")));
  ASSERT_EQ(scan.status, 0) << scan.err;
  // The newline that ends the second empty line.
  EXPECT_EQ(scan.offsets.offsetFirstPSCommand, static_cast<int32_t>(header.size()) - 1);
}

TEST(Scanner, FindsShowpageRedefinitionOfTwoUpJob)
{
  std::string redefinition = "\nuserdict/ESPshowpage/showpage load put\nuserdict/showpage{}put";
  std::string text = Insert(MakeJob({}), "%%BeginProlog", redefinition);
  Scan scan = ScanText(text);
  ASSERT_EQ(scan.status, 0) << scan.err;
  // The redefinition starts with a newline and comes before every other command, so both offsets
  // point to that leading newline.
  EXPECT_EQ(scan.offsets.offset2UPShowpagePSCommand, Find(text, redefinition));
  EXPECT_EQ(scan.offsets.offsetFirstPSCommand, Find(text, redefinition));
}

TEST(Scanner, CountsOnlyFeaturesInsideTheSetup)
{
  // A feature section inside a page is none of the setup's, also when it lies
  // in the same block as the setup's end.
  std::string pageSizeInPage = "%%BeginFeature: *PageSize A5\n<</PageSize [420 595]>>setpagedevice\n%%EndFeature\n";
  // The setup holds only Resolution and Duplex. A PageSize section right after the first page
  // marker must not count as the setup's, and no MediaType is found.
  Scan scan = ScanText(Insert(MakeJob({.features = {"Resolution 600dpi", "Duplex None"}}), "%%Page: 1 1\n",
                              pageSizeInPage));
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.offsets.offsetPPDPageSizeBeginFeaturePSCommand, -1);
  EXPECT_EQ(scan.offsets.offsetPPDPageSizeEndFeaturePSCommand, -1);
  EXPECT_EQ(scan.offsets.offsetPPDMediaTypeBeginFeaturePSCommand, -1);

  // The same page feature far from the setup's end.
  scan = ScanText(Insert(Insert(MakeJob({.features = {"Resolution 600dpi", "Duplex None"}}), "%%Page: 1 1\n",
                                Padding(1500)),
                         "%%Page: 1 1\n", pageSizeInPage));
  // With 1500 bytes of padding in front, the page feature lies more than a block away from the
  // setup's end, so the other search path is checked.
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.offsets.offsetPPDPageSizeBeginFeaturePSCommand, -1);
}

TEST(Scanner, FailsWithFewerThanTwoSetupFeatures)
{
  std::string pageFeature = "%%BeginFeature: *Duplex None\n<</Duplex false>>setpagedevice\n%%EndFeature\n";
  struct Case {
    const char *what;
    std::string text;
  };
  const Case cases[] = {
    {"one feature", MakeJob({.pages = 6, .features = {"PageSize A4"}})},
    {"one feature, a second in the first page",
     Insert(MakeJob({.pages = 6, .features = {"PageSize A4"}}), "%%Page: 1 1\n", pageFeature)},
    {"no feature, one in the first page", Insert(MakeJob({.pages = 6, .features = {}}), "%%Page: 1 1\n", pageFeature)},
  };
  for (const Case &c : cases) {
    Scan scan = ScanText(c.text);
    // In each case at most one feature lies before the first page, since a feature inside a page
    // does not count. The failure shows in the status alone, with nothing written to standard
    // error.
    EXPECT_EQ(scan.status, kFilterFeaturesMissing) << c.what;
    EXPECT_EQ(scan.err, "") << c.what;
  }
}

TEST(Scanner, FailsOnCopiesTooShortOrWithoutCommands)
{
  struct Case {
    const char *what;
    std::string text;
    const char *err;
  };
  std::string job = MakeJob({.pages = 1});
  const Case cases[] = {
    {"less than a block after the first feature", job.substr(0, job.find("%%Page: 1")),
     "ERROR: unable to read from the print file - "},
    {"only comments", "%!PS-Adobe-3.0\n%%Title: nothing\n%%EOF\n", ""},
    {"empty", "", ""},
  };
  // Each case fails with kFilterFileError. Only the copy cut before the first page prints, and the
  // whole captured output must equal that one message; an empty or comment-only copy prints
  // nothing.
  for (const Case &c : cases) {
    Scan scan = ScanText(c.text);
    EXPECT_EQ(scan.status, kFilterFileError) << c.what;
    EXPECT_EQ(scan.err, c.err) << c.what;
  }
}

TEST(Scanner, ClosesPageArrayWithTrailersOrEndOfCopy)
{
  // Without a trailer the end of the copy closes the last page.
  std::string text = MakeJob({.pages = 3, .trailer = false});
  Scan scan = ScanText(text);
  ASSERT_EQ(scan.status, 0) << scan.err;
  // Three pages without a trailer give four entries; the fourth is the copy's size, which
  // offsetTrailer also takes.
  ASSERT_EQ(scan.offsets.offsetPagesArray.size(), 4u);
  EXPECT_EQ(scan.offsets.offsetPagesArray.back(), static_cast<int32_t>(text.size()));
  EXPECT_EQ(scan.offsets.offsetTrailer, static_cast<int32_t>(text.size()));

  // Two trailers near the end both enter the array; the first is the trailer.
  text = MakeJob({.pages = 3}) + "%%Trailer\n%%EOF\n";
  scan = ScanText(text);
  ASSERT_EQ(scan.status, 0) << scan.err;
  // An extra trailer adds a fifth entry after the first trailer, while offsetTrailer keeps the
  // first.
  ASSERT_EQ(scan.offsets.offsetPagesArray.size(), 5u);
  EXPECT_EQ(scan.offsets.offsetTrailer, Find(text, "\n%%Trailer"));
  EXPECT_EQ(scan.offsets.offsetPagesArray[4], Find(text, "\n%%Trailer", scan.offsets.offsetTrailer + 1));
}
