// The plug-in keeps its lists in a preferences file in the user's home,
// read and written through the platform's file access. Something else at
// that path (a link, a directory, a pipe) must neither be written through,
// lose what it holds, nor block the print dialog.
#include "ChildProcess.h"
#include "HardeningSupport.h"

#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Hardening {
namespace {

CFURLRef FileURL(const std::string &path)
{
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8 *>(path.data()),
                                                 static_cast<CFIndex>(path.size()), false);
}

// Writes text at path as the plug-in saves its preferences.
bool SavePreferences(const std::string &path, const std::string &text)
{
  CFURLRef url = FileURL(path);
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(text.data()), static_cast<CFIndex>(text.size()));
  SInt32 error = 0;
  bool written = CFURLWriteDataAndPropertiesToResource(url, data, nullptr, &error);
  CFRelease(data);
  CFRelease(url);
  return written;
}

// Reads path as the plug-in loads its preferences; false when refused.
bool LoadPreferences(const std::string &path)
{
  CFURLRef url = FileURL(path);
  CFDataRef data = nullptr;
  SInt32 error = 0;
  bool read = CFURLCreateDataAndPropertiesFromResource(nullptr, url, &data, nullptr, nullptr, &error);
  if (data != nullptr)
    CFRelease(data);
  CFRelease(url);
  return read;
}

TEST(HostilePreferencesFile, SavingOverALinkReplacesTheLinkNotItsTarget)
{
  std::string home = MakeTemporaryDirectory();
  std::string target = home + "/elsewhere", preferences = home + "/com.Oxa.DeptPrinter.PDE.plist";
  WriteFile(target, "kept");
  ASSERT_EQ(symlink(target.c_str(), preferences.c_str()), 0);
  EXPECT_TRUE(SavePreferences(preferences, "<plist/>"));
  EXPECT_EQ(ReadFile(target), "kept");
  struct stat info;
  ASSERT_EQ(lstat(preferences.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadFile(preferences), "<plist/>");
}

TEST(HostilePreferencesFile, DirectoryAtThePathIsNeitherReadNorReplaced)
{
  std::string preferences = MakeTemporaryDirectory() + "/com.Oxa.DeptPrinter.PDE.plist";
  ASSERT_EQ(mkdir(preferences.c_str(), 0700), 0);
  WriteFile(preferences + "/kept", "kept");
  EXPECT_FALSE(LoadPreferences(preferences));
  EXPECT_FALSE(SavePreferences(preferences, "<plist/>"));
  EXPECT_EQ(ReadFile(preferences + "/kept"), "kept");
  EXPECT_EQ(ListDirectory(preferences).size(), 1u);
}

// Only a regular file is read as preferences: a pipe without a writer must
// neither block the dialog nor count as a file.
TEST(HostilePreferencesFile, PipeAtThePathDoesNotBlockTheDialog)
{
  std::string preferences = MakeTemporaryDirectory() + "/com.Oxa.DeptPrinter.PDE.plist";
  ASSERT_EQ(mkfifo(preferences.c_str(), 0600), 0);
  ChildRun run = RunInChildWithinFiveSeconds([&] { return LoadPreferences(preferences) ? 1 : 0; });
  EXPECT_TRUE(run.endedInTime) << "reading a pipe blocked";
  EXPECT_EQ(run.exitStatus, 0) << "a pipe was read as preferences";
}

}  // namespace
}  // namespace Hardening
