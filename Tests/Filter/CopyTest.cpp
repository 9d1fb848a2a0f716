// The copy primitives that every way through the filter is built on.

#include "CUPSFilterMain.h"
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace filtertest;

namespace {

// Builds deterministic test content of the given length, so a copy can be compared byte for byte.
// For example, i = 0 gives 0, i = 1 gives 7, and i = 251 gives (1757 + 1) & 0xFF = 222.
std::string Bytes(size_t length)
{
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; i++)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);  // every byte value, no period of 1024
  return bytes;
}

}  // namespace

// Each size is chosen to sit just below, at or just above a boundary the copy cares about: the
// 1024-byte mark, the stream buffer, and a run of blocks. The zero size checks that an empty
// source still gives an empty file and status 0.
TEST(CreateLocalCopyOfPSStream, CopiesEverySizeExactly)
{
  std::string directory = MakeTemporaryDirectory();
  // Past the stream buffer and the run of blocks too, which the copy moves at once.
  const size_t run = kFilterBlocksPerRun * kFilterBlockSize;
  for (size_t size : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{2048}, size_t{5000},
                      kFilterStreamBufferSize - 1, kFilterStreamBufferSize, 3 * kFilterStreamBufferSize + 1, run - 1,
                      run, run + 1, 3 * run + 1500}) {
    std::string content = Bytes(size);
    // The source and copy paths are reused across sizes, and updateFile is false, so each copy
    // must replace the previous one. A leftover tail from a longer earlier size would make the
    // comparison fail.
    WriteFile(directory + "/source", content);
    FILE *source = fopen((directory + "/source").c_str(), "rb");
    ASSERT_NE(source, nullptr);
    std::string copy = directory + "/copy";
    EXPECT_EQ(CreateLocalCopyOfPSStream(source, copy.c_str(), false), 0) << size;
    fclose(source);
    EXPECT_EQ(ReadFile(copy), content) << size;
  }
}

// A stream that reads the given bytes and then fails.
FILE *OpenFailingSource(const std::string &bytes)
{
  // Owned by the stream. It is created with new when the stream opens and deleted by the close
  // callback when fclose runs.
  struct Source {
    std::string bytes;
    size_t position = 0;
  };
  cookie_io_functions_t functions = {};
  functions.read = [](void *cookie, char *buffer, size_t size) -> ssize_t {
    Source *source = static_cast<Source *>(cookie);
    // Once the given bytes have been handed out, the next read returns -1, so the stream reports
    // an error instead of end of file. This is the failure the copy must report.
    if (source->position == source->bytes.size())
      return -1;
    // stdio may ask for more than is left, so the length is capped at the remaining bytes.
    size_t length = std::min(size, source->bytes.size() - source->position);
    memcpy(buffer, source->bytes.data() + source->position, length);
    source->position += length;
    return static_cast<ssize_t>(length);
  };
  functions.close = [](void *cookie) {
    delete static_cast<Source *>(cookie);
    return 0;
  };
  // The bytes are moved into a heap Source whose pointer becomes the cookie.
  return fopencookie(new Source{bytes}, "r", functions);
}

// The copy is expected to hold only whole kFilterBlockSize blocks read before the failure. The
// partial block at the tail is never written, so the file is the size rounded down to a block
// multiple. The run + 1500 size also covers a failure after a whole run has gone out.
TEST(CreateLocalCopyOfPSStream, CopiesTheWholeBlocksBeforeAFailedRead)
{
  std::string directory = MakeTemporaryDirectory();
  const size_t run = kFilterBlocksPerRun * kFilterBlockSize;
  for (size_t size : {size_t{1000}, size_t{3000}, run + 1500}) {
    const std::string content = Bytes(size);
    FILE *source = OpenFailingSource(content);
    ASSERT_NE(source, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateLocalCopyOfPSStream(source, (directory + "/copy").c_str(), false), kFilterFileError) << size;
    // Compared exactly, so any extra text on standard error also fails the case.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: unable to read from the print file - ") << size;
    fclose(source);
    EXPECT_EQ(ReadFile(directory + "/copy"), content.substr(0, size - size % kFilterBlockSize)) << size;
  }
}

// The loop runs true first, then false. The first pass appends "new" to "old ", giving "old new".
// The second pass replaces that whole file with "new".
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
  // The parent directory does not exist, so opening fails. The error line names the path that was
  // tried.
  EXPECT_EQ(CreateLocalCopyOfPSStream(source, (directory + "/missing/copy").c_str(), false), kFilterFileError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: unable to open the print file - " + directory + "/missing/copy");
  fclose(source);

  // Through the stream, and as whole runs straight to the descriptor.
  for (size_t size : {size_t{3000}, size_t{3 * kFilterBlocksPerRun * kFilterBlockSize}}) {
    WriteFile(directory + "/source", Bytes(size));
    source = fopen((directory + "/source").c_str(), "rb");
    testing::internal::CaptureStderr();
    // On Linux, /dev/full opens normally but every write to it fails. Both sizes must therefore
    // end in the write error, whichever path the copy takes.
    EXPECT_EQ(CreateLocalCopyOfPSStream(source, "/dev/full", false), kFilterFileError) << size;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: unable to write into the local copy of the PS stream");
    fclose(source);
  }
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
    // The whole blocks before the end go out, as they would block by block.
    {1000, 5000, kFilterFileError, content.substr(1000, 1024), -1, "ERROR: Unable to read from the output stream"},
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
  // Unbuffered, so the first fwrite reaches /dev/full and fails inside the call. Without this, the
  // failure could be deferred to fclose.
  setvbuf(full, nullptr, _IONBF, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CopyBytesFromFileToFile(source, full, 0, 3000), kFilterFileError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Unable to write into the output stream");
  fclose(source);
  fclose(full);
}
