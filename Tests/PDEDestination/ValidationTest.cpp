// The checks of address entries and PINs, and the alert texts built around
// the placeholder of their messages.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PDEDestination.h"

namespace {

// Byte 0 of a Pascal string holds the length, and no terminator follows the characters.
std::string Pascal(ConstStr255Param s) { return std::string(reinterpret_cast<const char *>(s + 1), s[0]); }

void ToPascal(const std::string &text, Str255 out) {
  // The size is cast to one byte, so the text may be at most 255 characters; 255 'x' fills a
  // Str255 exactly.
  out[0] = static_cast<UInt8>(text.size());
  memcpy(out + 1, text.data(), text.size());
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// An address of exactly length characters: local part, '@', domain ending ".org".
std::string AddressOfLength(size_t length) { return Repeat('a', length - 9) + "@host.org"; }

} // namespace

TEST(Validation, AddressEntriesAreCheckedAndRewritten) {
  struct Case {
    std::string input;
    short unchanged; // IsValidAddresses(input, false)
    short changed;   // IsValidAddresses(input, true)
    std::string rewritten;
  } cases[] = {
      {"a@b.cd", 6, 6, "a@b.cd"},
      {"a@b.c", 0, 0, ""},
      {"a@.bc", 0, 0, ""},
      {"@b.cd", 0, 0, ""},
      {"a@bcd", 0, 0, ""},
      {"a@b.cd@e.fg", 0, 0, ""},
      {"a b@c.de", 0, 0, ""},
      {",a@b.cd", 0, 0, ""},
      {"", 0, 0, ""},
      {"   ", 0, 0, ""},
      {"  a@b.cd ,, x@y.zz , ", 21, 13, "a@b.cd x@y.zz"},
      {"a@b.cd,x@y.zz", 13, 13, "a@b.cd x@y.zz"},
      {"first.last..x@sub.host.org", 26, 26, "first.last..x@sub.host.org"},
      {AddressOfLength(64), 64, 64, AddressOfLength(64)},
      {AddressOfLength(65), 0, 0, ""},
      {"a@b.cd " + AddressOfLength(64), 71, 71, "a@b.cd " + AddressOfLength(64)},
      {"j\xe9r@b.cd", 0, 0, ""},
      {"a@b.cd x\"y@b.cd", 0, 0, ""},
      {"a@b.cd\tx@y.zz", 0, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("entry \"" + c.input + "\"");
    std::string unchanged = c.input;
    EXPECT_EQ(IsValidAddresses(unchanged.data(), false), c.unchanged);
    EXPECT_EQ(unchanged, c.input) << "checking without change rewrote the entry";
    // The zeroed 256 bytes give the rewrite a terminator; the longest input here is 71 characters.
    char buffer[256] = {};
    memcpy(buffer, c.input.data(), c.input.size());
    short result = IsValidAddresses(buffer, true);
    EXPECT_EQ(result, c.changed);
    if (c.changed > 0) {
      EXPECT_EQ(std::string(buffer), c.rewritten);
      EXPECT_EQ(static_cast<size_t>(result), strlen(buffer));
    }
  }
}

TEST(Validation, CharactersAreCheckedAndTrimmedOnlyWhenAsked) {
  struct Case {
    std::string input;
    // A positive result is the text's length, and a negative one is minus the 1-based position of
    // the first rejected byte. In "ab\"c" the quote is third, so the result is -3. 0x7f passes,
    // but 0x80 and above fail.
    Boolean change;
    short result;
    std::string after;
  } cases[] = {
      {"abc", false, 3, "abc"},
      {"", false, 0, ""},
      {"  ab  ", false, 6, "  ab  "},
      {"  ab  ", true, 2, "ab"},
      {"ab\"c", false, -3, "ab\"c"},
      {"\x01" "bc", false, -1, "\x01" "bc"},
      {"ab\x7f", false, 3, "ab\x7f"},
      {"ab\x80", false, -3, "ab\x80"},
      {"ab\xff", false, -3, "ab\xff"},
      {"   ", true, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("text \"" + c.input + "\"");
    char buffer[64] = {};
    memcpy(buffer, c.input.data(), c.input.size());
    EXPECT_EQ(IsValidChars(buffer, c.change), c.result);
    EXPECT_EQ(std::string(buffer), c.after);
  }
}

TEST(Validation, SingleAddressCountsItsLeadingSpacesAndStopsAtItsEnd) {
  // The count covers the two leading spaces and stops at the comma: 2 + 6 = 8.
  EXPECT_EQ(IsValidAddress("  a@b.cd, x@y.zz"), 8);
  EXPECT_EQ(IsValidAddress(AddressOfLength(64).c_str()), 64);
  // The leading space makes 65 characters, one over the limit, so spaces count toward it.
  EXPECT_EQ(IsValidAddress((" " + AddressOfLength(64)).c_str()), 0);
  EXPECT_EQ(IsValidAddress("a@b."), 0);
}

TEST(Validation, NonDigitsAreRemovedInOrder) {
  Str255 text;
  ToPascal("1a2 b-3c4d5", text);
  RemoveNonNumericCharacters(text);
  EXPECT_EQ(Pascal(text), "12345");
  ToPascal(Repeat('x', 255), text);
  RemoveNonNumericCharacters(text);
  EXPECT_EQ(Pascal(text), "");
}

TEST(Validation, AlertMessageReplacesThePlaceholderBetweenTheApostrophes) {
  Str255 format, message;
  ToPascal("The PIN 'PIN' is not valid.", format);
  ComposeAlertMessage(format, "12", false, message);
  EXPECT_EQ(Pascal(message), "The PIN '12' is not valid.");
  ComposeAlertMessage(format, "", false, message);
  EXPECT_EQ(Pascal(message), "The PIN '' is not valid.");

  ToPascal("Empty placeholder '' here", format);
  ComposeAlertMessage(format, "x@y.zz", true, message);
  EXPECT_EQ(Pascal(message), "Empty placeholder 'x@y.zz' here");

  // A message without its placeholder still names the text.
  ToPascal("Not valid.", format);
  // With no pair of apostrophes in the format, the text is added at the end as " 'abc'".
  ComposeAlertMessage(format, "abc", false, message);
  EXPECT_EQ(Pascal(message), "Not valid. 'abc'");
}

TEST(Validation, LongAddressIsCutWithPeriodsSoTheMessageFits) {
  Str255 format, message;
  ToPascal("The e-mail address 'address' is not valid.", format);
  std::string address = Repeat('a', 250);
  // The format keeps 20 characters before the address and 15 after it, which leaves 220 of the
  // 255. The address is cut to 217 'a' followed by "...".
  ComposeAlertMessage(format, address.c_str(), true, message);
  std::string text = Pascal(message);
  ASSERT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 20), "The e-mail address '");
  EXPECT_EQ(text.substr(text.size() - 18), "...' is not valid.");
  EXPECT_EQ(text.find("aaa...'"), text.size() - 21);
}
