// Tests of numbers and Booleans: conversions report loss, comparisons are exact.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Number = CFRef<CFNumberRef>;

// Returns an owned number stored as a 64-bit integer.
Number Int64(SInt64 value) { return Number::adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value)); }
// Returns an owned number stored as a double.
Number Real(double value) { return Number::adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value)); }

TEST(CFNumber, ConversionsReportWhatTheyLose) {
  // One case per conversion to SInt32: the source number, the expected output and whether the call
  // should report the result as exact.
  struct ToInt32 {
    Number number;
    SInt32 expected;
    bool exact;
  } intCases[] = {
      {Int64(-7), -7, true},
      {Real(-3.0), -3, true},
      {Real(2.75), 2, false},                                         // fraction dropped
      {Real(-2.75), -2, false},                                       // towards zero
      {Int64(SInt64(1) << 40), std::numeric_limits<SInt32>::max(), false},  // clamped
      {Int64(-(SInt64(1) << 40)), std::numeric_limits<SInt32>::min(), false},
      {Real(1e300), std::numeric_limits<SInt32>::max(), false},
      {Real(NAN), 0, false},
  };
  for (auto &c : intCases) {
    // Preset to a value no case expects, so each case shows the call wrote its output even when it
    // reports a loss.
    SInt32 value = 12345;
    // The return value says whether the conversion was exact. The output is written either way.
    EXPECT_EQ(CFNumberGetValue(c.number.get(), kCFNumberSInt32Type, &value), c.exact);
    EXPECT_EQ(value, c.expected);
  }

  double real = 0;
  EXPECT_TRUE(CFNumberGetValue(Int64(5).get(), kCFNumberFloat64Type, &real));
  EXPECT_EQ(real, 5.0);
  // 2^53 + 1 is the first integer a double cannot hold, so the conversion reports a loss.
  EXPECT_FALSE(CFNumberGetValue(Int64((SInt64(1) << 53) + 1).get(), kCFNumberFloat64Type, &real));
  float single = 0;
  // 0.5 is a power of two and fits a float exactly; 0.1 on the next line does not.
  EXPECT_TRUE(CFNumberGetValue(Real(0.5).get(), kCFNumberFloat32Type, &single));
  EXPECT_FALSE(CFNumberGetValue(Real(0.1).get(), kCFNumberFloat32Type, &single));
  // The value is below float range, so it is clamped to the most negative finite float, as the
  // next line checks.
  EXPECT_FALSE(CFNumberGetValue(Real(-1e300).get(), kCFNumberFloat32Type, &single));
  EXPECT_EQ(single, -std::numeric_limits<float>::max());
  // INT64_MAX rounds to 2^63 as a double, so the conversion is inexact.
  EXPECT_FALSE(CFNumberGetValue(Int64(INT64_MAX).get(), kCFNumberFloat64Type, &real));
  long asLong = 0;
  // The value needs more than 32 bits, so this exact result holds only where long is 64 bits wide.
  EXPECT_TRUE(CFNumberGetValue(Int64(1234567890123).get(), kCFNumberLongType, &asLong));
  EXPECT_EQ(asLong, 1234567890123L);
}

TEST(CFNumber, KeepsItsTypeAndComparesExactly) {
  SInt32 small = 3;
  // Created from an SInt32, the number keeps that type and its 4-byte size rather than widening.
  Number three = Number::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &small));
  EXPECT_EQ(CFNumberGetType(three.get()), kCFNumberSInt32Type);
  EXPECT_EQ(CFNumberGetByteSize(three.get()), 4);
  EXPECT_FALSE(CFNumberIsFloatType(three.get()));
  EXPECT_TRUE(CFNumberIsFloatType(Real(3).get()));

  // Comparison goes by numeric value across integer and float types.
  EXPECT_EQ(CFNumberCompare(three.get(), Real(3.0).get(), nullptr), kCFCompareEqualTo);
  EXPECT_EQ(CFNumberCompare(three.get(), Real(3.5).get(), nullptr), kCFCompareLessThan);
  // -2.5 lies above -3, even though their stored types differ.
  EXPECT_EQ(CFNumberCompare(Real(-2.5).get(), Int64(-3).get(), nullptr), kCFCompareGreaterThan);
  // 2^63 - 1 is not equal to the double 2^63 that it would round to.
  EXPECT_EQ(CFNumberCompare(Int64(INT64_MAX).get(), Real(9223372036854775808.0).get(), nullptr), kCFCompareLessThan);
  // An unknown number type makes creation fail with null.
  EXPECT_EQ(CFNumberCreate(nullptr, static_cast<CFNumberType>(99), &small), nullptr);
}

TEST(CFBoolean, TwoConstants) {
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  // The two constants are distinct and never equal.
  EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
}

}  // namespace
