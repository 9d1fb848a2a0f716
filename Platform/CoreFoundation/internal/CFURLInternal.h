// CFURLInternal.h - file URLs as paths, for the sources that open files.
#ifndef OXA_COREFOUNDATION_CFURLINTERNAL_H
#define OXA_COREFOUNDATION_CFURLINTERNAL_H

#include <CoreFoundation/CFURL.h>

#include <string>
#include <vector>

// The URL's absolute UTF-8 path, without a trailing slash (except "/").
std::string OxaCFURLPath(CFURLRef url, const char *function);
// A new file URL for a UTF-8 path (made absolute against the current directory).
CFURLRef OxaCFURLCreateWithPath(const std::string &path, bool isDirectory);
// Reads the whole of a regular file (a link to one is followed) of at most
// 16 MB, never waiting for a pipe's writer. Fails with errno's code in error:
// EINVAL for anything but a regular file, EFBIG past the limit.
bool OxaReadRegularFile(const std::string &path, std::vector<UInt8> &bytes, int &error);

#endif
