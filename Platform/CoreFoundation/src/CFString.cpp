// CFString.cpp - strings: creation, conversion, comparison and editing.

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "CFStringInternal.h"

namespace {

// The function name is passed on so that reports name the public call.
OxaCFString *StringOf(CFTypeRef cf, const char *function) { return OxaCFCast<OxaCFString>(cf, function); }

// A string that may be changed: aborts when it was made immutable.
OxaCFString *MutableStringOf(CFTypeRef cf, const char *function) {
  // Only strings created mutable pass. Editing a constant or immutable string aborts rather than
  // being ignored.
  OxaCFString *string = StringOf(cf, function);
  if (!string->isMutable) OxaCFFatal(function, "the CFString is immutable");
  return string;
}

// Every string built by this helper is immutable.
CFStringRef Make(std::u16string text) { return new OxaCFString(std::move(text), false); }

// The part of text in range, aborting when range lies outside it.
std::u16string_view Slice(const OxaCFString *string, CFRange range, const char *function) {
  CFIndex length = static_cast<CFIndex>(string->chars.size());
  // Subtracting instead of adding avoids overflow on huge lengths. For a 5-character string, {5,
  // 0} is allowed (an empty range at the end, used by append), while {3, 3} aborts because 3 > 5 -
  // 3.
  if (range.location < 0 || range.length < 0 || range.location > length || range.length > length - range.location) {
    OxaCFFatal(function, "range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
                             "} is outside the string's length " + std::to_string(length));
  }
  return std::u16string_view(string->chars).substr(range.location, range.length);
}

// Applies an edit unless the result would pass the string's maximum length.
bool FitsLimit(const OxaCFString *string, size_t newLength, const char *function) {
  // A maxLength of 0 means unlimited. When the limit would be passed, only a warning is printed
  // and false is returned, and callers then leave the string unchanged.
  if (string->maxLength > 0 && static_cast<CFIndex>(newLength) > string->maxLength) {
    OxaCFWarn(function, "refused: the result would pass the string's maximum length " +
                            std::to_string(string->maxLength));
    return false;
  }
  return true;
}

// Lower-case forms of the letters of Latin, Greek and Cyrillic; other
// characters are their own.
char16_t ToLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  // Below 0xC0 only ASCII letters change. The 0xC0–0xDE block maps up by 32, except 0xD7.
  if (c < 0xC0) return c;
  if (c <= 0xDE && c != 0xD7) return c + 32;
  // In these blocks upper and lower case alternate. The even code is upper, so setting the low bit
  // gives the lower form: 0x100 becomes 0x101.
  if (c >= 0x100 && c <= 0x137) return c | 1;
  // In these blocks the odd code is upper, so odd codes step up by one: 0x139 becomes 0x13A, and
  // 0x13A stays.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  // The one upper-case letter here whose lower form lies in the Latin-1 block.
  if (c == 0x178) return 0xFF;
  // 0x3A2 is skipped because it has no capital letter; the lower-case letter 32 above it has its
  // upper form at 0x3A3.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // This Cyrillic block lies 80 below its lower-case forms, unlike the main block, which lies 32
  // below.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Mirrors ToLower block by block. 0xDF and 0xF7 are left alone because they fall outside the
// ranges.
char16_t ToUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137) return c & ~1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return c & ~1;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

CFComparisonResult Order(int difference) {
  return difference < 0 ? kCFCompareLessThan : difference > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// Reads only the case-insensitive and numeric flags. Characters are compared as UTF-16 code units,
// after ToLower when folding.
CFComparisonResult CompareText(std::u16string_view a, std::u16string_view b, CFOptionFlags options) {
  bool fold = options & kCFCompareCaseInsensitive;
  bool numeric = options & kCFCompareNumerically;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // With numeric on, "file9" and "file10" compare 9 with 10 as numbers, so "file9" is smaller
    // even though '9' > '1'.
    if (numeric && IsDigit(a[i]) && IsDigit(b[j])) {
      // Compare the runs of digits as numbers: fewer significant digits is smaller.
      size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ei++;
      while (ej < b.size() && IsDigit(b[ej])) ej++;
      // Leading zeros are skipped but one digit is always kept. So "007" and "7" compare equal,
      // and the scan continues after both runs.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == u'0') si++;
      while (sj + 1 < ej && b[sj] == u'0') sj++;
      // A run with more significant digits is the larger number. Runs of equal length compare
      // digit by digit.
      if (ei - si != ej - sj) return Order(ei - si < ej - sj ? -1 : 1);
      int digits = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
      if (digits != 0) return Order(digits);
      i = ei;
      j = ej;
      continue;
    }
    char16_t x = fold ? ToLower(a[i]) : a[i];
    char16_t y = fold ? ToLower(b[j]) : b[j];
    if (x != y) return Order(x < y ? -1 : 1);
    i++;
    j++;
  }
  // When one text is a prefix of the other, the shorter one is smaller: "ab" < "abc".
  bool aDone = i >= a.size(), bDone = j >= b.size();
  return Order(aDone && bDone ? 0 : aDone ? -1 : 1);
}

bool SameText(std::u16string_view a, std::u16string_view b, bool fold) {
  // The lengths must match first, because folding maps each unit to exactly one unit.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (fold ? ToLower(a[i]) != ToLower(b[i]) : a[i] != b[i]) return false;
  }
  return true;
}

// Text that a %s or %c argument names, in the system encoding.
std::u16string SystemText(std::string_view bytes) {
  std::u16string text;
  // %s and %c bytes are read in Mac Roman, the encoding CFStringGetSystemEncoding reports.
  OxaCFDecode(bytes, kCFStringEncodingMacRoman, false, text);
  return text;
}

// Applies the precision (longest text) and width (padding with spaces, on
// the left unless the '-' flag is given) of a printf directive to a text.
void Pad(std::u16string &out, std::u16string text, const std::string &directive) {
  bool left = directive.find('-') != std::string::npos;
  // Index 0 is the '%', and the flags that follow are skipped before the width.
  size_t i = 1;
  while (i < directive.size() && std::strchr("-+ #0", directive[i])) i++;
  size_t width = 0;
  while (i < directive.size() && directive[i] >= '0' && directive[i] <= '9') width = std::min<size_t>(width * 10 + (directive[i++] - '0'), 4096);
  if (i < directive.size() && directive[i] == '.') {
    size_t precision = 0;
    for (i++; i < directive.size() && directive[i] >= '0' && directive[i] <= '9'; i++) {
      precision = std::min<size_t>(precision * 10 + (directive[i] - '0'), 1 << 20);
    }
    // Precision cuts the text to that many UTF-16 units: "%.2s" with "hello" gives "he". The '0'
    // flag does not apply here; padding is always spaces.
    if (text.size() > precision) text.resize(precision);
  }
  // "%-6s" with "ab" gives "ab" followed by four spaces, and "%6s" puts the spaces first.
  std::u16string padding(text.size() < width ? width - text.size() : 0, u' ');
  out += left ? text + padding : padding + text;
}

// The printf engine behind the format calls. Conversions other than %@, %s,
// %c, %S, %C go through snprintf with their own flags and width.
std::u16string Format(std::u16string_view format, va_list arguments) {
  std::u16string out;
  va_list args;
  // Working on a copy leaves the caller's list untouched; the caller still owns it and ends it.
  va_copy(args, arguments);
  for (size_t i = 0; i < format.size(); i++) {
    if (format[i] != u'%') {
      out.push_back(format[i]);
      continue;
    }
    size_t start = i++;
    std::string directive = "%";
    // A NUL would match strchr's terminator, and a wide unit would be truncated by the cast, so
    // only ASCII units are tested. For example, 0x12D would otherwise become '-' and be taken as a
    // flag.
    while (i < format.size() && format[i] != 0 && format[i] < 0x80 &&
           std::strchr("-+ #0123456789.*", static_cast<char>(format[i]))) {
      if (format[i] == u'*') {
        // '*' takes an int argument now and writes it into the directive. "%*d" with 5 and 42
        // becomes "%5d", giving three spaces and then "42".
        directive += std::to_string(va_arg(args, int));
      } else {
        directive.push_back(static_cast<char>(format[i]));
      }
      i++;
    }
    std::string length;
    while (i < format.size() && (format[i] == u'h' || format[i] == u'l' || format[i] == u'q' || format[i] == u'z' ||
                                 format[i] == u'j' || format[i] == u't' || format[i] == u'L')) {
      // 'q' is written as "ll", so "%qd" reads a long long.
      length.push_back(format[i] == u'q' ? 'l' : static_cast<char>(format[i]));
      if (format[i] == u'q') length.push_back('l');
      i++;
    }
    // A directive cut off by the end of the format is copied as written.
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    char16_t conversion = format[i];
    char buffer[512];
    buffer[0] = '\0';
    switch (conversion) {
      case u'%':
        // "%%" gives one '%' and ignores any flags between the two signs.
        out.push_back(u'%');
        continue;
      case u'@': {
        CFTypeRef object = va_arg(args, CFTypeRef);
        std::u16string text;
        // A CFString is inserted as its text. Any other object is inserted as its describe() text,
        // and null as "(null)".
        if (object == nullptr) {
          text = u"(null)";
        } else if (OxaCFIs<OxaCFString>(object)) {
          text = static_cast<const OxaCFString *>(object)->chars;
        } else {
          OxaCFFromUTF8(OxaCFBase(object, "CFStringCreateWithFormat")->describe(), text);
        }
        Pad(out, std::move(text), directive);
        continue;
      }
      case u's': {
        const char *text = va_arg(args, const char *);
        Pad(out, SystemText(text ? text : "(null)"), directive);
        continue;
      }
      case u'S': {
        // The argument is a NUL-terminated array of UTF-16 units, copied unit by unit.
        const UniChar *chars = va_arg(args, const UniChar *);
        std::u16string text = u"(null)";
        if (chars != nullptr) {
          text.clear();
          while (*chars) text.push_back(*chars++);
        }
        Pad(out, std::move(text), directive);
        continue;
      }
      case u'c': {
        char c = static_cast<char>(va_arg(args, int));
        Pad(out, SystemText(std::string_view(&c, 1)), directive);
        continue;
      }
      case u'C':
        // The int argument is taken as a single UTF-16 unit.
        Pad(out, std::u16string(1, static_cast<char16_t>(va_arg(args, int))), directive);
        continue;
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        // The original flags, width and length are passed to snprintf. The va_arg type must match
        // the promoted argument, so "h" and "hh" values still travel as int.
        std::string full = directive + length + static_cast<char>(conversion);
        if (length == "ll" || length == "j") {
          std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, long long));
        } else if (length == "l" || length == "z" || length == "t") {
          std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, long));
        } else {
          std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, int));
        }
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A': {
        // Only 'L' is kept for floating conversions; 'l' means double anyway.
        std::string full = directive + (length == "L" ? "L" : "") + static_cast<char>(conversion);
        if (length == "L") {
          std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, long double));
        } else {
          std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, double));
        }
        break;
      }
      case u'p':
        std::snprintf(buffer, sizeof buffer, (directive + "p").c_str(), va_arg(args, void *));
        break;
      default:
        // Not a conversion: keep the text as written.
        out.append(format.substr(start, i - start + 1));
        continue;
    }
    // snprintf output is widened byte by byte, and at most 511 bytes fit in the buffer.
    for (const char *p = buffer; *p; p++) out.push_back(static_cast<unsigned char>(*p));
  }
  va_end(args);
  return out;
}

// Allocated once and never freed, so the constant strings it holds live for the rest of the
// process.
std::unordered_map<std::string, OxaCFString *> &ConstantStrings() {
  static auto *table = new std::unordered_map<std::string, OxaCFString *>;
  return *table;
}

}  // namespace

bool OxaCFString::equal(const OxaCFRuntimeBase &other) const {
  // CFEqual calls this only with another object of the same type ID, which makes the cast hold. It
  // compares UTF-16 units, matching hash().
  return chars == static_cast<const OxaCFString &>(other).chars;
}

CFHashCode OxaCFString::hash() const { return std::hash<std::u16string>()(chars); }

std::string OxaCFString::describe() const { return OxaCFToUTF8(chars); }

std::string OxaCFStringUTF8(CFStringRef str, const char *function) { return OxaCFToUTF8(StringOf(str, function)->chars); }

// Returns null when OxaCFFromUTF8 reports failure; the plist reader relies on this to reject bad
// text.
CFStringRef OxaCFStringCreateUTF8(std::string_view text) {
  std::u16string chars;
  if (!OxaCFFromUTF8(text, chars)) return nullptr;
  return Make(std::move(chars));
}

CFStringRef OxaCFStringMakeConstantString(const char *cStr) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  auto &table = ConstantStrings();
  // Lookup is by the text's contents, not the pointer. Two equal literals at different addresses
  // therefore get the same object.
  auto found = table.find(cStr);
  if (found != table.end()) return found->second;
  std::u16string chars;
  // Literals are UTF-8; anything else is taken byte for byte as Mac Roman.
  if (!OxaCFFromUTF8(cStr, chars)) OxaCFDecode(cStr, kCFStringEncodingMacRoman, false, chars);
  // Once stored, the object is returned by every later call with the same text.
  auto *string = new OxaCFString(std::move(chars), false, 0, true);
  table.emplace(cStr, string);
  return string;
}

CFTypeID CFStringGetTypeID(void) { return OxaCFString::kTypeID; }

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8 *bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) {
  // A null pointer with a zero count gives an empty string.
  if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) return nullptr;
  std::u16string chars;
  std::string_view view(reinterpret_cast<const char *>(bytes), bytes ? numBytes : 0);
  if (!OxaCFDecode(view, encoding, isExternalRepresentation, chars)) return nullptr;
  return Make(std::move(chars));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char *cStr, CFStringEncoding encoding) {
  if (cStr == nullptr) return nullptr;
  return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8 *>(cStr), std::strlen(cStr), encoding, false);
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, CFStringEncoding encoding) {
  if (pStr == nullptr) return nullptr;
  // The first byte is the length, so at most 255 bytes follow.
  return CFStringCreateWithBytes(alloc, pStr + 1, pStr[0], encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar *chars, CFIndex numChars) {
  if (numChars < 0 || (chars == nullptr && numChars > 0)) return nullptr;
  return Make(chars ? std::u16string(reinterpret_cast<const char16_t *>(chars), numChars) : std::u16string());
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
  OxaCFString *string = StringOf(theString, "CFStringCreateCopy");
  // An immutable string is its own copy.
  if (!string->isMutable) return static_cast<CFStringRef>(CFRetain(theString));
  // A mutable source gets a new immutable string holding its current text.
  return Make(string->chars);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) {
  return Make(std::u16string(Slice(StringOf(str, "CFStringCreateWithSubstring"), range, "CFStringCreateWithSubstring")));
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format,
                                                 va_list arguments) {
  // The formatOptions dictionary is ignored.
  return Make(Format(StringOf(format, "CFStringCreateWithFormat")->chars, arguments));
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CFStringRef result = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, arguments);
  va_end(arguments);
  return result;
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef theString, CFStringEncoding encoding,
                                               UInt8 lossByte) {
  OxaCFString *string = StringOf(theString, "CFStringCreateExternalRepresentation");
  CFIndex length = static_cast<CFIndex>(string->chars.size());
  CFIndex needed = 0;
  // The first call, with no buffer, only measures. If fewer characters convert than the string
  // holds, no external form is made.
  CFIndex converted = OxaCFEncodeInto(string->chars, encoding, lossByte, true, nullptr, 0, &needed);
  if (converted != length || !CFStringIsEncodingAvailable(encoding)) return nullptr;
  std::string bytes(needed, '\0');
  OxaCFEncodeInto(string->chars, encoding, lossByte, true, reinterpret_cast<UInt8 *>(bytes.data()), needed, &needed);
  return CFDataCreate(alloc, reinterpret_cast<const UInt8 *>(bytes.data()), needed);
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data, CFStringEncoding encoding) {
  return CFStringCreateWithBytes(alloc, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, true);
}

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef theString, CFStringRef separatorString) {
  const std::u16string &text = StringOf(theString, "CFStringCreateArrayBySeparatingStrings")->chars;
  const std::u16string &separator = StringOf(separatorString, "CFStringCreateArrayBySeparatingStrings")->chars;
  CFMutableArrayRef pieces = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  size_t start = 0;
  while (true) {
    // An empty separator never matches, so the result is one piece holding the whole text.
    size_t found = separator.empty() ? std::u16string::npos : text.find(separator, start);
    // Adjacent or trailing separators give empty pieces: "a,,b" split on "," gives "a", "", "b",
    // and "" gives one empty piece.
    CFStringRef piece = Make(text.substr(start, found == std::u16string::npos ? std::u16string::npos : found - start));
    CFArrayAppendValue(pieces, piece);
    CFRelease(piece);
    if (found == std::u16string::npos) break;
    start = found + separator.size();
  }
  // Returned as an immutable copy; the mutable working array is released.
  CFArrayRef result = CFArrayCreateCopy(nullptr, pieces);
  CFRelease(pieces);
  return result;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef theArray, CFStringRef separatorString) {
  const std::u16string &separator = StringOf(separatorString, "CFStringCreateByCombiningStrings")->chars;
  std::u16string text;
  for (CFIndex i = 0, n = CFArrayGetCount(theArray); i < n; i++) {
    if (i > 0) text += separator;
    // Each element must be a CFString; StringOf receives each one with this function's name.
    text += StringOf(CFArrayGetValueAtIndex(theArray, i), "CFStringCreateByCombiningStrings")->chars;
  }
  return Make(std::move(text));
}

CFIndex CFStringGetLength(CFStringRef theString) {
  return static_cast<CFIndex>(StringOf(theString, "CFStringGetLength")->chars.size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
  return Slice(StringOf(theString, "CFStringGetCharacterAtIndex"), CFRangeMake(idx, 1), "CFStringGetCharacterAtIndex")[0];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer) {
  std::u16string_view text = Slice(StringOf(theString, "CFStringGetCharacters"), range, "CFStringGetCharacters");
  std::copy(text.begin(), text.end(), buffer);
}

Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  OxaCFString *string = StringOf(theString, "CFStringGetCString");
  if (buffer == nullptr || bufferSize <= 0) return false;
  // The buffer is emptied first, so it holds a valid C string even after a failure.
  buffer[0] = '\0';
  std::string bytes;
  if (!OxaCFEncode(string->chars, encoding, bytes)) return false;
  // The C string ends at its first NUL, so the text must not hold one.
  if (bytes.find('\0') != std::string::npos && encoding != kCFStringEncodingUTF16 &&
      encoding != kCFStringEncodingUTF16BE && encoding != kCFStringEncodingUTF16LE) {
    return false;
  }
  // Room is needed for the terminator: "abc" needs a bufferSize of at least 4.
  if (static_cast<CFIndex>(bytes.size()) + 1 > bufferSize) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  OxaCFString *string = StringOf(theString, "CFStringGetPascalString");
  if (buffer == nullptr || bufferSize <= 0) return false;
  buffer[0] = 0;
  std::string bytes;
  if (!OxaCFEncode(string->chars, encoding, bytes)) return false;
  // A Pascal string's length byte caps the text at 255 bytes, and one byte of the buffer holds
  // that length.
  CFIndex room = std::min<CFIndex>(bufferSize - 1, 255);
  if (static_cast<CFIndex>(bytes.size()) > room) return false;
  buffer[0] = static_cast<unsigned char>(bytes.size());
  std::memcpy(buffer + 1, bytes.data(), bytes.size());
  return true;
}

const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding) {
  // No internal pointer is ever offered, so callers must use the copying calls. The argument is
  // still checked.
  StringOf(theString, "CFStringGetCStringPtr");
  return nullptr;
}

ConstStringPtr CFStringGetPascalStringPtr(CFStringRef theString, CFStringEncoding) {
  StringOf(theString, "CFStringGetPascalStringPtr");
  return nullptr;
}

const UniChar *CFStringGetCharactersPtr(CFStringRef theString) {
  StringOf(theString, "CFStringGetCharactersPtr");
  return nullptr;
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8 *buffer, CFIndex maxBufLen, CFIndex *usedBufLen) {
  std::u16string_view text = Slice(StringOf(theString, "CFStringGetBytes"), range, "CFStringGetBytes");
  // An encoding outside the supported list reports that nothing was converted.
  if (!CFStringIsEncodingAvailable(encoding)) {
    if (usedBufLen) *usedBufLen = 0;
    return 0;
  }
  return OxaCFEncodeInto(text, encoding, lossByte, isExternalRepresentation, buffer, maxBufLen, usedBufLen);
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  switch (encoding) {
    // One UTF-16 unit needs at most 3 UTF-8 bytes; a surrogate pair takes 4 bytes for 2 units,
    // which fits. Single-byte encodings need one byte per unit.
    case kCFStringEncodingUTF8: return length * 3;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: return length * 2;
    default: return length;
  }
}

CFStringEncoding CFStringGetSystemEncoding(void) { return kCFStringEncodingMacRoman; }

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingASCII:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: return true;
    default: return false;
  }
}

SInt32 CFStringGetIntValue(CFStringRef str) {
  const std::u16string &text = StringOf(str, "CFStringGetIntValue")->chars;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) i++;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); i++) {
    // The value is held at INT_MAX + 1 while digits accumulate, so it cannot overflow.
    // "-2147483648" gives INT_MIN, and "99999999999" clamps to INT_MAX.
    value = std::min<long long>(value * 10 + (text[i] - u'0'), 1LL + INT_MAX);
  }
  if (negative) value = -value;
  // Parsing stops at the first non-digit: "12abc" gives 12, and text with no digits gives 0.
  return static_cast<SInt32>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double CFStringGetDoubleValue(CFStringRef str) {
  std::string text = OxaCFStringUTF8(str, "CFStringGetDoubleValue");
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0.0;
  if (text[i] == '+') i++;
  double value = 0.0;
  // Trailing text is ignored, so "3.5kg" gives 3.5. When nothing parses, from_chars leaves the
  // value at 0.0.
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFOptionFlags compareOptions) {
  return CompareText(StringOf(theString1, "CFStringCompare")->chars, StringOf(theString2, "CFStringCompare")->chars,
                     compareOptions);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2, CFRange rangeToCompare,
                                              CFOptionFlags compareOptions) {
  std::u16string_view first =
      Slice(StringOf(theString1, "CFStringCompareWithOptions"), rangeToCompare, "CFStringCompareWithOptions");
  // Only the first string is limited to the range; the second is compared whole.
  return CompareText(first, StringOf(theString2, "CFStringCompareWithOptions")->chars, compareOptions);
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFOptionFlags compareOptions) {
  std::u16string_view text = StringOf(theString, "CFStringFind")->chars;
  std::u16string_view pattern = StringOf(stringToFind, "CFStringFind")->chars;
  bool fold = compareOptions & kCFCompareCaseInsensitive;
  bool backwards = compareOptions & kCFCompareBackwards;
  bool anchored = compareOptions & kCFCompareAnchored;
  // An empty pattern, or one longer than the text, is never found.
  if (pattern.empty() || pattern.size() > text.size()) return CFRangeMake(kCFNotFound, 0);
  size_t last = text.size() - pattern.size();
  for (size_t step = 0; step <= last; step++) {
    // Candidates run from the left, or from the right when backwards is set. "hello" with "lo"
    // gives last = 3, so a backwards search tries 3 first.
    size_t at = backwards ? last - step : step;
    if (SameText(text.substr(at, pattern.size()), pattern, fold)) {
      return CFRangeMake(static_cast<CFIndex>(at), static_cast<CFIndex>(pattern.size()));
    }
    // Anchored means only the first candidate is tried: position 0, or the end when backwards.
    // HasPrefix and HasSuffix rely on this.
    if (anchored) break;
  }
  return CFRangeMake(kCFNotFound, 0);
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix) {
  return CFStringFind(theString, prefix, kCFCompareAnchored).location == 0;
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix) {
  return CFStringFind(theString, suffix, kCFCompareAnchored | kCFCompareBackwards).location != kCFNotFound;
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength) {
  // A negative maxLength is stored as 0, meaning unlimited.
  return new OxaCFString(std::u16string(), true, std::max<CFIndex>(maxLength, 0));
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength, CFStringRef theString) {
  const std::u16string &text = StringOf(theString, "CFStringCreateMutableCopy")->chars;
  // A source longer than a positive maxLength yields null rather than a truncated copy.
  if (maxLength > 0 && static_cast<CFIndex>(text.size()) > maxLength) return nullptr;
  return new OxaCFString(text, true, std::max<CFIndex>(maxLength, 0));
}

// The one edit behind replace, append and insert; function names the caller in reports.
static void Replace(CFMutableStringRef theString, CFRange range, CFStringRef replacement, const char *function) {
  OxaCFString *string = MutableStringOf(theString, function);
  // Called only to validate the range; a bad range aborts before anything changes.
  Slice(string, range, function);
  std::u16string with = StringOf(replacement, function)->chars;  // a copy: it may be the same string
  // The new length is the old length minus the replaced span plus the replacement. A refusal
  // leaves the string unchanged.
  if (!FitsLimit(string, string->chars.size() - range.length + with.size(), function)) return;
  string->chars.replace(range.location, range.length, with);
}

void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement) {
  Replace(theString, range, replacement, "CFStringReplace");
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) {
  // The range {length, 0} is the empty span at the end, so append inserts there.
  Replace(theString, CFRangeMake(CFStringGetLength(theString), 0), appendedString, "CFStringAppend");
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr) {
  Replace(str, CFRangeMake(idx, 0), insertedStr, "CFStringInsert");
}

void CFStringDelete(CFMutableStringRef theString, CFRange range) {
  OxaCFString *string = MutableStringOf(theString, "CFStringDelete");
  Slice(string, range, "CFStringDelete");
  // Deleting only shrinks the string, so no limit check is needed.
  string->chars.erase(range.location, range.length);
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement) {
  Replace(theString, CFRangeMake(0, CFStringGetLength(theString)), replacement, "CFStringReplaceAll");
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar *chars, CFIndex numChars) {
  OxaCFString *string = MutableStringOf(theString, "CFStringAppendCharacters");
  // A null pointer or a count of zero or less adds nothing.
  if (numChars <= 0 || chars == nullptr) return;
  if (!FitsLimit(string, string->chars.size() + numChars, "CFStringAppendCharacters")) return;
  string->chars.append(reinterpret_cast<const char16_t *>(chars), numChars);
}

static void AppendBytes(CFMutableStringRef theString, std::string_view bytes, CFStringEncoding encoding,
                        const char *function) {
  OxaCFString *string = MutableStringOf(theString, function);
  std::u16string text;
  // Bytes are decoded before any change, so invalid input leaves the string as it was.
  if (!OxaCFDecode(bytes, encoding, false, text)) {
    OxaCFWarn(function, "refused: the bytes are not valid in the encoding");
    return;
  }
  if (!FitsLimit(string, string->chars.size() + text.size(), function)) return;
  string->chars += text;
}

void CFStringAppendCString(CFMutableStringRef theString, const char *cStr, CFStringEncoding encoding) {
  if (cStr != nullptr) AppendBytes(theString, cStr, encoding, "CFStringAppendCString");
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding) {
  if (pStr != nullptr) {
    // The first byte gives the length of the bytes that follow.
    AppendBytes(theString, std::string_view(reinterpret_cast<const char *>(pStr + 1), pStr[0]), encoding,
                "CFStringAppendPascalString");
  }
}

void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CFStringRef text = CFStringCreateWithFormatAndArguments(nullptr, formatOptions, format, arguments);
  va_end(arguments);
  // Goes through CFStringAppend, so the maximum-length check applies to the formatted text.
  CFStringAppend(theString, text);
  CFRelease(text);
}

void CFStringLowercase(CFMutableStringRef theString, const void *) {
  OxaCFString *string = MutableStringOf(theString, "CFStringLowercase");
  // The locale argument is ignored. Each UTF-16 unit maps to one unit, so the length never
  // changes.
  for (auto &c : string->chars) c = ToLower(c);
}

void CFStringUppercase(CFMutableStringRef theString, const void *) {
  OxaCFString *string = MutableStringOf(theString, "CFStringUppercase");
  for (auto &c : string->chars) c = ToUpper(c);
}

void CFStringTrimWhitespace(CFMutableStringRef theString) {
  OxaCFString *string = MutableStringOf(theString, "CFStringTrimWhitespace");
  // Besides ASCII blanks, the no-break space 0xA0 counts as whitespace.
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0xA0; };
  auto &text = string->chars;
  size_t end = text.size();
  while (end > 0 && space(text[end - 1])) end--;
  size_t start = 0;
  while (start < end && space(text[start])) start++;
  // The end is trimmed first, so all-blank text leaves start at 0 and the string becomes empty.
  text = text.substr(start, end - start);
}

void CFShowStr(CFStringRef str) {
  OxaCFString *string = StringOf(str, "CFShowStr");
  // Written to stderr, with the text as UTF-8.
  std::fprintf(stderr, "Length %zu\nIsMutable %d\nContents \"%s\"\n", string->chars.size(), string->isMutable,
               OxaCFToUTF8(string->chars).c_str());
}
