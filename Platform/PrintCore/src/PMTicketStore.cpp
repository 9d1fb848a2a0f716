// PMTicketStore.cpp - the ticket handle table, the layout of items in a
// ticket's dictionary, and ticket creation and lifetime.

#include "PMTicketStore.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace oxa::printcore {
namespace {

// One table slot holds the ticket dictionary, retained by the table, and the count of references
// taken by PMTicketRetain and PMTicketRelease. The count starts at 1 for the creator.
struct TicketEntry {
  CFRef<CFMutableDictionaryRef> dict;
  UInt32 refCount = 1;
};

// Handles count up and are not reused while the process has fresh ones, so a
// released handle stays dead; they stay below 2^31 so the 32-bit signed
// number a plug-in reads them as is positive.
class TicketTable {
 public:
  static TicketTable &shared() {
    static TicketTable *table = new TicketTable;  // never destroyed: tickets may outlive static destructors
    return *table;
  }

  PMTicketRef add(CFMutableDictionaryRef dict) {
    std::lock_guard lock(mutex_);
    // The table is full when every handle from 1 to kLastHandle is live. It then returns 0, which
    // is never a real handle and which PMTicketCreate reports as memFullErr.
    if (entries_.size() >= kLastHandle) return 0;
    // Steps on from the last handle issued, wrapping from kLastHandle back to 1 and skipping live
    // handles, so 0 is never issued. With next_ at 0x7FFFFFFF the next candidate is 1, and if 1 is
    // live it is 2.
    do {
      next_ = next_ >= kLastHandle ? 1 : next_ + 1;
    } while (entries_.count(next_) != 0);
    // The table takes its own reference, and the caller keeps its own.
    entries_[next_].dict = CFRef<CFMutableDictionaryRef>::retain(dict);
    return next_;
  }

  // The dictionary is not retained for the caller. It stays valid only until the ticket's last
  // reference is released.
  CFMutableDictionaryRef find(PMTicketRef ticket) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(ticket);
    return it == entries_.end() ? nullptr : it->second.dict.get();
  }

  OSStatus retain(PMTicketRef ticket) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(ticket);
    if (it == entries_.end()) return kPMInvalidTicket;
    ++it->second.refCount;
    return kPMNoError;
  }

  OSStatus release(PMTicketRef ticket) {
    // Declared before the lock_guard, so it is destroyed after the mutex is unlocked. Locals are
    // destroyed in reverse order, which keeps the dictionary's final CFRelease outside the lock.
    CFRef<CFMutableDictionaryRef> dying;  // released after the lock is dropped
    std::lock_guard lock(mutex_);
    auto it = entries_.find(ticket);
    if (it == entries_.end()) return kPMInvalidTicket;
    if (--it->second.refCount == 0) {
      dying = std::move(it->second.dict);
      entries_.erase(it);
    }
    return kPMNoError;
  }

 private:
  // 2^31 - 1, the largest positive 32-bit signed value.
  static constexpr PMTicketRef kLastHandle = 0x7FFFFFFF;
  std::mutex mutex_;
  std::unordered_map<PMTicketRef, TicketEntry> entries_;
  // The handle most recently issued, or 0 before the first one.
  PMTicketRef next_ = 0;
};

// A non-string key gives false rather than being passed to CFStringHasPrefix.
bool HasPrefix(CFStringRef key, CFStringRef prefix) {
  return key != nullptr && CFGetTypeID(key) == CFStringGetTypeID() && CFStringHasPrefix(key, prefix);
}

bool IsOfType(CFTypeRef value, CFTypeID type) { return value != nullptr && CFGetTypeID(value) == type; }

// The dictionary at element 0 of an item's item array, or nullptr.
CFDictionaryRef ItemNode(CFDictionaryRef ticketDict, CFStringRef key) {
  // An item is stored as ticketDict[key] = {creator, item array: [{key: value, client, state
  // flag}, ...]}, as StoreItem writes it. Only element 0 is read. Reserved keys and any deviation
  // from this shape give nullptr.
  if (IsReservedKey(key)) return nullptr;
  auto wrapper = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticketDict, key));
  if (!IsOfType(wrapper, CFDictionaryGetTypeID())) return nullptr;
  auto items = static_cast<CFArrayRef>(CFDictionaryGetValue(wrapper, CFSTR(kPMTicketItemArrayKey)));
  if (!IsOfType(items, CFArrayGetTypeID()) || CFArrayGetCount(items) < 1) return nullptr;
  auto node = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, 0));
  return IsOfType(node, CFDictionaryGetTypeID()) ? node : nullptr;
}

// The top-level dictionary is depth 0, and a sub-ticket key found at depth 4 is rejected, so at
// most five levels of dictionaries pass.
constexpr int kMaxSubTicketDepth = 4;

// Checks only that keys and values are strings, so an empty dictionary passes.
bool IsStringDictionary(CFDictionaryRef dict) {
  CFIndex count = CFDictionaryGetCount(dict);
  std::vector<const void *> keys(count), values(count);
  CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i)
    if (!IsOfType(keys[i], CFStringGetTypeID()) || !IsOfType(values[i], CFStringGetTypeID())) return false;
  return true;
}

// Checks that a dictionary taken from outside has the ticket layout. It must have a known type, a
// string type and API version, a Boolean private lock, a PPD dictionary of strings, valid nested
// sub-tickets, and a well-formed item under every other key. The first problem found is returned.
OSStatus ValidateAtDepth(CFDictionaryRef dict, int depth) {
  if (!IsOfType(dict, CFDictionaryGetTypeID())) return kPMXMLParseError;
  auto type = static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR(kPMTicketTypeKey)));
  if (!IsOfType(type, CFStringGetTypeID())) return kPMXMLParseError;
  // An unknown type gives kPMTicketTypeNotFound rather than a parse error.
  if (!IsKnownTicketType(type)) return kPMTicketTypeNotFound;

  CFIndex count = CFDictionaryGetCount(dict);
  std::vector<const void *> keys(count), values(count);
  CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    auto key = static_cast<CFStringRef>(keys[i]);
    CFTypeRef value = values[i];
    if (!IsOfType(key, CFStringGetTypeID())) return kPMXMLParseError;
    if (IsSubTicketKey(key)) {
      // Stops the recursion, so deeply nested input cannot exhaust the stack.
      if (depth >= kMaxSubTicketDepth) return kPMXMLParseError;
      // The cast is not trusted: the recursive call first checks that the value is a dictionary.
      OSStatus status = ValidateAtDepth(static_cast<CFDictionaryRef>(value), depth + 1);
      if (status != kPMNoError) return status;
    } else if (CFEqual(key, CFSTR(kPMTicketTypeKey)) || CFEqual(key, CFSTR(kPMTicketAPIVersionKey))) {
      if (!IsOfType(value, CFStringGetTypeID())) return kPMXMLParseError;
    } else if (CFEqual(key, CFSTR(kPMTicketPrivateLockKey))) {
      if (!IsOfType(value, CFBooleanGetTypeID())) return kPMXMLParseError;
    } else if (CFEqual(key, CFSTR(kPMPPDDictKey))) {
      if (!IsOfType(value, CFDictionaryGetTypeID()) || !IsStringDictionary(static_cast<CFDictionaryRef>(value)))
        return kPMXMLParseError;
    } else if (IsReservedKey(key)) {
      // Any other key with a reserved prefix is refused.
      return kPMXMLParseError;
    } else {
      // An item must have the wrapper layout and hold a value under its own key in element 0.
      CFDictionaryRef node = ItemNode(dict, key);
      if (node == nullptr || CFDictionaryGetValue(node, key) == nullptr) return kPMXMLParseError;
    }
  }
  return kPMNoError;
}

}  // namespace

// Null for any handle that is not live.
CFMutableDictionaryRef TicketDictionary(PMTicketRef ticket) { return TicketTable::shared().find(ticket); }

// Returns 0 when every handle is in use.
PMTicketRef RegisterTicket(CFMutableDictionaryRef dict) { return TicketTable::shared().add(dict); }

// Exact CFEqual comparison against the four ticket types.
bool IsKnownTicketType(CFStringRef ticketType) {
  for (CFStringRef known : {CFSTR(kPMPrintSettingsTicket), CFSTR(kPMPageFormatTicket), CFSTR(kPMPrinterInfoTicket),
                            CFSTR(kPMPaperInfoTicket)})
    if (CFEqual(ticketType, known)) return true;
  return false;
}

bool IsSubTicketKey(CFStringRef key) { return HasPrefix(key, CFSTR("com.apple.print.subTicket.")); }

// Covers the ticket-private prefix and the sub-ticket prefix. Both are kept out of item keys.
bool IsReservedKey(CFStringRef key) { return HasPrefix(key, CFSTR("com.apple.print.ticket.")) || IsSubTicketKey(key); }

// Creates a ticket dictionary holding the type, API version "00.20" and an unlocked private lock,
// with an empty ref if allocation fails. The type is not checked here.
CFRef<CFMutableDictionaryRef> NewTicketDictionary(CFStringRef ticketType) {
  auto dict = CFRef<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  if (!dict) return dict;
  CFDictionarySetValue(dict.get(), CFSTR(kPMTicketTypeKey), ticketType);
  CFDictionarySetValue(dict.get(), CFSTR(kPMTicketAPIVersionKey), CFSTR("00.20"));
  CFDictionarySetValue(dict.get(), CFSTR(kPMTicketPrivateLockKey), kCFBooleanFalse);
  return dict;
}

CFTypeRef ItemValue(CFDictionaryRef ticketDict, CFStringRef key) {
  CFDictionaryRef node = ItemNode(ticketDict, key);
  return node == nullptr ? nullptr : CFDictionaryGetValue(node, key);
}

// A missing item, or a flag that is missing or not a number, counts as unlocked. Any non-zero flag
// counts as locked.
bool ItemIsLocked(CFDictionaryRef ticketDict, CFStringRef key) {
  CFDictionaryRef node = ItemNode(ticketDict, key);
  if (node == nullptr) return false;
  auto flag = static_cast<CFNumberRef>(CFDictionaryGetValue(node, CFSTR(kPMTicketStateFlagKey)));
  SInt32 state = 0;
  return IsOfType(flag, CFNumberGetTypeID()) && CFNumberGetValue(flag, kCFNumberSInt32Type, &state) && state != 0;
}

// Builds a fresh wrapper and swaps it in under key, dropping any earlier value, client and lock.
// It does not check the existing lock, which callers do first. It returns false only on an
// allocation failure, with ticketDict unchanged.
bool StoreItem(CFMutableDictionaryRef ticketDict, CFStringRef clientID, CFStringRef key, CFTypeRef value,
               bool locked) {
  SInt32 state = locked ? 1 : 0;
  auto flag = CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &state));
  auto node = CFRef<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  auto items = CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  auto wrapper = CFRef<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  if (!flag || !node || !items || !wrapper) return false;
  CFDictionarySetValue(node.get(), key, value);
  CFDictionarySetValue(node.get(), CFSTR(kPMTicketClientKey), clientID);
  CFDictionarySetValue(node.get(), CFSTR(kPMTicketStateFlagKey), flag.get());
  CFArrayAppendValue(items.get(), node.get());
  CFDictionarySetValue(wrapper.get(), CFSTR(kPMTicketCreatorKey), clientID);
  CFDictionarySetValue(wrapper.get(), CFSTR(kPMTicketItemArrayKey), items.get());
  CFDictionarySetValue(ticketDict, key, wrapper.get());
  return true;
}

// The top-level dictionary starts at depth 0.
OSStatus ValidateTicketDictionary(CFDictionaryRef dict) { return ValidateAtDepth(dict, 0); }

}  // namespace oxa::printcore

using namespace oxa::printcore;

// The allocator argument is unused, and all containers use the default one. Print-settings tickets
// get an empty PPD dictionary and page-format tickets an empty paper-info sub-ticket. After
// registering, the local ref is released and the table's own reference keeps the dictionary.
extern "C" OSStatus PMTicketCreate(CFAllocatorRef, CFStringRef ticketType, PMTicketRef *newTicket) {
  return Guarded([&]() -> OSStatus {
    if (newTicket == nullptr) return kPMInvalidParameter;
    *newTicket = 0;
    if (ticketType == nullptr || CFGetTypeID(ticketType) != CFStringGetTypeID()) return kPMInvalidParameter;
    if (!IsKnownTicketType(ticketType)) return kPMTicketTypeNotFound;
    CFRef<CFMutableDictionaryRef> dict = NewTicketDictionary(ticketType);
    if (!dict) return memFullErr;
    if (CFEqual(ticketType, CFSTR(kPMPrintSettingsTicket))) {
      auto ppd = CFRef<CFMutableDictionaryRef>::adopt(
          CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
      if (!ppd) return memFullErr;
      CFDictionarySetValue(dict.get(), CFSTR(kPMPPDDictKey), ppd.get());
    } else if (CFEqual(ticketType, CFSTR(kPMPageFormatTicket))) {
      CFRef<CFMutableDictionaryRef> paperInfo = NewTicketDictionary(CFSTR(kPMPaperInfoTicket));
      if (!paperInfo) return memFullErr;
      CFDictionarySetValue(dict.get(), CFSTR(kPMPaperInfoSubTicketKey), paperInfo.get());
    }
    *newTicket = RegisterTicket(dict.get());
    // A handle of 0 means the table is full.
    return *newTicket == 0 ? memFullErr : noErr;
  });
}

// Gives kPMInvalidTicket for a handle that is not live.
extern "C" OSStatus PMTicketRetain(PMTicketRef ticket) {
  return Guarded([&] { return TicketTable::shared().retain(ticket); });
}

// Releasing the last reference frees the handle. It is not issued again until the counter wraps
// around to it.
extern "C" OSStatus PMTicketRelease(PMTicketRef ticket) {
  return Guarded([&] { return TicketTable::shared().release(ticket); });
}

// The type string is not retained for the caller. *ticketType stays null for a handle that is not
// live.
extern "C" OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef *ticketType) {
  return Guarded([&]() -> OSStatus {
    if (ticketType == nullptr) return kPMInvalidParameter;
    *ticketType = nullptr;
    CFMutableDictionaryRef dict = TicketDictionary(ticket);
    if (dict == nullptr) return kPMInvalidTicket;
    *ticketType = static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR(kPMTicketTypeKey)));
    return kPMNoError;
  });
}
