// Tests of bundles and plug-ins over the test bundle built beside this test:
// Info.plist, resources, localized strings in English and German, and the
// plug-in's factory in its shared object.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

template <typename T>
using Ref = CFRef<T>;

// UUID strings for the test bundle's factories and plug-in types. The tests expect kFactory to be
// the only factory for kType, and the WithoutFunction pair to make no instance.
const char *kFactory = "5B3D2B40-1C0E-4F5A-9E61-0C2F6D8A7B11";
const char *kFactoryWithoutFunction = "9A7E1C22-3B4D-4E5F-8A6B-7C8D9E0F1A2B";
const char *kType = "E1A2B3C4-D5E6-47F8-9A0B-1C2D3E4F5A6B";
const char *kTypeOfFactoryWithoutFunction = "0F1E2D3C-4B5A-4968-8776-655443322110";

Ref<CFStringRef> String(const char *text) {
  // adopt takes over the reference from Create, so Ref releases it and the live-object count stays
  // balanced.
  return Ref<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

std::string UTF8(CFStringRef string) {
  char buffer[1024];
  // Gives "(none)" for a null string or one too long for the 1024-byte buffer, so a failed
  // comparison still prints something readable.
  return string && CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "(none)";
}

// The temporary String is released at the end of the full expression, after CFUUIDCreateFromString
// has used it.
Ref<CFUUIDRef> UUID(const char *text) { return Ref<CFUUIDRef>::adopt(CFUUIDCreateFromString(nullptr, String(text).get())); }

Ref<CFURLRef> DirectoryURL(const std::string &path) {
  // The final true marks the URL as a directory.
  return Ref<CFURLRef>::adopt(CFURLCreateWithFileSystemPath(nullptr, String(path.c_str()).get(), kCFURLPOSIXPathStyle, true));
}

// Sets the locale variables for one test and puts the old ones back.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (const char *name : kNames) {
      const char *value = std::getenv(name);
      // A variable that is absent is saved as nullopt, so the destructor unsets it instead of
      // setting it to an empty value.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~LocaleEnvironment() {
    for (size_t i = 0; i < saved_.size(); i++) Put(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // A null argument unsets that variable. Each case sets all three variables, so no case inherits
  // a setting from the one before.
  void Set(const char *lcAll, const char *lcMessages, const char *lang) {
    Put("LC_ALL", lcAll);
    Put("LC_MESSAGES", lcMessages);
    Put("LANG", lang);
  }

 private:
  static void Put(const char *name, const char *value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // The order of these names matches the indexes of saved_.
  static constexpr const char *kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

class CFBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The live count is taken before the plug-in is created. TearDown then requires every object
    // made during the test, the plug-in included, to have been released.
    live_ = OxaCFLiveObjectCount();
    plugIn_ = CFPlugInCreate(nullptr, DirectoryURL(OXA_TEST_BUNDLE).get());
    ASSERT_NE(plugIn_, nullptr);
  }
  void TearDown() override {
    // Tests that release plugIn_ themselves set it to null, so it is not released twice.
    if (plugIn_) CFRelease(plugIn_);
    // Every object made by the calls under test has been given back.
    EXPECT_EQ(OxaCFLiveObjectCount(), live_);
  }
  std::string Localized(const char *key, const char *value = nullptr) {
    // A null value passes no value at all, unlike the empty string in the cases table.
    auto valueString = value ? String(value) : Ref<CFStringRef>();
    auto text = Ref<CFStringRef>::adopt(
        CFBundleCopyLocalizedString(plugIn_, String(key).get(), valueString.get(), CFSTR("Localizable")));
    return UTF8(text.get());
  }
  CFIndex live_ = 0;
  CFPlugInRef plugIn_ = nullptr;
  // locale_ is a member, so it is built before SetUp and destroyed after TearDown, which puts the
  // environment back after every test.
  LocaleEnvironment locale_;
};

TEST_F(CFBundleTest, ReadsInfoAndIsFoundByIdentifier) {
  EXPECT_EQ(UTF8(CFBundleGetIdentifier(plugIn_)), "com.Oxa.CoreFoundationTest.PlugIn");
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.Oxa.CoreFoundationTest.PlugIn")), plugIn_);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.Oxa.Other")), nullptr);
  EXPECT_EQ(UTF8(static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(plugIn_, CFSTR("CFBundleExecutable")))),
            "TestPlugIn");
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(plugIn_, CFSTR("NoSuchKey")), nullptr);
  EXPECT_EQ(CFBundleGetPlugIn(plugIn_), plugIn_);

  // Opening the same directory again gives the same bundle.
  CFBundleRef again = CFBundleCreate(nullptr, DirectoryURL(OXA_TEST_BUNDLE).get());
  // Create returned the same pointer but with a new reference, which must be released to keep the
  // live count equal.
  EXPECT_EQ(again, plugIn_);
  CFRelease(again);

  auto executable = Ref<CFURLRef>::adopt(CFBundleCopyExecutableURL(plugIn_));
  EXPECT_EQ(UTF8(Ref<CFStringRef>::adopt(CFURLCopyFileSystemPath(executable.get(), kCFURLPOSIXPathStyle)).get()),
            std::string(OXA_TEST_BUNDLE) + "/Contents/MacOS/TestPlugIn");
}

TEST_F(CFBundleTest, MakesAnInstanceThroughTheFactoryAndCountsIt) {
  auto type = UUID(kType), factory = UUID(kFactory);
  auto factories = Ref<CFArrayRef>::adopt(CFPlugInFindFactoriesForPlugInType(type.get()));
  ASSERT_EQ(CFArrayGetCount(factories.get()), 1);
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(factories.get(), 0), factory.get()));

  // Creating the instance loads the plug-in's executable and registers one instance with the
  // factory.
  auto **instance = static_cast<IUnknownVTbl **>(CFPlugInInstanceCreate(nullptr, factory.get(), type.get()));
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(CFBundleIsExecutableLoaded(plugIn_));
  EXPECT_EQ(OxaCFPlugInInstanceCount(factory.get()), 1);

  void *same = nullptr;
  EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(IUnknownUUID), &same), S_OK);
  EXPECT_EQ(same, instance);
  // none starts out non-null, so the check below shows that a failed QueryInterface clears the out
  // pointer.
  void *none = instance;
  EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(type.get()), &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // Create gave one reference and the successful QueryInterface added a second, so the two
  // Releases return 1 and then 0; after the last one the factory counts no instances.
  EXPECT_EQ((*instance)->Release(instance), 1u);
  EXPECT_EQ((*instance)->Release(instance), 0u);
  EXPECT_EQ(OxaCFPlugInInstanceCount(factory.get()), 0);
}

TEST_F(CFBundleTest, LiveInstancesKeepThePlugInAfterItsCreatorReleasesIt) {
  auto type = UUID(kType), factory = UUID(kFactory);
  auto **instance = static_cast<IUnknownVTbl **>(CFPlugInInstanceCreate(nullptr, factory.get(), type.get()));
  ASSERT_NE(instance, nullptr);
  // plugIn_ is set to null so TearDown does not release it again; from here on only the instance
  // keeps the bundle alive.
  CFRelease(plugIn_);
  plugIn_ = nullptr;
  // The plug-in's own code can still find its bundle while an instance lives.
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.Oxa.CoreFoundationTest.PlugIn"));
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(UTF8(Ref<CFStringRef>::adopt(CFBundleCopyLocalizedString(bundle, CFSTR("Booklet"), nullptr, nullptr)).get()),
            "Booklet");
  (*instance)->Release(instance);
  // Once the last instance is released the bundle is gone, so lookup by identifier and the factory
  // search both find nothing.
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.Oxa.CoreFoundationTest.PlugIn")), nullptr);
  auto factories = Ref<CFArrayRef>::adopt(CFPlugInFindFactoriesForPlugInType(type.get()));
  EXPECT_EQ(CFArrayGetCount(factories.get()), 0);
}

TEST_F(CFBundleTest, UnknownFactoriesTypesAndFunctionsMakeNothing) {
  auto type = UUID(kType), factory = UUID(kFactory);
  auto otherType = UUID(kTypeOfFactoryWithoutFunction), noFunction = UUID(kFactoryWithoutFunction);
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, factory.get(), otherType.get()), nullptr);  // not its type
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, noFunction.get(), otherType.get()), nullptr);
  // A type UUID used as a factory ID finds no factory.
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, type.get(), type.get()), nullptr);  // no such factory
  EXPECT_EQ(CFBundleGetFunctionPointerForName(plugIn_, CFSTR("NoSuchFunction")), nullptr);
  // The factory function is exported under this name, so it is found without creating an instance.
  EXPECT_NE(CFBundleGetFunctionPointerForName(plugIn_, CFSTR("TestPlugInFactory")), nullptr);
}

TEST_F(CFBundleTest, LocalizedStringsFollowTheEnvironment) {
  struct Case {
    const char *lcAll, *lcMessages, *lang;
    const char *key, *value, *expected;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "Printer Specific Options", nullptr, "Druckerspezifische Optionen"},
      {nullptr, nullptr, "de_DE.UTF-8", "Booklet", nullptr, "Brosch\u00fcre"},
      {nullptr, nullptr, "de", "Unicode", nullptr, "\u00e4\u20ac"},
      {nullptr, nullptr, "en_US.UTF-8", "Booklet", nullptr, "Booklet"},
      {nullptr, nullptr, nullptr, "Booklet", nullptr, "Booklet"},
      {nullptr, nullptr, "C", "Escapes", nullptr, "say \"hi\"\\\tend\n"},
      {nullptr, nullptr, "fr_FR.UTF-8", "OnlyInEnglish", nullptr, "English only"},
      {"de_AT.UTF-8", nullptr, "en_US", "Booklet", nullptr, "Brosch\u00fcre"},
      {nullptr, "de_CH", "en_US", "Booklet", nullptr, "Brosch\u00fcre"},
      {"en_GB", nullptr, "de_DE", "Booklet", nullptr, "Booklet"},
      // German lacks this key: the English table answers.
      {nullptr, nullptr, "de_DE.UTF-8", "OnlyInEnglish", nullptr, "English only"},
      // Missing everywhere: the value when it is not empty, else the key.
      {nullptr, nullptr, "de_DE.UTF-8", "DUPLICATE_TYPE_NAME", nullptr, "DUPLICATE_TYPE_NAME"},
      {nullptr, nullptr, "de_DE.UTF-8", "DUPLICATE_TYPE_NAME", "", "DUPLICATE_TYPE_NAME"},
      {nullptr, nullptr, "de_DE.UTF-8", "DUPLICATE_TYPE_NAME", "Duplicate", "Duplicate"},
  };
  for (const Case &c : cases) {
    locale_.Set(c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(Localized(c.key, c.value), c.expected)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "") << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "")
        << " LANG=" << (c.lang ? c.lang : "") << " key " << c.key;
  }
}

TEST_F(CFBundleTest, ResourcesAreFoundUnlocalizedThenByLanguage) {
  auto path = [](CFURLRef url) {
    return url ? UTF8(Ref<CFStringRef>::adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)).get()) : "(none)";
  };
  const std::string resources = std::string(OXA_TEST_BUNDLE) + "/Contents/Resources";
  locale_.Set(nullptr, nullptr, "en_US");
  // A resource is named either by a name and a type, as here, or by a full file name with a null
  // type, as with German.nib below.
  auto panel = Ref<CFURLRef>::adopt(CFBundleCopyResourceURL(plugIn_, CFSTR("Panel"), CFSTR("nib"), nullptr));
  EXPECT_EQ(path(panel.get()), resources + "/Panel.nib");
  // German.nib exists only in de.lproj, so with an English locale it is not found.
  EXPECT_EQ(CFBundleCopyResourceURL(plugIn_, CFSTR("German"), CFSTR("nib"), nullptr), nullptr);
  locale_.Set(nullptr, nullptr, "de_DE.UTF-8");
  auto german = Ref<CFURLRef>::adopt(CFBundleCopyResourceURL(plugIn_, CFSTR("German.nib"), nullptr, nullptr));
  EXPECT_EQ(path(german.get()), resources + "/de.lproj/German.nib");
  auto directory = Ref<CFURLRef>::adopt(CFBundleCopyResourcesDirectoryURL(plugIn_));
  EXPECT_EQ(path(directory.get()), resources);
  auto localizations = Ref<CFArrayRef>::adopt(CFBundleCopyBundleLocalizations(plugIn_));
  // The bundle has two localizations, and English is listed first.
  ASSERT_EQ(CFArrayGetCount(localizations.get()), 2);
  EXPECT_EQ(UTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(localizations.get(), 0))), "English");
}

TEST(CFBundle, DamagedInfoMakesNoBundleAndAFlatFolderIsOne) {
  // mkdtemp replaces the XXXXXX in place, which is why pattern is a writable array and not a
  // literal.
  char pattern[] = "/tmp/oxa-cf-XXXXXX";
  std::filesystem::path directory = mkdtemp(pattern);
  std::filesystem::create_directories(directory / "Broken.bundle/Contents");
  // The Info.plist stops in the middle of the dictionary, so CFBundleCreate must refuse the
  // bundle.
  std::ofstream(directory / "Broken.bundle/Contents/Info.plist") << "<plist><dict><key>CFBundleIdentifier</key>";
  std::filesystem::create_directories(directory / "Flat");
  // The second entry's key is missing its closing quote; the entry a = b comes before that fault.
  std::ofstream(directory / "Flat/Localizable.strings") << "\"a\" = \"b\";\n\"unterminated = \"x\";";
  EXPECT_EQ(CFBundleCreate(nullptr, DirectoryURL((directory / "Broken.bundle").string()).get()), nullptr);
  EXPECT_EQ(CFBundleCreate(nullptr, DirectoryURL((directory / "Missing").string()).get()), nullptr);
  CFBundleRef flat = CFBundleCreate(nullptr, DirectoryURL((directory / "Flat").string()).get());
  ASSERT_NE(flat, nullptr);
  // A folder without Contents still makes a bundle, with an empty info dictionary and no
  // identifier.
  EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(flat)), 0);
  EXPECT_EQ(CFBundleGetIdentifier(flat), nullptr);
  // A table with a fault keeps the entries before it.
  auto a = Ref<CFStringRef>::adopt(CFBundleCopyLocalizedString(flat, CFSTR("a"), nullptr, nullptr));
  EXPECT_EQ(UTF8(a.get()), "b");
  // The flat folder has no executable, so loading fails.
  EXPECT_FALSE(CFBundleLoadExecutable(flat));
  CFRelease(flat);
  std::filesystem::remove_all(directory);
}

}  // namespace
