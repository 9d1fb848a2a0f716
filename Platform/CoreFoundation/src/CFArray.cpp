// CFArray.cpp - ordered collections.

#include <CoreFoundation/CFArray.h>

#include <algorithm>

#include "CFCollections.h"

namespace {

// These four back kCFTypeArrayCallBacks; the allocator argument is ignored.
const void *RetainObject(CFAllocatorRef, const void *value) { return CFRetain(value); }
void ReleaseObject(CFAllocatorRef, const void *value) { CFRelease(value); }
CFStringRef DescribeObject(const void *value) { return CFCopyDescription(value); }
Boolean EqualObjects(const void *a, const void *b) { return CFEqual(a, b); }

// Used when a caller passes NULL callbacks: values are stored unretained, match only by pointer
// identity and are described by address.
const CFArrayCallBacks kNoCallBacks = {0, nullptr, nullptr, nullptr, nullptr};

OxaCFArray *ArrayOf(CFTypeRef cf, const char *function) { return OxaCFCast<OxaCFArray>(cf, function); }

// Mutability is checked on each edit: any change to an array created immutable aborts.
OxaCFArray *MutableArrayOf(CFTypeRef cf, const char *function) {
  OxaCFArray *array = ArrayOf(cf, function);
  if (!array->isMutable) OxaCFFatal(function, "the CFArray is immutable");
  return array;
}

// limit is inclusive, so callers choose it. For a count of 3, a read passes 2 and index 3 aborts,
// while an insert passes 3 and index 3 appends.
void CheckIndex(const OxaCFArray *array, CFIndex idx, CFIndex limit, const char *function) {
  if (idx < 0 || idx > limit) {
    OxaCFFatal(function, "index " + std::to_string(idx) + " is outside the array's count " +
                             std::to_string(array->values.size()));
  }
}

// Compares length against count - location rather than adding, so a huge location + length cannot
// overflow. For a count of 5, {3, 2} passes and {3, 3} aborts; an empty range at {5, 0} passes.
void CheckRange(const OxaCFArray *array, CFRange range, const char *function) {
  CFIndex count = static_cast<CFIndex>(array->values.size());
  if (range.location < 0 || range.length < 0 || range.location > count || range.length > count - range.location) {
    OxaCFFatal(function, "range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
                             "} is outside the array's count " + std::to_string(count));
  }
}

// Identical pointers always match, even with no equal callback.
bool Same(const OxaCFArray *array, const void *a, const void *b) {
  if (a == b) return true;
  return array->callBacks.equal != nullptr && array->callBacks.equal(a, b);
}

// The allocator argument is always null here.
const void *Retained(const OxaCFArray *array, const void *value) {
  return array->callBacks.retain ? array->callBacks.retain(nullptr, value) : value;
}

void Drop(const OxaCFArray *array, const void *value) {
  if (array->callBacks.release) array->callBacks.release(nullptr, value);
}

// True when the array may grow to newCount; reports a refusal.
bool HasRoom(const OxaCFArray *array, size_t newCount, const char *function) {
  // Capacity 0 means no limit. With capacity 2 and 2 values, an append asks for 3, is refused with
  // a warning, and the array stays as it was.
  if (array->capacity > 0 && static_cast<CFIndex>(newCount) > array->capacity) {
    OxaCFWarn(function, "refused: the array is at its capacity of " + std::to_string(array->capacity));
    return false;
  }
  return true;
}

// A negative capacity becomes 0 (no limit); the callbacks are copied, or kNoCallBacks is used when
// none are given.
OxaCFArray *NewArray(const CFArrayCallBacks *callBacks, bool isMutable, CFIndex capacity) {
  return new OxaCFArray(callBacks ? *callBacks : kNoCallBacks, isMutable, std::max<CFIndex>(capacity, 0));
}

}  // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainObject, ReleaseObject, DescribeObject, EqualObjects};

// Each value still held is released through the callbacks, if the array has any.
OxaCFArray::~OxaCFArray() {
  for (const void *value : values) Drop(this, value);
}

// Element-wise, in order, and using only this array's equal callback, not the other array's.
bool OxaCFArray::equal(const OxaCFRuntimeBase &other) const {
  auto &that = static_cast<const OxaCFArray &>(other);
  if (values.size() != that.values.size()) return false;
  for (size_t i = 0; i < values.size(); i++) {
    if (!Same(this, values[i], that.values[i])) return false;
  }
  return true;
}

std::string OxaCFArray::describe() const {
  std::string text = "(";
  for (size_t i = 0; i < values.size(); i++) {
    if (i > 0) text += ", ";
    // Only arrays using kCFTypeArrayCallBacks treat their values as objects and describe them
    // recursively; any other callbacks print addresses. Two values give "(a, b)".
    if (callBacks.copyDescription == DescribeObject) {
      text += OxaCFBase(values[i], "CFCopyDescription")->describe();
    } else {
      char pointer[32];
      std::snprintf(pointer, sizeof pointer, "%p", values[i]);
      text += pointer;
    }
  }
  return text + ")";
}

CFTypeID CFArrayGetTypeID(void) { return OxaCFArray::kTypeID; }

// Each value is retained through the callbacks; a numValues of 0 or less gives an empty immutable
// array.
CFArrayRef CFArrayCreate(CFAllocatorRef, const void **values, CFIndex numValues, const CFArrayCallBacks *callBacks) {
  OxaCFArray *array = NewArray(callBacks, false, 0);
  for (CFIndex i = 0; i < numValues; i++) array->values.push_back(Retained(array, values[i]));
  return array;
}

// The copy keeps the source's callbacks and takes its own retain on each value.
CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) {
  OxaCFArray *source = ArrayOf(theArray, "CFArrayCreateCopy");
  OxaCFArray *array = NewArray(&source->callBacks, false, 0);
  for (const void *value : source->values) array->values.push_back(Retained(array, value));
  return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks *callBacks) {
  return NewArray(callBacks, true, capacity);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFArrayRef theArray) {
  OxaCFArray *source = ArrayOf(theArray, "CFArrayCreateMutableCopy");
  // A source larger than the requested capacity gives NULL: capacity 2 and 3 values fail, capacity
  // 0 always succeeds.
  if (capacity > 0 && static_cast<CFIndex>(source->values.size()) > capacity) return nullptr;
  OxaCFArray *array = NewArray(&source->callBacks, true, capacity);
  for (const void *value : source->values) array->values.push_back(Retained(array, value));
  return array;
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  return static_cast<CFIndex>(ArrayOf(theArray, "CFArrayGetCount")->values.size());
}

const void *CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  OxaCFArray *array = ArrayOf(theArray, "CFArrayGetValueAtIndex");
  // The limit is count - 1, so on an empty array every index aborts.
  CheckIndex(array, idx, static_cast<CFIndex>(array->values.size()) - 1, "CFArrayGetValueAtIndex");
  return array->values[idx];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void **values) {
  OxaCFArray *array = ArrayOf(theArray, "CFArrayGetValues");
  CheckRange(array, range, "CFArrayGetValues");
  // Copies raw pointers into a buffer the caller sizes for range.length; nothing is retained.
  std::copy_n(array->values.begin() + range.location, range.length, values);
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void *value) {
  OxaCFArray *array = ArrayOf(theArray, "CFArrayGetFirstIndexOfValue");
  CheckRange(array, range, "CFArrayGetFirstIndexOfValue");
  for (CFIndex i = range.location; i < range.location + range.length; i++) {
    if (Same(array, array->values[i], value)) return i;
  }
  return kCFNotFound;
}

CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void *value) {
  OxaCFArray *array = ArrayOf(theArray, "CFArrayGetLastIndexOfValue");
  CheckRange(array, range, "CFArrayGetLastIndexOfValue");
  // An empty range starts below range.location, so the loop never runs and kCFNotFound results.
  for (CFIndex i = range.location + range.length - 1; i >= range.location; i--) {
    if (Same(array, array->values[i], value)) return i;
  }
  return kCFNotFound;
}

CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void *value) {
  OxaCFArray *array = ArrayOf(theArray, "CFArrayGetCountOfValue");
  CheckRange(array, range, "CFArrayGetCountOfValue");
  CFIndex count = 0;
  // Each match adds 1 through the bool-to-integer conversion.
  for (CFIndex i = range.location; i < range.location + range.length; i++) count += Same(array, array->values[i], value);
  return count;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void *value) {
  return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier, void *context) {
  OxaCFArray *array = ArrayOf(theArray, "CFArrayApplyFunction");
  CheckRange(array, range, "CFArrayApplyFunction");
  // The applier gets the raw values in index order.
  for (CFIndex i = range.location; i < range.location + range.length; i++) applier(array->values[i], context);
}

// The one edit behind every change: replaces range by newCount values, or
// refuses (naming function) when the result would pass the capacity.
static void Replace(OxaCFArray *array, CFRange range, const void **newValues, CFIndex newCount, const char *function) {
  // Checked before anything changes, so a bad range aborts with the array untouched.
  CheckRange(array, range, function);
  // A NULL value list turns the edit into a deletion, whatever newCount says.
  if (newValues == nullptr) newCount = 0;
  // Size after the edit: 4 values with {1, 2} replaced by 3 values give 4 - 2 + 3 = 5.
  if (!HasRoom(array, array->values.size() - range.length + newCount, function)) return;
  // Retain the new values before releasing the old: they may be the same objects.
  std::vector<const void *> added;
  for (CFIndex i = 0; i < newCount; i++) added.push_back(Retained(array, newValues[i]));
  // The old values are copied out so they can be released only after the vector holds its final
  // contents.
  std::vector<const void *> removed(array->values.begin() + range.location,
                                    array->values.begin() + range.location + range.length);
  array->values.erase(array->values.begin() + range.location, array->values.begin() + range.location + range.length);
  array->values.insert(array->values.begin() + range.location, added.begin(), added.end());
  for (const void *value : removed) Drop(array, value);
}

void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void **newValues, CFIndex newCount) {
  Replace(MutableArrayOf(theArray, "CFArrayReplaceValues"), range, newValues, newCount, "CFArrayReplaceValues");
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void *value) {
  OxaCFArray *array = MutableArrayOf(theArray, "CFArrayAppendValue");
  // An append is an empty range at the end, so it shares the capacity check.
  Replace(array, CFRangeMake(static_cast<CFIndex>(array->values.size()), 0), &value, 1, "CFArrayAppendValue");
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void *value) {
  OxaCFArray *array = MutableArrayOf(theArray, "CFArrayInsertValueAtIndex");
  CheckIndex(array, idx, static_cast<CFIndex>(array->values.size()), "CFArrayInsertValueAtIndex");
  Replace(array, CFRangeMake(idx, 0), &value, 1, "CFArrayInsertValueAtIndex");
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void *value) {
  OxaCFArray *array = MutableArrayOf(theArray, "CFArraySetValueAtIndex");
  CFIndex count = static_cast<CFIndex>(array->values.size());
  CheckIndex(array, idx, count, "CFArraySetValueAtIndex");
  // An index equal to the count appends; any lower index replaces. With 3 values, index 3 gives
  // {3, 0} and index 1 gives {1, 1}.
  Replace(array, CFRangeMake(idx, idx < count ? 1 : 0), &value, 1, "CFArraySetValueAtIndex");
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
  OxaCFArray *array = MutableArrayOf(theArray, "CFArrayRemoveValueAtIndex");
  CheckIndex(array, idx, static_cast<CFIndex>(array->values.size()) - 1, "CFArrayRemoveValueAtIndex");
  // Passing no values makes Replace remove the single element.
  Replace(array, CFRangeMake(idx, 1), nullptr, 0, "CFArrayRemoveValueAtIndex");
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
  // Goes through the public calls, so an immutable array still aborts there.
  CFArrayReplaceValues(theArray, CFRangeMake(0, CFArrayGetCount(theArray)), nullptr, 0);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2) {
  OxaCFArray *array = MutableArrayOf(theArray, "CFArrayExchangeValuesAtIndices");
  CFIndex last = static_cast<CFIndex>(array->values.size()) - 1;
  CheckIndex(array, idx1, last, "CFArrayExchangeValuesAtIndices");
  CheckIndex(array, idx2, last, "CFArrayExchangeValuesAtIndices");
  // Swapping pointers moves no ownership, so no retain or release is needed; equal indices leave
  // the array unchanged.
  std::swap(array->values[idx1], array->values[idx2]);
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange) {
  OxaCFArray *other = ArrayOf(otherArray, "CFArrayAppendArray");
  CheckRange(other, otherRange, "CFArrayAppendArray");
  // Copy first: otherArray may be theArray.
  std::vector<const void *> values(other->values.begin() + otherRange.location,
                                   other->values.begin() + otherRange.location + otherRange.length);
  // Checked after copying, so otherArray's range has been validated before theArray is examined.
  OxaCFArray *array = MutableArrayOf(theArray, "CFArrayAppendArray");
  // Replace retains each copied value again, so appending an array's full range to itself turns 2
  // values into 4.
  Replace(array, CFRangeMake(static_cast<CFIndex>(array->values.size()), 0), values.data(),
          static_cast<CFIndex>(values.size()), "CFArrayAppendArray");
}

void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator, void *context) {
  OxaCFArray *array = MutableArrayOf(theArray, "CFArraySortValues");
  CheckRange(array, range, "CFArraySortValues");
  // Only kCFCompareLessThan orders two values; values the comparator calls equal keep their order,
  // and no retain or release happens.
  std::stable_sort(array->values.begin() + range.location, array->values.begin() + range.location + range.length,
                   [&](const void *a, const void *b) { return comparator(a, b, context) == kCFCompareLessThan; });
}
