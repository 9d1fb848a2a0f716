// Fuzzes the XML property list reader, which reads the plug-in's preferences
// file, Info.plist files and ticket files. The first byte picks the
// mutability; the rest is the document.
//
// Beyond not crashing or leaking, a list that was read must survive being
// written and read again unchanged, and a deep copy must equal it; a failed
// read must say why.
#include <CoreFoundation/CoreFoundation.h>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  CFOptionFlags mutability = data[0] % 3;
  CFDataRef xml = CFDataCreate(nullptr, data + 1, static_cast<CFIndex>(size - 1));
  CFStringRef error = nullptr;
  CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, xml, mutability, &error);
  CFRelease(xml);
  if (plist == nullptr) {
    if (error == nullptr)
      OxaFuzz::Fail("a failed read gave no reason");
    CFRelease(error);
    return 0;
  }
  if (error != nullptr)
    OxaFuzz::Fail("a successful read gave an error string");

  CFPropertyListRef copy = CFPropertyListCreateDeepCopy(nullptr, plist, mutability);
  if (copy == nullptr || !CFEqual(copy, plist))
    OxaFuzz::Fail("the deep copy differs from what was read");
  CFRelease(copy);

  // Text that XML cannot carry (control characters) is refused by the writer.
  if (CFDataRef written = CFPropertyListCreateXMLData(nullptr, plist)) {
    if (!CFPropertyListIsValid(plist, kCFPropertyListXMLFormat_v1_0))
      OxaFuzz::Fail("written, yet not valid");
    CFPropertyListRef reread = CFPropertyListCreateFromXMLData(nullptr, written, mutability, &error);
    if (reread == nullptr)
      OxaFuzz::Fail("what the writer wrote cannot be read back");
    if (!CFEqual(reread, plist))
      OxaFuzz::Fail("the list read back differs from the one written");
    CFRelease(reread);
    CFRelease(written);
  }
  CFRelease(plist);
  return 0;
}
