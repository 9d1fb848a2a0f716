// PMSession.cpp - the print session: named data shared by the print dialog
// and its plug-ins, and the tickets the dialog attached to it.

#include "PMTicketStore.h"

#include <PrintCore/OxaPrintTickets.h>
#include <PrintCore/PMCore.h>

#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace oxa::printcore;

// The object behind a PMPrintSession. It starts with one reference, owned by the creator.
struct OpaquePMPrintSession {
  UInt32 refCount = 1;
  // String keys are copied on insert and values are retained, because of the callbacks chosen in
  // PMCreateSession.
  CFRef<CFMutableDictionaryRef> data;
  // Tickets this session holds a reference to, each paired with the key of the session datum that
  // carries its handle. There is one entry per key, because setting a datum detaches any earlier
  // entry under that key.
  std::vector<std::pair<CFRef<CFStringRef>, PMTicketRef>> attachedTickets;

  // Drops the reference to a ticket attached under key, if any.
  void detachTicket(CFStringRef key) {
    // Linear scan that stops at the first match.
    for (auto it = attachedTickets.begin(); it != attachedTickets.end(); ++it)
      if (CFEqual(it->first.get(), key)) {
        PMTicketRelease(it->second);
        attachedTickets.erase(it);
        return;
      }
  }

  // Releases every ticket still attached. The data dictionary goes with its CFRef.
  ~OpaquePMPrintSession() {
    for (auto &attached : attachedTickets) PMTicketRelease(attached.second);
  }
};

namespace {

// Sessions are checked against this set before use, so a stale or foreign
// pointer gives an error instead of a crash.
class SessionRegistry {
 public:
  static SessionRegistry &shared() {
    static SessionRegistry *registry = new SessionRegistry;  // never destroyed: sessions may outlive it
    return *registry;
  }
  void add(PMPrintSession session) {
    std::lock_guard lock(mutex_);
    live_.insert(session);
  }
  // Compares pointers only and never dereferences them, so any address can be tested.
  bool contains(const void *object) {
    std::lock_guard lock(mutex_);
    return live_.count(static_cast<PMPrintSession>(const_cast<void *>(object))) != 0;
  }
  void remove(PMPrintSession session) {
    std::lock_guard lock(mutex_);
    live_.erase(session);
  }

 private:
  std::mutex mutex_;
  std::unordered_set<PMPrintSession> live_;
};

// Returns the object as a session only while it is registered, that is, created and not yet
// released to zero. Otherwise it returns null.
PMPrintSession LiveSession(const void *object) {
  return object != nullptr && SessionRegistry::shared().contains(object)
             ? static_cast<PMPrintSession>(const_cast<void *>(object))
             : nullptr;
}

bool IsString(CFTypeRef value) { return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID(); }

}  // namespace

extern "C" {

// On memory failure the unique_ptr deletes the session before it is registered, and *printSession
// stays null. On success the registry holds the pointer and the caller owns its one reference.
OSStatus PMCreateSession(PMPrintSession *printSession) {
  return Guarded([&]() -> OSStatus {
    if (printSession == nullptr) return kPMInvalidParameter;
    *printSession = nullptr;
    auto session = std::make_unique<OpaquePMPrintSession>();
    session->data.reset(CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks));
    if (!session->data) return memFullErr;
    SessionRegistry::shared().add(session.get());
    *printSession = session.release();
    return kPMNoError;
  });
}

// Only registered sessions are recognized. Any other PMObject gives kPMInvalidParameter.
OSStatus PMRetain(PMObject object) {
  return Guarded([&]() -> OSStatus {
    PMPrintSession session = LiveSession(object);
    if (session == nullptr) return kPMInvalidParameter;
    ++session->refCount;
    return kPMNoError;
  });
}

OSStatus PMRelease(PMObject object) {
  return Guarded([&]() -> OSStatus {
    PMPrintSession session = LiveSession(object);
    if (session == nullptr) return kPMInvalidParameter;
    // The session is unregistered before it is deleted, so later calls with the old pointer fail
    // the lookup instead of reading freed memory.
    if (--session->refCount == 0) {
      SessionRegistry::shared().remove(session);
      delete session;
    }
    return kPMNoError;
  });
}

// The value is not retained for the caller, so it stays valid only while the datum remains in the
// session.
OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key, CFTypeRef *data) {
  return Guarded([&]() -> OSStatus {
    if (data == nullptr) return kPMInvalidParameter;
    *data = nullptr;
    PMPrintSession session = LiveSession(printSession);
    if (session == nullptr) return kPMInvalidPrintSession;
    if (!IsString(key)) return kPMInvalidParameter;
    *data = CFDictionaryGetValue(session->data.get(), key);
    // A missing key gives kPMKeyNotFound with *data null.
    return *data == nullptr ? kPMKeyNotFound : kPMNoError;
  });
}

OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data) {
  return Guarded([&]() -> OSStatus {
    PMPrintSession session = LiveSession(printSession);
    if (session == nullptr) return kPMInvalidPrintSession;
    if (!IsString(key) || data == nullptr) return kPMInvalidParameter;
    // The datum that carried an attached ticket's handle is gone, so the ticket's reference is
    // dropped too.
    CFDictionarySetValue(session->data.get(), key, data);
    session->detachTicket(key);
    return kPMNoError;
  });
}

// Stores the ticket's handle as a 32-bit number under key, for example handle 7 as CFNumber 7. The
// session keeps one reference to the ticket until that datum is replaced or the session is
// destroyed.
OSStatus OxaSessionAttachTicket(PMPrintSession printSession, CFStringRef key, PMTicketRef ticket) {
  return Guarded([&]() -> OSStatus {
    PMPrintSession session = LiveSession(printSession);
    if (session == nullptr) return kPMInvalidPrintSession;
    if (!IsString(key)) return kPMInvalidParameter;
    // Ticket handles stay below 2^31, so this cast gives a positive number.
    auto handle = static_cast<SInt32>(ticket);
    auto number = CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &handle));
    auto keyCopy = CFRef<CFStringRef>::adopt(CFStringCreateCopy(nullptr, key));
    if (!number || !keyCopy) return memFullErr;
    // Reserving first means the emplace_back below cannot throw after the ticket has been retained
    // and the datum set.
    session->attachedTickets.reserve(session->attachedTickets.size() + 1);
    // Retained before the datum is replaced: attaching the ticket that is
    // already attached must not let it die in between.
    OSStatus status = PMTicketRetain(ticket);
    if (status != kPMNoError) return status;
    // Goes through the public setter, which detaches whatever ticket was attached under key,
    // possibly this very one.
    status = PMSessionSetDataInSession(session, key, number.get());
    if (status != kPMNoError) {
      PMTicketRelease(ticket);
      return status;
    }
    session->attachedTickets.emplace_back(std::move(keyCopy), ticket);
    return kPMNoError;
  });
}

}  // extern "C"
