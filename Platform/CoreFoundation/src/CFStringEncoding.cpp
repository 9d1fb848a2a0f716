// CFStringEncoding.cpp - exact conversions between UTF-16 text and the byte
// encodings: Mac Roman (the system encoding), ISO Latin-1, ASCII, UTF-8 and
// UTF-16. A byte sequence that is not valid, or a character that the target
// cannot hold, fails the conversion: nothing is silently replaced.

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

#include "CFStringInternal.h"

namespace {

// Mac Roman bytes 0x80-0xFF as Unicode (0xDB is the euro sign, as on Mac OS X).
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Builds the reverse Mac Roman map on first call and returns the same map after that; byte 0x80 +
// i maps back to the character at index i, so kMacRomanHigh[0], U+00C4, becomes byte 0x80.
// Characters below 0x80 are not in it because EncodeOne handles them directly.
const std::unordered_map<char16_t, unsigned char> &MacRomanFromUnicode() {
  static const auto *table = [] {
    auto *map = new std::unordered_map<char16_t, unsigned char>;
    for (unsigned i = 0; i < kMacRomanHigh.size(); i++) (*map)[kMacRomanHigh[i]] = static_cast<unsigned char>(0x80 + i);
    return map;
  }();
  return *table;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Turns raw bytes into UTF-16 code units with no surrogate checks, so unpaired surrogates pass
// through unchanged. A byte order mark, when honoured, overrides bigEndian and is left out of the
// output.
bool DecodeUTF16(std::string_view bytes, bool bigEndian, bool honourMark, std::u16string &out) {
  // An odd byte count cannot split into whole units, so it fails before out is touched.
  if (bytes.size() % 2 != 0) return false;
  size_t start = 0;
  // Only FE FF or FF FE are taken as a mark; with honourMark false, a leading mark is decoded as
  // the character U+FEFF.
  if (honourMark && bytes.size() >= 2) {
    auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFE && b1 == 0xFF) {
      bigEndian = true;
      start = 2;
    } else if (b0 == 0xFF && b1 == 0xFE) {
      bigEndian = false;
      start = 2;
    }
  }
  out.clear();
  out.reserve((bytes.size() - start) / 2);
  for (size_t i = start; i < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    // For example, bytes 00 41 give U+0041 in big-endian order and U+4100 in little-endian order.
    out.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0)));
  }
  return true;
}

// Writes one unit as two bytes; a surrogate half is written like any other unit.
void AppendUTF16(std::string &out, char16_t c, bool bigEndian) {
  unsigned char hi = static_cast<unsigned char>(c >> 8), lo = static_cast<unsigned char>(c & 0xFF);
  out.push_back(static_cast<char>(bigEndian ? hi : lo));
  out.push_back(static_cast<char>(bigEndian ? lo : hi));
}

constexpr bool kHostBigEndian = std::endian::native == std::endian::big;

}  // namespace

// Decodes strict UTF-8 into UTF-16 and returns false at the first bad byte; out may hold a partial
// result after a failure.
bool OxaCFFromUTF8(std::string_view bytes, std::u16string &out) {
  out.clear();
  // UTF-8 never needs fewer bytes than UTF-16 needs units (four bytes give two units), so
  // bytes.size() is an upper bound.
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    char32_t cp;
    size_t extra;
    if (b < 0x80) {
      cp = b;
      extra = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1F;
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F;
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // The lead byte and its extra bytes must all lie inside the input.
    if (i + extra >= bytes.size()) return false;  // cut off in the middle of a character
    for (size_t k = 1; k <= extra; k++) {
      auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      // For example, C3 A9 gives cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is é.
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    // Code points above U+FFFF become a pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 +
    // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return true;
}

// Unpaired surrogates have no UTF-8 form: the conversion fails on them.
static bool EncodeUTF8(std::u16string_view text, std::string &out) {
  // Appends to out without clearing it, so the caller decides where the output starts.
  for (size_t i = 0; i < text.size(); i++) {
    char32_t cp = text[i];
    if (IsHighSurrogate(text[i])) {
      if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
      // A valid pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as
      // four bytes.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      i++;
    } else if (IsLowSurrogate(text[i])) {
      return false;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// Always returns a string: if the text is well formed, the first pass is the result; otherwise a
// second pass rebuilds it one character at a time.
std::string OxaCFToUTF8(std::u16string_view text) {
  std::string out;
  if (!EncodeUTF8(text, out)) {
    // Only an unpaired surrogate gets here; it becomes U+FFFD so that paths
    // and XML stay valid UTF-8.
    out.clear();
    for (size_t i = 0; i < text.size(); i++) {
      bool pair = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
      std::u16string_view piece = text.substr(i, pair ? 2 : 1);
      // Each valid pair or single unit is encoded as before; only a piece that fails is replaced
      // by U+FFFD.
      if (!EncodeUTF8(piece, out)) EncodeUTF8(u"\uFFFD", out);
      if (pair) i++;
    }
  }
  return out;
}

// isExternalRepresentation only matters for generic UTF-16 without a mark, where it makes
// big-endian the default. Other encodings ignore it.
bool OxaCFDecode(std::string_view bytes, CFStringEncoding encoding, bool isExternalRepresentation,
                 std::u16string &out) {
  out.clear();
  switch (encoding) {
    case kCFStringEncodingMacRoman:
      // Every byte decodes, so Mac Roman and Latin-1 never fail.
      for (unsigned char b : bytes) out.push_back(b < 0x80 ? b : kMacRomanHigh[b - 0x80]);
      return true;
    case kCFStringEncodingISOLatin1:
      // Latin-1 bytes equal the first 256 code points, so each byte is used as a unit unchanged.
      for (unsigned char b : bytes) out.push_back(b);
      return true;
    case kCFStringEncodingASCII:
      for (unsigned char b : bytes) {
        if (b >= 0x80) return false;
        out.push_back(b);
      }
      return true;
    case kCFStringEncodingUTF8:
      // A leading byte order mark is not part of the text.
      if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
      return OxaCFFromUTF8(bytes, out);
    case kCFStringEncodingUTF16:
      // The mark is honoured only here; without one, the host's byte order is used unless the
      // input is an external representation.
      return DecodeUTF16(bytes, isExternalRepresentation || kHostBigEndian, true, out);
    case kCFStringEncodingUTF16BE:
      // The explicit BE and LE encodings keep a leading FEFF as text.
      return DecodeUTF16(bytes, true, false, out);
    case kCFStringEncodingUTF16LE:
      return DecodeUTF16(bytes, false, false, out);
    default:
      return false;
  }
}

// Encodes one character (or surrogate pair) starting at text[i]; consumed
// tells how many units were used. False when it does not fit the encoding.
static bool EncodeOne(std::u16string_view text, size_t i, CFStringEncoding encoding, std::string &out,
                      size_t &consumed) {
  // consumed stays 1 unless a UTF-8 surrogate pair is found, so the other encodings move one unit
  // at a time.
  char16_t c = text[i];
  consumed = 1;
  switch (encoding) {
    case kCFStringEncodingMacRoman: {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return true;
      }
      // Only bytes 0x80-0xFF need the table; a character missing from it cannot be written in Mac
      // Roman.
      auto &table = MacRomanFromUnicode();
      auto found = table.find(c);
      if (found == table.end()) return false;
      out.push_back(static_cast<char>(found->second));
      return true;
    }
    case kCFStringEncodingISOLatin1:
      if (c > 0xFF) return false;
      out.push_back(static_cast<char>(c));
      return true;
    case kCFStringEncodingASCII:
      if (c > 0x7F) return false;
      out.push_back(static_cast<char>(c));
      return true;
    case kCFStringEncodingUTF8:
      // A valid pair is encoded together; a lone surrogate is passed alone and EncodeUTF8 rejects
      // it.
      if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) consumed = 2;
      return EncodeUTF8(text.substr(i, consumed), out);
    case kCFStringEncodingUTF16:
      // UTF-16 output never fails and writes no mark; surrogate halves are copied unit by unit.
      AppendUTF16(out, c, kHostBigEndian);
      return true;
    case kCFStringEncodingUTF16BE:
      AppendUTF16(out, c, true);
      return true;
    case kCFStringEncodingUTF16LE:
      AppendUTF16(out, c, false);
      return true;
    default:
      return false;
  }
}

// Encoding is all or nothing: on failure it returns false and out keeps the bytes written before
// the failing character.
bool OxaCFEncode(std::u16string_view text, CFStringEncoding encoding, std::string &out) {
  out.clear();
  size_t consumed = 0;
  for (size_t i = 0; i < text.size(); i += consumed) {
    if (!EncodeOne(text, i, encoding, out, consumed)) return false;
  }
  return true;
}

// The converter that CFStringGetBytes needs: stops at the buffer's end or at
// a character that does not fit (unless lossByte stands in for it).
CFIndex OxaCFEncodeInto(std::u16string_view text, CFStringEncoding encoding, UInt8 lossByte, bool addMark,
                        UInt8 *buffer, CFIndex maxBufLen, CFIndex *usedBufLen) {
  // used counts bytes written, or bytes that would be written when buffer is null, so a null
  // buffer measures the needed length without a limit.
  CFIndex used = 0;
  auto emit = [&](const std::string &bytes) {
    // A piece that would overflow is not written at all, so multibyte characters are never split
    // at the end of the buffer.
    if (buffer != nullptr && used + static_cast<CFIndex>(bytes.size()) > maxBufLen) return false;
    if (buffer != nullptr) std::copy(bytes.begin(), bytes.end(), buffer + used);
    used += static_cast<CFIndex>(bytes.size());
    return true;
  };
  size_t i = 0;
  // Only generic UTF-16 gets a mark, in host byte order; if even the mark does not fit, nothing is
  // converted.
  if (addMark && encoding == kCFStringEncodingUTF16) {
    std::string mark;
    AppendUTF16(mark, 0xFEFF, kHostBigEndian);
    if (!emit(mark)) {
      if (usedBufLen) *usedBufLen = 0;
      return 0;
    }
  }
  size_t consumed = 0;
  for (; i < text.size(); i += consumed) {
    std::string piece;
    if (!EncodeOne(text, i, encoding, piece, consumed)) {
      // With lossByte 0 the conversion stops before the first character that does not fit;
      // otherwise that byte replaces each unit EncodeOne rejects.
      if (lossByte == 0) break;
      piece.assign(1, static_cast<char>(lossByte));
    }
    // Stopping here leaves i at the first character not written, so the caller can resume from it.
    if (!emit(piece)) break;
  }
  if (usedBufLen) *usedBufLen = used;
  // The return value counts UTF-16 units converted, while usedBufLen counts bytes, including any
  // mark.
  return static_cast<CFIndex>(i);
}
