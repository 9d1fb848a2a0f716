// Checks the strings tables: every text the plug-in looks up is in each
// language's table (not only reached through the English fallback), can be
// shown in a control (a length-prefixed Mac Roman string), and the messages
// that name something hold the two apostrophes between which the plug-in puts
// the name.

#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "ResourcesBundle.h"

namespace {

namespace fs = std::filesystem;

// Every key the plug-in looks up in the table "Localizable".
const char *const kKeys[] = {
    "Printer Specific Options",
    // booklet group and summary
    "Booklet", "Layout", "Off", "Left to right", "Right to left", "Maintain input size", "On",
    // custom media types
    "Custom Media Types", "Custom media type", "Add", "Modify", "Remove", "DUPLICATE_TYPE_NAME",
    "DUPLICATE_DATASTREAM_NAME", "SELECT_DIFFERENT_NAME", "TYPE_OK", "DELETE_TYPE_NAME", "TYPE_YES", "TYPE_NO",
    // destination
    "Destination", "Job name", "Use application setting", "User name", "Delivery", "Print now",
    "Print one copy and hold job", "Hold job until you enter PIN", "Print later", "Print now and save", "Save",
    "Print now and archive to Document Server", "Archive to Document Server", "PIN", "(0000 - 9999)", "Defaults",
    "Email Notification", "Type", "None", "Job completion only", "Job completion and errors during job printing",
    "Address", "Message",
    // add window and alerts
    "Enter user name", "OK", "Cancel", "INVALID_PIN_1", "INVALID_PIN_2", "INVALID_EMAIL_ADDRESS_1",
    "INVALID_EMAIL_ADDRESS_2",
};

// Messages into which the plug-in puts a name, an address or a PIN.
const char *const kMessagesWithPlaceholder[] = {
    "DUPLICATE_TYPE_NAME", "DUPLICATE_DATASTREAM_NAME", "DELETE_TYPE_NAME", "INVALID_PIN_1",
    "INVALID_EMAIL_ADDRESS_1",
};

const char *const kLanguages[] = {"English", "German", "French"};

// Keys such as "DUPLICATE_TYPE_NAME" name a message; all others are the English text itself.
bool IsMessageKey(const std::string &key) { return key.find('_') != std::string::npos; }

// One language's table alone, as the only table of a bundle of its own, so
// that a key it lacks is not found in another language instead.
class OneLanguage {
 public:
  explicit OneLanguage(const std::string &language) {
    dir_ = fs::temp_directory_path() / ("PDEResourcesTest." + std::to_string(getpid()) + "." + language);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(OXA_PDE_RESOURCES) / (language + ".lproj") / "Localizable.strings",
                  dir_ / "Localizable.strings", fs::copy_options::overwrite_existing);
    bundle_ = OpenBundle(dir_.string());
  }
  ~OneLanguage() {
    bundle_.reset();
    fs::remove_all(dir_);
  }
  OneLanguage(const OneLanguage &) = delete;
  OneLanguage &operator=(const OneLanguage &) = delete;

  // The key's text; nothing when the table lacks it.
  std::optional<std::string> Lookup(const char *key) const {
    CFRef<CFStringRef> missing = MakeString("\x01missing");
    CFRef<CFStringRef> value = CFRef<CFStringRef>::adopt(
        CFBundleCopyLocalizedString(bundle_.get(), MakeString(key).get(), missing.get(), CFSTR("Localizable")));
    if (!value || CFEqual(value.get(), missing.get())) return std::nullopt;
    return UTF8(value.get());
  }
  // Whether the key's text converts to the length-prefixed Mac Roman string a control takes.
  bool FitsAControl(const char *key) const {
    CFRef<CFStringRef> value = CFRef<CFStringRef>::adopt(
        CFBundleCopyLocalizedString(bundle_.get(), MakeString(key).get(), nullptr, CFSTR("Localizable")));
    Str255 text;
    return value && CFStringGetPascalString(value.get(), text, sizeof text, kCFStringEncodingMacRoman);
  }
  bool opened() const { return static_cast<bool>(bundle_); }

 private:
  fs::path dir_;
  CFRef<CFBundleRef> bundle_;
};

TEST(LocalizableStrings, EveryLanguageHoldsEveryKeyInATextAControlCanShow) {
  for (const char *language : kLanguages) {
    OneLanguage table(language);
    ASSERT_TRUE(table.opened()) << language;
    for (const char *key : kKeys) {
      std::optional<std::string> value = table.Lookup(key);
      EXPECT_TRUE(value.has_value()) << language << " lacks \"" << key << "\"";
      if (!value) continue;
      EXPECT_FALSE(value->empty()) << language << " \"" << key << "\"";
      EXPECT_TRUE(table.FitsAControl(key)) << language << " \"" << key << "\": " << *value;
      if (IsMessageKey(key)) {
        EXPECT_NE(*value, key) << language << " shows the bare key";
      }
    }
  }
}

TEST(LocalizableStrings, EnglishTextsAreTheirKeys) {
  OneLanguage english("English");
  for (const char *key : kKeys) {
    if (!IsMessageKey(key)) {
      EXPECT_EQ(english.Lookup(key).value_or("<missing>"), key);
    }
  }
}

TEST(LocalizableStrings, NamingMessagesHoldThePlaceholderBetweenTwoApostrophes) {
  for (const char *language : kLanguages) {
    OneLanguage table(language);
    for (const char *key : kMessagesWithPlaceholder) {
      std::string value = table.Lookup(key).value_or("");
      size_t first = value.find('\'');
      size_t second = first == std::string::npos ? first : value.find('\'', first + 1);
      EXPECT_TRUE(second != std::string::npos && value.find('\'', second + 1) == std::string::npos)
          << language << " \"" << key << "\" needs exactly two apostrophes: " << value;
    }
  }
}

// Sets LC_ALL for the life of the object, as a user's language setting.
class Language {
 public:
  explicit Language(const char *locale) {
    if (const char *old = std::getenv("LC_ALL")) old_ = old;
    setenv("LC_ALL", locale, 1);
  }
  ~Language() {
    if (old_) setenv("LC_ALL", old_->c_str(), 1);
    else unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> old_;
};

TEST(LocalizableStrings, TheBundleShowsTheUsersLanguageAndEnglishOtherwise) {
  CFRef<CFBundleRef> bundle = OpenResourcesBundle();
  ASSERT_TRUE(bundle);
  const std::pair<const char *, const char *> cases[] = {
      {"de_DE.UTF-8", "Abbrechen"}, {"fr_FR.UTF-8", "Annuler"}, {"en_US.UTF-8", "Cancel"},
      {"C", "Cancel"},              {"it_IT.UTF-8", "Cancel"},
  };
  for (const auto &[locale, expected] : cases) {
    Language language(locale);
    CFRef<CFStringRef> value = CFRef<CFStringRef>::adopt(
        CFBundleCopyLocalizedString(bundle.get(), CFSTR("Cancel"), CFSTR("Cancel"), CFSTR("Localizable")));
    EXPECT_EQ(UTF8(value.get()), expected) << locale;
  }
}

}  // namespace
