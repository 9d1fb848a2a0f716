// CFRuntime.h - the base every Core Foundation object is built on, and the
// checked casts that the C API uses to reach an object's fields.
#ifndef OXA_COREFOUNDATION_CFRUNTIME_H
#define OXA_COREFOUNDATION_CFRUNTIME_H

#include <CoreFoundation/CFBase.h>

#include <atomic>
#include <string>

// Adds change to the live count of a type.
void OxaCFCountObject(CFTypeID typeID, int change);

// One object: a type, a reference count and, for constants, the promise
// never to be freed. Constants are made once and kept for the whole process;
// they can be made during constant initialization, before any code runs.
struct OxaCFRuntimeBase {
  constexpr OxaCFRuntimeBase(CFTypeID typeID, bool constant = false) : typeID(typeID), constant(constant) {
    if (!constant) OxaCFCountObject(typeID, 1);
  }
  OxaCFRuntimeBase(const OxaCFRuntimeBase &) = delete;
  OxaCFRuntimeBase &operator=(const OxaCFRuntimeBase &) = delete;
  virtual ~OxaCFRuntimeBase();

  // other has the same type ID.
  virtual bool equal(const OxaCFRuntimeBase &other) const { return this == &other; }
  virtual CFHashCode hash() const { return reinterpret_cast<CFHashCode>(this); }
  // UTF-8 text for CFCopyDescription.
  virtual std::string describe() const;

  const CFTypeID typeID;
  const bool constant;
  std::atomic<CFIndex> refCount{1};
};

// The name of a type, e.g. "CFString"; "unknown type" for an unknown ID.
const char *OxaCFTypeName(CFTypeID typeID);

// Writes "function: message" to standard error and aborts: for calls that
// break the API's contract (wrong type, NULL object, index out of range).
[[noreturn]] void OxaCFFatal(const char *function, const std::string &message);

// Writes "function: message" to standard error: for refused requests that
// the API cannot report otherwise (an insertion into a full array).
void OxaCFWarn(const char *function, const std::string &message);

// The object behind cf as T, checking that it is one; aborts naming both
// types on a mismatch, or on NULL.
template <typename T>
T *OxaCFCast(CFTypeRef cf, const char *function) {
  if (cf == nullptr) {
    OxaCFFatal(function, std::string("NULL passed where a ") + OxaCFTypeName(T::kTypeID) + " was expected");
  }
  auto *base = static_cast<OxaCFRuntimeBase *>(const_cast<void *>(cf));
  if (base->typeID != T::kTypeID) {
    OxaCFFatal(function, std::string("expected a ") + OxaCFTypeName(T::kTypeID) + ", got a " +
                             OxaCFTypeName(base->typeID));
  }
  return static_cast<T *>(base);
}

// The object as a base (aborts on NULL).
OxaCFRuntimeBase *OxaCFBase(CFTypeRef cf, const char *function);

// True when cf is an object of type T (cf may be NULL).
template <typename T>
bool OxaCFIs(CFTypeRef cf) {
  return cf != nullptr && static_cast<const OxaCFRuntimeBase *>(cf)->typeID == T::kTypeID;
}

#endif
