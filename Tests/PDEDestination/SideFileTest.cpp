// The side file writer: the fixed path lies in a /tmp that every user can
// write, so it never writes through a link or into anything but a regular
// file, and leaves the file readable and removable by the filter's user.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DestinationTestSupport.h"
#include "PDEDestination.h"

namespace {

mode_t ModeOf(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

TEST(SideFile, ReplacesAnOlderFileWithPermissionsForEveryone) {
  WriteFile(kSideFile, std::string(600, 'x'));
  chmod(kSideFile, 0600);
  mode_t oldMask = umask(077);
  const char bytes[] = "job\0user\0a@b.cd\0msg";
  EXPECT_EQ(OxaWriteDestinationSideFile(kSideFile, bytes, sizeof bytes), noErr);
  umask(oldMask);
  EXPECT_EQ(ReadFile(kSideFile), std::string(bytes, sizeof bytes));
  EXPECT_EQ(ModeOf(kSideFile) & 07777, 0777u);
}

TEST(SideFile, NeverWritesThroughALinkOrIntoAnythingButAFile) {
  WriteFile("/tmp/victim", "keep me");
  mode_t victimMode = ModeOf("/tmp/victim");
  ASSERT_EQ(symlink("/tmp/victim", kSideFile), 0);
  EXPECT_EQ(OxaWriteDestinationSideFile(kSideFile, "\0\0\0\0", 4), -9634);
  EXPECT_EQ(ReadFile("/tmp/victim"), "keep me");
  EXPECT_EQ(ModeOf("/tmp/victim"), victimMode);
  EXPECT_TRUE(S_ISLNK(ModeOf(kSideFile)));

  // A pipe in its place neither blocks the dialog nor takes the bytes.
  unlink(kSideFile);
  ASSERT_EQ(mkfifo(kSideFile, 0666), 0);
  EXPECT_EQ(OxaWriteDestinationSideFile(kSideFile, "\0\0\0\0", 4), -9634);
  unlink(kSideFile);
  ASSERT_EQ(mkdir(kSideFile, 0777), 0);
  EXPECT_EQ(OxaWriteDestinationSideFile(kSideFile, "\0\0\0\0", 4), -9634);
}
