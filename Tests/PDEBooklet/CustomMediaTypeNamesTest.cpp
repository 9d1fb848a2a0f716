// The rules of custom media type names: cleaning typed text, comparing,
// sorting, and refusing names already in the list or used by the PPD.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PDECoreTestSupport.h"
#include "PDEUtilities.h"

namespace {

// Reads the length byte, then exactly that many bytes after it, so whatever sits past the length
// never reaches the comparison.
std::string PascalText(ConstStringPtr pascal) { return std::string(reinterpret_cast<const char *>(pascal + 1), pascal[0]); }

// Writes only the length byte and the text, with no terminator, so bytes past the new length keep
// their old values. The text must be at most 255 bytes, because a longer size would wrap in the
// single length byte.
void SetPascal(Str255 pascal, const std::string &text) {
  pascal[0] = static_cast<UInt8>(text.size());
  memcpy(pascal + 1, text.data(), text.size());
}

// adopt takes over the +1 reference from the create call, so the string is released when the CFRef
// goes out of scope.
CFRef<CFStringRef> String(const char *text) {
  return CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

// The array retains each string through kCFTypeArrayCallBacks, so releasing each temporary CFRef
// leaves the array holding the only reference. The caller owns the returned array and must release
// it or adopt it.
CFMutableArrayRef NewNames(const std::vector<const char *> &names) {
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 100, &kCFTypeArrayCallBacks);
  for (const char *name : names)
    CFArrayAppendValue(array, String(name).get());
  return array;
}

// Converts every element to UTF-8 text in array order. Every element must be a string.
std::vector<std::string> Texts(CFArrayRef array) {
  std::vector<std::string> texts;
  for (CFIndex i = 0; i < CFArrayGetCount(array); i++)
    texts.push_back(UTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
  return texts;
}

TEST(CustomMediaTypeNames, CleaningKeepsDigitsLettersAndUnderscoresInOrder) {
  const struct {
    const char *typed, *kept;
  } cases[] = {
      {"Heavy 120-g/m2!", "Heavy120gm2"}, {"___", "___"}, {" .,;:-!?", ""}, {"", ""},
      {"Gl\x8Essy_2", "Glssy_2"}, // a Mac Roman letter with an accent is no ASCII letter
  };
  for (const auto &c : cases) {
    Str255 text;
    SetPascal(text, c.typed);
    RemoveNonAlfanumericCharacters(text);
    EXPECT_EQ(PascalText(text), c.kept) << c.typed;
  }
  // 255 is the largest length a Str255 can hold, so a name made only of letters at that size must
  // come back whole.
  Str255 full;
  SetPascal(full, std::string(255, 'a'));
  RemoveNonAlfanumericCharacters(full);
  EXPECT_EQ(full[0], 255);
}

TEST(CustomMediaTypeNames, PascalStringsAreEqualOnlyWithTheirLengthAndEveryCharacter) {
  Str255 a, b;
  SetPascal(a, "Glossy");
  SetPascal(b, "Glossy");
  EXPECT_TRUE(ComparePascalStrings(a, b));
  SetPascal(b, "glossy");
  EXPECT_FALSE(ComparePascalStrings(a, b));
  SetPascal(b, "Gloss");
  EXPECT_FALSE(ComparePascalStrings(a, b));
  // b now holds the length 5 and the bytes of "Glossy", so only the length byte differs from a.
  b[6] = 'y'; // the same bytes beyond the length do not count
  EXPECT_FALSE(ComparePascalStrings(a, b));
}

TEST(CustomMediaTypeNames, SortingIgnoresCaseAndPutsNamesEqualSoSideBySide) {
  // The count taken before the scope must match the count after it, so the sort can neither leak
  // nor over-release the strings it moves.
  CFIndex live = OxaCFLiveObjectCount();
  {
    auto names = CFRef<CFMutableArrayRef>::adopt(NewNames({"beta", "Alpha", "_x", "alpha2", "glossy", "Glossy", "B"}));
    EXPECT_EQ(BubbleSortArray(names.get()), noErr);
    std::vector<std::string> sorted = Texts(names.get());
    ASSERT_EQ(sorted.size(), 7u);
    // The underscore sorts before every letter, a prefix sorts before its longer name ("Alpha"
    // before "alpha2"), and "B" sorts before "beta" because case is ignored.
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.begin() + 5),
              (std::vector<std::string>{"_x", "Alpha", "alpha2", "B", "beta"}));
    // "glossy" and "Glossy" are equal when case is ignored, so either order passes.
    EXPECT_TRUE((sorted[5] == "glossy" && sorted[6] == "Glossy") || (sorted[5] == "Glossy" && sorted[6] == "glossy"));
  }
  EXPECT_EQ(OxaCFLiveObjectCount(), live);
}

TEST(CustomMediaTypeNames, DuplicatesAreExactNamesOfTheListOrOfThePPDMediaTypes) {
  OxaCustomContext context = OxaCreateCustomContext();
  context->printerInfo.customMediaTypeInfo.arrayList = NewNames({"Gold", "Heavy"});
  // The PPD's media types as the option model keeps them: main keyword, option, translation, permission.
  CFMutableArrayRef mediaTypes = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (const char *alias : {"Plain", "Transparency"}) {
    // leak hands the test's +1 reference to the array literal, and CFArrayCreate retains it again.
    // The CFRelease just below drops the test's own reference.
    CFStringRef keyInfo[] = {CFSTR("MediaType"), CFSTR("Option"), String(alias).leak(), CFSTR("Allowed")};
    CFArrayRef entry = CFArrayCreate(nullptr, reinterpret_cast<const void **>(keyInfo), 4, &kCFTypeArrayCallBacks);
    CFRelease(keyInfo[2]);
    CFArrayAppendValue(mediaTypes, entry);
    CFRelease(entry);
  }
  // The duplicate check looks at the third element of each entry, the translation, so "Plain" and
  // "Transparency" are the names it can match.
  context->ppdInfo.item[kIndexMediaType] = mediaTypes;

  const struct {
    const char *name;
    bool inList;
    SInt32 index;
    bool inPPD;
  } cases[] = {
      {"Heavy", true, 1, false}, {"Gold", true, 0, false},  {"heavy", false, -1, false},
      {"Plain", false, -1, true}, {"plain", false, -1, false}, {"Transparency", false, -1, true},
  };
  for (const auto &c : cases) {
    // found starts at the opposite of the expected answer, so a call that never writes it fails
    // the check below.
    Boolean found = !c.inList;
    SInt32 index = -1;
    EXPECT_EQ(CheckIfDuplicateTypeName(context, String(c.name).get(), &found, &index), noErr);
    EXPECT_EQ(found, c.inList) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    // The same trick is used again, now for the PPD check, which reports whether the name is found
    // without giving an index.
    found = !c.inPPD;
    EXPECT_EQ(CheckIfDuplicateDatastreamName(context, String(c.name).get(), &found), noErr);
    EXPECT_EQ(found, c.inPPD) << c.name;
  }
  OxaReleaseCustomContext(context);
}

} // namespace
