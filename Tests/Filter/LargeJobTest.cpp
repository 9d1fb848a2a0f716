// Jobs larger than the filter's stream buffers, with markers at irregular
// offsets: the large buffers must not change a byte of what goes out.

#include "CUPSFilterMain.h"
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace {

const char kLayout[] = "com.apple.print.PrintSettings.OxaQuorvellaLayout..n.";
const char kMediaType[] = "com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType";
const char kNetworkPrinter[] = "com.apple.print.PrintSettings.OxaQuorvellaIsTCPIPPrinter";

// A job of several stream buffers whose pages differ in length, so that page
// markers fall on every kind of boundary.
std::string MakeLargeJob(int pages)
{
  std::string job = MakeJob({.pages = pages});
  for (int page = 1; page <= pages; page++) {
    std::string marker = "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    size_t at = job.find(marker);
    std::string padding = "%" + std::string(static_cast<size_t>(page * 389 % 1500), '.') + "\n";
    job.insert(at + marker.size(), padding);
  }
  EXPECT_GT(job.size(), 3 * kFilterStreamBufferSize);
  return job;
}

FilterRun RunJob(const Options &options, const std::string &job)
{
  WriteSideFile(SideFile("", "", "", ""));
  return RunFilter({{"42", "jdoe", "large job", "1", DialogOptions(options)}, {}}, job);
}

// The body of page n: what follows its own "%%Page:" line, up to the next
// page's marker or the trailer.
std::string PageBody(const std::string &job, int page)
{
  size_t marker = job.find("\n%%Page: " + std::to_string(page) + " ");
  size_t start = job.find('\n', marker + 1) + 1;
  size_t end = job.find("\n%%Page: ", start);
  if (end == std::string::npos)
    end = job.find("\n%%Trailer", start);
  return job.substr(start, end - start);
}

}  // namespace

TEST(LargeJob, PassThroughAndMediaTypeKeepEveryOtherByte)
{
  const std::string job = MakeLargeJob(150);

  FilterRun run = RunJob({}, job);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == job) << "pass-through output differs";

  // The job's own media type section is replaced up to its end marker.
  run = RunJob({{kMediaType, "Glossy"}}, job);
  ASSERT_EQ(run.status, 0) << run.err;
  size_t begin = job.find("\n%%BeginFeature: *MediaType ");
  size_t end = job.find("\n%%EndFeature", begin);
  std::string expected =
    job.substr(0, begin) + "\n%%BeginFeature: *MediaType Glossy\n/MediaType (Glossy) def" + job.substr(end);
  EXPECT_TRUE(run.out == expected) << "media type output differs";

  // Between the PJL blocks, which go through the output stream while the
  // job's runs go past it.
  run = RunJob({{kNetworkPrinter, "1"}}, job);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string enter = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
  const size_t at = run.out.find(enter) + enter.size();
  ASSERT_GT(at, enter.size());
  EXPECT_EQ(run.out.rfind("\x1B%-12345X@PJL", 0), 0u);
  EXPECT_TRUE(run.out.compare(at, job.size(), job) == 0) << "the job is not whole after the opening block";
  EXPECT_EQ(run.out.substr(at + job.size()), "\r\n\x1B%-12345X");
}

TEST(LargeJob, BookletHoldsEveryPageBodyOnceInSaddleStitchOrder)
{
  const int pages = 150;
  const std::string job = MakeLargeJob(pages);
  FilterRun run = RunJob({{kLayout, "2"},
                          {"com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.", "595"},
                          {"com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.", "842"}},
                         job);
  ASSERT_NE(run.out, job);
  ASSERT_EQ(run.status, 0) << run.err;

  // Left to right: sheet s holds N-2s and 2s+1 on its front, 2s+2 and
  // N-2s-1 on its back; pages past the end are blank halves.
  const int sheets = (pages + 3) / 4;
  const int logicalPages = 4 * sheets;
  size_t cursor = 0;
  for (int sheet = 0; sheet < sheets; sheet++) {
    const int order[4] = {logicalPages - 2 * sheet, 2 * sheet + 1, 2 * sheet + 2, logicalPages - 2 * sheet - 1};
    for (int half = 0; half < 4; half++) {
      if (half % 2 == 0) {
        int side = 2 * sheet + half / 2 + 1;
        std::string comment = "\n%%Page: " + std::to_string(side) + " " + std::to_string(side) + "\n";
        cursor = run.out.find(comment, cursor);
        ASSERT_NE(cursor, std::string::npos) << "side " << side;
      }
      if (order[half] > pages)
        continue;
      const std::string body = PageBody(job, order[half]);
      size_t at = run.out.find(body, cursor);
      ASSERT_NE(at, std::string::npos) << "page " << order[half] << " on sheet " << sheet;
      // Nothing but placement code between the side's start and the body.
      ASSERT_EQ(run.out.find("(PAGE ", cursor), run.out.find("(PAGE ", at)) << "page " << order[half];
      cursor = at + body.size();
    }
  }
  EXPECT_EQ(run.out.find("\n%%Page: " + std::to_string(2 * sheets + 1) + " "), std::string::npos);
  EXPECT_NE(run.out.find("\n%%Trailer", cursor), std::string::npos);
}
