// CFNumber.cpp - numbers and Booleans.

#include <CoreFoundation/CFNumber.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "CFRuntime.h"

// The value is fixed at construction; in this file the type is built only for the two constants
// below.
struct OxaCFBoolean : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDBoolean;
  constexpr explicit OxaCFBoolean(bool value) : OxaCFRuntimeBase(kTypeID, true), value(value) {}
  std::string describe() const override { return value ? "true" : "false"; }
  const bool value;
};

// An integer is kept as a 64-bit integer, a floating-point number as a
// double: both hold every value of the types they were made from.
struct OxaCFNumber : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDNumber;
  // Callers fill only the member that isFloat selects and pass 0 for the other.
  OxaCFNumber(CFNumberType type, bool isFloat, SInt64 integer, double real)
      : OxaCFRuntimeBase(kTypeID), type(type), isFloat(isFloat), integer(integer), real(real) {}

  bool equal(const OxaCFRuntimeBase &other) const override {
    // Equality is CFNumberCompare's, so integer 2 equals double 2.0, and NaN equals NaN.
    return CFNumberCompare(this, static_cast<const OxaCFNumber *>(&other), nullptr) == kCFCompareEqualTo;
  }
  CFHashCode hash() const override {
    // Equal values hash alike, whether held as integer or as double.
    if (!isFloat) return std::hash<SInt64>()(integer);
    // A double with an integral value hashes as that integer, so 2.0 and integer 2 hash alike; the
    // magnitude bound keeps the cast to SInt64 defined.
    if (std::nearbyint(real) == real && std::fabs(real) < 9.2e18) return std::hash<SInt64>()(static_cast<SInt64>(real));
    return std::hash<double>()(real);
  }
  std::string describe() const override {
    if (!isFloat) return std::to_string(integer);
    char text[40];
    // %.17g gives enough digits to read the same double back: 0.1 prints as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", real);
    return text;
  }

  // The type the number was created with, reported by CFNumberGetType; storage is only ever the
  // integer or the real member.
  const CFNumberType type;
  const bool isFloat;
  const SInt64 integer;
  const double real;
};

namespace {

// The two Booleans, made during constant initialization so that they exist
// before any other code runs, and never destroyed.
union ConstantBoolean {
  // A union member is not destroyed automatically and this destructor does nothing, so the
  // Booleans stay valid through every static destructor.
  constexpr explicit ConstantBoolean(bool value) : object(value) {}
  ~ConstantBoolean() {}
  OxaCFBoolean object;
};
// constinit demands constant initialization, so these are ready before any dynamic initializer
// that might use them.
constinit ConstantBoolean sTrue(true);
constinit ConstantBoolean sFalse(false);

OxaCFNumber *NumberOf(CFTypeRef cf, const char *function) { return OxaCFCast<OxaCFNumber>(cf, function); }

// Byte size and kind of each number type on this machine.
bool Describe(CFNumberType type, size_t &size, bool &isFloat, bool &isSigned) {
  // Every integer type is reported as signed.
  isFloat = false;
  isSigned = true;
  switch (type) {
    case kCFNumberSInt8Type: size = 1; return true;
    // Platform-dependent types take their size from the compiler; fixed-width ones use literal
    // sizes.
    case kCFNumberCharType: size = sizeof(char); return true;
    case kCFNumberSInt16Type: size = 2; return true;
    case kCFNumberShortType: size = sizeof(short); return true;
    case kCFNumberSInt32Type: size = 4; return true;
    case kCFNumberIntType: size = sizeof(int); return true;
    case kCFNumberSInt64Type: size = 8; return true;
    case kCFNumberLongType: size = sizeof(long); return true;
    case kCFNumberLongLongType: size = sizeof(long long); return true;
    case kCFNumberCFIndexType: size = sizeof(CFIndex); return true;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: size = 4; isFloat = true; return true;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: size = 8; isFloat = true; return true;
    // An unknown type gives false and leaves size unset; CFNumberCreate then returns null and
    // CFNumberGetValue false.
    default: return false;
  }
}

// Sign-extends the stored value to 64 bits; memcpy avoids any alignment need on p. A size other
// than 1, 2 or 4 reads 8 bytes.
SInt64 ReadInteger(const void *p, size_t size) {
  switch (size) {
    case 1: { int8_t v; std::memcpy(&v, p, 1); return v; }
    case 2: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case 4: { int32_t v; std::memcpy(&v, p, 4); return v; }
    default: { int64_t v; std::memcpy(&v, p, 8); return v; }
  }
}

// Stores value in an integer of size bytes, clamped; true when it fitted.
bool WriteInteger(void *p, size_t size, SInt64 value) {
  // For size 2, low is -(1 << 15) = -32768 and high is 32767; 8 bytes uses the full SInt64 range,
  // where nothing clamps.
  SInt64 low = size >= 8 ? std::numeric_limits<SInt64>::min() : -(SInt64(1) << (size * 8 - 1));
  SInt64 high = size >= 8 ? std::numeric_limits<SInt64>::max() : (SInt64(1) << (size * 8 - 1)) - 1;
  bool fits = value >= low && value <= high;
  // Example: writing 300 into 1 byte stores 127 and returns false; -5 fits and returns true.
  SInt64 clamped = value < low ? low : value > high ? high : value;
  switch (size) {
    case 1: { int8_t v = static_cast<int8_t>(clamped); std::memcpy(p, &v, 1); break; }
    case 2: { int16_t v = static_cast<int16_t>(clamped); std::memcpy(p, &v, 2); break; }
    case 4: { int32_t v = static_cast<int32_t>(clamped); std::memcpy(p, &v, 4); break; }
    default: std::memcpy(p, &clamped, 8); break;
  }
  return fits;
}

// A double as an integer: the fraction is dropped, out-of-range values and
// NaN clamp; false when anything was lost.
bool WriteIntegerFromReal(void *p, size_t size, double real) {
  if (std::isnan(real)) {
    WriteInteger(p, size, 0);
    return false;
  }
  double truncated = std::trunc(real);
  SInt64 value;
  bool fits = true;
  // Compared as doubles, 9223372036854775807.0 is 2^63, so anything at or above 2^63 clamps to the
  // SInt64 maximum and the cast below stays defined.
  if (truncated >= 9223372036854775807.0) {
    value = std::numeric_limits<SInt64>::max();
    fits = false;
  } else if (truncated < -9223372036854775808.0) {
    value = std::numeric_limits<SInt64>::min();
    fits = false;
  } else {
    value = static_cast<SInt64>(truncated);
  }
  // True only if neither step clamped and no fraction was dropped: 2.5 into 4 bytes stores 2 and
  // returns false; 1e10 into 4 bytes stores 2147483647 and returns false.
  return WriteInteger(p, size, value) && fits && truncated == real;
}

}  // namespace

constinit const CFBooleanRef kCFBooleanTrue = &sTrue.object;
constinit const CFBooleanRef kCFBooleanFalse = &sFalse.object;

CFTypeID CFBooleanGetTypeID(void) { return OxaCFBoolean::kTypeID; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) { return OxaCFCast<OxaCFBoolean>(boolean, "CFBooleanGetValue")->value; }

CFTypeID CFNumberGetTypeID(void) { return OxaCFNumber::kTypeID; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void *valuePtr) {
  size_t size;
  bool isFloat, isSigned;
  // A null valuePtr or an unknown type gives null rather than a number.
  if (valuePtr == nullptr || !Describe(theType, size, isFloat, isSigned)) return nullptr;
  if (isFloat) {
    double real;
    if (size == 4) {
      float f;
      std::memcpy(&f, valuePtr, 4);
      // A float widens to double exactly, so reading it back as Float32 loses nothing.
      real = f;
    } else {
      std::memcpy(&real, valuePtr, 8);
    }
    return new OxaCFNumber(theType, true, 0, real);
  }
  // The type is kept as given, so a number made as SInt8 still reports kCFNumberSInt8Type.
  return new OxaCFNumber(theType, false, ReadInteger(valuePtr, size), 0.0);
}

CFNumberType CFNumberGetType(CFNumberRef number) { return NumberOf(number, "CFNumberGetType")->type; }

CFIndex CFNumberGetByteSize(CFNumberRef number) {
  size_t size;
  bool isFloat, isSigned;
  // The type was checked when the number was made, so Describe succeeds here.
  Describe(NumberOf(number, "CFNumberGetByteSize")->type, size, isFloat, isSigned);
  return static_cast<CFIndex>(size);
}

Boolean CFNumberIsFloatType(CFNumberRef number) { return NumberOf(number, "CFNumberIsFloatType")->isFloat; }

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr) {
  OxaCFNumber *n = NumberOf(number, "CFNumberGetValue");
  size_t size;
  bool isFloat, isSigned;
  if (valuePtr == nullptr || !Describe(theType, size, isFloat, isSigned)) return false;
  // Conversions to an integer type clamp, and return false on any loss.
  if (!isFloat) return n->isFloat ? WriteIntegerFromReal(valuePtr, size, n->real) : WriteInteger(valuePtr, size, n->integer);
  double real = n->isFloat ? n->real : static_cast<double>(n->integer);
  // 2^63 itself is where the largest integers round to; it has no SInt64 form.
  bool exact = n->isFloat || (real < 9223372036854775808.0 && static_cast<SInt64>(real) == n->integer);
  if (size == 4) {
    // A finite value beyond the float range clamps to the largest float.
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    // Infinities and NaN take the plain cast, which keeps them.
    float f = std::isfinite(real) && std::fabs(real) > kFloatMax
                  ? std::copysign(std::numeric_limits<float>::max(), static_cast<float>(real > 0 ? 1 : -1))
                  : static_cast<float>(real);
    std::memcpy(valuePtr, &f, 4);
    // NaN passes through the isnan test, since it never equals itself; any other value must read
    // back exactly, so 0.1 as Float32 gives false.
    return exact && (std::isnan(real) || static_cast<double>(f) == real);
  }
  std::memcpy(valuePtr, &real, 8);
  return exact;
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void *) {
  OxaCFNumber *a = NumberOf(number, "CFNumberCompare");
  OxaCFNumber *b = NumberOf(otherNumber, "CFNumberCompare");
  auto order = [](auto x, auto y) { return x < y ? kCFCompareLessThan : x > y ? kCFCompareGreaterThan : kCFCompareEqualTo; };
  if (!a->isFloat && !b->isFloat) return order(a->integer, b->integer);
  if (a->isFloat && b->isFloat) {
    // NaN sorts below every other value and equals itself, so the order is total.
    if (std::isnan(a->real) || std::isnan(b->real)) return order(!std::isnan(a->real), !std::isnan(b->real));
    return order(a->real, b->real);
  }
  // One integer, one double: compare exactly, without rounding the integer.
  bool flip = a->isFloat;
  SInt64 integer = flip ? b->integer : a->integer;
  double real = flip ? a->real : b->real;
  CFComparisonResult result;
  if (std::isnan(real)) {
    // An integer sorts above NaN, matching NaN's place below every value in the two-double case.
    result = kCFCompareGreaterThan;
  } else if (real >= 9223372036854775808.0) {
    result = kCFCompareLessThan;
  } else if (real < -9223372036854775808.0) {
    result = kCFCompareGreaterThan;
  } else {
    // Example: integer 3 against 3.5 has floor 3, the integers tie, and 3 < 3.5 gives less-than;
    // against -2.5 the floor is -3 and 3 > -3 gives greater-than.
    double whole = std::floor(real);
    SInt64 w = static_cast<SInt64>(whole);
    result = integer < w ? kCFCompareLessThan : integer > w ? kCFCompareGreaterThan
                         : whole < real ? kCFCompareLessThan : kCFCompareEqualTo;
  }
  // The result was worked out as integer against double; negating the CF values -1, 0 and 1 swaps
  // less and greater for the double-first order.
  if (flip) result = static_cast<CFComparisonResult>(-result);
  return result;
}
