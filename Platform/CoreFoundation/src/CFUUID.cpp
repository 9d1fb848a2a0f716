// CFUUID.cpp - UUIDs: made from bytes, strings or randomness; constant ones
// are kept for the whole process, one object per value.

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFUUID.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "CFStringInternal.h"

// Holds a UUID as 16 raw bytes. It can be made from random bits, sixteen byte arguments, a
// CFUUIDBytes struct or 36 characters of text. describe writes the same 8-4-4-4-12 uppercase hex
// form that CFUUIDCreateFromString reads back, which accepts either case. Equality and hashing use
// the bytes alone. CFUUIDGetConstantUUIDWithBytes keeps one constant-flagged object per byte value
// in a process-wide map under a mutex, so repeated calls with the same bytes return the same
// pointer.
struct OxaCFUUID : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDUUID;
  OxaCFUUID(const std::array<UInt8, 16> &bytes, bool constant = false)
      : OxaCFRuntimeBase(kTypeID, constant), bytes(bytes) {}

  bool equal(const OxaCFRuntimeBase &other) const override { return bytes == static_cast<const OxaCFUUID &>(other).bytes; }
  CFHashCode hash() const override {
    CFHashCode h = 0;
    // A base-31 polynomial over the bytes in order, wrapping in the unsigned CFHashCode; all-zero
    // bytes hash to 0.
    for (UInt8 b : bytes) h = h * 31 + b;
    return h;
  }
  std::string describe() const override {
    // 32 hex digits and 4 hyphens, plus the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
  }

  const std::array<UInt8, 16> bytes;
};

namespace {

OxaCFUUID *UUIDOf(CFTypeRef cf, const char *function) { return OxaCFCast<OxaCFUUID>(cf, function); }

// The -1 result makes CFUUIDCreateFromString reject the text.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

CFTypeID CFUUIDGetTypeID(void) { return OxaCFUUID::kTypeID; }

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
  static std::mutex lock;
  static std::random_device device;
  // Seeded once from random_device. The mutex below is needed because this one generator is shared
  // by every caller and mt19937_64 keeps state between draws.
  static std::mt19937_64 generator(device());
  std::array<UInt8, 16> bytes;
  {
    std::lock_guard<std::mutex> guard(lock);
    // Two 64-bit draws fill the 16 bytes, each copied in host byte order.
    for (size_t i = 0; i < 16; i += 8) {
      uint64_t r = generator();
      std::memcpy(bytes.data() + i, &r, 8);
    }
  }
  // These two lines overwrite 6 of the 128 random bits, leaving 122.
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4: random
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the standard variant
  return new OxaCFUUID(bytes);
}

CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3, UInt8 byte4,
                                UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14, UInt8 byte15) {
  return new OxaCFUUID({byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7, byte8, byte9, byte10, byte11, byte12,
                        byte13, byte14, byte15});
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes b) {
  std::array<UInt8, 16> bytes;
  // Copied byte for byte in the struct's order.
  std::memcpy(bytes.data(), &b, 16);
  return new OxaCFUUID(bytes);
}

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) {
  if (uuidStr == nullptr) return nullptr;
  // Reads the UTF-16 characters directly, so the length check counts UTF-16 units.
  const std::u16string &text = OxaCFCast<OxaCFString>(uuidStr, "CFUUIDCreateFromString")->chars;
  // 8-4-4-4-12 hex digits.
  if (text.size() != 36) return nullptr;
  std::array<UInt8, 16> bytes;
  size_t b = 0;
  for (size_t i = 0; i < text.size();) {
    // The hyphens must sit at 8, 13, 18 and 23. Each digit group has an even length, so a pair
    // never straddles a hyphen, i + 1 stays below 36, and exactly 16 bytes are filled. For
    // example, "01234567-..." gives bytes[0] = 0x01.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != u'-') return nullptr;
      i++;
      continue;
    }
    int high = HexValue(text[i]), low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return nullptr;
    bytes[b++] = static_cast<UInt8>(high << 4 | low);
    i += 2;
  }
  return new OxaCFUUID(bytes);
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
  return OxaCFStringCreateUTF8(UUIDOf(uuid, "CFUUIDCreateString")->describe());
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                         UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                         UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                         UInt8 byte15) {
  static std::mutex lock;
  // Never deleted, so the interned objects stay reachable for the whole process.
  static auto *constants = new std::map<std::array<UInt8, 16>, OxaCFUUID *>;
  std::array<UInt8, 16> bytes = {byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                                 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
  std::lock_guard<std::mutex> guard(lock);
  auto found = constants->find(bytes);
  // A later call with the same bytes gets the object stored on the first call, with no new retain.
  if (found != constants->end()) return found->second;
  auto *uuid = new OxaCFUUID(bytes, true);
  constants->emplace(bytes, uuid);
  return uuid;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
  CFUUIDBytes bytes;
  // Returned by value, so the caller's copy is independent of the object.
  std::memcpy(&bytes, UUIDOf(uuid, "CFUUIDGetUUIDBytes")->bytes.data(), 16);
  return bytes;
}
