// OxaCUPSOptions.cpp - the print settings ticket as the job's CUPS options,
// and back.

#include "PMTicketStore.h"

#include <PrintCore/OxaPrintTickets.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <strings.h>
#include <vector>

using namespace oxa::printcore;

namespace {

constexpr std::string_view kNumberSuffix = "..n.";
constexpr std::string_view kBooleanSuffix = "..b.";

// The text as UTF-8; false when it cannot be converted or holds a NUL, which
// no C string of options can carry.
bool ToUTF8(CFTypeRef value, std::string &text) {
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return false;
  auto string = static_cast<CFStringRef>(value);
  CFIndex length = CFStringGetLength(string);
  std::string buffer(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)), '\0');
  CFIndex used = 0;
  CFIndex converted = CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                                       reinterpret_cast<UInt8 *>(buffer.data()),
                                       static_cast<CFIndex>(buffer.size()), &used);
  if (converted != length) return false;
  buffer.resize(static_cast<size_t>(used));
  if (buffer.find('\0') != std::string::npos) return false;
  text = std::move(buffer);
  return true;
}

// cupsParseOptions ends a name at white space or '=', and quotes and
// backslashes in it would not come back as written.
bool IsOptionName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= 0x20 || c == 0x7F || c == '=' || c == '"' || c == '\'' || c == '\\') return false;
  return true;
}

// The value as cupsParseOptions reads it back exactly: plain when it is made
// only of characters with no meaning to the parser, otherwise in double
// quotes with '"' and '\' escaped by a backslash.
std::string QuotedValue(std::string_view value) {
  auto plain = [](unsigned char c) { return std::isalnum(c) || std::strchr("-_.+/:@%", c) != nullptr; };
  if (!value.empty() && std::all_of(value.begin(), value.end(), plain)) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Decimal text: integers as they are; floating-point values in fixed notation
// (the job's reader takes the integer part) and always with a fraction, so
// they read back as floating point.
std::string NumberText(CFNumberRef number) {
  char buffer[512];
  std::to_chars_result result;
  if (CFNumberIsFloatType(number)) {
    double value = 0;
    CFNumberGetValue(number, kCFNumberFloat64Type, &value);
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  } else {
    SInt64 value = 0;
    CFNumberGetValue(number, kCFNumberSInt64Type, &value);
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
  }
  std::string text(buffer, result.ptr);
  if (CFNumberIsFloatType(number) && text.find_first_of(".ni") == std::string::npos) text += ".0";
  return text;
}

// One option of the job per top-level item of a scalar type; false when an
// item cannot be expressed.
bool AppendItemOptions(CFDictionaryRef ticketDict, std::vector<std::pair<std::string, std::string>> &options) {
  CFIndex count = CFDictionaryGetCount(ticketDict);
  std::vector<const void *> keys(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(ticketDict, keys.data(), nullptr);
  for (const void *key : keys) {
    CFTypeRef value = ItemValue(ticketDict, static_cast<CFStringRef>(key));
    if (value == nullptr) continue;  // the ticket's own layout, a sub-ticket
    CFTypeID type = CFGetTypeID(value);
    std::string name, text;
    if (type != CFStringGetTypeID() && type != CFNumberGetTypeID() && type != CFBooleanGetTypeID()) continue;
    if (!ToUTF8(key, name) || !IsOptionName(name)) return false;
    if (type == CFStringGetTypeID()) {
      if (!ToUTF8(value, text)) return false;
    } else if (type == CFNumberGetTypeID()) {
      name += kNumberSuffix;
      text = NumberText(static_cast<CFNumberRef>(value));
    } else {
      name += kBooleanSuffix;
      text = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "TRUE" : "FALSE";
    }
    options.emplace_back(std::move(name), std::move(text));
  }
  return true;
}

bool AppendPPDOptions(CFDictionaryRef ppdDict, std::vector<std::pair<std::string, std::string>> &options) {
  CFIndex count = CFDictionaryGetCount(ppdDict);
  std::vector<const void *> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(ppdDict, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    std::string keyword, option;
    if (!ToUTF8(keys[i], keyword) || !IsOptionName(keyword) || !ToUTF8(values[i], option)) return false;
    options.emplace_back(std::move(keyword), std::move(option));
  }
  return true;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A "..n." value: an integer (SInt32 when it fits, else SInt64) or, with a
// fraction or exponent, a Float64.
CFRef<CFNumberRef> ParseNumber(std::string_view text) {
  const char *begin = text.data(), *end = text.data() + text.size();
  SInt64 integer = 0;
  auto [intEnd, intError] = std::from_chars(begin, end, integer);
  if (!text.empty() && intError == std::errc() && intEnd == end) {
    if (integer >= std::numeric_limits<SInt32>::min() && integer <= std::numeric_limits<SInt32>::max()) {
      auto small = static_cast<SInt32>(integer);
      return CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &small));
    }
    return CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &integer));
  }
  // An integer too large for 64 bits would only come back rounded.
  if (intError == std::errc::result_out_of_range && intEnd == end) return nullptr;
  double real = 0;
  auto [realEnd, realError] = std::from_chars(begin, end, real);
  if (text.empty() || realError != std::errc() || realEnd != end) return nullptr;
  return CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &real));
}

CFRef<CFStringRef> MakeString(std::string_view utf8) {
  return CFRef<CFStringRef>::adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8 *>(utf8.data()),
                                                           static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8,
                                                           false));
}

// One parsed option, ready to be set.
struct Setting {
  bool toPPD = false;
  CFRef<CFStringRef> key;
  CFRef<CFTypeRef> value;
};

// Reads every option into settings; kPMInvalidParameter for one that cannot be set.
OSStatus ReadSettings(int count, const cups_option_t *options, ppd_file_t *ppd, std::vector<Setting> &settings) {
  for (int i = 0; i < count; ++i) {
    std::string_view name = options[i].name, text = options[i].value;
    Setting setting;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppd_option_t *ppdOption = ppd != nullptr ? ppdFindOption(ppd, options[i].name) : nullptr;
#pragma GCC diagnostic pop
    if (ppdOption != nullptr) {
      setting.toPPD = true;
      setting.key = MakeString(ppdOption->keyword);
      setting.value.reset(MakeString(text).leak());
    } else if (EndsWith(name, kNumberSuffix)) {
      name.remove_suffix(kNumberSuffix.size());
      setting.key = MakeString(name);
      setting.value.reset(ParseNumber(text).leak());
    } else if (EndsWith(name, kBooleanSuffix)) {
      name.remove_suffix(kBooleanSuffix.size());
      setting.key = MakeString(name);
      if (strcasecmp(options[i].value, "true") == 0)
        setting.value = CFRef<CFTypeRef>::retain(kCFBooleanTrue);
      else if (strcasecmp(options[i].value, "false") == 0)
        setting.value = CFRef<CFTypeRef>::retain(kCFBooleanFalse);
    } else {
      setting.key = MakeString(name);
      setting.value.reset(MakeString(text).leak());
    }
    if (!setting.key || CFStringGetLength(setting.key.get()) == 0 || !setting.value) return kPMInvalidParameter;
    settings.push_back(std::move(setting));
  }
  return kPMNoError;
}

}  // namespace

extern "C" {

OSStatus OxaCopyCUPSOptionsFromTicket(PMTicketRef printSettings, char **options) {
  return Guarded([&]() -> OSStatus {
    if (options == nullptr) return kPMInvalidParameter;
    *options = nullptr;
    CFMutableDictionaryRef dict = TicketDictionary(printSettings);
    if (dict == nullptr) return kPMInvalidTicket;
    std::vector<std::pair<std::string, std::string>> items, ppdEntries;
    if (!AppendItemOptions(dict, items)) return kPMInvalidParameter;
    auto ppdDict = static_cast<CFDictionaryRef>(CFDictionaryGetValue(dict, CFSTR(kPMPPDDictKey)));
    if (ppdDict != nullptr && !AppendPPDOptions(ppdDict, ppdEntries)) return kPMInvalidParameter;
    // Sorted, so the same settings always give the same text.
    std::sort(items.begin(), items.end());
    std::sort(ppdEntries.begin(), ppdEntries.end());
    std::string text;
    for (const auto *list : {&items, &ppdEntries})
      for (const auto &[name, value] : *list) {
        if (!text.empty()) text += ' ';
        text += name + '=' + QuotedValue(value);
      }
    *options = strdup(text.c_str());
    return *options == nullptr ? memFullErr : noErr;
  });
}

OSStatus OxaSetTicketFromCUPSOptions(PMTicketRef printSettings, const char *options, const char *ppdPath) {
  return Guarded([&]() -> OSStatus {
    CFMutableDictionaryRef dict = TicketDictionary(printSettings);
    if (dict == nullptr) return kPMInvalidTicket;
    if (options == nullptr) return kPMInvalidParameter;
    CFMutableDictionaryRef ppdDict = nullptr;
    OSStatus status = PMTicketGetPPDDict(printSettings, kPMTopLevel, kPMTopLevel, &ppdDict);
    if (status != kPMNoError) return status;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::unique_ptr<ppd_file_t, void (*)(ppd_file_t *)> ppd(ppdPath != nullptr ? ppdOpenFile(ppdPath) : nullptr,
                                                            ppdClose);
#pragma GCC diagnostic pop
    if (ppdPath != nullptr && !ppd) return fnfErr;
    cups_option_t *parsed = nullptr;
    int count = cupsParseOptions(options, 0, &parsed);
    std::vector<Setting> settings;
    try {
      status = ReadSettings(count, parsed, ppd.get(), settings);
    } catch (...) {
      cupsFreeOptions(count, parsed);
      throw;
    }
    cupsFreeOptions(count, parsed);
    if (status != kPMNoError) return status;

    // Nothing changes unless everything can.
    for (const Setting &setting : settings)
      if (!setting.toPPD && (IsReservedKey(setting.key.get()) || ItemIsLocked(dict, setting.key.get())))
        return IsReservedKey(setting.key.get()) ? kPMInvalidParameter : kPMItemIsLocked;
    for (const Setting &setting : settings) {
      if (setting.toPPD)
        CFDictionarySetValue(ppdDict, setting.key.get(), setting.value.get());
      else if (!StoreItem(dict, CFSTR(kPMPrintingManagerClientID), setting.key.get(), setting.value.get(), false))
        return memFullErr;
    }
    return kPMNoError;
  });
}

}  // extern "C"
