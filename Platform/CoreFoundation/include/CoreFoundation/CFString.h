/*
 * CFString.h - immutable and mutable Unicode strings.
 *
 * Text is held as UTF-16 units: lengths, indexes and ranges count units.
 * Conversions to and from bytes are exact: a character the target encoding
 * cannot hold makes the conversion fail (NULL or false) rather than be lost.
 * The system encoding is Mac Roman.
 */
#ifndef OXA_COREFOUNDATION_CFSTRING_H
#define OXA_COREFOUNDATION_CFSTRING_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFDictionary.h>

CF_EXTERN_C_BEGIN

typedef UInt32 CFStringEncoding;

enum {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingNextStepLatin = 0x0B01,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUnicode = 0x0100,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingNonLossyASCII = 0x0BFF,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100
};
#define kCFStringEncodingInvalidId (0xffffffffU)

typedef enum {
  kCFCompareCaseInsensitive = 1,
  kCFCompareBackwards = 4,
  kCFCompareAnchored = 8,
  kCFCompareNonliteral = 16,
  kCFCompareLocalized = 32,
  kCFCompareNumerically = 64
} CFStringCompareFlags;
typedef CFOptionFlags CFStringCompareFlagsValue;

/* A constant string made from a literal (UTF-8): never freed, retain and
 * release do nothing on it, and the same literal gives the same object. */
#define CFSTR(cStr) OxaCFStringMakeConstantString("" cStr "")
CF_EXPORT CFStringRef OxaCFStringMakeConstantString(const char *cStr);

CF_EXPORT CFTypeID CFStringGetTypeID(void);

/* Creation; each returns NULL when the bytes are not valid in the encoding
 * (ASCII with a byte above 0x7F, malformed UTF-8, an unsupported encoding). */
CF_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char *cStr, CFStringEncoding encoding);
CF_EXPORT CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, CFStringEncoding encoding);
/* UTF-16 (kCFStringEncodingUnicode): a leading byte order mark is honoured and
 * dropped; without one the bytes are big-endian when isExternalRepresentation,
 * else in host order. UTF16BE and UTF16LE keep a leading mark as a character. */
CF_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8 *bytes, CFIndex numBytes,
                                              CFStringEncoding encoding, Boolean isExternalRepresentation);
CF_EXPORT CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar *chars, CFIndex numChars);
CF_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CF_EXPORT CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
/* Formats: the printf conversions (d i u x X o c s f e g p, with flags, width,
 * precision and the h l ll z length modifiers), %@ (CFCopyDescription of a CF
 * object; a string's own text) and %%. %s reads a C string in the system
 * encoding. formatOptions is ignored. */
CF_EXPORT CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...);
CF_EXPORT CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                                           CFStringRef format, va_list arguments);
/* The bytes of the string in the encoding (Create rule); NULL when a character does not fit it. */
CF_EXPORT CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef theString,
                                                         CFStringEncoding encoding, UInt8 lossByte);
CF_EXPORT CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data,
                                                               CFStringEncoding encoding);
/* Splits the string at every occurrence of separatorString (Create rule). */
CF_EXPORT CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef theString,
                                                            CFStringRef separatorString);
CF_EXPORT CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray,
                                                       CFStringRef separatorString);

/* Access. */
CF_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
CF_EXPORT UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
CF_EXPORT void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer);
/* Writes the text and a NUL into buffer; false (buffer holds "") when the
 * text plus the NUL needs more than bufferSize bytes or a character does not
 * fit the encoding. */
CF_EXPORT Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize, CFStringEncoding encoding);
/* Writes a length byte and the text; false (buffer holds an empty string)
 * when the text needs more than bufferSize - 1 or 255 bytes, or a character
 * does not fit the encoding. */
CF_EXPORT Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding);
/* Direct access to internal bytes is never offered: these return NULL, and
 * callers fall back to the copying calls, as the platform allows. */
CF_EXPORT const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
CF_EXPORT ConstStringPtr CFStringGetPascalStringPtr(CFStringRef theString, CFStringEncoding encoding);
CF_EXPORT const UniChar *CFStringGetCharactersPtr(CFStringRef theString);
/* Converts the characters of range into buffer (maxBufLen bytes; buffer NULL
 * to measure). Stops at the first character that does not fit the encoding
 * unless lossByte is non-zero, in which case that byte stands for it; also
 * stops when the buffer is full. Returns the characters converted and, in
 * *usedBufLen, the bytes written. For UTF-16, isExternalRepresentation adds a BOM. */
CF_EXPORT CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                                   Boolean isExternalRepresentation, UInt8 *buffer, CFIndex maxBufLen,
                                   CFIndex *usedBufLen);
CF_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
CF_EXPORT CFStringEncoding CFStringGetSystemEncoding(void);
CF_EXPORT Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
/* The decimal integer at the start of the string (after spaces), 0 when there is none. */
CF_EXPORT SInt32 CFStringGetIntValue(CFStringRef str);
CF_EXPORT double CFStringGetDoubleValue(CFStringRef str);

/* Comparison: by UTF-16 unit values; kCFCompareCaseInsensitive compares
 * letters as their lower-case forms (no localized collation);
 * kCFCompareNumerically compares runs of digits as numbers. */
CF_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFOptionFlags compareOptions);
CF_EXPORT CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2,
                                                        CFRange rangeToCompare, CFOptionFlags compareOptions);
CF_EXPORT Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
CF_EXPORT Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);
/* The range of the first (or, with kCFCompareBackwards, last) occurrence; {kCFNotFound, 0} when none. */
CF_EXPORT CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFOptionFlags compareOptions);

/* Mutable strings. maxLength is a hard limit on the length (0: no limit);
 * an edit that would pass it is refused and reported on standard error. */
CF_EXPORT CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CF_EXPORT CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef theString);
CF_EXPORT void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
CF_EXPORT void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar *chars, CFIndex numChars);
/* Appending bytes that are not valid in the encoding changes nothing. */
CF_EXPORT void CFStringAppendCString(CFMutableStringRef theString, const char *cStr, CFStringEncoding encoding);
CF_EXPORT void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding);
CF_EXPORT void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...);
CF_EXPORT void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
CF_EXPORT void CFStringDelete(CFMutableStringRef theString, CFRange range);
CF_EXPORT void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement);
CF_EXPORT void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
CF_EXPORT void CFStringLowercase(CFMutableStringRef theString, const void *localeTBD);
CF_EXPORT void CFStringUppercase(CFMutableStringRef theString, const void *localeTBD);
/* Removes white space (spaces, tabs, line ends) at both ends. */
CF_EXPORT void CFStringTrimWhitespace(CFMutableStringRef theString);

CF_EXPORT void CFShowStr(CFStringRef str);

CF_EXTERN_C_END

#endif
