/*
 * CFURLAccess.h - reading and writing the file behind a file URL.
 */
#ifndef OXA_COREFOUNDATION_CFURLACCESS_H
#define OXA_COREFOUNDATION_CFURLACCESS_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFURL.h>

CF_EXTERN_C_BEGIN

typedef enum {
  kCFURLUnknownError = -10,
  kCFURLUnknownSchemeError = -11,
  kCFURLResourceNotFoundError = -12,
  kCFURLResourceAccessViolationError = -13,
  kCFURLRemoteHostUnavailableError = -14,
  kCFURLImproperArgumentsError = -15,
  kCFURLUnknownPropertyKeyError = -16,
  kCFURLPropertyKeyUnavailableError = -17,
  kCFURLTimeoutError = -18
} CFURLError;

/* Property keys: whether the file exists (CFBoolean), its length in bytes
 * and its permission bits (CFNumber). */
CF_EXPORT const CFStringRef kCFURLFileExists;
CF_EXPORT const CFStringRef kCFURLFileLength;
CF_EXPORT const CFStringRef kCFURLFilePOSIXMode;

/* Reads the file's bytes into *resourceData (Create rule; pass NULL to skip)
 * and, when properties is not NULL, the desired properties (NULL: all) into
 * *properties (Create rule). Only a regular file's data is read: a directory,
 * pipe or device is kCFURLImproperArgumentsError, and a file over 16 MB is
 * kCFURLUnknownError (no caller reads anything near that). On failure
 * returns false, sets the out-parameters to NULL and *errorCode to a
 * CFURLError; on success *errorCode is 0. */
CF_EXPORT Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef alloc, CFURLRef url, CFDataRef *resourceData,
                                                           CFDictionaryRef *properties, CFArrayRef desiredProperties,
                                                           SInt32 *errorCode);
/* Replaces the file with dataToWrite as one step (a private temporary file in
 * the same directory renamed over it), so a reader never sees half a file and
 * a symlink at the path is replaced, not followed. A directory URL makes the
 * directory. kCFURLFilePOSIXMode in propertiesToWrite sets the permissions
 * (otherwise 0666 less the umask). */
CF_EXPORT Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite,
                                                        CFDictionaryRef propertiesToWrite, SInt32 *errorCode);
/* Removes the file (or empty directory). */
CF_EXPORT Boolean CFURLDestroyResource(CFURLRef url, SInt32 *errorCode);

CF_EXTERN_C_END

#endif
