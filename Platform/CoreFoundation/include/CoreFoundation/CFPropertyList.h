/*
 * CFPropertyList.h - property lists in the standard XML format.
 *
 * A property list is a CFString, CFNumber, CFBoolean, CFData, CFArray or
 * CFDictionary (string keys) nested to any of those. Dates are not supported.
 */
#ifndef OXA_COREFOUNDATION_CFPROPERTYLIST_H
#define OXA_COREFOUNDATION_CFPROPERTYLIST_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFString.h>

CF_EXTERN_C_BEGIN

typedef enum {
  kCFPropertyListImmutable = 0,
  kCFPropertyListMutableContainers = 1,
  kCFPropertyListMutableContainersAndLeaves = 2
} CFPropertyListMutabilityOptions;
typedef CFOptionFlags CFPropertyListMutabilityOptionsValue;

typedef enum {
  kCFPropertyListOpenStepFormat = 1,
  kCFPropertyListXMLFormat_v1_0 = 100,
  kCFPropertyListBinaryFormat_v1_0 = 200
} CFPropertyListFormat;

/* Reads an XML property list (Create rule). Containers (and with
 * kCFPropertyListMutableContainersAndLeaves also strings and data) are
 * mutable as asked. On failure returns NULL and, when errorString is not
 * NULL, stores there a description of the fault (Create rule); on success
 * *errorString is left NULL. */
CF_EXPORT CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                            CFOptionFlags mutabilityOption, CFStringRef *errorString);
/* The XML form, UTF-8, dictionary keys sorted (Create rule); NULL when
 * propertyList holds something that is not a property list. */
CF_EXPORT CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList);
/* A deep copy with the mutability asked for; NULL when not a property list. */
CF_EXPORT CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                                         CFOptionFlags mutabilityOption);
/* True for a valid property list of the XML format. */
CF_EXPORT Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

CF_EXTERN_C_END

#endif
