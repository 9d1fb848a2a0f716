// PPDText.cpp - the forms in which the compiled PPD hands out its texts and
// numbers: Str255 in the system encoding, and 16.16 fixed point.
#include "PPDModel.h"

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/CFRef.h>

#include <cmath>
#include <cstring>

bool OxaPPDCopyText(std::string_view utf8, Str255 out)
{
  out[0] = 0;
  // libcups hands over a PPD's texts in UTF-8, except those of a
  // *LanguageEncoding it does not know, which come as the file has them: such
  // a text is read as ISO Latin-1, which takes every byte, rather than lost.
  auto bytes = reinterpret_cast<const UInt8 *>(utf8.data());
  auto length = static_cast<CFIndex>(utf8.size());
  auto text = CFRef<CFStringRef>::adopt(
    CFStringCreateWithBytes(kCFAllocatorDefault, bytes, length, kCFStringEncodingUTF8, false));
  if (!text)
    text = CFRef<CFStringRef>::adopt(
      CFStringCreateWithBytes(kCFAllocatorDefault, bytes, length, kCFStringEncodingISOLatin1, false));
  if (!text)
    return false;
  // The buffer's end cuts a long text; '?' stands in for what the encoding lacks.
  CFIndex used = 0;
  CFStringGetBytes(text.get(), CFRangeMake(0, CFStringGetLength(text.get())), CFStringGetSystemEncoding(), '?',
                   false, out + 1, 255, &used);
  out[0] = static_cast<unsigned char>(used);
  return true;
}

bool OxaPPDEncodeFixed(const std::vector<double> &numbers, std::string &out)
{
  out.assign(1, static_cast<char>(numbers.size() * 4));
  for (double number : numbers) {
    double scaled = std::round(number * 65536.0);
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0))
      return false;
    UInt32 fixed = static_cast<UInt32>(static_cast<SInt32>(scaled));
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((fixed >> shift) & 0xFF));
  }
  return true;
}
