// Fuzzes the reader of a bundle's Localizable.strings tables (the strings
// format, or an XML property list). The input's first line is the key looked
// up; the rest is the table file, read afresh by a new bundle each time.
//
// Whatever the table holds, a lookup gives a string: the table's value, or
// the fallback the caller gave.
#include <CoreFoundation/CoreFoundation.h>

#include <sys/stat.h>

#include "FuzzSupport.h"

namespace {

std::string bundlePath;

CFStringRef MakeString(std::string_view utf8)
{
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(utf8.data()),
                                 static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  OxaFuzz::RequirePrivateTmp();
  bundlePath = OxaFuzz::ScratchDirectory() + "/Strings.bundle";
  for (const char *folder : {"", "/Contents", "/Contents/Resources", "/Contents/Resources/English.lproj"})
    mkdir((bundlePath + folder).c_str(), 0700);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::vector<std::string_view> parts = OxaFuzz::SplitInput(data, size, "\n", 2);
  if (!OxaFuzz::WriteFile(bundlePath + "/Contents/Resources/English.lproj/Localizable.strings", parts[1]))
    OxaFuzz::Fail("cannot write the table");

  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
    nullptr, reinterpret_cast<const UInt8 *>(bundlePath.data()), static_cast<CFIndex>(bundlePath.size()), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  if (bundle == nullptr)
    OxaFuzz::Fail("the bundle cannot be made");

  CFStringRef key = MakeString(parts[0]);
  if (key == nullptr)
    key = CFStringCreateWithCString(nullptr, "Print", kCFStringEncodingASCII);
  CFStringRef fallback = CFStringCreateWithCString(nullptr, "(fallback)", kCFStringEncodingASCII);
  for (CFStringRef table : {static_cast<CFStringRef>(nullptr), CFSTR("Localizable")}) {
    CFStringRef found = CFBundleCopyLocalizedString(bundle, key, fallback, table);
    if (found == nullptr || CFGetTypeID(found) != CFStringGetTypeID())
      OxaFuzz::Fail("a lookup gave no string");
    CFRelease(found);
    // Without a fallback, a key the table lacks comes back as itself.
    found = CFBundleCopyLocalizedString(bundle, key, nullptr, table);
    if (found == nullptr)
      OxaFuzz::Fail("a lookup without a fallback gave no string");
    CFRelease(found);
  }
  CFRelease(fallback);
  CFRelease(key);
  CFRelease(bundle);
  return 0;
}
