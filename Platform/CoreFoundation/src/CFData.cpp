// CFData.cpp - byte buffers.

#include <CoreFoundation/CFData.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "CFRuntime.h"

struct OxaCFData : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDData;
  OxaCFData(bool isMutable, CFIndex capacity) : OxaCFRuntimeBase(kTypeID), isMutable(isMutable), capacity(capacity) {}

  // Equality is byte-for-byte over the whole buffer, so two empty datas are equal whatever their
  // capacity or mutability.
  bool equal(const OxaCFRuntimeBase &other) const override {
    return bytes == static_cast<const OxaCFData &>(other).bytes;
  }
  // Hashes exactly the bytes that equal compares, so equal datas hash alike.
  CFHashCode hash() const override {
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
  }
  // Prints two hex digits per byte with a space after every fourth byte: bytes 01 02 03 04 05
  // print as <01020304 05>, and empty data prints as <>.
  std::string describe() const override {
    std::string text = "<";
    // Two hex digits plus the terminator that snprintf writes.
    char hex[3];
    for (size_t i = 0; i < bytes.size(); i++) {
      if (i > 0 && i % 4 == 0) text += ' ';
      std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
      text += hex;
    }
    return text + ">";
  }

  const bool isMutable;
  const CFIndex capacity;  // 0: no limit
  // The length of the data is bytes.size(); with a capacity, HasRoom keeps it at or below that
  // capacity on every change.
  std::vector<UInt8> bytes;
};

namespace {

OxaCFData *DataOf(CFTypeRef cf, const char *function) { return OxaCFCast<OxaCFData>(cf, function); }

OxaCFData *MutableDataOf(CFTypeRef cf, const char *function) {
  OxaCFData *data = DataOf(cf, function);
  // Every mutator goes through here, so a write to data made by CFDataCreate or CFDataCreateCopy
  // is fatal rather than ignored.
  if (!data->isMutable) OxaCFFatal(function, "the CFData is immutable");
  return data;
}

void CheckRange(const OxaCFData *data, CFRange range, const char *function) {
  CFIndex length = static_cast<CFIndex>(data->bytes.size());
  // Written as length > length - location so that location + length is never computed and cannot
  // overflow; with length 10, {8, 2} passes and {8, 3} fails because 3 > 10 - 8.
  if (range.location < 0 || range.length < 0 || range.location > length || range.length > length - range.location) {
    OxaCFFatal(function, "range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
                             "} is outside the data's length " + std::to_string(length));
  }
}

// A negative length is fatal, but passing the capacity only warns: the caller gets false and skips
// the change, leaving the data as it was.
bool HasRoom(const OxaCFData *data, CFIndex newLength, const char *function) {
  if (newLength < 0) OxaCFFatal(function, "negative length");
  if (data->capacity > 0 && newLength > data->capacity) {
    OxaCFWarn(function, "refused: the data would pass its capacity of " + std::to_string(data->capacity));
    return false;
  }
  return true;
}

// A pointer that stays valid for an empty buffer too.
UInt8 *BytesOf(OxaCFData *data) {
  // vector::data() may be null for an empty vector; this static byte gives a non-null pointer
  // instead, and it is shared by every empty data.
  static UInt8 empty[1];
  return data->bytes.empty() ? empty : data->bytes.data();
}

}  // namespace

CFTypeID CFDataGetTypeID(void) { return OxaCFData::kTypeID; }

// The allocator is ignored. Returns null for a negative length or for a null pointer with a
// positive length; a null pointer with length 0 gives empty immutable data.
CFDataRef CFDataCreate(CFAllocatorRef, const UInt8 *bytes, CFIndex length) {
  if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
  auto *data = new OxaCFData(false, 0);
  if (length > 0) data->bytes.assign(bytes, bytes + length);
  return data;
}

// Goes through CFDataCreate, so the copy is immutable and has no capacity limit even when the
// source is mutable.
CFDataRef CFDataCreateCopy(CFAllocatorRef alloc, CFDataRef theData) {
  OxaCFData *source = DataOf(theData, "CFDataCreateCopy");
  return CFDataCreate(alloc, source->bytes.data(), static_cast<CFIndex>(source->bytes.size()));
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
  // A negative capacity becomes 0, meaning no limit.
  return new OxaCFData(true, std::max<CFIndex>(capacity, 0));
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDataRef theData) {
  OxaCFData *source = DataOf(theData, "CFDataCreateMutableCopy");
  // A source longer than the requested capacity gives null instead of a truncated copy; a capacity
  // of 0 or less accepts any source.
  if (capacity > 0 && static_cast<CFIndex>(source->bytes.size()) > capacity) return nullptr;
  auto *data = new OxaCFData(true, std::max<CFIndex>(capacity, 0));
  data->bytes = source->bytes;
  return data;
}

CFIndex CFDataGetLength(CFDataRef theData) {
  return static_cast<CFIndex>(DataOf(theData, "CFDataGetLength")->bytes.size());
}

// The pointer is into the vector, so any later change of length may move the bytes and leave it
// dangling.
const UInt8 *CFDataGetBytePtr(CFDataRef theData) { return BytesOf(DataOf(theData, "CFDataGetBytePtr")); }

UInt8 *CFDataGetMutableBytePtr(CFMutableDataRef theData) {
  // Fatal on immutable data; for empty data it returns the shared static byte, as BytesOf does.
  return BytesOf(MutableDataOf(theData, "CFDataGetMutableBytePtr"));
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8 *buffer) {
  OxaCFData *data = DataOf(theData, "CFDataGetBytes");
  // The range is checked before copying, and buffer is not touched at all when range.length is 0.
  CheckRange(data, range, "CFDataGetBytes");
  if (range.length > 0) std::memcpy(buffer, data->bytes.data() + range.location, range.length);
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
  OxaCFData *data = MutableDataOf(theData, "CFDataSetLength");
  // Growing fills the new bytes with zeros; shrinking drops the tail; passing the capacity leaves
  // the length unchanged.
  if (HasRoom(data, length, "CFDataSetLength")) data->bytes.resize(length, 0);
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) {
  OxaCFData *data = MutableDataOf(theData, "CFDataIncreaseLength");
  // A negative extraLength shrinks the data; a total below 0 is fatal in HasRoom.
  CFIndex length = static_cast<CFIndex>(data->bytes.size()) + extraLength;
  if (HasRoom(data, length, "CFDataIncreaseLength")) data->bytes.resize(length, 0);
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8 *newBytes, CFIndex newLength) {
  OxaCFData *data = MutableDataOf(theData, "CFDataReplaceBytes");
  CheckRange(data, range, "CFDataReplaceBytes");
  // A null newBytes means delete only, whatever newLength says; CFDataDeleteBytes relies on this.
  if (newBytes == nullptr) newLength = 0;
  // The room check uses the final length, the old length minus the removed range plus the added
  // bytes: replacing 4 bytes with 6 in 10-byte data needs room for 12.
  if (!HasRoom(data, static_cast<CFIndex>(data->bytes.size()) - range.length + newLength, "CFDataReplaceBytes")) return;
  // Copy first: newBytes may point into this data.
  std::vector<UInt8> added(newBytes, newBytes + newLength);
  // Erasing and then inserting at the same location keeps the bytes before and after the range in
  // place.
  data->bytes.erase(data->bytes.begin() + range.location, data->bytes.begin() + range.location + range.length);
  data->bytes.insert(data->bytes.begin() + range.location, added.begin(), added.end());
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8 *bytes, CFIndex length) {
  // An empty range at the current end turns the replace into an append, with the same capacity and
  // null rules.
  CFDataReplaceBytes(theData, CFRangeMake(CFDataGetLength(theData), 0), bytes, length);
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) {
  CFDataReplaceBytes(theData, range, nullptr, 0);
}
