// CFBundleResources.cpp - choosing the language and finding resources in a
// bundle's Resources folder and its <language>.lproj folders.

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFRef.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "CFBundleInternal.h"
#include "CFStringInternal.h"
#include "CFURLInternal.h"

namespace {

// Language codes and the older folder names that bundles also use.
const std::pair<const char *, const char *> kLanguageNames[] = {
    {"en", "English"}, {"de", "German"},   {"fr", "French"},  {"it", "Italian"},   {"es", "Spanish"},
    {"nl", "Dutch"},   {"ja", "Japanese"}, {"sv", "Swedish"}, {"da", "Danish"},    {"fi", "Finnish"},
    {"no", "Norwegian"}, {"nb", "Norwegian"}, {"pt", "Portuguese"}};

// Adds a language, its code before any "_" or "-", and the matching old folder name, each once.
// Example: "de_DE" adds "de_DE", "de", "German"; "Norwegian" adds "Norwegian", "no", "nb". An
// empty language adds nothing.
void AddLanguage(std::vector<std::string> &folders, const std::string &language) {
  auto add = [&](const std::string &name) {
    if (!name.empty() && std::find(folders.begin(), folders.end(), name) == folders.end()) folders.push_back(name);
  };
  add(language);
  std::string code = language.substr(0, language.find_first_of("_-"));
  add(code);
  for (auto &[shortName, longName] : kLanguageNames) {
    if (code == shortName) add(longName);
    if (language == longName) add(shortName);
  }
}

// The user's language from the environment: "de_DE.UTF-8@euro" gives "de_DE";
// "" when unset or the C locale.
std::string EnvironmentLanguage() {
  // LC_ALL wins over LC_MESSAGES, which wins over LANG; empty values are skipped as if unset.
  for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string language(value);
    // Cutting at the first "." or "@" drops the encoding and modifier: "fr_CA@x" gives "fr_CA".
    language = language.substr(0, language.find_first_of(".@"));
    if (language == "C" || language == "POSIX") return "";
    return language;
  }
  return "";
}

// isDirectory is only written when stat succeeds; false means the path does not exist or cannot be
// reached.
bool Exists(const std::string &path, bool &isDirectory) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  isDirectory = S_ISDIR(info.st_mode);
  return true;
}

}  // namespace

// Order is the user's language, then the bundle's development region, then English, with
// duplicates dropped. Example: LANG=de_DE and region "fr" give de_DE, de, German, fr, French, en,
// English.
std::vector<std::string> OxaCFBundleLanguageFolders(const OxaCFBundle *bundle) {
  std::vector<std::string> folders;
  AddLanguage(folders, EnvironmentLanguage());
  CFTypeRef region = CFDictionaryGetValue(bundle->info, kCFBundleDevelopmentRegionKey);
  if (region && CFGetTypeID(region) == CFStringGetTypeID()) {
    AddLanguage(folders, OxaCFStringUTF8(static_cast<CFStringRef>(region), "CFBundle"));
  }
  AddLanguage(folders, "en");
  return folders;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
  OxaCFBundle *b = OxaCFBundleOf(bundle, "CFBundleCopyResourceURL");
  if (resourceName == nullptr) return nullptr;
  std::string file = OxaCFStringUTF8(resourceName, "CFBundleCopyResourceURL");
  if (resourceType != nullptr) {
    std::string type = OxaCFStringUTF8(resourceType, "CFBundleCopyResourceURL");
    // A leading dot is dropped, so "png" and ".png" both give "icon.png"; an empty type adds no
    // suffix.
    if (!type.empty() && type[0] == '.') type.erase(0, 1);
    if (!type.empty()) file += "." + type;
  }
  std::string subDirectory = subDirName ? OxaCFStringUTF8(subDirName, "CFBundleCopyResourceURL") : "";
  if (!subDirectory.empty()) file = subDirectory + "/" + file;
  // The folder that is not localized is tried first, then each language folder in preference
  // order.
  std::vector<std::string> candidates = {b->resourcesPath + "/" + file};
  for (const std::string &language : OxaCFBundleLanguageFolders(b)) {
    candidates.push_back(b->resourcesPath + "/" + language + ".lproj/" + file);
  }
  for (const std::string &path : candidates) {
    bool isDirectory = false;
    // The first existing path wins, and the URL is marked as a directory when the match is one.
    if (Exists(path, isDirectory)) return OxaCFURLCreateWithPath(path, isDirectory);
  }
  return nullptr;
}

CFArrayRef CFBundleCopyBundleLocalizations(CFBundleRef bundle) {
  OxaCFBundle *b = OxaCFBundleOf(bundle, "CFBundleCopyBundleLocalizations");
  std::vector<std::string> names;
  if (DIR *directory = opendir(b->resourcesPath.c_str())) {
    while (dirent *entry = readdir(directory)) {
      std::string name = entry->d_name;
      bool isDirectory = false;
      // The length test skips an entry named just ".lproj", and the stat check skips plain files
      // with that suffix.
      if (name.size() > 6 && name.ends_with(".lproj") && Exists(b->resourcesPath + "/" + name, isDirectory) &&
          isDirectory) {
        names.push_back(name.substr(0, name.size() - 6));
      }
    }
    closedir(directory);
  }
  // Sorted by byte order; a Resources folder that cannot be opened gives an empty array rather
  // than NULL.
  std::sort(names.begin(), names.end());
  CFMutableArrayRef localizations = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (const std::string &name : names) {
    CFRef<CFStringRef> string = CFRef<CFStringRef>::adopt(OxaCFStringCreateUTF8(name));
    if (string) CFArrayAppendValue(localizations, string.get());
  }
  return localizations;
}
