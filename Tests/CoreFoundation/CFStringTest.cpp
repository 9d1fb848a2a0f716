// Tests of strings: conversions that must be exact, the Str255 and buffer
// limits, comparison, mutable strings and formats.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using String = CFRef<CFStringRef>;

// The wrapper is empty when text is not valid UTF-8, because CFStringCreateWithCString then
// returns NULL.
String FromUTF8(const char *text) {
  return String::adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

// Copies every UTF-16 unit into a std::u16string so a test can compare a whole string with a u""
// literal. UniChar and char16_t are both 16-bit units, which is what makes the cast line up. An
// empty string gives a zero-length range and an empty result.
std::u16string Characters(CFStringRef string) {
  std::u16string chars(CFStringGetLength(string), u'\0');
  CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), reinterpret_cast<UniChar *>(chars.data()));
  return chars;
}

TEST(CFStringEncoding, MacRomanMapsEveryByteBothWays) {
  std::string bytes;
  // Byte 0 is left out because it would end the C string. So the string holds bytes 1 to 255, and
  // the character for byte b sits at index b - 1; for example, byte 0x8A is at index 0x89.
  for (int b = 1; b < 256; b++) bytes.push_back(static_cast<char>(b));
  String string = String::adopt(CFStringCreateWithCString(nullptr, bytes.c_str(), kCFStringEncodingMacRoman));
  ASSERT_TRUE(string);
  ASSERT_EQ(CFStringGetLength(string.get()), 255);
  // A few characters that tell Mac Roman from Latin-1.
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 0x8A - 1), 0x00E4);  // ä
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 0xA7 - 1), 0x00DF);  // ß
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 0xDB - 1), 0x20AC);  // €
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 0xF0 - 1), 0xF8FF);
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 0xFF - 1), 0x02C7);
  // 256 bytes hold all 255 converted bytes plus the terminator, and the round trip matches only if
  // every byte maps back to itself.
  char back[256];
  ASSERT_TRUE(CFStringGetCString(string.get(), back, sizeof back, kCFStringEncodingMacRoman));
  EXPECT_EQ(std::string(back), bytes);
  // The format test below relies on this: its %s bytes are read in the system encoding.
  EXPECT_EQ(CFStringGetSystemEncoding(), kCFStringEncodingMacRoman);
}

TEST(CFStringEncoding, ConversionFailsRatherThanLoseACharacter) {
  // Each case converts one UTF-8 text into a target encoding. The emoji lies above U+FFFF, so it
  // needs a surrogate pair inside the string, yet it still converts exactly to four UTF-8 bytes;
  // Mac Roman has no byte for it.
  struct Case {
    const char *utf8;
    CFStringEncoding encoding;
    const char *expected;  // nullptr: the conversion must fail
  } cases[] = {
      {"Brosch\u00fcre", kCFStringEncodingMacRoman, "Brosch\x9F" "re"},
      {"Brosch\u00fcre", kCFStringEncodingISOLatin1, "Brosch\xFC" "re"},
      {"Brosch\u00fcre", kCFStringEncodingASCII, nullptr},
      {"5 \u20ac", kCFStringEncodingMacRoman, "5 \xDB"},
      {"5 \u20ac", kCFStringEncodingISOLatin1, nullptr},
      {"\u0100", kCFStringEncodingMacRoman, nullptr},
      {"\U0001F600", kCFStringEncodingUTF8, "\xF0\x9F\x98\x80"},
      {"\U0001F600", kCFStringEncodingMacRoman, nullptr},
  };
  for (const Case &c : cases) {
    String string = FromUTF8(c.utf8);
    // The buffer starts non-empty, so a failed conversion is seen to leave an empty string rather
    // than the old contents.
    char buffer[64] = "untouched";
    Boolean converted = CFStringGetCString(string.get(), buffer, sizeof buffer, c.encoding);
    if (c.expected) {
      EXPECT_TRUE(converted) << c.utf8;
      EXPECT_STREQ(buffer, c.expected);
    } else {
      EXPECT_FALSE(converted) << c.utf8 << " in encoding " << c.encoding;
      EXPECT_STREQ(buffer, "");
    }
  }
}

TEST(CFStringEncoding, InvalidBytesMakeNoString) {
  // Every case is a byte sequence that the named encoding cannot read. The last case uses plain
  // text with encoding number 0x7777, so only the encoding can cause that failure.
  struct Case {
    const char *bytes;
    CFStringEncoding encoding;
  } cases[] = {
      {"caf\xE9", kCFStringEncodingASCII},       {"caf\xC3", kCFStringEncodingUTF8},
      {"\xC0\xAF", kCFStringEncodingUTF8},       {"\xED\xA0\x80", kCFStringEncodingUTF8},
      {"\xF4\x90\x80\x80", kCFStringEncodingUTF8}, {"text", 0x7777},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CFStringCreateWithCString(nullptr, c.bytes, c.encoding), nullptr) << c.bytes;
  }
  // Latin-1 and Mac Roman take any byte.
  String latin = String::adopt(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingISOLatin1));
  // Byte 0xE9, the same byte that makes the ASCII case fail, is read as U+00E9 in Latin-1.
  EXPECT_EQ(Characters(latin.get()), u"caf\u00e9");
}

TEST(CFStringEncoding, UTF16HonoursTheByteOrderMark) {
  // Both arrays start with a byte order mark: FE FF for big-endian and FF FE for little-endian.
  // The same two characters follow in the matching byte order.
  const UInt8 big[] = {0xFE, 0xFF, 0x00, 'O', 0x20, 0xAC};
  const UInt8 little[] = {0xFF, 0xFE, 'O', 0x00, 0xAC, 0x20};
  for (auto [bytes, size] : {std::pair{big, sizeof big}, std::pair{little, sizeof little}}) {
    // The final true marks the bytes as an external representation, so the mark is read to choose
    // the byte order and is not kept as a character.
    String string = String::adopt(
        CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(size), kCFStringEncodingUnicode, true));
    ASSERT_TRUE(string);
    EXPECT_EQ(Characters(string.get()), u"O\u20ac");
  }
  // Three bytes cannot form whole UTF-16 units, so creation fails even with the byte order given
  // by the encoding.
  const UInt8 odd[] = {0x00, 'O', 0x20};
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, odd, 3, kCFStringEncodingUTF16BE, false), nullptr);
}

TEST(CFStringPascal, Str255HoldsAtMost255BytesAndTheBuffer) {
  std::string longest(255, 'x');
  String fits = FromUTF8(longest.c_str());
  // Str255 is 256 bytes: one length byte and at most 255 data bytes, so 255 'x' just fit.
  Str255 pascal;
  ASSERT_TRUE(CFStringGetPascalString(fits.get(), pascal, sizeof pascal, kCFStringEncodingMacRoman));
  EXPECT_EQ(pascal[0], 255);

  String tooLong = FromUTF8((longest + "y").c_str());
  // The length byte is set to 7 first, so the next check shows that a refused conversion writes a
  // zero length.
  pascal[0] = 7;
  EXPECT_FALSE(CFStringGetPascalString(tooLong.get(), pascal, sizeof pascal, kCFStringEncodingMacRoman));
  EXPECT_EQ(pascal[0], 0);

  // A smaller buffer is the limit: ten bytes hold nine characters.
  unsigned char small[10];
  String nine = FromUTF8("123456789");
  String ten = FromUTF8("1234567890");
  EXPECT_TRUE(CFStringGetPascalString(nine.get(), small, sizeof small, kCFStringEncodingMacRoman));
  EXPECT_FALSE(CFStringGetPascalString(ten.get(), small, sizeof small, kCFStringEncodingMacRoman));

  // Round trip through a Pascal string in the system encoding.
  const unsigned char macRoman[] = "\x09" "Brosch\x9F" "re";
  // The literal above is split after "\x09" because B is a hex digit and would otherwise join the
  // escape. Its length byte 9 covers "Brosch", 0x9F and "re".
  String made = String::adopt(CFStringCreateWithPascalString(nullptr, macRoman, kCFStringEncodingMacRoman));
  EXPECT_EQ(Characters(made.get()), u"Brosch\u00fcre");
  ASSERT_TRUE(CFStringGetPascalString(made.get(), pascal, sizeof pascal, kCFStringEncodingMacRoman));
  // pascal[0] + 1 takes the length byte plus the data. The ten bytes of macRoman leave out the C
  // terminator that the literal adds.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(pascal), pascal[0] + 1),
            std::string(reinterpret_cast<const char *>(macRoman), 10));
}

TEST(CFStringBuffers, CStringNeedsRoomForTheTerminator) {
  String text = FromUTF8("\u00e4bc");  // three characters, four bytes in UTF-8
  char buffer[8];
  // The four UTF-8 bytes need a fifth byte for the terminator, so a size of 4 fails and 5
  // succeeds.
  EXPECT_FALSE(CFStringGetCString(text.get(), buffer, 4, kCFStringEncodingUTF8));
  EXPECT_TRUE(CFStringGetCString(text.get(), buffer, 5, kCFStringEncodingUTF8));
  // In Mac Roman ä is one byte, so the three characters need four bytes once the terminator is
  // counted.
  EXPECT_FALSE(CFStringGetCString(text.get(), buffer, 3, kCFStringEncodingMacRoman));
  EXPECT_TRUE(CFStringGetCString(text.get(), buffer, 4, kCFStringEncodingMacRoman));
  // The literal is split because b and c are hex digits, and "\x8Abc" would be read as one escape.
  EXPECT_STREQ(buffer, "\x8A" "bc");
}

TEST(CFStringBuffers, GetBytesStopsOrSubstitutes) {
  // These are five characters, which take 1, 2, 1, 3 and 1 bytes in UTF-8, 8 in all. Latin-1 has
  // neither U+0100 nor U+20AC.
  String text = FromUTF8("a\u0100b\u20acc");
  CFRange all = CFRangeMake(0, CFStringGetLength(text.get()));
  UInt8 buffer[16];
  CFIndex used = -1;
  // Without a loss byte it stops at the first character Latin-1 lacks.
  EXPECT_EQ(CFStringGetBytes(text.get(), all, kCFStringEncodingISOLatin1, 0, false, buffer, sizeof buffer, &used), 1);
  // The return value counts characters converted and used counts bytes written. Both stop before
  // the U+0100 at index 1.
  EXPECT_EQ(used, 1);
  // With one, that byte stands in.
  EXPECT_EQ(CFStringGetBytes(text.get(), all, kCFStringEncodingISOLatin1, '?', false, buffer, sizeof buffer, &used), 5);
  // Each missing character becomes one '?' byte, so all five characters convert into five bytes.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), used), "a?b?c");
  // A NULL buffer measures; a short buffer stops at a whole character.
  EXPECT_EQ(CFStringGetBytes(text.get(), all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &used), 5);
  // A NULL buffer receives nothing, but the call still reports the 8 bytes that the UTF-8 form
  // needs.
  EXPECT_EQ(used, 8);
  // In 5 bytes, a, U+0100 and b take 4, and the euro sign needs 3 more. So conversion stops after
  // 3 characters and 4 bytes instead of splitting the euro sign.
  EXPECT_EQ(CFStringGetBytes(text.get(), all, kCFStringEncodingUTF8, 0, false, buffer, 5, &used), 3);
  EXPECT_EQ(used, 4);
}

TEST(CFStringCompare, LiteralCaseInsensitiveAndNumeric) {
  // Without options the order follows UTF-16 unit values: 'P' (0x50) sorts before 'p' (0x70), and
  // 'Z' (0x5A) before 'a' (0x61). Case folding reverses the Zebra case, and the numeric option
  // reads 10 and 9 as numbers.
  struct Case {
    const char *a;
    const char *b;
    CFOptionFlags options;
    CFComparisonResult expected;
  } cases[] = {
      {"Plain", "plain", 0, kCFCompareLessThan},
      {"Plain", "plain", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"\u00c4pfel", "\u00e4PFEL", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"Zebra", "apple", kCFCompareCaseInsensitive, kCFCompareGreaterThan},
      {"Zebra", "apple", 0, kCFCompareLessThan},
      {"abc", "abcd", 0, kCFCompareLessThan},
      {"", "", 0, kCFCompareEqualTo},
      {"file10", "file9", 0, kCFCompareLessThan},
      {"file10", "file9", kCFCompareNumerically, kCFCompareGreaterThan},
  };
  for (const Case &c : cases) {
    // The temporaries from FromUTF8 live until the end of the full expression, so the pointers
    // from get() stay valid during the comparison.
    EXPECT_EQ(CFStringCompare(FromUTF8(c.a).get(), FromUTF8(c.b).get(), c.options), c.expected)
        << c.a << " vs " << c.b << " options " << c.options;
  }
}

TEST(CFStringSearch, FindPrefixSuffix) {
  // In this text the first '/' is at index 4, "printer" starts at 6 and the last '/' is at 13.
  String text = FromUTF8("lpd://printer/queue");
  CFRange found = CFStringFind(text.get(), CFSTR("/"), 0);
  EXPECT_EQ(found.location, 4);
  EXPECT_EQ(CFStringFind(text.get(), CFSTR("/"), kCFCompareBackwards).location, 13);
  EXPECT_EQ(CFStringFind(text.get(), CFSTR("PRINTER"), kCFCompareCaseInsensitive).location, 6);
  EXPECT_EQ(CFStringFind(text.get(), CFSTR("socket"), 0).location, kCFNotFound);
  EXPECT_TRUE(CFStringHasPrefix(text.get(), CFSTR("lpd:")));
  // HasPrefix checks only the start: "queue" is in the text, but not at position 0.
  EXPECT_FALSE(CFStringHasPrefix(text.get(), CFSTR("queue")));
  EXPECT_TRUE(CFStringHasSuffix(text.get(), CFSTR("queue")));
}

TEST(CFMutableString, EditsCopiesAndMaximumLength) {
  // The 8 is the maximum length; the checks below show that appends beyond it are refused.
  CFRef<CFMutableStringRef> text = CFRef<CFMutableStringRef>::adopt(CFStringCreateMutable(nullptr, 8));
  CFStringAppend(text.get(), CFSTR("Oxa"));
  CFStringAppendCString(text.get(), " 48", kCFStringEncodingASCII);
  // The copy is taken at six characters and must keep that text.
  String copy = String::adopt(CFStringCreateCopy(nullptr, text.get()));
  // Adding "60" brings the text to exactly 8 characters, the maximum.
  CFStringAppendCString(text.get(), "60", kCFStringEncodingASCII);
  EXPECT_TRUE(CFEqual(text.get(), CFSTR("Oxa 4860")));
  EXPECT_TRUE(CFEqual(copy.get(), CFSTR("Oxa 48")));  // the copy does not follow later edits

  CFStringAppend(text.get(), CFSTR("!"));  // past the maximum length: refused
  EXPECT_TRUE(CFEqual(text.get(), CFSTR("Oxa 4860")));
  CFStringAppend(text.get(), text.get());  // refused too, and no harm from appending itself
  EXPECT_EQ(CFStringGetLength(text.get()), 8);

  // Deleting the first four characters removes the name and the space and leaves "4860". The
  // insert at index 0 then makes five characters.
  CFStringDelete(text.get(), CFRangeMake(0, 4));
  CFStringInsert(text.get(), 0, CFSTR("#"));
  EXPECT_TRUE(CFEqual(text.get(), CFSTR("#4860")));
  CFStringAppendCString(text.get(), "\xE9", kCFStringEncodingASCII);  // not ASCII: nothing appended
  EXPECT_TRUE(CFEqual(text.get(), CFSTR("#4860")));

  // An immutable string is its own copy.
  String immutable = FromUTF8("fixed");
  String same = String::adopt(CFStringCreateCopy(nullptr, immutable.get()));
  // The pointers are compared here, not the contents.
  EXPECT_EQ(same.get(), immutable.get());
}

TEST(CFStringFormat, CommonConversions) {
  String name = FromUTF8("Oxa");
  // Each argument matches one conversion. %@ takes a CF object, and %s takes bytes read in the
  // system encoding, so 0x8E comes out as é. kCFBooleanTrue is cast to CFTypeRef for the variadic
  // call.
  String text = String::adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %d%% %s|%5.1f|%-3ld|%x|%@"),
                                                        name.get(), 48, "caf\x8E", 2.25, 7L, 255u,
                                                        static_cast<CFTypeRef>(kCFBooleanTrue)));
  // 2.25 is an exact tie, so %5.1f prints 2.2 padded to five columns. %-3ld left-aligns 7 in three
  // columns, and %x writes 255 as ff.
  EXPECT_EQ(Characters(text.get()), u"Oxa 48% caf\u00e9|  2.2|7  |ff|true");
  // Width and precision apply to %@ and %s alike. The -6 pads the three-character name on the
  // right to six, 4 pads "ab" on the left, and .2 cuts "xyz" to two characters.
  String padded = String::adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("[%-6@][%4s][%.2s]"), name.get(), "ab",
                                                          "xyz"));
  EXPECT_EQ(Characters(padded.get()), u"[Oxa   ][  ab][xy]");
  // Leading spaces are skipped and parsing stops at the first non-digit; text with no number gives
  // 0.
  EXPECT_EQ(CFStringGetIntValue(CFSTR("  -42abc")), -42);
  EXPECT_EQ(CFStringGetIntValue(CFSTR("none")), 0);
}

}  // namespace
