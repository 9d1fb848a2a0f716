/*
 * CFBase.h - the object model every Core Foundation type shares.
 *
 * Objects are reference counted. A function whose name holds "Create" or
 * "Copy" returns an object the caller owns and must CFRelease; a "Get"
 * function returns an object the caller does not own (retain it to keep it).
 * Allocator arguments are accepted for the platform's signatures; every
 * object comes from the default allocator.
 */
#ifndef OXA_COREFOUNDATION_CFBASE_H
#define OXA_COREFOUNDATION_CFBASE_H

#include <MacTypes.h>
#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
#define CF_EXTERN_C_BEGIN extern "C" {
#define CF_EXTERN_C_END }
#else
#define CF_EXTERN_C_BEGIN
#define CF_EXTERN_C_END
#endif

#define CF_EXPORT extern __attribute__((visibility("default")))

CF_EXTERN_C_BEGIN

typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef unsigned long CFTypeID;

typedef const void *CFTypeRef;
typedef const struct OxaCFString *CFStringRef;
typedef struct OxaCFString *CFMutableStringRef;
typedef const struct OxaCFAllocator *CFAllocatorRef;
typedef CFTypeRef CFPropertyListRef;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
  CFRange range;
  range.location = location;
  range.length = length;
  return range;
}

typedef enum {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1
} CFComparisonResult;

typedef CFComparisonResult (*CFComparatorFunction)(const void *value1, const void *value2, void *context);

enum { kCFNotFound = -1 };

/* Allocators exist for the signatures only: every one allocates from the heap. */
CF_EXPORT const CFAllocatorRef kCFAllocatorDefault;          /* NULL, as on the platform */
CF_EXPORT const CFAllocatorRef kCFAllocatorSystemDefault;
CF_EXPORT const CFAllocatorRef kCFAllocatorMalloc;

/* The fixed type identifiers, also answered by each type's ...GetTypeID(). */
enum {
  kOxaCFTypeIDString = 7,
  kOxaCFTypeIDNumber = 22,
  kOxaCFTypeIDBoolean = 21,
  kOxaCFTypeIDArray = 19,
  kOxaCFTypeIDDictionary = 18,
  kOxaCFTypeIDData = 20,
  kOxaCFTypeIDUUID = 33,
  kOxaCFTypeIDURL = 29,
  kOxaCFTypeIDBundle = 31
};

/* Adds one reference and returns cf. cf must not be NULL. */
CF_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
/* Drops one reference; the object is freed when the last one goes. cf must not be NULL.
 * Constant objects (CFSTR strings, kCFBooleanTrue, constant UUIDs) are never freed. */
CF_EXPORT void CFRelease(CFTypeRef cf);
CF_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);
/* True when both are the same object or equal values of the same type. */
CF_EXPORT Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
/* Equal objects have equal hashes. */
CF_EXPORT CFHashCode CFHash(CFTypeRef cf);
CF_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);
/* The type's name, e.g. "CFString" (Create rule). */
CF_EXPORT CFStringRef CFCopyTypeIDDescription(CFTypeID type_id);
/* A readable description of the object (Create rule). */
CF_EXPORT CFStringRef CFCopyDescription(CFTypeRef cf);
/* Writes CFCopyDescription(obj) and a newline to standard error. */
CF_EXPORT void CFShow(CFTypeRef obj);
CF_EXPORT CFAllocatorRef CFGetAllocator(CFTypeRef cf);

CF_EXTERN_C_END

#endif
