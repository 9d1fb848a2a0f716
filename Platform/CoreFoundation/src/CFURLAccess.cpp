// CFURLAccess.cpp - reading and writing the files behind file URLs.

#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURLAccess.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CFURLInternal.h"

const CFStringRef kCFURLFileExists = CFSTR("kCFURLFileExists");
const CFStringRef kCFURLFileLength = CFSTR("kCFURLFileLength");
const CFStringRef kCFURLFilePOSIXMode = CFSTR("kCFURLFilePOSIXMode");

namespace {

SInt32 ErrorFor(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kCFURLResourceNotFoundError;
    case EACCES:
    case EPERM:
    case EROFS: return kCFURLResourceAccessViolationError;
    default: return kCFURLUnknownError;
  }
}

bool Fail(SInt32 *errorCode, SInt32 code) {
  if (errorCode) *errorCode = code;
  return false;
}

// The most this reads of one file: what it reads are property lists, strings
// tables and nibs, all far smaller.
constexpr size_t kMaxResourceLength = 16 * 1024 * 1024;

// Reads the whole of an open file, failing with EFBIG past kMaxResourceLength
// (the file may grow while it is read, so fstat's size alone is no bound).
bool ReadAll(int fd, std::vector<UInt8> &bytes, int &error) {
  UInt8 block[65536];
  while (true) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) return true;
    if (bytes.size() + static_cast<size_t>(n) > kMaxResourceLength) {
      error = EFBIG;
      return false;
    }
    bytes.insert(bytes.end(), block, block + n);
  }
}

}  // namespace

bool OxaReadRegularFile(const std::string &path, std::vector<UInt8> &bytes, int &error) {
  // O_NONBLOCK keeps a pipe at the path from holding the caller up until a
  // writer comes; the check after opening refuses it, a device or a directory.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat info;
  bool isRegular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!isRegular) error = EINVAL;
  bool read = isRegular && ReadAll(fd, bytes, error);
  close(fd);
  return read;
}

namespace {

bool WriteAll(int fd, const UInt8 *bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool Wanted(CFArrayRef desired, CFStringRef key) {
  return desired == nullptr || CFArrayContainsValue(desired, CFRangeMake(0, CFArrayGetCount(desired)), key);
}

void SetNumber(CFMutableDictionaryRef properties, CFStringRef key, SInt64 value) {
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
  CFDictionarySetValue(properties, key, number);
  CFRelease(number);
}

CFDictionaryRef MakeProperties(const std::string &path, CFArrayRef desired) {
  struct stat info;
  bool exists = stat(path.c_str(), &info) == 0;
  CFMutableDictionaryRef properties =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (Wanted(desired, kCFURLFileExists)) {
    CFDictionarySetValue(properties, kCFURLFileExists, exists ? kCFBooleanTrue : kCFBooleanFalse);
  }
  if (exists && Wanted(desired, kCFURLFileLength)) SetNumber(properties, kCFURLFileLength, info.st_size);
  if (exists && Wanted(desired, kCFURLFilePOSIXMode)) SetNumber(properties, kCFURLFilePOSIXMode, info.st_mode & 07777);
  return properties;
}

}  // namespace

Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFURLRef url, CFDataRef *resourceData,
                                                 CFDictionaryRef *properties, CFArrayRef desiredProperties,
                                                 SInt32 *errorCode) {
  if (resourceData) *resourceData = nullptr;
  if (properties) *properties = nullptr;
  if (url == nullptr) return Fail(errorCode, kCFURLImproperArgumentsError);
  std::string path = OxaCFURLPath(url, "CFURLCreateDataAndPropertiesFromResource");
  if (resourceData) {
    std::vector<UInt8> bytes;
    int error = 0;
    if (!OxaReadRegularFile(path, bytes, error))
      return Fail(errorCode, error == EINVAL ? kCFURLImproperArgumentsError : ErrorFor(error));
    *resourceData = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
  }
  if (properties) *properties = MakeProperties(path, desiredProperties);
  if (errorCode) *errorCode = 0;
  return true;
}

Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite, CFDictionaryRef propertiesToWrite,
                                              SInt32 *errorCode) {
  if (url == nullptr) return Fail(errorCode, kCFURLImproperArgumentsError);
  std::string path = OxaCFURLPath(url, "CFURLWriteDataAndPropertiesToResource");
  mode_t mode;
  bool modeGiven = false;
  if (propertiesToWrite) {
    CFNumberRef number = static_cast<CFNumberRef>(CFDictionaryGetValue(propertiesToWrite, kCFURLFilePOSIXMode));
    SInt32 value;
    if (number && CFGetTypeID(number) == CFNumberGetTypeID() && CFNumberGetValue(number, kCFNumberSInt32Type, &value)) {
      mode = static_cast<mode_t>(value) & 07777;
      modeGiven = true;
    }
  }
  if (CFURLHasDirectoryPath(url)) {
    if (mkdir(path.c_str(), modeGiven ? mode : 0777) != 0 && errno != EEXIST) return Fail(errorCode, ErrorFor(errno));
    if (errorCode) *errorCode = 0;
    return true;
  }
  if (dataToWrite == nullptr) return Fail(errorCode, kCFURLImproperArgumentsError);
  if (!modeGiven) {
    // A file that exists keeps its permissions; a new one gets the usual 0666 less the umask.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      mode = info.st_mode & 07777;
    } else {
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
  }
  // Written whole to a private file beside the target, then renamed over it:
  // a reader never sees half a file, and a symlink at the path is replaced
  // rather than followed.
  size_t slash = path.rfind('/');
  std::string temporary = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Fail(errorCode, ErrorFor(errno));
  bool written = WriteAll(fd, CFDataGetBytePtr(dataToWrite), static_cast<size_t>(CFDataGetLength(dataToWrite))) &&
                 fchmod(fd, mode) == 0 && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    return Fail(errorCode, ErrorFor(error));
  }
  if (errorCode) *errorCode = 0;
  return true;
}

Boolean CFURLDestroyResource(CFURLRef url, SInt32 *errorCode) {
  if (url == nullptr) return Fail(errorCode, kCFURLImproperArgumentsError);
  std::string path = OxaCFURLPath(url, "CFURLDestroyResource");
  if (remove(path.c_str()) != 0) return Fail(errorCode, ErrorFor(errno));
  if (errorCode) *errorCode = 0;
  return true;
}
