/*
 * CFURL.h - file URLs.
 *
 * Only "file" URLs exist here: each holds an absolute file system path (a
 * relative path is taken against the current directory when the URL is
 * made) and whether it names a directory.
 */
#ifndef OXA_COREFOUNDATION_CFURL_H
#define OXA_COREFOUNDATION_CFURL_H

#include <CoreFoundation/CFBase.h>

CF_EXTERN_C_BEGIN

typedef enum {
  kCFURLPOSIXPathStyle = 0,
  kCFURLHFSPathStyle = 1,
  kCFURLWindowsPathStyle = 2
} CFURLPathStyle;

typedef const struct OxaCFURL *CFURLRef;

CF_EXPORT CFTypeID CFURLGetTypeID(void);

/* NULL for an empty path or a path style other than POSIX. */
CF_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                                 CFURLPathStyle pathStyle, Boolean isDirectory);
/* buffer holds a UTF-8 path of bufLen bytes. */
CF_EXPORT CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8 *buffer,
                                                           CFIndex bufLen, Boolean isDirectory);
/* Writes the UTF-8 path and a NUL; false when it does not fit maxBufLen. */
CF_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8 *buffer,
                                                   CFIndex maxBufLen);
/* The path without a trailing slash (except "/"). */
CF_EXPORT CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
/* "file:///..." with the path percent-encoded (Get rule). */
CF_EXPORT CFStringRef CFURLGetString(CFURLRef anURL);
CF_EXPORT Boolean CFURLHasDirectoryPath(CFURLRef anURL);
CF_EXPORT CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
/* The extension without its dot; NULL when there is none. */
CF_EXPORT CFStringRef CFURLCopyPathExtension(CFURLRef url);
CF_EXPORT CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url,
                                                         CFStringRef pathComponent, Boolean isDirectory);
CF_EXPORT CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
CF_EXPORT CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url,
                                                         CFStringRef extension);
/* Always NULL: file URLs made here are absolute. */
CF_EXPORT CFURLRef CFURLGetBaseURL(CFURLRef anURL);

CF_EXTERN_C_END

#endif
