// CFPropertyList.cpp - the XML property list format: a reader over pugixml
// that keeps its state in one record, and a writer with sorted keys.

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFPropertyList.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CFString.h>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CFStringInternal.h"

namespace {

// Nesting deeper than this is refused, by the reader and the writer alike,
// so that neither can exhaust the stack (and a container holding itself
// cannot loop forever).
constexpr int kMaxDepth = 256;

// What the reader knows while it walks one document.
struct PlistReader {
  // The option the caller passed. ReadString and ReadData make mutable leaves only under
  // kCFPropertyListMutableContainersAndLeaves. ReadArray and ReadDictionary keep their mutable
  // container under every option except kCFPropertyListImmutable.
  CFOptionFlags mutability = kCFPropertyListImmutable;
  // Counts the ReadValue calls that are open. Dictionary keys are read by ReadString directly, so
  // they do not add to it.
  int depth = 0;
  std::string error;  // the first fault found; empty while all is well
};

// Declared ahead because ReadArray and ReadDictionary call it for each child, and it calls them
// back.
CFPropertyListRef ReadValue(PlistReader &reader, pugi::xml_node node);

// Only the first message is kept. A fault deep in nested containers makes each enclosing reader
// fail in turn, and their later calls must not overwrite the precise cause. Returning false lets
// bool helpers write "return Fail(...)".
bool Fail(PlistReader &reader, const std::string &message) {
  if (reader.error.empty()) reader.error = message;
  return false;
}

std::string Where(pugi::xml_node node) { return "<" + std::string(node.name()) + ">"; }

// The text inside an element that may hold only text (and CDATA).
bool ElementText(PlistReader &reader, pugi::xml_node node, std::string &text) {
  text.clear();
  // Text and CDATA pieces are joined in document order. Comments and processing instructions match
  // neither branch and are skipped, so "a<!--x-->b" gives "ab".
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      text += child.value();
    } else if (child.type() == pugi::node_element) {
      return Fail(reader, "unexpected element <" + std::string(child.name()) + "> inside " + Where(node));
    }
  }
  return true;
}

// Removes spaces, tabs, CR and LF at both ends. Empty or all-blank text gives "", and callers use
// that as the test for blank content.
std::string Trimmed(const std::string &text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  // For " 12 ", start is 1 and the last non-blank index is 2, so the length is 2 - 1 + 1 = 2 and
  // the result is "12".
  return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// Also reads dictionary keys, with allowMutable false, so keys stay immutable under every option.
// The text is not trimmed, so surrounding blanks belong to the value.
CFPropertyListRef ReadString(PlistReader &reader, pugi::xml_node node, bool allowMutable) {
  std::string text;
  if (!ElementText(reader, node, text)) return nullptr;
  // Adopting the new reference means it is released on the mutable-copy path. On the last line,
  // leak() hands it to the caller instead.
  CFRef<CFStringRef> string = CFRef<CFStringRef>::adopt(OxaCFStringCreateUTF8(text));
  if (!string) {
    Fail(reader, "the text of " + Where(node) + " is not valid UTF-8");
    return nullptr;
  }
  if (allowMutable && reader.mutability == kCFPropertyListMutableContainersAndLeaves) {
    return CFStringCreateMutableCopy(nullptr, 0, string.get());
  }
  return string.leak();
}

// Accepts blank padding, one optional sign, and a decimal or "0x"/"0X" hexadecimal magnitude. For
// example, " -0x10 " trims to "-0x10", sets negative, switches to base 16 and parses 16, giving
// -16.
CFPropertyListRef ReadInteger(PlistReader &reader, pugi::xml_node node) {
  std::string text;
  if (!ElementText(reader, node, text)) return nullptr;
  text = Trimmed(text);
  const char *begin = text.data(), *end = text.data() + text.size();
  bool negative = false;
  // The sign is consumed here because from_chars with an unsigned type does not accept one. A
  // second sign, as in "--5", makes from_chars report invalid_argument.
  if (begin < end && (*begin == '+' || *begin == '-')) negative = *begin++ == '-';
  int base = 10;
  // Requiring more than two characters keeps a bare "0x" in base 10. There from_chars stops after
  // "0", and the rest != end test rejects it.
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  unsigned long long magnitude = 0;
  auto [rest, status] = std::from_chars(begin, end, magnitude, base);
  // begin == end catches empty text and a lone sign. rest != end catches trailing characters such
  // as "12a" or the inner blank in "1 2".
  if (begin == end || rest != end || status == std::errc::invalid_argument) {
    Fail(reader, "<integer> holds \"" + text + "\", which is not an integer");
    return nullptr;
  }
  // The magnitude limit is 2^63 for negative values and 2^63 - 1 otherwise. So
  // "-9223372036854775808" is accepted and "9223372036854775808" is refused.
  if (status == std::errc::result_out_of_range || magnitude > (negative ? 9223372036854775808ULL : 9223372036854775807ULL)) {
    Fail(reader, "<integer> " + text + " is out of the 64-bit range");
    return nullptr;
  }
  // Negation is done in unsigned arithmetic, which wraps. A magnitude of 2^63 therefore becomes
  // the most negative SInt64 with no signed overflow.
  SInt64 value = negative ? static_cast<SInt64>(0 - magnitude) : static_cast<SInt64>(magnitude);
  return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
}

// from_chars does not accept a leading '+', hence the skip. It does accept "nan" and "infinity",
// so the "+infinity" and "nan" that RealText writes read back.
CFPropertyListRef ReadReal(PlistReader &reader, pugi::xml_node node) {
  std::string text;
  if (!ElementText(reader, node, text)) return nullptr;
  text = Trimmed(text);
  const char *begin = text.data(), *end = text.data() + text.size();
  if (begin < end && *begin == '+') begin++;
  double value = 0;
  auto [rest, status] = std::from_chars(begin, end, value);
  // A non-default status means out of range, as with "1e999". rest != end rejects trailing text
  // such as "1.5x".
  if (begin == end || rest != end || status != std::errc()) {
    Fail(reader, "<real> holds \"" + text + "\", which is not a number");
    return nullptr;
  }
  return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
}

// Maps a character of the standard base64 alphabet to its 6-bit value, and anything else to -1.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

CFPropertyListRef ReadData(PlistReader &reader, pugi::xml_node node) {
  std::string text;
  if (!ElementText(reader, node, text)) return nullptr;
  std::vector<UInt8> bytes;
  unsigned bits = 0;
  int held = 0;
  size_t count = 0;
  bool padding = false;
  // Blanks may appear anywhere. Once an '=' is seen, any later alphabet character fails, so
  // padding is accepted only at the end; the number of '=' signs is not checked.
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int value = Base64Value(c);
    if (value < 0 || padding) {
      Fail(reader, "<data> holds a character that is not base64");
      return nullptr;
    }
    // bits holds at most 13 pending bits: up to 7 left over plus 6 new. Masking to 16 bits
    // therefore loses nothing. For "QUJD", bytes 65, 66 and 67 come out after the second, third
    // and fourth character.
    bits = (bits << 6 | static_cast<unsigned>(value)) & 0xFFFF;
    held += 6;
    count++;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<UInt8>(bits >> held));
    }
  }
  // One character alone in its last group carries only 6 bits, less than a byte, so "QUJDR" is
  // refused. Two or three characters in the last group yield one or two bytes.
  if (count % 4 == 1) {
    Fail(reader, "<data> is cut off in the middle of a byte");
    return nullptr;
  }
  if (reader.mutability == kCFPropertyListMutableContainersAndLeaves) {
    CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
    CFDataAppendBytes(data, bytes.data(), static_cast<CFIndex>(bytes.size()));
    return data;
  }
  return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
}

// The element children of a container; false on stray text.
bool Children(PlistReader &reader, pugi::xml_node node, std::vector<pugi::xml_node> &children) {
  // Comments and processing instructions are skipped. Text counts as stray only when it holds more
  // than blanks, since the parse options keep a lone blank child, as in "<array> </array>".
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) {
      children.push_back(child);
    } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      if (!Trimmed(child.value()).empty()) return Fail(reader, "unexpected text inside " + Where(node));
    }
  }
  return true;
}

CFPropertyListRef ReadArray(PlistReader &reader, pugi::xml_node node) {
  std::vector<pugi::xml_node> children;
  if (!Children(reader, node, children)) return nullptr;
  // Adopting the container and each child means an early return releases everything built so far.
  auto array = CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  for (pugi::xml_node child : children) {
    auto value = CFRef<CFPropertyListRef>::adopt(ReadValue(reader, child));
    if (!value) return nullptr;  // array (and all it holds) is released on the way out
    CFArrayAppendValue(array.get(), value.get());
  }
  // Both mutable options keep this container. For kCFPropertyListImmutable an immutable copy is
  // returned, and the CFRef releases the working array.
  if (reader.mutability != kCFPropertyListImmutable) return array.leak();
  return CFArrayCreateCopy(nullptr, array.get());
}

CFPropertyListRef ReadDictionary(PlistReader &reader, pugi::xml_node node) {
  std::vector<pugi::xml_node> children;
  if (!Children(reader, node, children)) return nullptr;
  auto dictionary = CFRef<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  // Children are taken as key/value pairs. With key, string, key, the third child at i = 2 has no
  // partner and fails with "without a value".
  for (size_t i = 0; i < children.size(); i += 2) {
    if (std::strcmp(children[i].name(), "key") != 0) {
      Fail(reader, "<dict> holds <" + std::string(children[i].name()) + "> where a <key> belongs");
      return nullptr;
    }
    if (i + 1 >= children.size()) {
      Fail(reader, "<dict> holds a <key> without a value");
      return nullptr;
    }
    // Keys bypass ReadValue, so they do not count toward the depth limit. ReadValue's "outside a
    // <dict>" branch is reached only by a key in a value position.
    auto key = CFRef<CFPropertyListRef>::adopt(ReadString(reader, children[i], false));
    if (!key) return nullptr;
    auto value = CFRef<CFPropertyListRef>::adopt(ReadValue(reader, children[i + 1]));
    if (!value) return nullptr;
    // A repeated key replaces the value stored under the earlier one.
    CFDictionarySetValue(dictionary.get(), key.get(), value.get());
  }
  if (reader.mutability != kCFPropertyListImmutable) return dictionary.leak();
  return CFDictionaryCreateCopy(nullptr, dictionary.get());
}

// Serves <true/> and <false/>. "<true/>" and "<true> </true>" pass, while "<true>x</true>" fails.
bool IsEmptyElement(PlistReader &reader, pugi::xml_node node) {
  std::string text;
  if (!ElementText(reader, node, text)) return false;
  if (!Trimmed(text).empty()) return Fail(reader, Where(node) + " must be empty");
  return true;
}

CFPropertyListRef ReadValue(PlistReader &reader, pugi::xml_node node) {
  // The check comes before the increment, so 256 nested levels are read and the 257th is refused.
  if (reader.depth >= kMaxDepth) {
    Fail(reader, "the property list is nested more than " + std::to_string(kMaxDepth) + " levels deep");
    return nullptr;
  }
  reader.depth++;
  CFPropertyListRef value = nullptr;
  std::string name = node.name();
  if (name == "dict") {
    value = ReadDictionary(reader, node);
  } else if (name == "array") {
    value = ReadArray(reader, node);
  } else if (name == "string") {
    value = ReadString(reader, node, true);
  } else if (name == "integer") {
    value = ReadInteger(reader, node);
  } else if (name == "real") {
    value = ReadReal(reader, node);
  } else if (name == "true" || name == "false") {
    if (IsEmptyElement(reader, node)) value = name == "true" ? kCFBooleanTrue : kCFBooleanFalse;
  } else if (name == "data") {
    value = ReadData(reader, node);
  } else if (name == "date") {
    Fail(reader, "<date> values are not supported");
  } else if (name == "key") {
    Fail(reader, "<key> outside a <dict>");
  } else {
    Fail(reader, "unknown element " + Where(node));
  }
  // The decrement runs on every path, failures included, so depth matches the number of open
  // calls.
  reader.depth--;
  return value;
}

// The writer. Returns false for anything that is not a property list.
struct PlistWriter {
  std::string out;
  // Nesting of WriteValue calls, limited to kMaxDepth. A container holding itself therefore fails
  // instead of recursing without end.
  int depth = 0;
};

bool WriteValue(PlistWriter &writer, CFPropertyListRef value, int indent);

// Escapes text for XML; false when it holds a character XML 1.0 cannot carry.
bool AppendEscaped(std::string &out, const std::string &text) {
  // Bytes of 0x80 and above are copied unchanged, so multi-byte UTF-8 sequences pass whole. Quotes
  // are not escaped because this text only goes into element content.
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        // Tab, LF and CR are the only characters below 0x20 that XML 1.0 allows.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        out.push_back(static_cast<char>(c));
    }
  }
  return true;
}

void Indent(PlistWriter &writer, int indent) { writer.out.append(indent, '\t'); }

// Shared by string values and dictionary keys. The opening tag is written before the text is
// checked, so a failure leaves a partial line, which the caller discards with the writer.
bool WriteText(PlistWriter &writer, const char *tag, CFStringRef string, int indent) {
  Indent(writer, indent);
  writer.out += std::string("<") + tag + ">";
  // An unpaired surrogate has no UTF-8 form: such a string cannot be written faithfully.
  std::string text;
  if (!OxaCFEncode(OxaCFCast<OxaCFString>(string, "CFPropertyListCreateXMLData")->chars, kCFStringEncodingUTF8, text)) {
    return false;
  }
  if (!AppendEscaped(writer.out, text)) return false;
  writer.out += std::string("</") + tag + ">\n";
  return true;
}

// Each 3 input bytes become 4 characters. A line is flushed at 68 characters, which is 17 groups
// or 51 input bytes. Empty data writes only the two tags.
void WriteBase64(PlistWriter &writer, CFDataRef data, int indent) {
  static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const UInt8 *bytes = CFDataGetBytePtr(data);
  size_t length = static_cast<size_t>(CFDataGetLength(data));
  Indent(writer, indent);
  writer.out += "<data>\n";
  std::string line;
  for (size_t i = 0; i < length; i += 3) {
    // Missing bytes of the last group read as zero. A single byte 0x41 gives chunk 0x410000, whose
    // first two 6-bit fields are both 16, written "QQ==".
    unsigned chunk = bytes[i] << 16 | (i + 1 < length ? bytes[i + 1] << 8 : 0) | (i + 2 < length ? bytes[i + 2] : 0);
    line += alphabet[(chunk >> 18) & 63];
    line += alphabet[(chunk >> 12) & 63];
    line += i + 1 < length ? alphabet[(chunk >> 6) & 63] : '=';
    line += i + 2 < length ? alphabet[chunk & 63] : '=';
    if (line.size() >= 68 || i + 3 >= length) {
      Indent(writer, indent);
      writer.out += line + "\n";
      line.clear();
    }
  }
  Indent(writer, indent);
  writer.out += "</data>\n";
}

// to_chars with no format gives the shortest text that reads back to the same double, for example
// 0.1 as "0.1" and 1e300 as "1e+300".
std::string RealText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Keys are written in sorted order, so a dictionary's output does not depend on its internal
// order.
bool WriteDictionary(PlistWriter &writer, CFDictionaryRef dictionary, int indent) {
  CFIndex count = CFDictionaryGetCount(dictionary);
  Indent(writer, indent);
  if (count == 0) {
    writer.out += "<dict/>\n";
    return true;
  }
  std::vector<const void *> keys(count), values(count);
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
  std::vector<size_t> order(count);
  for (CFIndex i = 0; i < count; i++) {
    // Every key is checked before any entry is written. A dictionary with a null or non-string key
    // fails.
    if (keys[i] == nullptr || CFGetTypeID(keys[i]) != CFStringGetTypeID()) return false;
    order[i] = static_cast<size_t>(i);
  }
  // Sorting indices keeps each key paired with its value. Options 0 compare UTF-16 code units
  // case-sensitively, so "B" sorts before "a".
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return CFStringCompare(static_cast<CFStringRef>(keys[a]), static_cast<CFStringRef>(keys[b]), 0) ==
           kCFCompareLessThan;
  });
  writer.out += "<dict>\n";
  for (size_t i : order) {
    if (!WriteText(writer, "key", static_cast<CFStringRef>(keys[i]), indent + 1)) return false;
    if (!WriteValue(writer, values[i], indent + 1)) return false;
  }
  Indent(writer, indent);
  writer.out += "</dict>\n";
  return true;
}

bool WriteArray(PlistWriter &writer, CFArrayRef array, int indent) {
  CFIndex count = CFArrayGetCount(array);
  Indent(writer, indent);
  if (count == 0) {
    writer.out += "<array/>\n";
    return true;
  }
  writer.out += "<array>\n";
  for (CFIndex i = 0; i < count; i++) {
    if (!WriteValue(writer, CFArrayGetValueAtIndex(array, i), indent + 1)) return false;
  }
  Indent(writer, indent);
  writer.out += "</array>\n";
  return true;
}

bool WriteValue(PlistWriter &writer, CFPropertyListRef value, int indent) {
  // A null value, or reaching depth 256, makes the whole write fail.
  if (value == nullptr || writer.depth >= kMaxDepth) return false;
  writer.depth++;
  bool written = true;
  CFTypeID type = CFGetTypeID(value);
  if (type == CFStringGetTypeID()) {
    written = WriteText(writer, "string", static_cast<CFStringRef>(value), indent);
  } else if (type == CFNumberGetTypeID()) {
    auto number = static_cast<CFNumberRef>(value);
    Indent(writer, indent);
    // Floating-point numbers become <real>. Every other number is fetched as SInt64 and written in
    // decimal.
    if (CFNumberIsFloatType(number)) {
      double real;
      CFNumberGetValue(number, kCFNumberFloat64Type, &real);
      writer.out += "<real>" + RealText(real) + "</real>\n";
    } else {
      SInt64 integer;
      CFNumberGetValue(number, kCFNumberSInt64Type, &integer);
      writer.out += "<integer>" + std::to_string(integer) + "</integer>\n";
    }
  } else if (type == CFBooleanGetTypeID()) {
    Indent(writer, indent);
    writer.out += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>\n" : "<false/>\n";
  } else if (type == CFDataGetTypeID()) {
    WriteBase64(writer, static_cast<CFDataRef>(value), indent);
  } else if (type == CFArrayGetTypeID()) {
    written = WriteArray(writer, static_cast<CFArrayRef>(value), indent);
  } else if (type == CFDictionaryGetTypeID()) {
    written = WriteDictionary(writer, static_cast<CFDictionaryRef>(value), indent);
  } else {
    // Any other type, such as a UUID or URL, is not a property list value.
    written = false;
  }
  writer.depth--;
  return written;
}

// Rebuilds the tree with the reader's mutability rules. It returns null on an unsupported type, a
// null or non-string key, or nesting of 256 levels.
CFPropertyListRef DeepCopy(CFPropertyListRef value, CFOptionFlags mutability, int depth) {
  if (value == nullptr || depth >= kMaxDepth) return nullptr;
  CFTypeID type = CFGetTypeID(value);
  bool leaves = mutability == kCFPropertyListMutableContainersAndLeaves;
  if (type == CFStringGetTypeID()) {
    auto string = static_cast<CFStringRef>(value);
    // For an immutable source, CFStringCreateCopy returns the same object, retained.
    return leaves ? CFStringCreateMutableCopy(nullptr, 0, string) : CFStringCreateCopy(nullptr, string);
  }
  if (type == CFDataGetTypeID()) {
    auto data = static_cast<CFDataRef>(value);
    return leaves ? CFDataCreateMutableCopy(nullptr, 0, data) : CFDataCreateCopy(nullptr, data);
  }
  // Numbers and booleans are shared by retaining them.
  if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID()) return CFRetain(value);
  if (type == CFArrayGetTypeID()) {
    auto source = static_cast<CFArrayRef>(value);
    auto array = CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (CFIndex i = 0, n = CFArrayGetCount(source); i < n; i++) {
      auto item = CFRef<CFPropertyListRef>::adopt(DeepCopy(CFArrayGetValueAtIndex(source, i), mutability, depth + 1));
      if (!item) return nullptr;
      CFArrayAppendValue(array.get(), item.get());
    }
    return mutability == kCFPropertyListImmutable ? CFArrayCreateCopy(nullptr, array.get()) : array.leak();
  }
  if (type == CFDictionaryGetTypeID()) {
    auto source = static_cast<CFDictionaryRef>(value);
    CFIndex count = CFDictionaryGetCount(source);
    std::vector<const void *> keys(count), values(count);
    CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
    auto dictionary = CFRef<CFMutableDictionaryRef>::adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    for (CFIndex i = 0; i < count; i++) {
      if (keys[i] == nullptr || CFGetTypeID(keys[i]) != CFStringGetTypeID()) return nullptr;
      // Keys are always immutable copies, even under kCFPropertyListMutableContainersAndLeaves.
      auto key = CFRef<CFStringRef>::adopt(CFStringCreateCopy(nullptr, static_cast<CFStringRef>(keys[i])));
      auto item = CFRef<CFPropertyListRef>::adopt(DeepCopy(values[i], mutability, depth + 1));
      if (!item) return nullptr;
      CFDictionarySetValue(dictionary.get(), key.get(), item.get());
    }
    return mutability == kCFPropertyListImmutable ? CFDictionaryCreateCopy(nullptr, dictionary.get())
                                                  : dictionary.leak();
  }
  return nullptr;
}

}  // namespace

// The allocator is ignored. On failure the result is null and, if errorString is given, it
// receives a new string the caller must release.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags mutabilityOption,
                                                  CFStringRef *errorString) {
  // Cleared first, so a null *errorString after the call goes with a successful read.
  if (errorString) *errorString = nullptr;
  PlistReader reader;
  reader.mutability = mutabilityOption;
  CFPropertyListRef result = nullptr;
  try {
    if (xmlData == nullptr) {
      Fail(reader, "no data");
    } else if (mutabilityOption > kCFPropertyListMutableContainersAndLeaves) {
      Fail(reader, "unknown mutability option");
    } else {
      pugi::xml_document document;
      // parse_ws_pcdata_single keeps a lone whitespace child, so "<string> </string>" reads as " "
      // rather than "". encoding_auto takes the encoding from a byte order mark or the XML
      // declaration.
      pugi::xml_parse_result parsed =
          document.load_buffer(CFDataGetBytePtr(xmlData), static_cast<size_t>(CFDataGetLength(xmlData)),
                               pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
      if (!parsed) {
        Fail(reader, "malformed XML at offset " + std::to_string(parsed.offset) + ": " + parsed.description());
      } else {
        pugi::xml_node root = document.document_element();
        // A root other than <plist> is read as a bare value, so a document of just
        // "<string>x</string>" gives "x".
        pugi::xml_node value = root;
        if (root && std::strcmp(root.name(), "plist") == 0) {
          std::vector<pugi::xml_node> children;
          if (Children(reader, root, children)) {
            // Zero values, or several, fail. value is still set, but the recorded error stops
            // ReadValue from running.
            if (children.size() != 1) {
              Fail(reader, "<plist> must hold exactly one value");
            }
            value = children.empty() ? pugi::xml_node() : children[0];
          }
        }
        if (reader.error.empty() && !root) Fail(reader, "the document is empty");
        if (reader.error.empty()) result = ReadValue(reader, value);
      }
    }
  } catch (const std::bad_alloc &) {
    Fail(reader, "out of memory");
  }
  if (result == nullptr && errorString) {
    if (reader.error.empty()) reader.error = "unreadable property list";
    // The message may quote bytes of the damaged input that are not UTF-8.
    *errorString = OxaCFStringCreateUTF8(reader.error);
    // Falls back to Latin-1, in which every byte value names a character.
    if (*errorString == nullptr) {
      *errorString = CFStringCreateWithCString(nullptr, reader.error.c_str(), kCFStringEncodingISOLatin1);
    }
  }
  return result;
}

// Returns null for anything WriteValue refuses, or when memory runs out. Indentation is one tab
// per nesting level.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList) {
  PlistWriter writer;
  writer.out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  try {
    if (!WriteValue(writer, propertyList, 0)) return nullptr;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  writer.out += "</plist>\n";
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(writer.out.data()),
                      static_cast<CFIndex>(writer.out.size()));
}

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption) {
  return DeepCopy(propertyList, mutabilityOption, 0);
}

// Only the XML format is accepted. The check runs the full writer and discards its output, so it
// covers supported types, string keys, nesting under 256 levels, and text encodable as UTF-8
// without disallowed control characters.
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
  if (format != kCFPropertyListXMLFormat_v1_0) return false;
  PlistWriter writer;
  return WriteValue(writer, plist, 0);
}
