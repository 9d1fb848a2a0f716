// PMTicketXML.cpp - a whole ticket as an XML property list, in memory and in
// a file (the print dialog keeps the print settings between runs this way).

#include "PMTicketStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace oxa::printcore;

namespace {

// A ticket file is small; anything far larger is not one of ours.
constexpr off_t kMaxTicketFileSize = 16 * 1024 * 1024;

OSStatus ErrnoStatus(int error) { return error == ENOENT || error == ENOTDIR ? fnfErr : ioErr; }

bool WriteAll(int fd, const UInt8 *bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// Writes bytes to path through a private temporary file beside it, renamed
// into place only once complete: a failure leaves the old file whole, and a
// symbolic link at path is replaced, never written through. An existing
// regular file keeps its permissions.
OSStatus ReplaceFile(const char *path, const UInt8 *bytes, size_t length) {
  std::string target(path);
  std::string::size_type slash = target.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".ticket.XXXXXX";
  std::vector<char> tempName(temp.begin(), temp.end());
  tempName.push_back('\0');
  int fd = mkstemp(tempName.data());
  if (fd < 0) return ErrnoStatus(errno);
  struct stat old;
  bool ok = true;
  if (lstat(path, &old) == 0 && S_ISREG(old.st_mode)) ok = fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, bytes, length) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(tempName.data(), path) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(tempName.data());
    return ErrnoStatus(error);
  }
  return kPMNoError;
}

OSStatus ReadFile(const char *path, std::vector<UInt8> &bytes) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoStatus(errno);
  OSStatus status = kPMNoError;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    status = ioErr;
  else if (info.st_size > kMaxTicketFileSize)
    status = kPMXMLParseError;
  else {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (status == kPMNoError && done < bytes.size()) {
      ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0)
        status = ioErr;  // an error, or a file that shrank while being read
      else
        done += static_cast<size_t>(got);
    }
  }
  close(fd);
  return status;
}

}  // namespace

extern "C" {

OSStatus PMTicketToXML(PMTicketRef ticket, CFDataRef *xmlData) {
  return Guarded([&]() -> OSStatus {
    if (xmlData == nullptr) return kPMInvalidParameter;
    *xmlData = nullptr;
    CFMutableDictionaryRef dict = TicketDictionary(ticket);
    if (dict == nullptr) return kPMInvalidTicket;
    // NULL only when a plug-in put something into a shared dictionary that
    // has no property-list form.
    *xmlData = CFPropertyListCreateXMLData(nullptr, dict);
    return *xmlData == nullptr ? kPMUnknownDataType : kPMNoError;
  });
}

OSStatus PMXMLToTicket(CFAllocatorRef, CFDataRef xmlData, PMTicketRef *newTicket) {
  return Guarded([&]() -> OSStatus {
    if (newTicket == nullptr) return kPMInvalidParameter;
    *newTicket = 0;
    if (xmlData == nullptr || CFGetTypeID(xmlData) != CFDataGetTypeID()) return kPMInvalidParameter;
    auto plist = CFRef<CFPropertyListRef>::adopt(
        CFPropertyListCreateFromXMLData(nullptr, xmlData, kCFPropertyListMutableContainers, nullptr));
    if (!plist || CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) return kPMXMLParseError;
    auto dict = static_cast<CFMutableDictionaryRef>(const_cast<void *>(plist.get()));
    OSStatus status = ValidateTicketDictionary(dict);
    if (status != kPMNoError) return status;
    // Print settings always carry a PPD dictionary, also when the file had none.
    if (CFEqual(CFDictionaryGetValue(dict, CFSTR(kPMTicketTypeKey)), CFSTR(kPMPrintSettingsTicket)) &&
        !CFDictionaryContainsKey(dict, CFSTR(kPMPPDDictKey))) {
      auto ppd = CFRef<CFMutableDictionaryRef>::adopt(
          CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
      if (!ppd) return memFullErr;
      CFDictionarySetValue(dict, CFSTR(kPMPPDDictKey), ppd.get());
    }
    *newTicket = RegisterTicket(dict);
    return *newTicket == 0 ? memFullErr : noErr;
  });
}

OSStatus PMTicketWriteXMLToFile(PMTicketRef ticket, const char *path) {
  return Guarded([&]() -> OSStatus {
    if (path == nullptr || *path == '\0') return kPMInvalidParameter;
    CFRef<CFDataRef> xml;
    OSStatus status = PMTicketToXML(ticket, xml.out());
    if (status != kPMNoError) return status;
    return ReplaceFile(path, CFDataGetBytePtr(xml.get()), static_cast<size_t>(CFDataGetLength(xml.get())));
  });
}

OSStatus PMTicketReadXMLFromFile(CFAllocatorRef allocator, const char *path, PMTicketRef *newTicket) {
  return Guarded([&]() -> OSStatus {
    if (newTicket == nullptr) return kPMInvalidParameter;
    *newTicket = 0;
    if (path == nullptr || *path == '\0') return kPMInvalidParameter;
    std::vector<UInt8> bytes;
    OSStatus status = ReadFile(path, bytes);
    if (status != kPMNoError) return status;
    auto xml = CFRef<CFDataRef>::adopt(CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
    if (!xml) return memFullErr;
    return PMXMLToTicket(allocator, xml.get(), newTicket);
  });
}

}  // extern "C"
