// CFURLInternal.h - file URLs as paths, for the sources that open files.
#ifndef OXA_COREFOUNDATION_CFURLINTERNAL_H
#define OXA_COREFOUNDATION_CFURLINTERNAL_H

#include <CoreFoundation/CFURL.h>

#include <string>

// The URL's absolute UTF-8 path, without a trailing slash (except "/").
std::string OxaCFURLPath(CFURLRef url, const char *function);
// A new file URL for a UTF-8 path (made absolute against the current directory).
CFURLRef OxaCFURLCreateWithPath(const std::string &path, bool isDirectory);

#endif
