// CFDictionary.cpp - key-value collections. Entries stay in the order their
// keys were first added; lookups compare the stored hash before the keys.

#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>

#include <algorithm>

#include "CFCollections.h"

namespace {

// These adapters route the callback slots to the generic CF retain, release, description, equality
// and hash functions, and make up the CF-type callback sets below.
const void *RetainObject(CFAllocatorRef, const void *value) { return CFRetain(value); }
void ReleaseObject(CFAllocatorRef, const void *value) { CFRelease(value); }
CFStringRef DescribeObject(const void *value) { return CFCopyDescription(value); }
Boolean EqualObjects(const void *a, const void *b) { return CFEqual(a, b); }
CFHashCode HashObject(const void *value) { return CFHash(value); }
// Used as a key retain callback: the dictionary holds its own copy of each string key, which
// ReleaseObject later releases.
const void *CopyString(CFAllocatorRef, const void *value) {
  return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
}

// With every callback null, keys and values are neither retained nor released, compare by pointer
// identity, and hash by address.
const CFDictionaryKeyCallBacks kNoKeyCallBacks = {0, nullptr, nullptr, nullptr, nullptr, nullptr};
const CFDictionaryValueCallBacks kNoValueCallBacks = {0, nullptr, nullptr, nullptr, nullptr};

OxaCFDictionary *DictionaryOf(CFTypeRef cf, const char *function) { return OxaCFCast<OxaCFDictionary>(cf, function); }

OxaCFDictionary *MutableDictionaryOf(CFTypeRef cf, const char *function) {
  OxaCFDictionary *dictionary = DictionaryOf(cf, function);
  if (!dictionary->isMutable) OxaCFFatal(function, "the CFDictionary is immutable");
  return dictionary;
}

CFHashCode HashKey(const OxaCFDictionary *d, const void *key) {
  // Without a hash callback the key's address is its hash, which matches the identity comparison
  // SameKey falls back to.
  return d->keyCallBacks.hash ? d->keyCallBacks.hash(key) : reinterpret_cast<CFHashCode>(key);
}

bool SameKey(const OxaCFDictionary *d, const void *a, const void *b) {
  // Identity is checked first, so a key always matches itself even when the equal callback is
  // null.
  return a == b || (d->keyCallBacks.equal != nullptr && d->keyCallBacks.equal(a, b));
}

bool SameValue(const OxaCFDictionary *d, const void *a, const void *b) {
  return a == b || (d->valueCallBacks.equal != nullptr && d->valueCallBacks.equal(a, b));
}

// A linear scan in insertion order; the stored hash is compared before calling equal, so the
// callback runs only on hash matches. The returned pointer is into entries and is valid only until
// entries changes.
OxaCFDictionary::Entry *Find(OxaCFDictionary *d, const void *key) {
  CFHashCode hash = HashKey(d, key);
  for (auto &entry : d->entries) {
    if (entry.hash == hash && SameKey(d, entry.key, key)) return &entry;
  }
  return nullptr;
}

// add stores only under a new key, replace only under an existing one, and set does both.
enum class Mode { add, set, replace };

// Adds, sets or replaces one value, as mode says.
void Store(OxaCFDictionary *d, const void *key, const void *value, Mode mode, const char *function) {
  OxaCFDictionary::Entry *entry = Find(d, key);
  // add on an existing key and replace on a missing one are no-ops that retain nothing.
  if ((entry && mode == Mode::add) || (!entry && mode == Mode::replace)) return;
  // The new value is retained before the old one is released: setting the value an entry already
  // holds goes retain then release, so the object is not freed in between.
  const void *newValue = d->valueCallBacks.retain ? d->valueCallBacks.retain(nullptr, value) : value;
  if (entry) {
    const void *oldValue = entry->value;
    entry->value = newValue;
    if (d->valueCallBacks.release) d->valueCallBacks.release(nullptr, oldValue);
    return;
  }
  // Only a new key counts against capacity; replacing a value in a full dictionary still succeeds.
  if (d->capacity > 0 && static_cast<CFIndex>(d->entries.size()) >= d->capacity) {
    // Undoes the retain above, so a refused store leaves reference counts as they were.
    if (d->valueCallBacks.release) d->valueCallBacks.release(nullptr, newValue);
    OxaCFWarn(function, "refused: the dictionary is at its capacity of " + std::to_string(d->capacity));
    return;
  }
  // The key is retained only once the entry is sure to be added; with CopyString the stored key is
  // a copy, and the hash is taken from that stored key.
  const void *newKey = d->keyCallBacks.retain ? d->keyCallBacks.retain(nullptr, key) : key;
  d->entries.push_back({newKey, newValue, HashKey(d, newKey)});
}

void DropEntry(const OxaCFDictionary *d, const OxaCFDictionary::Entry &entry) {
  if (d->keyCallBacks.release) d->keyCallBacks.release(nullptr, entry.key);
  if (d->valueCallBacks.release) d->valueCallBacks.release(nullptr, entry.value);
}

OxaCFDictionary *NewDictionary(const CFDictionaryKeyCallBacks *keyCallBacks,
                               const CFDictionaryValueCallBacks *valueCallBacks, bool isMutable, CFIndex capacity) {
  // Null callback pointers select the all-null sets; a negative capacity becomes 0, meaning no
  // limit.
  return new OxaCFDictionary(keyCallBacks ? *keyCallBacks : kNoKeyCallBacks,
                             valueCallBacks ? *valueCallBacks : kNoValueCallBacks, isMutable,
                             std::max<CFIndex>(capacity, 0));
}

OxaCFDictionary *Copy(const OxaCFDictionary *source, bool isMutable, CFIndex capacity) {
  OxaCFDictionary *d = NewDictionary(&source->keyCallBacks, &source->valueCallBacks, isMutable, capacity);
  // Stores through the new dictionary's callbacks, so each key and value is retained, or copied,
  // again for the copy; the source holds no duplicate keys, so its order carries over.
  for (auto &entry : source->entries) Store(d, entry.key, entry.value, Mode::set, "CFDictionaryCreateCopy");
  return d;
}

}  // namespace

// CF-type callbacks: keys and values are retained, compared with CFEqual and hashed with CFHash;
// DescribeObject here also marks entries that describe prints as objects.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, RetainObject, ReleaseObject, DescribeObject,
                                                                EqualObjects, HashObject};
// Like the CF-type key set, except that each key is copied with CFStringCreateCopy instead of
// retained.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0, CopyString, ReleaseObject, DescribeObject,
                                                                      EqualObjects, HashObject};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainObject, ReleaseObject, DescribeObject,
                                                                    EqualObjects};

OxaCFDictionary::~OxaCFDictionary() {
  // Releases each key and value through the callbacks, in insertion order.
  for (auto &entry : entries) DropEntry(this, entry);
}

bool OxaCFDictionary::equal(const OxaCFRuntimeBase &other) const {
  // The const_cast only serves Find, which takes a non-const dictionary; nothing in other is
  // changed.
  auto &that = const_cast<OxaCFDictionary &>(static_cast<const OxaCFDictionary &>(other));
  // Equal counts plus every key of this found in other mean the key sets match, since neither
  // holds duplicate keys.
  if (entries.size() != that.entries.size()) return false;
  for (auto &entry : entries) {
    // Keys are looked up with other's hash and equal callbacks, while values are compared with
    // this dictionary's value callbacks.
    OxaCFDictionary::Entry *match = Find(&that, entry.key);
    if (match == nullptr || !SameValue(this, entry.value, match->value)) return false;
  }
  return true;
}

std::string OxaCFDictionary::describe() const {
  std::string text = "{";
  for (size_t i = 0; i < entries.size(); i++) {
    if (i > 0) text += ", ";
    auto part = [](const void *p, bool isObject) {
      if (isObject) return OxaCFBase(p, "CFCopyDescription")->describe();
      char pointer[32];
      std::snprintf(pointer, sizeof pointer, "%p", p);
      return std::string(pointer);
    };
    // An entry prints through describe only when its callbacks use DescribeObject, meaning it
    // holds CF objects; anything else prints as a pointer via %p.
    text += part(entries[i].key, keyCallBacks.copyDescription == DescribeObject) + " = " +
            part(entries[i].value, valueCallBacks.copyDescription == DescribeObject);
  }
  return text + "}";
}

CFTypeID CFDictionaryGetTypeID(void) { return OxaCFDictionary::kTypeID; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void **keys, const void **values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks *keyCallBacks,
                                   const CFDictionaryValueCallBacks *valueCallBacks) {
  OxaCFDictionary *d = NewDictionary(keyCallBacks, valueCallBacks, false, 0);
  // Set mode means a key repeated in keys keeps the later value but the position of its first
  // appearance; numValues of 0 or less gives an empty dictionary.
  for (CFIndex i = 0; i < numValues; i++) Store(d, keys[i], values[i], Mode::set, "CFDictionaryCreate");
  return d;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
  return Copy(DictionaryOf(theDict, "CFDictionaryCreateCopy"), false, 0);
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks *keyCallBacks,
                                                 const CFDictionaryValueCallBacks *valueCallBacks) {
  return NewDictionary(keyCallBacks, valueCallBacks, true, capacity);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDictionaryRef theDict) {
  OxaCFDictionary *source = DictionaryOf(theDict, "CFDictionaryCreateMutableCopy");
  // Null instead of dropping entries when the source holds more than capacity.
  if (capacity > 0 && static_cast<CFIndex>(source->entries.size()) > capacity) return nullptr;
  return Copy(source, true, capacity);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  return static_cast<CFIndex>(DictionaryOf(theDict, "CFDictionaryGetCount")->entries.size());
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void *key, const void **value) {
  OxaCFDictionary::Entry *entry = Find(DictionaryOf(theDict, "CFDictionaryGetValueIfPresent"), key);
  // value may be null to test presence only; it is left untouched when the key is missing.
  if (entry && value) *value = entry->value;
  return entry != nullptr;
}

const void *CFDictionaryGetValue(CFDictionaryRef theDict, const void *key) {
  OxaCFDictionary::Entry *entry = Find(DictionaryOf(theDict, "CFDictionaryGetValue"), key);
  // A missing key and a stored null value both give null here; CFDictionaryGetValueIfPresent tells
  // them apart.
  return entry ? entry->value : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void *key) {
  return Find(DictionaryOf(theDict, "CFDictionaryContainsKey"), key) != nullptr;
}

CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void *key) {
  // Only 0 or 1, because Store never adds a second entry for an equal key.
  return Find(DictionaryOf(theDict, "CFDictionaryGetCountOfKey"), key) != nullptr ? 1 : 0;
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void *value) {
  OxaCFDictionary *d = DictionaryOf(theDict, "CFDictionaryContainsValue");
  // Compared with SameValue, so without a value equal callback only the same pointer matches.
  return std::any_of(d->entries.begin(), d->entries.end(),
                     [&](const OxaCFDictionary::Entry &entry) { return SameValue(d, entry.value, value); });
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void **keys, const void **values) {
  OxaCFDictionary *d = DictionaryOf(theDict, "CFDictionaryGetKeysAndValues");
  // keys and values, when not null, must each have room for the count of entries; they are filled
  // in insertion order.
  for (size_t i = 0; i < d->entries.size(); i++) {
    if (keys) keys[i] = d->entries[i].key;
    if (values) values[i] = d->entries[i].value;
  }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void *context) {
  // A copy of the entries, so that the applier cannot upset the walk.
  std::vector<OxaCFDictionary::Entry> entries = DictionaryOf(theDict, "CFDictionaryApplyFunction")->entries;
  for (auto &entry : entries) applier(entry.key, entry.value, context);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void *key, const void *value) {
  Store(MutableDictionaryOf(theDict, "CFDictionaryAddValue"), key, value, Mode::add, "CFDictionaryAddValue");
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key, const void *value) {
  Store(MutableDictionaryOf(theDict, "CFDictionarySetValue"), key, value, Mode::set, "CFDictionarySetValue");
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void *key, const void *value) {
  Store(MutableDictionaryOf(theDict, "CFDictionaryReplaceValue"), key, value, Mode::replace,
        "CFDictionaryReplaceValue");
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void *key) {
  OxaCFDictionary *d = MutableDictionaryOf(theDict, "CFDictionaryRemoveValue");
  OxaCFDictionary::Entry *entry = Find(d, key);
  if (entry == nullptr) return;
  // Take the entry out before releasing it: key may be the stored key itself.
  OxaCFDictionary::Entry removed = *entry;
  // Turns the entry pointer back into an index into the vector.
  d->entries.erase(d->entries.begin() + (entry - d->entries.data()));
  DropEntry(d, removed);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  OxaCFDictionary *d = MutableDictionaryOf(theDict, "CFDictionaryRemoveAllValues");
  std::vector<OxaCFDictionary::Entry> removed;
  // The dictionary is already empty while the release callbacks run.
  removed.swap(d->entries);
  for (auto &entry : removed) DropEntry(d, entry);
}
