// PMTicketStore.h - the ticket handle table and how items are laid out in a
// ticket's dictionary, shared by the Print Manager's sources.
#ifndef OXA_PRINTCORE_PMTICKETSTORE_H
#define OXA_PRINTCORE_PMTICKETSTORE_H

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PMDefinitions.h>
#include <PrintCore/PMTicket.h>

#include <new>

namespace oxa::printcore {

// Runs body and turns an escaping C++ exception into a status, so none
// crosses the C API.
template <typename Body>
OSStatus Guarded(Body &&body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    return memFullErr;
  } catch (...) {
    return kPMGeneralError;
  }
}

// The dictionary of a live ticket (owned by the table), or nullptr for a
// handle that is unknown or released.
CFMutableDictionaryRef TicketDictionary(PMTicketRef ticket);

// Registers dict (retained) as a new ticket with a count of 1; 0 when no
// handle is left.
PMTicketRef RegisterTicket(CFMutableDictionaryRef dict);

// A new, empty ticket dictionary of the given type (Create rule).
CFRef<CFMutableDictionaryRef> NewTicketDictionary(CFStringRef ticketType);

// True for the four ticket types the system knows.
bool IsKnownTicketType(CFStringRef ticketType);

// Keys that belong to the ticket's own layout (kPMTicket..., the PPD
// dictionary) or name a sub-ticket: never items.
bool IsSubTicketKey(CFStringRef key);
bool IsReservedKey(CFStringRef key);

// The value of the item under key, or nullptr when there is none.
CFTypeRef ItemValue(CFDictionaryRef ticketDict, CFStringRef key);
// True when the item under key exists and was set locked.
bool ItemIsLocked(CFDictionaryRef ticketDict, CFStringRef key);
// Stores value under key with its client and lock flag, replacing any
// earlier item (the caller checks the lock first). false when out of memory.
bool StoreItem(CFMutableDictionaryRef ticketDict, CFStringRef clientID, CFStringRef key, CFTypeRef value,
               bool locked);

// Checks that dict is laid out as a ticket (read from a file): kPMNoError,
// kPMTicketTypeNotFound or kPMXMLParseError.
OSStatus ValidateTicketDictionary(CFDictionaryRef dict);

}  // namespace oxa::printcore

#endif
