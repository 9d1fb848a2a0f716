// CFCollections.h - the array and dictionary objects, shared with the
// property-list code that walks them.
#ifndef OXA_COREFOUNDATION_CFCOLLECTIONS_H
#define OXA_COREFOUNDATION_CFCOLLECTIONS_H

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFDictionary.h>

#include <vector>

#include "CFRuntime.h"

// Holds the stored pointers in values; callBacks decides whether they are retained, released,
// compared and described as Core Foundation objects or kept as plain pointers.
struct OxaCFArray : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDArray;
  // CFArray.cpp passes a capacity already clamped to 0 or more, so a negative request ends up
  // meaning no limit.
  OxaCFArray(const CFArrayCallBacks &callBacks, bool isMutable, CFIndex capacity)
      : OxaCFRuntimeBase(kTypeID), callBacks(callBacks), isMutable(isMutable), capacity(capacity) {}
  ~OxaCFArray() override;

  bool equal(const OxaCFRuntimeBase &other) const override;
  // The count alone: arrays that equal() matches always have the same size and so hash alike,
  // while unequal arrays of one size collide.
  CFHashCode hash() const override { return values.size(); }
  std::string describe() const override;

  // Copied by value, so the caller's callback struct need not outlive the array.
  const CFArrayCallBacks callBacks;
  const bool isMutable;
  const CFIndex capacity;  // 0: no limit
  std::vector<const void *> values;
};

struct OxaCFDictionary : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDDictionary;
  struct Entry {
    const void *key;
    const void *value;
    CFHashCode hash;
  };
  OxaCFDictionary(const CFDictionaryKeyCallBacks &keyCallBacks, const CFDictionaryValueCallBacks &valueCallBacks,
                  bool isMutable, CFIndex capacity)
      : OxaCFRuntimeBase(kTypeID),
        keyCallBacks(keyCallBacks),
        valueCallBacks(valueCallBacks),
        isMutable(isMutable),
        capacity(capacity) {}
  ~OxaCFDictionary() override;

  bool equal(const OxaCFRuntimeBase &other) const override;
  // As for arrays, only the entry count, so dictionaries that compare equal hash alike.
  CFHashCode hash() const override { return entries.size(); }
  std::string describe() const override;

  const CFDictionaryKeyCallBacks keyCallBacks;
  const CFDictionaryValueCallBacks valueCallBacks;
  const bool isMutable;
  const CFIndex capacity;  // 0: no limit
  std::vector<Entry> entries;  // in the order keys were first added
};

#endif
