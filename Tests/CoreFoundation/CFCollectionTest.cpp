// Tests of arrays, dictionaries and data: ownership of what they hold, the
// capacity limit, lookups and edits.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using String = CFRef<CFStringRef>;

// Wraps a new UTF-8 string and takes over its +1 reference. A temporary from Make is released at
// the end of the full expression that uses it.
String Make(const char *text) { return String::adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)); }

// The array's strings joined with commas.
std::string Joined(CFArrayRef array) {
  std::string out;
  for (CFIndex i = 0; i < CFArrayGetCount(array); i++) {
    // Each element is read through a 64-byte buffer, so this helper is meant for the short strings
    // these tests use.
    char text[64];
    CFStringGetCString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i)), text, sizeof text,
                       kCFStringEncodingUTF8);
    // No comma goes before the first element, so "a" then "b" gives "a,b".
    out += (i ? "," : "") + std::string(text);
  }
  return out;
}

TEST(CFArray, CapacityIsAHardLimit) {
  // A capacity of 2 caps the array at two elements for its whole life, not just at creation.
  CFRef<CFMutableArrayRef> array =
      CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 2, &kCFTypeArrayCallBacks));
  String a = Make("a"), b = Make("b"), c = Make("c");
  CFArrayAppendValue(array.get(), a.get());
  CFArrayAppendValue(array.get(), b.get());
  CFArrayAppendValue(array.get(), c.get());           // full: refused
  CFArrayInsertValueAtIndex(array.get(), 0, c.get());  // refused too
  // Both refused calls left the array untouched: the insert at 0 did not push "b" out.
  EXPECT_EQ(Joined(array.get()), "a,b");
  // The one reference left on c belongs to its own String owner, so neither refused call retained
  // it.
  EXPECT_EQ(CFGetRetainCount(c.get()), 1);  // a refused value is not kept
  CFArraySetValueAtIndex(array.get(), 1, c.get());   // replacing needs no room
  EXPECT_EQ(Joined(array.get()), "a,c");
  // Removing "a" frees a slot, so the next append fits and lands at the end, giving "c,b".
  CFArrayRemoveValueAtIndex(array.get(), 0);
  CFArrayAppendValue(array.get(), b.get());
  EXPECT_EQ(Joined(array.get()), "c,b");

  // A copy whose capacity of 1 is below the source's 2 elements is not made at all; the call
  // returns null rather than truncating.
  EXPECT_EQ(CFArrayCreateMutableCopy(nullptr, 1, array.get()), nullptr);
  CFRef<CFMutableArrayRef> roomy = CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutableCopy(nullptr, 0, array.get()));
  // The 2 copied elements plus 150 appends give the 152 checked below.
  for (int i = 0; i < 150; i++) CFArrayAppendValue(roomy.get(), a.get());  // capacity 0: no limit
  EXPECT_EQ(CFArrayGetCount(roomy.get()), 152);
}

TEST(CFArray, RetainsWhatItHoldsAndFindsEqualValues) {
  // Snapshot of live objects. The inner block destroys every owner before the final check, so
  // anything the array failed to release shows as a difference.
  CFIndex live = OxaCFLiveObjectCount();
  {
    String plain = Make("Plain");
    CFRef<CFMutableArrayRef> array =
        CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 100, &kCFTypeArrayCallBacks));
    // The temporary "Glossy" owner releases at the end of this statement, leaving the array's
    // retain as the only one.
    CFArrayAppendValue(array.get(), Make("Glossy").get());
    CFArrayAppendValue(array.get(), plain.get());
    CFArrayAppendValue(array.get(), Make("Plain").get());
    // One reference comes from plain's owner and one from the array. The equal third string is a
    // separate object and adds nothing to plain's count.
    EXPECT_EQ(CFGetRetainCount(plain.get()), 2);

    // Found by equality, not identity; the range limits the search.
    String other = Make("Plain");
    CFIndex count = CFArrayGetCount(array.get());
    // other is a third object, yet it matches index 1 first, because values are compared for
    // equality.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get(), CFRangeMake(0, count), other.get()), 1);
    // The range (2,1) searches index 2 only.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get(), CFRangeMake(2, 1), other.get()), 2);
    // The range (0,1) covers only "Glossy".
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get(), CFRangeMake(0, 1), other.get()), kCFNotFound);
    // Matching is case-sensitive, so "plain" finds nothing.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get(), CFRangeMake(0, count), CFSTR("plain")), kCFNotFound);
    EXPECT_EQ(CFArrayGetLastIndexOfValue(array.get(), CFRangeMake(0, count), other.get()), 2);
    EXPECT_EQ(CFArrayGetCountOfValue(array.get(), CFRangeMake(0, count), other.get()), 2);

    // Removing index 1 drops the array's retain on plain, taking its count from 2 back to 1.
    CFArrayRemoveValueAtIndex(array.get(), 1);
    EXPECT_EQ(CFGetRetainCount(plain.get()), 1);
  }
  EXPECT_EQ(OxaCFLiveObjectCount(), live);
}

TEST(CFArray, EditsInOrder) {
  const char *names[] = {"d", "b", "a", "c"};
  CFRef<CFMutableArrayRef> array =
      CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  // Each temporary string is released right after its append, so the array holds the only
  // reference to each.
  for (const char *name : names) CFArrayAppendValue(array.get(), Make(name).get());
  // Swapping "d" at 0 with "a" at 2 turns d,b,a,c into a,b,d,c.
  CFArrayExchangeValuesAtIndices(array.get(), 0, 2);
  EXPECT_EQ(Joined(array.get()), "a,b,d,c");
  // Index 4 equals the count, so inserting there appends.
  CFArrayInsertValueAtIndex(array.get(), 4, Make("e").get());
  CFArrayInsertValueAtIndex(array.get(), 0, Make("0").get());
  EXPECT_EQ(Joined(array.get()), "0,a,b,d,c,e");
  const void *replacement[] = {CFSTR("x"), CFSTR("y"), CFSTR("z")};
  // The range (1,2) covers "a" and "b". Three values replace those two, so the array grows by one
  // and "d,c,e" shift right.
  CFArrayReplaceValues(array.get(), CFRangeMake(1, 2), replacement, 3);
  EXPECT_EQ(Joined(array.get()), "0,x,y,z,d,c,e");
  // The capture-less lambda converts to the plain comparator function pointer. The trailing
  // nullptr is the context handed to it as its third argument.
  CFArraySortValues(array.get(), CFRangeMake(0, CFArrayGetCount(array.get())),
                    [](const void *a, const void *b, void *) {
                      return CFStringCompare(static_cast<CFStringRef>(a), static_cast<CFStringRef>(b), 0);
                    },
                    nullptr);
  EXPECT_EQ(Joined(array.get()), "0,c,d,e,x,y,z");
  // The copy holds its own references, so emptying the source afterwards leaves the copy intact.
  CFRef<CFArrayRef> copy = CFRef<CFArrayRef>::adopt(CFArrayCreateCopy(nullptr, array.get()));
  CFArrayRemoveAllValues(array.get());
  EXPECT_EQ(CFArrayGetCount(array.get()), 0);
  EXPECT_EQ(Joined(copy.get()), "0,c,d,e,x,y,z");
}

TEST(CFArray, NullCallBacksHoldPlainPointers) {
  // Static storage keeps these addresses valid for as long as the array exists. With null
  // callbacks the array stores the pointers without retaining anything.
  static int first, second;
  const void *values[] = {&first, &second};
  CFRef<CFArrayRef> array = CFRef<CFArrayRef>::adopt(CFArrayCreate(nullptr, values, 2, nullptr));
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 1), &second);
  // With no equality callback, the lookup compares the pointers themselves.
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get(), CFRangeMake(0, 2), &second), 1);
}

TEST(CFCollectionDeathTest, MisuseAbortsWithAMessage) {
  // An empty immutable array, so any index is out of range.
  CFRef<CFArrayRef> array = CFRef<CFArrayRef>::adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
  // EXPECT_DEATH runs the call in a child process and matches the pattern against what the child
  // writes before it aborts.
  EXPECT_DEATH(CFArrayGetValueAtIndex(array.get(), 0), "CFArrayGetValueAtIndex: index 0 is outside");
  // The const_cast only gets past the compiler. The object is still immutable, and the library
  // checks that at run time.
  EXPECT_DEATH(CFArrayAppendValue(const_cast<CFMutableArrayRef>(array.get()), CFSTR("x")),
               "CFArrayAppendValue: the CFArray is immutable");
  CFRef<CFDictionaryRef> dictionary = CFRef<CFDictionaryRef>::adopt(
      CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  EXPECT_DEATH(CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(dictionary.get()), CFSTR("k"), CFSTR("v")),
               "CFDictionarySetValue: the CFDictionary is immutable");
}

TEST(CFDictionary, AddSetReplaceRemoveAndMissingKeys) {
  // Snapshot of live objects, compared again once the block's owners are gone.
  CFIndex live = OxaCFLiveObjectCount();
  {
    CFRef<CFMutableDictionaryRef> d = CFRef<CFMutableDictionaryRef>::adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    String one = Make("one"), two = Make("two");
    // The dictionary retains the value, so one goes from 1 to 2.
    CFDictionarySetValue(d.get(), CFSTR("key"), one.get());
    EXPECT_EQ(CFGetRetainCount(one.get()), 2);
    CFDictionaryAddValue(d.get(), CFSTR("key"), two.get());  // present: Add leaves it
    EXPECT_EQ(CFDictionaryGetValue(d.get(), CFSTR("key")), one.get());
    CFDictionaryReplaceValue(d.get(), CFSTR("other"), two.get());  // missing: Replace adds nothing
    EXPECT_EQ(CFDictionaryGetCount(d.get()), 1);
    // A fresh but equal key object finds the existing entry. The old value one is released, which
    // the count of 1 two lines down confirms.
    CFDictionarySetValue(d.get(), Make("key").get(), two.get());  // an equal key replaces the value
    EXPECT_EQ(CFDictionaryGetValue(d.get(), CFSTR("key")), two.get());
    EXPECT_EQ(CFGetRetainCount(one.get()), 1);

    EXPECT_EQ(CFDictionaryGetValue(d.get(), CFSTR("missing")), nullptr);
    const void *value = CFSTR("untouched");
    // On a miss the out parameter keeps its prior value, which the next line checks.
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(d.get(), CFSTR("missing"), &value));
    EXPECT_EQ(value, CFSTR("untouched"));
    // Values are also found by equality: a newly made "two" matches.
    EXPECT_TRUE(CFDictionaryContainsValue(d.get(), Make("two").get()));

    // Removing the only entry releases two, leaving just its owner's reference.
    CFDictionaryRemoveValue(d.get(), CFSTR("key"));
    EXPECT_EQ(CFDictionaryGetCount(d.get()), 0);
    EXPECT_EQ(CFGetRetainCount(two.get()), 1);
  }
  EXPECT_EQ(OxaCFLiveObjectCount(), live);
}

TEST(CFDictionary, CopyStringKeysAreNotChangedByTheirSource) {
  // These key callbacks copy string keys instead of retaining them.
  CFRef<CFMutableDictionaryRef> d = CFRef<CFMutableDictionaryRef>::adopt(CFDictionaryCreateMutable(
      nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFRef<CFMutableStringRef> key = CFRef<CFMutableStringRef>::adopt(CFStringCreateMutable(nullptr, 0));
  CFStringAppend(key.get(), CFSTR("Oxa 4860"));
  // The dictionary stores a copy of the key's current text.
  CFDictionarySetValue(d.get(), key.get(), kCFBooleanTrue);
  // Changing the source afterwards does not reach the stored copy.
  CFStringAppend(key.get(), CFSTR(" changed"));
  EXPECT_EQ(CFDictionaryGetValue(d.get(), CFSTR("Oxa 4860")), kCFBooleanTrue);
  // The key's new text names no entry.
  EXPECT_EQ(CFDictionaryGetValue(d.get(), key.get()), nullptr);
  // A count of 1 shows the dictionary took a copy and holds no retain on the mutable string.
  EXPECT_EQ(CFGetRetainCount(key.get()), 1);
}

TEST(CFDictionary, KeepsInsertionOrderAndCompares) {
  // "a" appears twice, so only three distinct keys result.
  const void *keys[] = {CFSTR("b"), CFSTR("a"), CFSTR("c"), CFSTR("a")};
  const void *values[] = {CFSTR("1"), CFSTR("2"), CFSTR("3"), CFSTR("4")};
  CFRef<CFDictionaryRef> d = CFRef<CFDictionaryRef>::adopt(
      CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  // ASSERT stops the test here on a wrong count, because the fixed arrays below hold exactly three
  // entries.
  ASSERT_EQ(CFDictionaryGetCount(d.get()), 3);
  const void *gotKeys[3], *gotValues[3];
  CFDictionaryGetKeysAndValues(d.get(), gotKeys, gotValues);
  // CFSTR constants with the same text are one shared object, so comparing pointers works. Order
  // follows each key's first insertion: b, a, c.
  EXPECT_EQ(gotKeys[0], CFSTR("b"));
  EXPECT_EQ(gotKeys[1], CFSTR("a"));
  EXPECT_EQ(gotValues[1], CFSTR("4"));  // the later duplicate wins

  // A capacity of 0 leaves the copy unlimited.
  CFRef<CFMutableDictionaryRef> copy = CFRef<CFMutableDictionaryRef>::adopt(CFDictionaryCreateMutableCopy(nullptr, 0, d.get()));
  EXPECT_TRUE(CFEqual(copy.get(), d.get()));
  CFDictionarySetValue(copy.get(), CFSTR("c"), CFSTR("other"));
  // One changed value is enough to break equality.
  EXPECT_FALSE(CFEqual(copy.get(), d.get()));
  // A capacity of 2 is below the 3 entries, so no copy is made.
  EXPECT_EQ(CFDictionaryCreateMutableCopy(nullptr, 2, d.get()), nullptr);
}

TEST(CFData, BytesLengthAndEdits) {
  const UInt8 bytes[] = {0, 1, 2, 0xFF};
  CFRef<CFDataRef> data = CFRef<CFDataRef>::adopt(CFDataCreate(nullptr, bytes, 4));
  EXPECT_EQ(CFDataGetLength(data.get()), 4);
  EXPECT_EQ(CFDataGetBytePtr(data.get())[3], 0xFF);
  // The copy starts with the 4 bytes and may never grow past 6.
  CFRef<CFMutableDataRef> copy = CFRef<CFMutableDataRef>::adopt(CFDataCreateMutableCopy(nullptr, 6, data.get()));
  // 4 + 2 reaches the capacity exactly: 0,1,2,0xFF,0,1.
  CFDataAppendBytes(copy.get(), bytes, 2);
  CFDataAppendBytes(copy.get(), bytes, 1);  // past the capacity of 6: refused
  EXPECT_EQ(CFDataGetLength(copy.get()), 6);
  // The source pointer points into the same buffer being edited. Bytes 1 to 3 (1,2,0xFF) become
  // the single byte 0, so 6 - 3 + 1 = 4 bytes remain: 0,0,0,1.
  CFDataReplaceBytes(copy.get(), CFRangeMake(1, 3), CFDataGetBytePtr(copy.get()), 1);  // from its own bytes
  const UInt8 expected[] = {0, 0, 0, 1};
  CFRef<CFDataRef> wanted = CFRef<CFDataRef>::adopt(CFDataCreate(nullptr, expected, 4));
  EXPECT_TRUE(CFEqual(copy.get(), wanted.get()));
  CFRef<CFDataRef> empty = CFRef<CFDataRef>::adopt(CFDataCreate(nullptr, nullptr, 0));
  // Even empty data yields a non-null byte pointer.
  EXPECT_NE(CFDataGetBytePtr(empty.get()), nullptr);
}

}  // namespace
