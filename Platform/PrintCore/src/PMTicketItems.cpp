// PMTicketItems.cpp - reading and setting a ticket's top-level items.

#include "PMTicketStore.h"

using namespace oxa::printcore;

namespace {

// Looks up the value under key at the top level of a live ticket: an item's
// value, or a sub-ticket's dictionary. *value is nullptr on every failure.
OSStatus LookUp(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFTypeRef *value) {
  *value = nullptr;
  // Null for any handle the ticket table does not hold.
  CFMutableDictionaryRef dict = TicketDictionary(ticket);
  if (dict == nullptr) return kPMInvalidTicket;
  // Only the top level is supported. Any other node index gives kPMInvalidIndex.
  if (nodeIndex1 != kPMTopLevel || nodeIndex2 != kPMTopLevel) return kPMInvalidIndex;
  if (key == nullptr || CFGetTypeID(key) != CFStringGetTypeID()) return kPMInvalidParameter;
  *value = IsSubTicketKey(key) ? CFDictionaryGetValue(dict, key) : ItemValue(dict, key);
  return *value == nullptr ? kPMKeyNotFound : kPMNoError;
}

// A getter for items of one type; a NULL out pointer only asks whether the item exists.
template <typename Ref>
OSStatus GetTyped(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFTypeID type,
                  Ref *item) {
  // A type of 0 accepts any value.
  return Guarded([&]() -> OSStatus {
    CFTypeRef value = nullptr;
    OSStatus status = LookUp(ticket, nodeIndex1, nodeIndex2, key, &value);
    // A value of the wrong type gives kPMUnknownDataType, and the value is not handed out.
    if (status == kPMNoError && type != 0 && CFGetTypeID(value) != type) status = kPMUnknownDataType;
    // The value is not retained: the ticket owns it, and it lives only as long as the item does.
    if (item != nullptr) *item = status == kPMNoError ? static_cast<Ref>(value) : nullptr;
    return status;
  });
}

// Sets an item after checking the ticket, the key, the value's type (0: any
// property-list value) and the lock of an item already there.
OSStatus SetTyped(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, CFTypeID type,
                  Boolean locked) {
  return Guarded([&]() -> OSStatus {
    CFMutableDictionaryRef dict = TicketDictionary(ticket);
    if (dict == nullptr) return kPMInvalidTicket;
    if (clientID == nullptr || CFGetTypeID(clientID) != CFStringGetTypeID()) return kPMInvalidParameter;
    // Empty keys and reserved keys, meaning the ticket-private and sub-ticket prefixes, are
    // refused, so items cannot overwrite a ticket's own bookkeeping.
    if (key == nullptr || CFGetTypeID(key) != CFStringGetTypeID() || CFStringGetLength(key) == 0 ||
        IsReservedKey(key))
      return kPMInvalidParameter;
    // CFPropertyListIsValid checks, nested contents included, that the value can be written as an
    // XML property list.
    if (item == nullptr || (type != 0 && CFGetTypeID(item) != type) ||
        !CFPropertyListIsValid(item, kCFPropertyListXMLFormat_v1_0))
      return kPMInvalidParameter;
    // A locked item cannot be replaced by any client. A key not yet present counts as unlocked.
    if (ItemIsLocked(dict, key)) return kPMItemIsLocked;
    // StoreItem rebuilds the whole wrapper, so the caller becomes both the item's client and its
    // creator.
    return StoreItem(dict, clientID, key, item, locked != 0) ? noErr : memFullErr;
  });
}

}  // namespace

extern "C" {

// Passes type 0, so a value of any type is returned.
OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFTypeRef *item) {
  return GetTyped(ticket, nodeIndex1, nodeIndex2, key, 0, item);
}

OSStatus PMTicketGetCFNumber(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                             CFNumberRef *item) {
  return GetTyped(ticket, nodeIndex1, nodeIndex2, key, CFNumberGetTypeID(), item);
}

OSStatus PMTicketGetCFBoolean(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                              CFBooleanRef *item) {
  return GetTyped(ticket, nodeIndex1, nodeIndex2, key, CFBooleanGetTypeID(), item);
}

OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                 CFDictionaryRef *item) {
  return GetTyped(ticket, nodeIndex1, nodeIndex2, key, CFDictionaryGetTypeID(), item);
}

// Hands out the ticket's own mutable PPD dictionary, not a copy, so the caller's edits change the
// ticket. PMTicketCreate adds one only to print-settings tickets; for others this gives
// kPMKeyNotFound.
OSStatus PMTicketGetPPDDict(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFMutableDictionaryRef *dict) {
  return Guarded([&]() -> OSStatus {
    if (dict == nullptr) return kPMInvalidParameter;
    *dict = nullptr;
    CFMutableDictionaryRef ticketDict = TicketDictionary(ticket);
    if (ticketDict == nullptr) return kPMInvalidTicket;
    if (nodeIndex1 != kPMTopLevel || nodeIndex2 != kPMTopLevel) return kPMInvalidIndex;
    CFTypeRef ppd = CFDictionaryGetValue(ticketDict, CFSTR(kPMPPDDictKey));
    if (ppd == nullptr) return kPMKeyNotFound;
    // Tickets keep their containers mutable (made here, or read with mutable containers).
    *dict = static_cast<CFMutableDictionaryRef>(const_cast<void *>(ppd));
    return kPMNoError;
  });
}

OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked) {
  return SetTyped(ticket, clientID, key, item, 0, locked);
}

OSStatus PMTicketSetCFNumber(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFNumberRef item,
                             Boolean locked) {
  return SetTyped(ticket, clientID, key, item, CFNumberGetTypeID(), locked);
}

OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFStringRef item,
                             Boolean locked) {
  return SetTyped(ticket, clientID, key, item, CFStringGetTypeID(), locked);
}

OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, Boolean value, Boolean locked) {
  // Maps the Boolean onto the shared kCFBooleanTrue or kCFBooleanFalse.
  return SetTyped(ticket, clientID, key, value ? kCFBooleanTrue : kCFBooleanFalse, CFBooleanGetTypeID(), locked);
}

OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDictionaryRef item,
                                 Boolean locked) {
  return SetTyped(ticket, clientID, key, item, CFDictionaryGetTypeID(), locked);
}

// Passes type 0, so any property-list value is accepted here, not only CFData.
OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked) {
  return SetTyped(ticket, clientID, key, item, 0, locked);
}

}  // extern "C"
