// The preferences file of the custom media types: its path from the user
// database, first save, other keys kept, sorted loading, more than 100 names,
// damaged files. Runs only under fake-user (nss_wrapper with a private home):
// a test that finds itself elsewhere skips rather than touch a real home.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PDECoreTestSupport.h"
#include "PDEUtilities.h"

namespace {

// This is null when the variable is unset. Each caller checks for null before building a path from
// it, except after REQUIRE_FAKE_USER.
const char *FakeHome() { return getenv("OXA_FAKE_HOME"); }

// True only when the effective user's entry in the user database has exactly the fake home as its
// home directory.
bool UnderFakeUser() {
  struct passwd *entry = getpwuid(geteuid());
  return FakeHome() != nullptr && entry != nullptr && std::string(entry->pw_dir) == FakeHome();
}

// GTEST_SKIP returns from the test body, so nothing after the macro runs outside fake-user.
#define REQUIRE_FAKE_USER() \
  if (!UnderFakeUser()) GTEST_SKIP() << "runs only under fake-user with-user, whose home is private"

std::string PreferencesPath() { return std::string(FakeHome() ? FakeHome() : "") + "/Library/Preferences/com.Oxa.DeptPrinter.PDE.plist"; }

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A property list whose root dictionary holds the given XML body.
void WritePreferences(const std::string &body) {
  // FakeHome must be set. mkdir fails harmlessly when a folder already exists, and the 0700 mode
  // keeps the folders private.
  std::string folder = std::string(FakeHome()) + "/Library";
  mkdir(folder.c_str(), 0700);
  mkdir((folder + "/Preferences").c_str(), 0700);
  // The temporary stream truncates any existing file and writes the whole property list, which is
  // closed when the statement ends.
  std::ofstream(PreferencesPath()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                      "<plist version=\"1.0\">\n<dict>\n"
                                   << body << "</dict>\n</plist>\n";
}

// Values go into the XML unescaped, so they must not contain '<' or '&'.
std::string StringArray(const char *key, const std::vector<std::string> &values) {
  std::string xml = std::string("<key>") + key + "</key>\n<array>\n";
  for (const std::string &value : values)
    xml += "<string>" + value + "</string>\n";
  return xml + "</array>\n";
}

// The file's root dictionary, read back through the platform's reader.
CFRef<CFDictionaryRef> StoredDictionary() {
  std::string bytes = ReadFile(PreferencesPath());
  auto data = CFRef<CFDataRef>::adopt(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(bytes.data()), static_cast<CFIndex>(bytes.size())));
  // A file that is missing, truncated or not a property list gives null. A root that is not a
  // dictionary is released and also turns into null, so callers test only for null.
  CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data.get(), kCFPropertyListImmutable, nullptr);
  if (plist != nullptr && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
    CFRelease(plist);
    plist = nullptr;
  }
  return CFRef<CFDictionaryRef>::adopt(static_cast<CFDictionaryRef>(plist));
}

std::vector<std::string> Texts(CFTypeRef array) {
  std::vector<std::string> texts;
  if (array == nullptr || CFGetTypeID(array) != CFArrayGetTypeID())
    return {"<no array>"};
  for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(array)); i++)
    texts.push_back(UTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(array), i))));
  return texts;
}

std::vector<std::string> StoredNames(CFDictionaryRef dictionary, const char *key) {
  // "<no file>" tells a missing or unreadable file apart from a missing key.
  if (dictionary == nullptr)
    return {"<no file>"};
  auto keyString = CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
  return Texts(CFDictionaryGetValue(dictionary, keyString.get()));
}

class PreferencesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes the fake home's Library, so each test starts without a preferences file. It does
    // this only when the home is the private fake one.
    if (FakeHome() != nullptr && UnderFakeUser())
      std::system(("rm -rf '" + std::string(FakeHome()) + "/Library'").c_str());
    // TearDown compares against this count after releasing the context, so objects made by loading
    // and saving must be gone by then.
    liveObjects_ = OxaCFLiveObjectCount();
  }
  void TearDown() override {
    OxaReleaseContext(context_);
    EXPECT_EQ(OxaCFLiveObjectCount(), liveObjects_);
  }
  std::vector<std::string> Names() { return Texts(context_->customContext->printerInfo.customMediaTypeInfo.arrayList); }
  // The array retains the string, so the CFRef can release its own reference when it goes out of
  // scope.
  void Append(const char *name) {
    auto string = CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    CFArrayAppendValue(context_->customContext->printerInfo.customMediaTypeInfo.arrayList, string.get());
  }

  OxaContext context_ = OxaCreateContext();
  CFIndex liveObjects_ = 0;
};

TEST_F(PreferencesFileTest, ThePathComesFromTheUserDatabase) {
  REQUIRE_FAKE_USER();
  char path[256];
  // The path is built from the home directory in the user database, not from the environment.
  ASSERT_EQ(GetPreferecesFileNameCString(path), noErr);
  EXPECT_EQ(std::string(path), PreferencesPath());
  struct stat info;
  EXPECT_EQ(stat((std::string(FakeHome()) + "/Library/Preferences").c_str(), &info), 0) << "the folder is made";
  // With a null argument, the current user's name comes from the fake user database. An unknown
  // name gives null.
  EXPECT_STREQ(GetUserName(nullptr), "tester");
  EXPECT_EQ(GetUserName("nobody-by-this-name"), nullptr);
}

TEST_F(PreferencesFileTest, WithoutAFileTheListIsEmptyAndTheFirstSaveWritesOnlyItsKey) {
  REQUIRE_FAKE_USER();
  ASSERT_EQ(LoadCustomMediaTypes(context_), noErr);
  EXPECT_TRUE(Names().empty());
  Append("Heavy");
  Append("Glossy");
  ASSERT_EQ(BubbleSortArray(context_->customContext->printerInfo.customMediaTypeInfo.arrayList), noErr);
  // The saved array follows the list's order, which BubbleSortArray put case-insensitively as
  // Glossy, Heavy.
  ASSERT_EQ(SaveCustomMediaTypes(context_), noErr);
  auto stored = StoredDictionary();
  ASSERT_NE(stored.get(), nullptr) << ReadFile(PreferencesPath());
  // A count of 1 shows that the first save writes no other key.
  EXPECT_EQ(CFDictionaryGetCount(stored.get()), 1);
  EXPECT_EQ(StoredNames(stored.get(), "Custom Media Types"), (std::vector<std::string>{"Glossy", "Heavy"}));
}

TEST_F(PreferencesFileTest, SavingKeepsTheDestinationListsAsTheyWere) {
  REQUIRE_FAKE_USER();
  // These two arrays are the keys that saving must carry over untouched.
  WritePreferences(StringArray("User Names", {"anna", "bert"}) + StringArray("Email Addresses", {"a@example.com"}));
  ASSERT_EQ(LoadCustomMediaTypes(context_), noErr);
  // Loading finds no custom key here, so the list stays empty.
  EXPECT_TRUE(Names().empty());
  Append("Tan");
  ASSERT_EQ(SaveCustomMediaTypes(context_), noErr);
  auto stored = StoredDictionary();
  EXPECT_EQ(StoredNames(stored.get(), "User Names"), (std::vector<std::string>{"anna", "bert"}));
  EXPECT_EQ(StoredNames(stored.get(), "Email Addresses"), (std::vector<std::string>{"a@example.com"}));
  EXPECT_EQ(StoredNames(stored.get(), "Custom Media Types"), (std::vector<std::string>{"Tan"}));
}

TEST_F(PreferencesFileTest, LoadingSortsTheNamesWithoutRegardToCase) {
  REQUIRE_FAKE_USER();
  WritePreferences(StringArray("Custom Media Types", {"beta", "Alpha", "_x", "alpha2"}));
  ASSERT_EQ(LoadCustomMediaTypes(context_), noErr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"_x", "Alpha", "alpha2", "beta"}));
}

TEST_F(PreferencesFileTest, AFileWithMoreThanAHundredNamesGivesItsFirstHundredStrings) {
  REQUIRE_FAKE_USER();
  // The integer at the head of the array is not a string. The expected front and size below show
  // it is skipped and not counted toward the hundred.
  std::string body = "<key>Custom Media Types</key>\n<array>\n<integer>7</integer>\n";
  for (int i = 0; i < 120; i++)
    body += "<string>N" + std::to_string(1000 + i) + "</string>\n";
  WritePreferences(body + "</array>\n");
  ASSERT_EQ(LoadCustomMediaTypes(context_), noErr);
  std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names.front(), "N1000");
  // Names N1100 to N1119 are dropped.
  EXPECT_EQ(names.back(), "N1099");
}

TEST_F(PreferencesFileTest, ADamagedFileGivesAnEmptyListAndIsReplacedByTheNextSave) {
  REQUIRE_FAKE_USER();
  // The three bytes strings are a plist cut off mid-string, bytes that are not a property list,
  // and a valid plist whose root is an array rather than a dictionary.
  const std::string damaged[] = {"<plist><dict><key>Custom Media Types</key><array><string>Tan",
                                 "\x00\x01 not a property list",
                                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"};
  for (const std::string &bytes : damaged) {
    // This makes the folders, and the next line overwrites the file with the damaged bytes.
    WritePreferences("");
    std::ofstream(PreferencesPath()) << bytes;
    ASSERT_EQ(LoadCustomMediaTypes(context_), noErr) << bytes;
    EXPECT_TRUE(Names().empty()) << bytes;
  }
  // The first 40 characters of a valid key and array stop mid-element, leaving the file damaged.
  WritePreferences(StringArray("Custom Media Types", {"Tan"}).substr(0, 40));
  ASSERT_EQ(LoadCustomMediaTypes(context_), noErr);
  Append("Gold");
  ASSERT_EQ(SaveCustomMediaTypes(context_), noErr);
  // The damaged content is not carried into the new file, so only the new name is stored.
  EXPECT_EQ(StoredNames(StoredDictionary().get(), "Custom Media Types"), (std::vector<std::string>{"Gold"}));
}

TEST_F(PreferencesFileTest, APipeAtThePathGivesAnEmptyListWithoutHoldingTheDialogUp) {
  REQUIRE_FAKE_USER();
  WritePreferences("");
  unlink(PreferencesPath().c_str());
  // Opening a pipe for reading blocks until a writer opens it. The load therefore runs in a child,
  // where a hang shows up as a missed five-second limit.
  ASSERT_EQ(mkfifo(PreferencesPath().c_str(), 0600), 0);
  ChildRun run =
    RunInChildWithinFiveSeconds([&] { return LoadCustomMediaTypes(context_) == noErr && Names().empty() ? 0 : 1; });
  EXPECT_TRUE(run.endedInTime) << "loading blocked on the pipe";
  EXPECT_EQ(run.exitStatus, 0);
}

TEST_F(PreferencesFileTest, WithoutAnEntryForTheUserLoadingGivesAnEmptyListAndSavingFails) {
  // In without-user mode, getpwuid finds no entry for the effective user.
  if (FakeHome() == nullptr || getpwuid(geteuid()) != nullptr)
    GTEST_SKIP() << "runs only under fake-user without-user";
  char path[256];
  // With no user entry, the path cannot be built and memFullErr is returned.
  EXPECT_EQ(GetPreferecesFileNameCString(path), memFullErr);
  EXPECT_EQ(GetUserName(nullptr), nullptr);
  ASSERT_EQ(LoadCustomMediaTypes(context_), noErr);
  EXPECT_TRUE(Names().empty());
  Append("Tan");
  EXPECT_EQ(SaveCustomMediaTypes(context_), memFullErr);
  struct stat info;
  // No Library folder exists under the fake home, so the failed save left nothing behind there.
  EXPECT_NE(stat((std::string(FakeHome()) + "/Library").c_str(), &info), 0);
}

} // namespace
