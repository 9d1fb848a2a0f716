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

// Protects other users' files in sticky directories from O_CREAT opens, as
// systemd-based hosts do, while it lives. The setting is the machine's; the
// tests run in a private /tmp.
class ProtectedRegularFiles {
public:
  ProtectedRegularFiles() : previous_(ReadFile(kSetting)) { on_ = Write("1"); }
  ~ProtectedRegularFiles() {
    if (on_)
      Write(previous_);
  }
  bool on() const { return on_; }

private:
  static constexpr const char *kSetting = "/proc/sys/fs/protected_regular";
  static bool Write(const std::string &value) {
    FILE *file = fopen(kSetting, "w");
    bool written = file != nullptr && fputs(value.c_str(), file) >= 0;
    return file != nullptr && fclose(file) == 0 && written;
  }
  std::string previous_;
  bool on_ = false;
};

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

TEST(SideFile, WritesTheFileAnotherUserLeftInAProtectedStickyTmp) {
  // The last job's user wrote it, and the filter could only empty it.
  const uid_t otherUser = 4242;
  WriteFile(kSideFile, "");
  ASSERT_EQ(chown(kSideFile, otherUser, otherUser), 0);
  ASSERT_EQ(chmod(kSideFile, 0777), 0);
  struct stat tmp;
  ASSERT_EQ(stat("/tmp", &tmp), 0);
  ASSERT_EQ(tmp.st_mode & 01777, 01777u);

  ProtectedRegularFiles protection;
  ASSERT_TRUE(protection.on()) << "fs.protected_regular cannot be set here";
  const char bytes[] = "job\0user\0\0";
  EXPECT_EQ(OxaWriteDestinationSideFile(kSideFile, bytes, sizeof bytes), noErr);
  EXPECT_EQ(ReadFile(kSideFile), std::string(bytes, sizeof bytes));
  EXPECT_EQ(ModeOf(kSideFile) & 07777, 0777u);
}
