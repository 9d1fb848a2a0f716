/*
 * PMCore.h - the print session.
 *
 * A print session carries the data that the print dialog shares with its
 * plug-ins, by name: for a dialog extension the three tickets, each stored as
 * a CFNumber (kCFNumberSInt32Type) holding the PMTicketRef, under
 * kPMSessionPrintSettingsTicketKey, kPMSessionPageFormatTicketKey and
 * kPMSessionPrinterInfoTicketKey.
 */
#ifndef OXA_PRINTCORE_PMCORE_H
#define OXA_PRINTCORE_PMCORE_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PMDefinitions.h>
#include <PrintCore/PMTicket.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaquePMPrintSession *PMPrintSession;

#define kPMSessionPrintSettingsTicketKey "PMPrintSettingsTicket"
#define kPMSessionPageFormatTicketKey "PMPageFormatTicket"
#define kPMSessionPrinterInfoTicketKey "PMPrinterInfoTicket"

/* A new session with a reference count of 1 and no data. */
OSStatus PMCreateSession(PMPrintSession *printSession);
/* Reference counting of Print Manager objects; PMRelease frees the session,
 * and the data it holds, when the last reference goes. A pointer that is not
 * a live object gives kPMInvalidParameter. */
OSStatus PMRetain(PMObject object);
OSStatus PMRelease(PMObject object);

/* The datum under key (Get rule); kPMKeyNotFound, and *data NULL, when none. */
OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key, CFTypeRef *data);
/* Stores data (retained) under key, replacing what was there. */
OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data);

#ifdef __cplusplus
}
#endif

#endif
