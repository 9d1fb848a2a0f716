// CFBundleStrings.cpp - localized strings: reading "key" = "value"; tables
// and looking keys up in the user's language.

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFPropertyList.h>
#include <CoreFoundation/CFRef.h>

#include <fstream>
#include <sstream>

#include "CFBundleInternal.h"
#include "CFStringInternal.h"

namespace {

// The reader of the strings format: "key" = "value"; entries, a lone "key";
// meaning the key itself, comments in /* */ and //, backslash escapes in
// quoted strings, and bare words of letters, digits and _$+/:.- .
struct StringsReader {
  // A view only: the text it points to must outlive the reader.
  std::u16string_view text;
  // Index of the next unread character; every step of the reader advances it.
  size_t at = 0;
  std::string error;

  // Counts newlines before the current position, one pass over the text, and is only called when a
  // fault is reported.
  size_t Line() const {
    size_t line = 1;
    for (size_t i = 0; i < at && i < text.size(); i++) line += text[i] == u'\n';
    return line;
  }
  // Always returns false, so callers can report and stop in one statement.
  bool Fail(const std::string &message) {
    error = message + " on line " + std::to_string(Line());
    return false;
  }
  // Skips white space and comments; false on a comment without its end.
  bool SkipSpace() {
    while (at < text.size()) {
      char16_t c = text[at];
      // A byte order mark is skipped wherever white space may appear, not only at the start.
      if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF) {
        at++;
      } else if (text.substr(at, 2) == u"//") {
        while (at < text.size() && text[at] != u'\n') at++;
      } else if (text.substr(at, 2) == u"/*") {
        size_t end = text.find(u"*/", at + 2);
        if (end == std::u16string_view::npos) return Fail("a comment is not closed");
        at = end + 2;
      } else {
        break;
      }
    }
    return true;
  }
  static bool IsWordCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           std::u16string_view(u"_$+/:.-").find(c) != std::u16string_view::npos;
  }
  static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }
  // Called after the backslash has been consumed; reads the escape's character and any digits that
  // follow it.
  bool ReadEscape(std::u16string &out) {
    if (at >= text.size()) return Fail("a string is not closed");
    char16_t c = text[at++];
    switch (c) {
      case u'n': out.push_back(u'\n'); return true;
      case u't': out.push_back(u'\t'); return true;
      case u'r': out.push_back(u'\r'); return true;
      case u'a': out.push_back(u'\a'); return true;
      case u'b': out.push_back(u'\b'); return true;
      case u'f': out.push_back(u'\f'); return true;
      case u'v': out.push_back(u'\v'); return true;
      case u'U':
      case u'u': {
        char16_t value = 0;
        for (int i = 0; i < 4; i++) {
          int digit = at < text.size() ? HexDigit(text[at]) : -1;
          if (digit < 0) return Fail("\\U needs four hexadecimal digits");
          value = static_cast<char16_t>(value << 4 | digit);
          at++;
        }
        out.push_back(value);
        return true;
      }
      default:
        if (c >= u'0' && c <= u'7') {
          // Up to three octal digits name a byte, taken as ISO Latin-1.
          unsigned value = c - u'0';
          // At most two more digits follow the first: "\101" gives 65, "A"; "\777" gives 511,
          // masked to 0xFF.
          for (int i = 0; i < 2 && at < text.size() && text[at] >= u'0' && text[at] <= u'7'; i++) {
            value = value * 8 + (text[at++] - u'0');
          }
          out.push_back(static_cast<char16_t>(value & 0xFF));
          return true;
        }
        out.push_back(c);  // \" \\ \' and any other character stand for themselves
        return true;
    }
  }
  // A quoted string may be empty; a bare word runs to the first character outside the word set and
  // must have at least one.
  bool ReadString(std::u16string &out) {
    out.clear();
    if (at < text.size() && text[at] == u'"') {
      at++;
      while (true) {
        if (at >= text.size()) return Fail("a string is not closed");
        char16_t c = text[at++];
        if (c == u'"') return true;
        if (c == u'\\') {
          if (!ReadEscape(out)) return false;
        } else {
          out.push_back(c);
        }
      }
    }
    while (at < text.size() && IsWordCharacter(text[at])) out.push_back(text[at++]);
    if (out.empty()) return Fail("a string was expected");
    return true;
  }
  // Reads every entry into table; stops at the first fault, keeping what came before it.
  bool Read(OxaCFStringTable &table) {
    while (true) {
      if (!SkipSpace()) return false;
      if (at >= text.size()) return true;
      std::u16string key, value;
      if (!ReadString(key) || !SkipSpace()) return false;
      if (at < text.size() && text[at] == u'=') {
        at++;
        if (!SkipSpace() || !ReadString(value) || !SkipSpace()) return false;
      } else {
        value = key;
      }
      // Every entry, the last one too, needs its ';'; a missing one stops reading here.
      if (at >= text.size() || text[at] != u';') return Fail("';' was expected after an entry");
      at++;
      table[key] = value;
    }
  }
};

// A table written as an XML property list dictionary of strings.
bool ReadXMLTable(const std::string &bytes, OxaCFStringTable &table, std::string &error) {
  CFRef<CFDataRef> data = CFRef<CFDataRef>::adopt(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(bytes.data()), static_cast<CFIndex>(bytes.size())));
  CFRef<CFStringRef> message;
  CFRef<CFPropertyListRef> plist = CFRef<CFPropertyListRef>::adopt(
      CFPropertyListCreateFromXMLData(nullptr, data.get(), kCFPropertyListImmutable, message.out()));
  if (!plist || CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) {
    error = message ? OxaCFStringUTF8(message.get(), "CFBundleCopyLocalizedString") : "not a dictionary";
    return false;
  }
  auto dictionary = static_cast<CFDictionaryRef>(plist.get());
  CFIndex count = CFDictionaryGetCount(dictionary);
  std::vector<const void *> keys(count), values(count);
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
  for (CFIndex i = 0; i < count; i++) {
    if (CFGetTypeID(keys[i]) == CFStringGetTypeID() && CFGetTypeID(values[i]) == CFStringGetTypeID()) {
      // The stored UTF-16 characters are copied straight into the table, with no conversion
      // through UTF-8.
      table[static_cast<const OxaCFString *>(keys[i])->chars] = static_cast<const OxaCFString *>(values[i])->chars;
    }
  }
  return true;
}

// Reads a table file; null when it is missing. Faults are reported on
// standard error with the file's name; the entries before a fault are kept.
std::shared_ptr<const OxaCFStringTable> LoadTable(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  std::ostringstream contents;
  contents << file.rdbuf();
  std::string bytes = contents.str();
  auto table = std::make_shared<OxaCFStringTable>();
  std::u16string text;
  // A byte order mark in either order selects UTF-16; any other file is decoded as UTF-8.
  bool utf16 = bytes.size() >= 2 && ((bytes[0] == '\xFE' && bytes[1] == '\xFF') || (bytes[0] == '\xFF' && bytes[1] == '\xFE'));
  if (!OxaCFDecode(bytes, utf16 ? kCFStringEncodingUTF16 : kCFStringEncodingUTF8, true, text)) {
    OxaCFWarn("CFBundleCopyLocalizedString", path + ": neither UTF-8 nor UTF-16 with a byte order mark");
    return table;
  }
  // The first character that is not white space or a byte order mark decides: "<" means an XML
  // property list, anything else the strings format.
  size_t start = text.find_first_not_of(u" \t\r\n\uFEFF");
  if (start != std::u16string::npos && text.compare(start, 1, u"<") == 0) {
    std::string error;
    if (!ReadXMLTable(OxaCFToUTF8(text), *table, error)) {
      OxaCFWarn("CFBundleCopyLocalizedString", path + ": " + error);
    }
    return table;
  }
  StringsReader reader;
  reader.text = text;
  if (!reader.Read(*table)) OxaCFWarn("CFBundleCopyLocalizedString", path + ": " + reader.error);
  return table;
}

// Results are cached per path in the bundle, a missing file included as a null entry, so each file
// is read at most once while the bundle lives.
std::shared_ptr<const OxaCFStringTable> Table(OxaCFBundle *bundle, const std::string &path) {
  auto found = bundle->tables.find(path);
  if (found != bundle->tables.end()) return found->second;
  auto table = LoadTable(path);
  bundle->tables[path] = table;
  return table;
}

}  // namespace

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName) {
  OxaCFBundle *b = OxaCFBundleOf(bundle, "CFBundleCopyLocalizedString");
  // With no key the result is a copy of value, or an empty string when value is NULL too.
  if (key == nullptr) return value ? CFStringCreateCopy(nullptr, value) : CFStringCreateWithCString(nullptr, "", 0);
  std::string table = tableName ? OxaCFStringUTF8(tableName, "CFBundleCopyLocalizedString") : "";
  // An empty or NULL table name means the Localizable.strings tables.
  if (table.empty()) table = "Localizable";
  const std::u16string &wanted = OxaCFCast<OxaCFString>(key, "CFBundleCopyLocalizedString")->chars;
  // Each language in order, then a table that is not localized.
  std::vector<std::string> paths;
  for (const std::string &language : OxaCFBundleLanguageFolders(b)) {
    paths.push_back(b->resourcesPath + "/" + language + ".lproj/" + table + ".strings");
  }
  paths.push_back(b->resourcesPath + "/" + table + ".strings");
  for (const std::string &path : paths) {
    auto strings = Table(b, path);
    // A missing file is skipped; a file that failed to parse still answers with the entries read
    // before the fault.
    if (!strings) continue;
    auto found = strings->find(wanted);
    if (found != strings->end()) return CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar *>(found->second.data()), static_cast<CFIndex>(found->second.size()));
  }
  // Fallback: a non-empty value is returned; otherwise the key itself, so a key "Quit" missing
  // everywhere with an empty value gives "Quit".
  if (value != nullptr && CFStringGetLength(value) > 0) return CFStringCreateCopy(nullptr, value);
  return CFStringCreateCopy(nullptr, key);
}
