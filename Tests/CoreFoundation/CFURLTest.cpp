// Tests of file URLs and of reading and writing the files behind them.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CFTestSupport.h"

namespace {

template <typename T>
using Ref = CFRef<T>;

// Converts the string to UTF-8 in a 1024-byte buffer. A NULL string or a failed conversion, such
// as one longer than the buffer, gives "(none)", so a missing result shows in the failure text.
std::string UTF8(CFStringRef string) {
  char buffer[1024];
  return string && CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "(none)";
}

// isDirectory makes a directory URL. The wrapper is empty when no URL can be made, as happens for
// the empty path checked below.
Ref<CFURLRef> FileURL(const std::string &path, bool isDirectory = false) {
  auto string = Ref<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8));
  return Ref<CFURLRef>::adopt(CFURLCreateWithFileSystemPath(nullptr, string.get(), kCFURLPOSIXPathStyle, isDirectory));
}

std::string ReadFile(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

TEST(CFURL, PathsAndComponents) {
  // The path contains a doubled slash and a "/./" step, which the copied file-system path no
  // longer shows.
  auto url = FileURL("/Users/me//Library/./Preferences/com.Oxa.DeptPrinter.PDE.plist");
  auto path = Ref<CFStringRef>::adopt(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle));
  EXPECT_EQ(UTF8(path.get()), "/Users/me/Library/Preferences/com.Oxa.DeptPrinter.PDE.plist");
  EXPECT_EQ(UTF8(Ref<CFStringRef>::adopt(CFURLCopyLastPathComponent(url.get())).get()), "com.Oxa.DeptPrinter.PDE.plist");
  EXPECT_EQ(UTF8(Ref<CFStringRef>::adopt(CFURLCopyPathExtension(url.get())).get()), "plist");
  // Deleting the last component leaves a directory URL whose string ends in a slash.
  auto parent = Ref<CFURLRef>::adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, url.get()));
  EXPECT_EQ(UTF8(CFURLGetString(parent.get())), "file:///Users/me/Library/Preferences/");
  // The component is added as a file (false), and its space is percent-escaped as %20 in the URL
  // string.
  auto child = Ref<CFURLRef>::adopt(CFURLCreateCopyAppendingPathComponent(nullptr, parent.get(), CFSTR("a b"), false));
  EXPECT_EQ(UTF8(CFURLGetString(child.get())), "file:///Users/me/Library/Preferences/a%20b");
  EXPECT_TRUE(CFURLHasDirectoryPath(parent.get()));
  EXPECT_FALSE(CFURLHasDirectoryPath(child.get()));

  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // With resolveAgainstBase true, the relative path is resolved against the current directory, so
  // the expected result is cwd followed by the path.
  auto relative = FileURL("relative/file");
  UInt8 buffer[4096];
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(relative.get(), true, buffer, sizeof buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer)), std::string(cwd) + "/relative/file");
  // A 4-byte buffer cannot hold the absolute path plus its terminator, so the call fails.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(relative.get(), true, buffer, 4));
  EXPECT_EQ(FileURL("").get(), nullptr);
  // URLs built from "/a/b" and "/a//b" must compare equal.
  EXPECT_TRUE(CFEqual(FileURL("/a/b").get(), FileURL("/a//b").get()));
}

TEST(CFURLAccess, WritesWholeAndReadsBack) {
  TemporaryDirectory directory;
  auto url = FileURL((directory.path / "prefs.plist").string());
  const std::string text = "<plist/>\n";
  auto data = Ref<CFDataRef>::adopt(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(text.data()), static_cast<CFIndex>(text.size())));
  // error starts at 99, so the next check shows that the write sets it to 0.
  SInt32 error = 99;
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(url.get(), data.get(), nullptr, &error));
  EXPECT_EQ(error, 0);

  // back and properties come back as owned raw references and are released by hand below.
  CFDataRef back = nullptr;
  CFDictionaryRef properties = nullptr;
  ASSERT_TRUE(CFURLCreateDataAndPropertiesFromResource(nullptr, url.get(), &back, &properties, nullptr, &error));
  EXPECT_TRUE(CFEqual(back, data.get()));
  // The properties dictionary carries kCFURLFileExists and the length as a CFNumber, which is read
  // here as a 64-bit value.
  EXPECT_EQ(CFDictionaryGetValue(properties, kCFURLFileExists), kCFBooleanTrue);
  SInt64 length = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(properties, kCFURLFileLength)), kCFNumberSInt64Type,
                   &length);
  EXPECT_EQ(length, static_cast<SInt64>(text.size()));
  CFRelease(back);
  CFRelease(properties);

  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path), std::filesystem::directory_iterator()), 1);
}

TEST(CFURLAccess, MissingFilesAndDirectoriesAreErrors) {
  TemporaryDirectory directory;
  // data starts as a non-null dummy pointer that is never dereferenced, so the checks show that a
  // failure writes NULL into it.
  CFDataRef data = reinterpret_cast<CFDataRef>(1);
  SInt32 error = 0;
  EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, FileURL((directory.path / "none").string()).get(),
                                                        &data, nullptr, nullptr, &error));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(error, kCFURLResourceNotFoundError);
  // Reading a directory URL fails as well; only the data result is checked, not the error.
  EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, FileURL(directory.path.string(), true).get(), &data,
                                                        nullptr, nullptr, &error));
  EXPECT_EQ(data, nullptr);
  auto bytes = Ref<CFDataRef>::adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>("x"), 1));
  // None of no/such/dir exists, and the write must fail rather than succeed.
  EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(FileURL((directory.path / "no/such/dir/file").string()).get(),
                                                     bytes.get(), nullptr, &error));
  EXPECT_EQ(error, kCFURLResourceNotFoundError);
}

TEST(CFURLAccess, ReadsOnlyRegularFilesOfABoundedSize) {
  TemporaryDirectory directory;
  // The five paths are a regular file, a FIFO, a symlink to /dev/zero, a symlink to the regular
  // file, and a sparse file one byte over 16 MiB.
  std::filesystem::path regular = directory.path / "regular", pipe = directory.path / "pipe",
                        endless = directory.path / "endless", large = directory.path / "large",
                        linked = directory.path / "linked";
  std::ofstream(regular) << "kept";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", endless);
  std::filesystem::create_symlink(regular, linked);
  std::ofstream(large).close();
  std::filesystem::resize_file(large, 16 * 1024 * 1024 + 1);

  SInt32 error = 0;
  CFDataRef data = nullptr;
  ASSERT_TRUE(CFURLCreateDataAndPropertiesFromResource(nullptr, FileURL(linked.string()).get(), &data, nullptr,
                                                       nullptr, &error));
  // The symlink to a regular file is followed, and its four bytes "kept" are read.
  EXPECT_EQ(CFDataGetLength(data), 4);
  CFRelease(data);

  // Each remaining kind must fail with its own error: the FIFO and the /dev/zero link with
  // kCFURLImproperArgumentsError, and the file one byte past 16 MiB with kCFURLUnknownError.
  struct Case {
    std::filesystem::path path;
    SInt32 error;
  } cases[] = {{pipe, kCFURLImproperArgumentsError},
               {endless, kCFURLImproperArgumentsError},
               {large, kCFURLUnknownError}};
  for (const Case &c : cases) {
    // data is reset to a non-null value each time, so every case must clear it on its own.
    data = reinterpret_cast<CFDataRef>(1);
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, FileURL(c.path.string()).get(), &data, nullptr,
                                                          nullptr, &error))
        << c.path;
    EXPECT_EQ(data, nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

TEST(CFURLAccess, ReplacesASymlinkInsteadOfWritingThroughIt) {
  TemporaryDirectory directory;
  // link points at victim. Writing to link must replace the link with a regular file holding "new"
  // and leave victim's "precious" as it was.
  std::filesystem::path victim = directory.path / "victim", link = directory.path / "link";
  std::ofstream(victim) << "precious";
  std::filesystem::create_symlink(victim, link);
  auto bytes = Ref<CFDataRef>::adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>("new"), 3));
  SInt32 error = 0;
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(FileURL(link.string()).get(), bytes.get(), nullptr, &error));
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(link), "new");
}

TEST(CFURLAccess, KeepsTheModeOfAFileItReplaces) {
  TemporaryDirectory directory;
  std::filesystem::path path = directory.path / "private";
  std::ofstream(path) << "old";
  // A new file under the usual umask 022 would get 0644, so 0600 shows that the old mode was
  // carried over.
  chmod(path.c_str(), 0600);
  auto bytes = Ref<CFDataRef>::adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>("new"), 3));
  SInt32 error = 0;
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(FileURL(path.string()).get(), bytes.get(), nullptr, &error));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits and drops the file-type bits of st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
