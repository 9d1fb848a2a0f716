// The booklet writer on an output that stops taking bytes part way.

#include "CUPSFilterBooklet.h"
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace filtertest;

namespace {

// An output that refuses one write, the one that reaches failAt bytes, and
// takes everything else: what follows the failure shows whether the writer
// went on.
struct FlakyOutput {
  size_t failAt;
  bool failed = false;
  std::string accepted;

  static ssize_t Write(void *cookie, const char *bytes, size_t size)
  {
    auto *output = static_cast<FlakyOutput *>(cookie);
    if (!output->failed && output->accepted.size() + size > output->failAt) {
      output->failed = true;
      return -1;
    }
    output->accepted.append(bytes, size);
    return static_cast<ssize_t>(size);
  }
};

}  // namespace

TEST(BookletWriter, FirstFailedWriteEndsThePageSequence)
{
  std::string copy = MakeTemporaryDirectory() + "/copy.ps";
  WriteFile(copy, MakeJob({.pages = 9}));
  BookletPSStreamOffsets offsets;
  InitOffsets(&offsets);
  ASSERT_EQ(GetAllOffsetsInPSStream(copy.c_str(), &offsets), 0);

  PDEUserSettings settings = {};
  settings.BookletLayout = "2";
  settings.BookletMaintain = "0";
  settings.BookletCheckMaintain = "0";
  settings.BookletPageWidth = "595";
  settings.BookletPageHeight = "842";
  settings.customMediaTypeName = "";

  // Fails inside a page's body, inside the placement code, and at once.
  for (size_t failAt : {3000u, 1100u, 0u}) {
    FlakyOutput output{failAt, false, {}};
    FILE *file = fopencookie(&output, "w", {nullptr, FlakyOutput::Write, nullptr, nullptr});
    ASSERT_NE(file, nullptr);
    setvbuf(file, nullptr, _IONBF, 0);
    FILE *source = fopen(copy.c_str(), "rb");
    testing::internal::CaptureStderr();
    EXPECT_EQ(SendThePagesInBookletOrder(source, file, &offsets, &settings), kFilterFileError) << failAt;
    testing::internal::GetCapturedStderr();
    // At most the rest of the failed write arrives (the C library retries
    // it byte by byte); no later side is started.
    EXPECT_LE(output.accepted.size(), failAt + kFilterBlockSize) << failAt;
    EXPECT_EQ(output.accepted.find("%%Page: 4 4"), std::string::npos) << failAt;
    fclose(source);
    fclose(file);
  }
  ReleaseOffsetsAndUserSettings(offsets, settings);
}
