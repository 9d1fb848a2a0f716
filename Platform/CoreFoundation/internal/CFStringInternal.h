// CFStringInternal.h - the string object and the encoding conversions that
// other Core Foundation sources share.
#ifndef OXA_COREFOUNDATION_CFSTRINGINTERNAL_H
#define OXA_COREFOUNDATION_CFSTRINGINTERNAL_H

#include <CoreFoundation/CFString.h>

#include <string>
#include <string_view>

#include "CFRuntime.h"

struct OxaCFString : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDString;
  OxaCFString(std::u16string text, bool isMutable, CFIndex maxLength = 0, bool constant = false)
      : OxaCFRuntimeBase(kTypeID, constant), chars(std::move(text)), isMutable(isMutable), maxLength(maxLength) {}

  bool equal(const OxaCFRuntimeBase &other) const override;
  CFHashCode hash() const override;
  std::string describe() const override;

  std::u16string chars;
  const bool isMutable;
  const CFIndex maxLength;  // 0: no limit
};

// Decodes bytes in encoding into UTF-16; false when they are not valid in it
// or the encoding is not supported.
bool OxaCFDecode(std::string_view bytes, CFStringEncoding encoding, bool isExternalRepresentation,
                 std::u16string &out);

// Encodes UTF-16 text; false when a character does not fit the encoding.
bool OxaCFEncode(std::u16string_view text, CFStringEncoding encoding, std::string &out);

// Converts text into buffer for CFStringGetBytes: stops at the end of the
// buffer (maxBufLen; buffer NULL only measures) or at a character that does
// not fit the encoding, unless lossByte is non-zero and stands in for it.
// Returns the UTF-16 units converted; *usedBufLen gets the bytes.
CFIndex OxaCFEncodeInto(std::u16string_view text, CFStringEncoding encoding, UInt8 lossByte, bool addMark,
                        UInt8 *buffer, CFIndex maxBufLen, CFIndex *usedBufLen);

// UTF-8 conversions for the sources that talk to the system (paths, XML).
std::string OxaCFToUTF8(std::u16string_view text);
bool OxaCFFromUTF8(std::string_view bytes, std::u16string &out);

// The UTF-8 text of a string (aborts when str is not a string).
std::string OxaCFStringUTF8(CFStringRef str, const char *function);
// A new immutable string of UTF-8 text; NULL when the text is not UTF-8.
CFStringRef OxaCFStringCreateUTF8(std::string_view text);

#endif
