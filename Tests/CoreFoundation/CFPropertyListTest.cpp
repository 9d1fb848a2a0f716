// Tests of XML property lists: round trips, the exact written form, the
// mutability options, damaged input, and files exchanged with another
// reader and writer of the format (Python's plistlib).

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CFTestSupport.h"

namespace {

template <typename T>
using Ref = CFRef<T>;

// Wraps the string's bytes in CFData, without a terminating zero.
Ref<CFDataRef> Bytes(const std::string &text) {
  return Ref<CFDataRef>::adopt(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(text.data()), static_cast<CFIndex>(text.size())));
}

std::string Text(CFDataRef data) {
  // Built from pointer and length, so zero bytes and bytes that are not UTF-8 pass through.
  return std::string(reinterpret_cast<const char *>(CFDataGetBytePtr(data)), CFDataGetLength(data));
}

std::string UTF8(CFStringRef string) {
  char buffer[1024];
  // Falls back to "?" when conversion fails, for example when the text does not fit the 1024-byte
  // buffer.
  return CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "?";
}

Ref<CFPropertyListRef> Read(const std::string &xml, CFOptionFlags options, std::string *error = nullptr) {
  // The parser fills message only on failure, and the caller then owns it.
  CFStringRef message = nullptr;
  auto plist = Ref<CFPropertyListRef>::adopt(CFPropertyListCreateFromXMLData(nullptr, Bytes(xml).get(), options, &message));
  // The message is copied out when wanted and released in either case, so nothing leaks.
  if (message) {
    if (error) *error = UTF8(message);
    CFRelease(message);
  }
  return plist;
}

// Consumes the caller's +1 reference to value, since the dictionary retains its own. Callers
// therefore pass a new object, or a CFRetain of one they keep.
void Set(CFMutableDictionaryRef d, const char *key, CFTypeRef value) {
  auto name = Ref<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
  CFDictionarySetValue(d, name.get(), value);
  CFRelease(value);
}

// A property list with every kind of value, nested.
Ref<CFDictionaryRef> Sample() {
  auto root = Ref<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  // Markup characters, quotes, a symbol outside Latin-1, a character beyond the 16-bit range and a
  // trailing space all need exact escaping and decoding.
  Set(root.get(), "Text", CFStringCreateWithCString(nullptr, "Brosch\u00fcre <&> \"q\" \u20ac\U0001F600 ", kCFStringEncodingUTF8));
  Set(root.get(), "Empty", CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8));
  // Whitespace only, which a reader must not trim.
  Set(root.get(), "Spaces", CFStringCreateWithCString(nullptr, "  \n\t ", kCFStringEncodingUTF8));
  // Needs more than 32 bits, so any narrowing on the way through would show.
  SInt64 big = -9000000000000000000LL;
  Set(root.get(), "Integer", CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
  // -0.1 has no exact binary form, so the writer must print enough digits to read back the same
  // double.
  double real = -0.1;
  Set(root.get(), "Real", CFNumberCreate(nullptr, kCFNumberFloat64Type, &real));
  Set(root.get(), "Yes", CFRetain(kCFBooleanTrue));
  Set(root.get(), "No", CFRetain(kCFBooleanFalse));
  std::string allBytes;
  // Every byte value from 0 to 255, to exercise the data encoding fully.
  for (int b = 0; b < 256; b++) allBytes.push_back(static_cast<char>(b));
  Set(root.get(), "Data", CFDataCreate(nullptr, reinterpret_cast<const UInt8 *>(allBytes.data()), 256));
  // Empty data, given as a null pointer with length 0.
  Set(root.get(), "NoData", CFDataCreate(nullptr, nullptr, 0));
  auto inner = Ref<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(inner.get(), CFSTR("Plain"));
  auto emptyDict = Ref<CFDictionaryRef>::adopt(
      CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFArrayAppendValue(inner.get(), emptyDict.get());
  auto emptyArray = Ref<CFArrayRef>::adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(inner.get(), emptyArray.get());
  // The extra retain is what Set releases; inner's own owner keeps its reference.
  Set(root.get(), "Custom Media Types", CFRetain(inner.get()));
  // An immutable copy is returned, and root is released when its owner goes out of scope.
  return Ref<CFDictionaryRef>::adopt(CFDictionaryCreateCopy(nullptr, root.get()));
}

TEST(CFPropertyList, NestedRoundTripKeepsEveryValue) {
  // Snapshot of live objects, so writing and every parse must release all they build.
  CFIndex live = OxaCFLiveObjectCount();
  {
    Ref<CFDictionaryRef> sample = Sample();
    auto xml = Ref<CFDataRef>::adopt(CFPropertyListCreateXMLData(nullptr, sample.get()));
    ASSERT_TRUE(xml);
    // Every mutability option must read back a value equal to the original, because CFEqual
    // ignores mutability.
    for (CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                  kCFPropertyListMutableContainersAndLeaves}) {
      std::string error;
      auto back = Read(Text(xml.get()), options, &error);
      ASSERT_TRUE(back) << error;
      // On a mismatch, the written XML is printed for inspection.
      EXPECT_TRUE(CFEqual(back.get(), sample.get())) << Text(xml.get());
    }
    EXPECT_TRUE(CFPropertyListIsValid(sample.get(), kCFPropertyListXMLFormat_v1_0));
  }
  EXPECT_EQ(OxaCFLiveObjectCount(), live);
}

TEST(CFPropertyList, WritesTheStandardFormWithSortedKeys) {
  // The keys are given out of order. The writer sorts them by character value, so uppercase "B"
  // comes before "a" and "b".
  const void *keys[] = {CFSTR("b"), CFSTR("B"), CFSTR("a")};
  SInt32 one = 1;
  auto number = Ref<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &one));
  const void *names[] = {CFSTR("Plain"), CFSTR("x&y")};
  auto array = Ref<CFArrayRef>::adopt(CFArrayCreate(nullptr, names, 2, &kCFTypeArrayCallBacks));
  const void *values[] = {number.get(), kCFBooleanTrue, array.get()};
  auto d = Ref<CFDictionaryRef>::adopt(
      CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  auto xml = Ref<CFDataRef>::adopt(CFPropertyListCreateXMLData(nullptr, d.get()));
  // The expected text uses one element per line, tab indentation, and & escaped as &amp;.
  EXPECT_EQ(Text(xml.get()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "\t<key>B</key>\n"
            "\t<true/>\n"
            "\t<key>a</key>\n"
            "\t<array>\n"
            "\t\t<string>Plain</string>\n"
            "\t\t<string>x&amp;y</string>\n"
            "\t</array>\n"
            "\t<key>b</key>\n"
            "\t<integer>1</integer>\n"
            "</dict>\n"
            "</plist>\n");
}

TEST(CFPropertyList, RefusesWhatIsNotAPropertyList) {
  // A URL is not a property-list type.
  auto url = Ref<CFURLRef>::adopt(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp"), kCFURLPOSIXPathStyle, true));
  // A Boolean used as a dictionary key makes the dictionary invalid as a property list.
  const void *keys[] = {kCFBooleanTrue};
  const void *values[] = {CFSTR("v")};
  auto badKey = Ref<CFDictionaryRef>::adopt(
      CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  // A lone high surrogate has no UTF-8 encoding.
  const UniChar lone[] = {0xD800};
  auto surrogate = Ref<CFStringRef>::adopt(CFStringCreateWithCharacters(nullptr, lone, 1));
  // The bell control character cannot appear in XML 1.0 text.
  auto control = Ref<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, "bell\a", kCFStringEncodingASCII));
  for (CFTypeRef value : {static_cast<CFTypeRef>(url.get()), static_cast<CFTypeRef>(badKey.get()),
                          static_cast<CFTypeRef>(surrogate.get()), static_cast<CFTypeRef>(control.get())}) {
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, value), nullptr);
    EXPECT_FALSE(CFPropertyListIsValid(value, kCFPropertyListXMLFormat_v1_0));
  }
  // An array that holds itself cannot be written, and the attempt ends.
  auto loop = Ref<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 0, nullptr));
  CFArrayAppendValue(loop.get(), loop.get());
  EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, loop.get()), nullptr);
}

TEST(CFPropertyListDeathTest, MutabilityFollowsTheOption) {
  // One dictionary holding one string, read three times with different options.
  const std::string xml = "<plist version=\"1.0\"><dict><key>k</key><string>v</string></dict></plist>";
  auto immutable = Read(xml, kCFPropertyListImmutable);
  auto containers = Read(xml, kCFPropertyListMutableContainers);
  auto leaves = Read(xml, kCFPropertyListMutableContainersAndLeaves);
  ASSERT_TRUE(immutable && containers && leaves);
  // These casts only remove const for the test. Whether a mutation is allowed is decided by the
  // library at run time.
  auto dictionary = [](const Ref<CFPropertyListRef> &p) {
    return static_cast<CFMutableDictionaryRef>(const_cast<void *>(p.get()));
  };
  auto leaf = [](const Ref<CFPropertyListRef> &p) {
    return static_cast<CFMutableStringRef>(
        const_cast<void *>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(p.get()), CFSTR("k"))));
  };
  EXPECT_DEATH(CFDictionarySetValue(dictionary(immutable), CFSTR("n"), CFSTR("v")), "immutable");
  // Mutable containers let the dictionary grow to two entries.
  CFDictionarySetValue(dictionary(containers), CFSTR("n"), CFSTR("v"));
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(containers.get())), 2);
  // With mutable containers, the leaf string still stays immutable.
  EXPECT_DEATH(CFStringAppend(leaf(containers), CFSTR("!")), "immutable");
  // Only containers-and-leaves makes the string itself mutable.
  CFStringAppend(leaf(leaves), CFSTR("!"));
  EXPECT_TRUE(CFEqual(leaf(leaves), CFSTR("v!")));
}

TEST(CFPropertyList, DamagedInputFailsWithAnErrorAndFreesWhatWasBuilt) {
  // Snapshot of live objects, so objects left over from partly parsed input would show.
  CFIndex live = OxaCFLiveObjectCount();
  const std::string head = "<plist version=\"1.0\"><dict><key>a</key><array><string>x</string>";
  // Each case breaks the format in a different way: empty or non-markup input, no root or two
  // roots, unpaired keys, stray text, bad, overflowing or empty numbers, bad data encoding,
  // content in a Boolean, markup inside a string, a rejected date, a key outside a dictionary, an
  // unknown tag, and invalid bytes.
  const char *cases[] = {
      "",
      "not xml at all",
      "<plist version=\"1.0\"></plist>",
      "<plist version=\"1.0\"><string>a</string><string>b</string></plist>",
      "<plist version=\"1.0\"><dict><key>a</key></dict></plist>",
      "<plist version=\"1.0\"><dict><string>a</string><string>b</string></dict></plist>",
      "<plist version=\"1.0\"><dict>stray<key>a</key><true/></dict></plist>",
      "<plist version=\"1.0\"><integer>12x</integer></plist>",
      "<plist version=\"1.0\"><integer>99999999999999999999</integer></plist>",
      "<plist version=\"1.0\"><integer></integer></plist>",
      "<plist version=\"1.0\"><real>1.5.2</real></plist>",
      "<plist version=\"1.0\"><data>AA*=</data></plist>",
      "<plist version=\"1.0\"><data>A</data></plist>",
      "<plist version=\"1.0\"><true>yes</true></plist>",
      "<plist version=\"1.0\"><string>a<b/></string></plist>",
      "<plist version=\"1.0\"><date>2003-01-01T00:00:00Z</date></plist>",
      "<plist version=\"1.0\"><key>a</key></plist>",
      "<plist version=\"1.0\"><color>red</color></plist>",
      "<plist version=\"1.0\"><string>caf\xE9</string></plist>",
      "<plist version=\"1.0\"><integer>\xFF\xFF</integer></plist>",  // the message quotes bytes that are not UTF-8
  };
  for (const char *xml : cases) {
    std::string error;
    // Every case must return null and give a non-empty message.
    EXPECT_FALSE(Read(xml, kCFPropertyListMutableContainersAndLeaves, &error)) << xml;
    EXPECT_FALSE(error.empty()) << xml;
  }
  // Values built before the fault are released: here a dictionary and an array.
  std::string error;
  // The fault comes after a dictionary and an array have been opened, and the message must quote
  // the offending text.
  EXPECT_FALSE(Read(head + "<integer>oops</integer></array></dict></plist>", kCFPropertyListImmutable, &error));
  EXPECT_NE(error.find("oops"), std::string::npos) << error;
  EXPECT_EQ(OxaCFLiveObjectCount(), live);
}

TEST(CFPropertyList, EveryTruncationFailsCleanly) {
  // Sample's temporary is destroyed at the end of this statement, before the live snapshot below
  // is taken.
  auto xml = Ref<CFDataRef>::adopt(CFPropertyListCreateXMLData(nullptr, Sample().get()));
  CFIndex live = OxaCFLiveObjectCount();
  std::string full = Text(xml.get());
  size_t end = full.find("</plist>");
  // Lengths run from 0 to end+6, so the longest cut stops at "</plis" and no prefix is a complete
  // document.
  for (size_t length = 0; length < end + 7; length++) {
    std::string error;
    EXPECT_FALSE(Read(full.substr(0, length), kCFPropertyListImmutable, &error)) << "cut at " << length;
    EXPECT_FALSE(error.empty()) << "cut at " << length;
  }
  EXPECT_EQ(OxaCFLiveObjectCount(), live);
}

TEST(CFPropertyList, NestingIsBounded) {
  std::string deep;
  // 100000 unclosed levels; the parse is expected to fail.
  for (int i = 0; i < 100000; i++) deep += "<array>";
  std::string error;
  EXPECT_FALSE(Read("<plist version=\"1.0\">" + deep, kCFPropertyListImmutable, &error));
  std::string closed;
  // 300 properly closed levels are still rejected, so the depth limit is below 300. The message
  // must say the input is too nested.
  for (int i = 0; i < 300; i++) closed += "<array>";
  for (int i = 0; i < 300; i++) closed += "</array>";
  EXPECT_FALSE(Read("<plist version=\"1.0\">" + closed + "</plist>", kCFPropertyListImmutable, &error));
  EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

// Writes plist's XML to path, and returns true only when both building and writing succeed.
bool WriteFile(const std::filesystem::path &path, CFPropertyListRef plist) {
  auto xml = Ref<CFDataRef>::adopt(CFPropertyListCreateXMLData(nullptr, plist));
  auto url = Ref<CFURLRef>::adopt(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8 *>(path.c_str()), static_cast<CFIndex>(path.string().size()), false));
  // Preset to non-zero, so success requires the call to report 0.
  SInt32 error = 1;
  // If the XML could not be built, short-circuiting skips the write.
  return xml && CFURLWriteDataAndPropertiesToResource(url.get(), xml.get(), nullptr, &error) && error == 0;
}

TEST(CFPropertyList, PythonReadsOurFileAndWeReadPythons) {
  TemporaryDirectory directory;
  std::filesystem::path ours = directory.path / "ours.plist", theirs = directory.path / "theirs.plist";
  ASSERT_TRUE(WriteFile(ours, Sample().get()));
  // The same value as Sample(), in Python.
  std::string expected =
      "{'Text': 'Brosch\\u00fcre <&> \"q\" \\u20ac\\U0001F600 ', 'Empty': '', 'Spaces': '  \\n\\t ',"
      " 'Integer': -9000000000000000000, 'Real': -0.1, 'Yes': True, 'No': False, 'Data': bytes(range(256)),"
      " 'NoData': b'', 'Custom Media Types': ['Plain', {}, []]}";
  // The script exits non-zero, showing what it read, when the file differs. Otherwise it writes
  // the expected value with plistlib into theirs.
  std::string script = "import plistlib, sys\n"
                       "value = plistlib.load(open(sys.argv[1], 'rb'))\n"
                       "expected = " + expected + "\n"
                       "if value != expected: sys.exit('read %r' % (value,))\n"
                       "plistlib.dump(expected, open(sys.argv[2], 'wb'))\n";
  std::filesystem::path scriptPath = directory.path / "check.py";
  // The temporary stream flushes and closes at the end of this statement, before Python runs the
  // script.
  std::ofstream(scriptPath) << script;
  std::string command = "python3 " + scriptPath.string() + " " + ours.string() + " " + theirs.string();
  // std::system returns 0 only when python3 ran and the script finished without a mismatch.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream file(theirs, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  std::string error;
  // Python's file must read back as a value equal to Sample().
  auto back = Read(contents.str(), kCFPropertyListImmutable, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(CFEqual(back.get(), Sample().get()));
}

}  // namespace
