// The copy primitives that every way through the filter is built on.

#include "CUPSFilterMain.h"
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace filtertest;

namespace {

std::string Bytes(size_t length)
{
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; i++)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);  // every byte value, no period of 1024
  return bytes;
}

}  // namespace

TEST(CreateLocalCopyOfPSStream, CopiesEverySizeExactly)
{
  std::string directory = MakeTemporaryDirectory();
  // Past the stream buffer too, which the copy is written through.
  for (size_t size : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{2048}, size_t{5000},
                      kFilterStreamBufferSize - 1, kFilterStreamBufferSize, 3 * kFilterStreamBufferSize + 1}) {
    std::string content = Bytes(size);
    WriteFile(directory + "/source", content);
    FILE *source = fopen((directory + "/source").c_str(), "rb");
    ASSERT_NE(source, nullptr);
    std::string copy = directory + "/copy";
    EXPECT_EQ(CreateLocalCopyOfPSStream(source, copy.c_str(), false), 0) << size;
    fclose(source);
    EXPECT_EQ(ReadFile(copy), content) << size;
  }
}

TEST(CreateLocalCopyOfPSStream, AppendsInUpdateModeAndReplacesOtherwise)
{
  std::string directory = MakeTemporaryDirectory();
  WriteFile(directory + "/source", "new");
  WriteFile(directory + "/copy", "old ");
  for (bool updateFile : {true, false}) {
    FILE *source = fopen((directory + "/source").c_str(), "rb");
    ASSERT_EQ(CreateLocalCopyOfPSStream(source, (directory + "/copy").c_str(), updateFile), 0);
    fclose(source);
    EXPECT_EQ(ReadFile(directory + "/copy"), updateFile ? "old new" : "new");
  }
}

TEST(CreateLocalCopyOfPSStream, ReportsUnopenableAndFullDestinations)
{
  std::string directory = MakeTemporaryDirectory();
  WriteFile(directory + "/source", Bytes(3000));

  FILE *source = fopen((directory + "/source").c_str(), "rb");
  testing::internal::CaptureStderr();
  EXPECT_EQ(CreateLocalCopyOfPSStream(source, (directory + "/missing/copy").c_str(), false), kFilterFileError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: unable to open the print file - " + directory + "/missing/copy");
  fclose(source);

  source = fopen((directory + "/source").c_str(), "rb");
  testing::internal::CaptureStderr();
  EXPECT_EQ(CreateLocalCopyOfPSStream(source, "/dev/full", false), kFilterFileError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: unable to write into the local copy of the PS stream");
  fclose(source);
}

TEST(CopyBytesFromFileToFile, CopiesRangesAndLeavesImpossibleOnesAlone)
{
  std::string directory = MakeTemporaryDirectory();
  const std::string content = Bytes(3000);
  WriteFile(directory + "/source", content);
  struct Case {
    int32_t begin, end;
    int status;
    std::string copied;
    long positionAfter;  // of the source
    const char *err;
  };
  const Case cases[] = {
    {0, 3000, 0, content, 3000, ""},
    {100, 1124, 0, content.substr(100, 1024), 1124, ""},
    {1000, 2100, 0, content.substr(1000, 1100), 2100, ""},
    {5, 5, 0, "", 5, ""},             // an empty range only seeks
    {10, 5, 0, "", 77, ""},           // reversed: nothing, position unchanged
    {-1, 100, 0, "", 77, ""},         // a missing landmark: nothing
    // Past the end: the short chunk is not written.
    {100, -1, 0, "", 77, ""},
    {2990, 3100, kFilterFileError, "", -1, "ERROR: Unable to read from the output stream"},
  };
  for (const Case &c : cases) {
    FILE *source = fopen((directory + "/source").c_str(), "rb");
    FILE *destination = fopen((directory + "/destination").c_str(), "wb");
    fseek(source, 77, SEEK_SET);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CopyBytesFromFileToFile(source, destination, c.begin, c.end), c.status) << c.begin << "-" << c.end;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.begin << "-" << c.end;
    if (c.positionAfter >= 0) {
      EXPECT_EQ(ftell(source), c.positionAfter) << c.begin << "-" << c.end;
    }
    fclose(source);
    fclose(destination);
    EXPECT_EQ(ReadFile(directory + "/destination"), c.copied) << c.begin << "-" << c.end;
  }

  FILE *source = fopen((directory + "/source").c_str(), "rb");
  FILE *full = fopen("/dev/full", "wb");
  setvbuf(full, nullptr, _IONBF, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CopyBytesFromFileToFile(source, full, 0, 3000), kFilterFileError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Unable to write into the output stream");
  fclose(source);
  fclose(full);
}
