// Tests of the object model: reference counts, live-object counts, constant
// objects, equality, checked casts, the C++ owner and UUIDs.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <gtest/gtest.h>

namespace {

// Returns a +1 reference that the caller must release or adopt.
CFNumberRef MakeInt(SInt32 value) { return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value); }

TEST(CFObject, ReleaseFreesAtZeroAndLiveCountsFollow) {
  // Per-type and global snapshots, taken before s exists.
  CFIndex strings = OxaCFLiveObjectCountForType(CFStringGetTypeID());
  CFIndex all = OxaCFLiveObjectCount();
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "text", kCFStringEncodingASCII);
  // A new object starts with one reference, and CFRetain returns its argument.
  EXPECT_EQ(CFGetRetainCount(s), 1);
  EXPECT_EQ(CFRetain(s), s);
  EXPECT_EQ(CFGetRetainCount(s), 2);
  CFRelease(s);
  // One release of two leaves the object alive and still counted.
  EXPECT_EQ(OxaCFLiveObjectCountForType(CFStringGetTypeID()), strings + 1);
  EXPECT_EQ(OxaCFLiveObjectCount(), all + 1);
  // The last release frees it, so both counts return to their snapshots.
  CFRelease(s);
  EXPECT_EQ(OxaCFLiveObjectCountForType(CFStringGetTypeID()), strings);
  EXPECT_EQ(OxaCFLiveObjectCount(), all);
}

TEST(CFObject, ConstantsAreSharedUncountedAndNeverFreed) {
  CFIndex all = OxaCFLiveObjectCount();
  // CFSTR with the same literal yields the same object each time, so the pointers compare equal.
  CFStringRef a = CFSTR("Printer Specific Options");
  EXPECT_EQ(a, CFSTR("Printer Specific Options"));
  for (int i = 0; i < 5; i++) CFRelease(a);  // more releases than retains: still alive
  // "Printer Specific Options" has 24 characters, so the string is still intact after the
  // releases.
  EXPECT_EQ(CFStringGetLength(a), 24);
  CFRelease(kCFBooleanTrue);
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  // Constants are not counted among live objects.
  EXPECT_EQ(OxaCFLiveObjectCount(), all);
}

TEST(CFObject, EqualObjectsHashAlike) {
  CFRef<CFStringRef> text = CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, "2", kCFStringEncodingASCII));
  CFRef<CFMutableStringRef> mutableText = CFRef<CFMutableStringRef>::adopt(CFStringCreateMutable(nullptr, 0));
  // Appending copies the characters, giving an equal string of a different class.
  CFStringAppend(mutableText.get(), text.get());
  double realTwo = 2.0;
  CFRef<CFNumberRef> two = CFRef<CFNumberRef>::adopt(MakeInt(2));
  CFRef<CFNumberRef> real = CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &realTwo));

  EXPECT_TRUE(CFEqual(text.get(), mutableText.get()));
  // Equal objects must hash alike, so either one can find the other as a dictionary key.
  EXPECT_EQ(CFHash(text.get()), CFHash(mutableText.get()));
  // The integer 2 and the double 2.0 are equal across storage types.
  EXPECT_TRUE(CFEqual(two.get(), real.get()));
  EXPECT_EQ(CFHash(two.get()), CFHash(real.get()));
  EXPECT_FALSE(CFEqual(text.get(), two.get()));  // different types never equal
}

TEST(CFObjectDeathTest, WrongTypeAbortsNamingBothTypes) {
  CFRef<CFNumberRef> number = CFRef<CFNumberRef>::adopt(MakeInt(1));
  // reinterpret_cast defeats the compile-time type, leaving the run-time check to catch the
  // mismatch.
  EXPECT_DEATH(CFStringGetLength(reinterpret_cast<CFStringRef>(number.get())),
               "CFStringGetLength: expected a CFString, got a CFNumber");
  EXPECT_DEATH(CFArrayGetCount(nullptr), "CFArrayGetCount: NULL passed where a CFArray was expected");
}

TEST(CFObject, CFRefAdoptsRetainsAndLeaks) {
  CFIndex strings = OxaCFLiveObjectCountForType(CFStringGetTypeID());
  CFStringRef raw = CFStringCreateWithCString(nullptr, "owned", kCFStringEncodingASCII);
  {
    // adopt takes over the +1 from creation without retaining.
    CFRef<CFStringRef> adopted = CFRef<CFStringRef>::adopt(raw);
    EXPECT_EQ(CFGetRetainCount(raw), 1);
    // retain adds a reference, and copying an owner adds another, for 3 in all.
    CFRef<CFStringRef> retained = CFRef<CFStringRef>::retain(raw);
    CFRef<CFStringRef> copied = retained;
    EXPECT_EQ(CFGetRetainCount(raw), 3);
    // Moving transfers the reference, leaving copied empty and the count unchanged.
    CFRef<CFStringRef> moved = std::move(copied);
    EXPECT_FALSE(copied);
    EXPECT_EQ(CFGetRetainCount(raw), 3);
    // leak gives up ownership without releasing, so the caller must release the returned pointer.
    CFStringRef handedOn = moved.leak();
    EXPECT_EQ(CFGetRetainCount(raw), 3);
    // This balances the leaked reference. adopted and retained release the other two at the end of
    // the block.
    CFRelease(handedOn);
  }
  // All owners are gone and the object with them.
  EXPECT_EQ(OxaCFLiveObjectCountForType(CFStringGetTypeID()), strings);
}

TEST(CFUUID, StringsBytesAndConstants) {
  CFRef<CFUUIDRef> parsed = CFRef<CFUUIDRef>::adopt(
      CFUUIDCreateFromString(nullptr, CFSTR("a996fd7e-b738-11d3-8519-0050e4603277")));
  ASSERT_TRUE(parsed);
  CFRef<CFStringRef> text = CFRef<CFStringRef>::adopt(CFUUIDCreateString(nullptr, parsed.get()));
  // CFUUIDCreateString writes the digits in uppercase.
  EXPECT_TRUE(CFEqual(text.get(), CFSTR("A996FD7E-B738-11D3-8519-0050E4603277")));

  CFUUIDBytes bytes = CFUUIDGetUUIDBytes(parsed.get());
  // The bytes follow the text's order: the first hex pair is byte0 and the last pair is byte15.
  EXPECT_EQ(bytes.byte0, 0xA9);
  EXPECT_EQ(bytes.byte15, 0x77);
  CFRef<CFUUIDRef> fromBytes = CFRef<CFUUIDRef>::adopt(CFUUIDCreateFromUUIDBytes(nullptr, bytes));
  // Rebuilding from the bytes gives a UUID equal to the parsed one.
  EXPECT_TRUE(CFEqual(parsed.get(), fromBytes.get()));

  // The COM identifier of IUnknown: all zero but byte 8 (0xC0) and byte 15 (0x46).
  CFUUIDBytes unknown = CFUUIDGetUUIDBytes(IUnknownUUID);
  EXPECT_EQ(unknown.byte8, 0xC0);
  EXPECT_EQ(unknown.byte15, 0x46);
  EXPECT_EQ(unknown.byte0 | unknown.byte7 | unknown.byte9 | unknown.byte14, 0);
  // Each use of IUnknownUUID yields the same object.
  EXPECT_EQ(IUnknownUUID, IUnknownUUID);

  CFRef<CFUUIDRef> first = CFRef<CFUUIDRef>::adopt(CFUUIDCreate(nullptr));
  CFRef<CFUUIDRef> second = CFRef<CFUUIDRef>::adopt(CFUUIDCreate(nullptr));
  // Each call creates a fresh UUID, so two calls never compare equal here.
  EXPECT_FALSE(CFEqual(first.get(), second.get()));
}

TEST(CFUUID, MalformedStringsGiveNull) {
  // The cases are: empty, one digit short, one digit too many, a wrong separator, and a non-hex
  // digit.
  for (const char *text : {"", "A996FD7E-B738-11D3-8519-0050E460327", "A996FD7E-B738-11D3-8519-0050E46032777",
                           "A996FD7EXB738-11D3-8519-0050E4603277", "G996FD7E-B738-11D3-8519-0050E4603277"}) {
    CFRef<CFStringRef> string = CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII));
    // Streaming the text names the failing case in the test output.
    EXPECT_EQ(CFUUIDCreateFromString(nullptr, string.get()), nullptr) << text;
  }
}

}  // namespace
