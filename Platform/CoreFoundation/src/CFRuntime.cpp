// CFRuntime.cpp - reference counting, the generic object calls and the
// live-object counts.

#include "CFRuntime.h"

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/OxaCFTesting.h>

#include <cstdio>
#include <cstdlib>

#include "CFStringInternal.h"

// An allocator here is only a named identity. The creation calls shown ignore their allocator
// argument.
struct OxaCFAllocator {
  const char *name;
};

namespace {

constexpr CFTypeID kMaxTypeID = 64;
// Holds one live-object counter per type ID. IDs of 64 and above are not counted and report zero.
std::atomic<CFIndex> sLiveObjects[kMaxTypeID];

const OxaCFAllocator sSystemAllocator{"system default"};
const OxaCFAllocator sMallocAllocator{"malloc"};

}  // namespace

// The default allocator is represented by null.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &sSystemAllocator;
const CFAllocatorRef kCFAllocatorMalloc = &sMallocAllocator;

void OxaCFCountObject(CFTypeID typeID, int change) {
  if (typeID < kMaxTypeID) sLiveObjects[typeID] += change;
}

// Constant objects are left out of the live counts.
OxaCFRuntimeBase::~OxaCFRuntimeBase() {
  if (!constant) OxaCFCountObject(typeID, -1);
}

std::string OxaCFRuntimeBase::describe() const {
  char text[80];
  // Writes the type name and address, cut off at 79 characters by snprintf.
  std::snprintf(text, sizeof text, "<%s %p>", OxaCFTypeName(typeID), static_cast<const void *>(this));
  return text;
}

const char *OxaCFTypeName(CFTypeID typeID) {
  switch (typeID) {
    case kOxaCFTypeIDString: return "CFString";
    case kOxaCFTypeIDNumber: return "CFNumber";
    case kOxaCFTypeIDBoolean: return "CFBoolean";
    case kOxaCFTypeIDArray: return "CFArray";
    case kOxaCFTypeIDDictionary: return "CFDictionary";
    case kOxaCFTypeIDData: return "CFData";
    case kOxaCFTypeIDUUID: return "CFUUID";
    case kOxaCFTypeIDURL: return "CFURL";
    case kOxaCFTypeIDBundle: return "CFBundle";
    default: return "unknown type";
  }
}

void OxaCFFatal(const char *function, const std::string &message) {
  std::fprintf(stderr, "%s: %s\n", function, message.c_str());
  // Flushed before abort so the message reaches stderr.
  std::fflush(stderr);
  std::abort();
}

void OxaCFWarn(const char *function, const std::string &message) {
  std::fprintf(stderr, "%s: %s\n", function, message.c_str());
}

// A null object aborts with the calling function's name. Any other pointer is taken as a runtime
// object without further checks.
OxaCFRuntimeBase *OxaCFBase(CFTypeRef cf, const char *function) {
  if (cf == nullptr) OxaCFFatal(function, "NULL passed where a Core Foundation object was expected");
  return static_cast<OxaCFRuntimeBase *>(const_cast<void *>(cf));
}

CFTypeRef CFRetain(CFTypeRef cf) {
  OxaCFRuntimeBase *object = OxaCFBase(cf, "CFRetain");
  // Constant objects keep their count untouched, so retaining or releasing them does nothing.
  if (!object->constant) object->refCount.fetch_add(1, std::memory_order_relaxed);
  return cf;
}

void CFRelease(CFTypeRef cf) {
  OxaCFRuntimeBase *object = OxaCFBase(cf, "CFRelease");
  if (object->constant) return;
  // fetch_sub returns the count before this release. A result of 1 means this was the last
  // reference, so the object is deleted; 0 or less means it was already freed. acq_rel makes the
  // other owners' writes visible to the thread that deletes.
  CFIndex before = object->refCount.fetch_sub(1, std::memory_order_acq_rel);
  if (before <= 0) OxaCFFatal("CFRelease", std::string("released a freed ") + OxaCFTypeName(object->typeID));
  if (before == 1) delete object;
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
  OxaCFRuntimeBase *object = OxaCFBase(cf, "CFGetRetainCount");
  return object->refCount.load(std::memory_order_relaxed);
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  OxaCFRuntimeBase *a = OxaCFBase(cf1, "CFEqual");
  OxaCFRuntimeBase *b = OxaCFBase(cf2, "CFEqual");
  // Identical pointers are equal before types are compared. equal() is only called on two objects
  // of the same type ID.
  if (a == b) return true;
  if (a->typeID != b->typeID) return false;
  return a->equal(*b);
}

CFHashCode CFHash(CFTypeRef cf) { return OxaCFBase(cf, "CFHash")->hash(); }

CFTypeID CFGetTypeID(CFTypeRef cf) { return OxaCFBase(cf, "CFGetTypeID")->typeID; }

CFStringRef CFCopyTypeIDDescription(CFTypeID type_id) { return OxaCFStringCreateUTF8(OxaCFTypeName(type_id)); }

CFStringRef CFCopyDescription(CFTypeRef cf) {
  // Unlike the other calls here, a null argument yields null instead of aborting.
  if (cf == nullptr) return nullptr;
  return OxaCFStringCreateUTF8(OxaCFBase(cf, "CFCopyDescription")->describe());
}

void CFShow(CFTypeRef obj) {
  std::string text = obj ? OxaCFBase(obj, "CFShow")->describe() : std::string("(null)");
  std::fprintf(stderr, "%s\n", text.c_str());
}

CFAllocatorRef CFGetAllocator(CFTypeRef cf) {
  OxaCFBase(cf, "CFGetAllocator");
  // The argument is only checked for null. Every object reports the system default allocator.
  return kCFAllocatorSystemDefault;
}

CFIndex OxaCFLiveObjectCount(void) {
  CFIndex total = 0;
  // Each counter is read on its own, so changes made during the loop can mix moments in the sum.
  for (auto &count : sLiveObjects) total += count.load();
  return total;
}

CFIndex OxaCFLiveObjectCountForType(CFTypeID typeID) { return typeID < kMaxTypeID ? sLiveObjects[typeID].load() : 0; }
