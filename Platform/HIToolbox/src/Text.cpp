/*
 * Text.cpp - Mac Roman text: conversion to and from UTF-8 and Core
 * Foundation strings, length-prefixed strings, and the fixed font metric.
 */
#include "Toolkit.h"

#include <algorithm>
#include <cstring>

namespace {

/* Unicode of Mac Roman bytes 0x80 to 0xFF. */
const uint16_t kMacRomanHigh[128] = {
  0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7,
  0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
  0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9,
  0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
  0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
  0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
  0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7,
  0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
  0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD,
  0x02DB, 0x02C7};

/* Advance widths in pixels of the 13-point system font, for ASCII 32-126. */
const unsigned char kAdvance[95] = {
  /*   ! " # $ % & ' ( ) * + , - . / */ 4, 4, 6, 8, 8, 11, 10, 3, 5, 5, 6, 8, 4, 5, 4, 5,
  /* 0-9 */ 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
  /* : ; < = > ? @ */ 4, 4, 8, 8, 8, 7, 12,
  /* A-Z */ 9, 8, 9, 10, 8, 7, 10, 10, 4, 5, 9, 7, 11, 10, 10, 8, 10, 8, 7, 8, 10, 9, 13, 8, 8, 8,
  /* [ \ ] ^ _ ` */ 5, 5, 5, 8, 7, 6,
  /* a-z */ 7, 8, 7, 8, 7, 4, 8, 8, 3, 3, 7, 3, 11, 8, 8, 8, 8, 5, 6, 5, 8, 7, 10, 7, 7, 6,
  /* { | } ~ */ 5, 4, 5, 8};

constexpr short kAscent = 10, kDescent = 3;
constexpr unsigned char kHighByteAdvance = 8;

void AppendUTF8(std::string &out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

/* Decodes one UTF-8 sequence at i; an invalid byte decodes as U+FFFD. */
uint32_t NextUTF8(std::string_view s, size_t &i) {
  unsigned char b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = (b >= 0xF0) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

} // namespace

namespace OxaToolkit {

std::string MacRomanToUTF8(std::string_view macRoman) {
  std::string out;
  for (unsigned char b : macRoman) AppendUTF8(out, b < 0x80 ? b : kMacRomanHigh[b - 0x80]);
  return out;
}

bool UTF8ToMacRoman(std::string_view utf8, std::string &out, char lossByte) {
  bool lossless = true;
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    uint32_t c = NextUTF8(utf8, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const uint16_t *found = std::find(std::begin(kMacRomanHigh), std::end(kMacRomanHigh), c);
    if (found != std::end(kMacRomanHigh)) {
      out += static_cast<char>(0x80 + (found - kMacRomanHigh));
    } else {
      out += lossByte;
      lossless = false;
    }
  }
  return lossless;
}

} // namespace OxaToolkit

namespace OxaToolkitInternal {

short MacRomanWidth(const unsigned char *bytes, size_t count) {
  long width = 0;
  for (size_t i = 0; i < count; ++i) {
    unsigned char b = bytes[i];
    if (b >= 32 && b < 127) width += kAdvance[b - 32];
    else if (b >= 128) width += kHighByteAdvance;
  }
  return static_cast<short>(std::min(width, 32767L));
}

std::string FromPascal(ConstStr255Param s) {
  if (s == nullptr) return std::string();
  return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

void ToPascal(const std::string &s, Str255 out) {
  size_t n = std::min<size_t>(s.size(), 255);
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, s.data(), n);
}

std::string FromCFString(CFStringRef s, bool *lossless) {
  if (lossless) *lossless = true;
  if (s == nullptr) return std::string();
  CFIndex length = CFStringGetLength(s);
  std::string out(static_cast<size_t>(length), '\0');
  CFIndex used = 0;
  CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false,
                   reinterpret_cast<UInt8 *>(out.data()), length, &used);
  out.resize(static_cast<size_t>(used));
  if (lossless) {
    CFIndex strictUsed = 0;
    CFIndex converted = CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0, false, nullptr,
                                         0, &strictUsed);
    *lossless = converted == length;
  }
  return out;
}

CFStringRef ToCFString(const std::string &macRoman) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(macRoman.data()),
                                 static_cast<CFIndex>(macRoman.size()), kCFStringEncodingMacRoman, false);
}

} // namespace OxaToolkitInternal

using namespace OxaToolkitInternal;

extern "C" {

// A null rect is ignored.
void SetRect(Rect *r, short left, short top, short right, short bottom) {
  if (r == nullptr) return;
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

// Shifts both edges on each axis by the same amount, so width and height are unchanged.
void OffsetRect(Rect *r, short dh, short dv) {
  if (r == nullptr) return;
  r->left += dh;
  r->right += dh;
  r->top += dv;
  r->bottom += dv;
}

// Positive deltas shrink the rect from both sides and negative ones grow it. A delta larger than
// half the size leaves right below left, which EmptyRect then reports as empty.
void InsetRect(Rect *r, short dh, short dv) {
  if (r == nullptr) return;
  r->left += dh;
  r->right -= dh;
  r->top += dv;
  r->bottom -= dv;
}

// The right and bottom edges are excluded, so a point on either one is outside. A null rect
// contains no point.
Boolean PtInRect(Point pt, const Rect *r) {
  return r != nullptr && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

// Compares the rects byte for byte. If either pointer is null the result is false, even when both
// are null.
Boolean EqualRect(const Rect *a, const Rect *b) {
  return a != nullptr && b != nullptr && std::memcmp(a, b, sizeof(Rect)) == 0;
}

// A null rect counts as empty, as does any rect with zero or negative width or height.
Boolean EmptyRect(const Rect *r) {
  return r == nullptr || r->bottom <= r->top || r->right <= r->left;
}

// Font, size and style settings are ignored, because every width and bound here comes from the
// fixed 13-point table.
void TextFont(short) {}
void TextSize(short) {}
void TextFace(short) {}

// Bounds are relative to a baseline origin at (0,0): top is minus the ascent, bottom is the
// descent, and right is the run's width. So an empty or null run gives (0,-10,0,3).
void QDTextBounds(short byteCount, const void *textAddr, Rect *bounds) {
  if (bounds == nullptr) return;
  short width = (textAddr == nullptr || byteCount <= 0)
                    ? 0
                    : MacRomanWidth(static_cast<const unsigned char *>(textAddr), static_cast<size_t>(byteCount));
  SetRect(bounds, 0, -kAscent, width, kDescent);
}

// firstByte is an offset into textBuf. A negative start, a count of zero or less, or a null buffer
// gives 0.
short TextWidth(const void *textBuf, short firstByte, short byteCount) {
  if (textBuf == nullptr || byteCount <= 0 || firstByte < 0) return 0;
  return MacRomanWidth(static_cast<const unsigned char *>(textBuf) + firstByte, static_cast<size_t>(byteCount));
}

// The length byte s[0] gives how many bytes follow to be measured.
short StringWidth(ConstStr255Param s) {
  return s == nullptr ? 0 : MacRomanWidth(s + 1, s[0]);
}

} // extern "C"
