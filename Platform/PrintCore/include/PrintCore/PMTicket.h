/*
 * PMTicket.h - job tickets: print settings, page format and printer info.
 *
 * A ticket is a dictionary of items. Each item has a key, a value (any
 * property-list object), the identifier of the client that set it and a lock
 * flag: an item set locked cannot be changed afterwards (kPMItemIsLocked).
 * Getters follow the Get rule: the value belongs to the ticket and stays valid
 * until the item is set again or the ticket is released; a dictionary value
 * is the very object that was set, so a mutable one may be changed in place.
 *
 * A PMTicketRef is a 32-bit handle, not an address: the print dialog hands it
 * to plug-ins as a CFNumber, and a handle that is unknown or already released
 * gives kPMInvalidTicket on every call. 0 is never a ticket.
 *
 * A page format ticket holds the paper info ticket under
 * kPMPaperInfoSubTicketKey; PMTicketGetItem and PMTicketGetCFDictionary with
 * that key return the sub-ticket's own dictionary, laid out as tickets are
 * stored: each item key maps to a dictionary whose kPMTicketItemArrayKey
 * array holds, at element 0, a dictionary with the key itself and the value.
 * A print settings ticket holds the PPD dictionary (main keyword -> option
 * keyword, both strings), reached with PMTicketGetPPDDict.
 */
#ifndef OXA_PRINTCORE_PMTICKET_H
#define OXA_PRINTCORE_PMTICKET_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PMDefinitions.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 PMTicketRef;

/* Ticket types. */
#define kPMPrintSettingsTicket "com.apple.print.PrintSettingsTicket"
#define kPMPageFormatTicket "com.apple.print.PageFormatTicket"
#define kPMPrinterInfoTicket "com.apple.print.PrinterInfoTicket"
#define kPMPaperInfoTicket "com.apple.print.PaperInfoTicket"

/* How a ticket is laid out as a dictionary (and in its XML file). */
#define kPMTicketTypeKey "com.apple.print.ticket.type"
#define kPMTicketAPIVersionKey "com.apple.print.ticket.APIVersion"
#define kPMTicketPrivateLockKey "com.apple.print.ticket.privateLock"
#define kPMTicketCreatorKey "com.apple.print.ticket.creator"
#define kPMTicketItemArrayKey "com.apple.print.ticket.itemArray"
#define kPMTicketClientKey "com.apple.print.ticket.client"
#define kPMTicketStateFlagKey "com.apple.print.ticket.stateFlag"
#define kPMPPDDictKey "com.apple.print.ticket.PPDDict"
#define kPMPaperInfoSubTicketKey "com.apple.print.subTicket.paper_info_ticket"

/* Items the system sets. */
#define kPMMakeAndModelNameKey "com.apple.print.PrinterInfo.PMMakeAndModelName"
#define kPMPrinterNameKey "com.apple.print.cplPrinterName"
#define kPMCompiledPPDKey "com.apple.print.PrinterInfo.PMCompiledPPD"
#define kPMOrientationKey "com.apple.print.PageFormat.PMOrientation"
#define kPMPaperNameKey "com.apple.print.PaperInfo.PMPaperName"
#define kPMUnadjustedPaperRectKey "com.apple.print.PaperInfo.PMUnadjustedPaperRect"
#define kPMCopyCollateKey "com.apple.print.PrintSettings.PMCopyCollate"
#define kPMDestinationTypeKey "com.apple.print.PrintSettings.PMDestinationType"

/* The client identifier of items the print system itself sets. */
#define kPMPrintingManagerClientID "com.apple.printingmanager"

/* Creation and lifetime. A new ticket has a reference count of 1. A print
 * settings ticket starts with an empty PPD dictionary, a page format ticket
 * with an empty paper info sub-ticket. */
OSStatus PMTicketCreate(CFAllocatorRef allocator, CFStringRef ticketType, PMTicketRef *newTicket);
OSStatus PMTicketRetain(PMTicketRef ticket);
/* Drops one reference; the handle is dead once the last one goes. */
OSStatus PMTicketRelease(PMTicketRef ticket);
/* The ticket's type (Get rule). */
OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef *ticketType);

/* Reading items. nodeIndex1 and nodeIndex2 must be kPMTopLevel. With a NULL
 * item pointer PMTicketGetItem only tells whether the item exists. On any
 * failure *item is set to NULL: kPMKeyNotFound for a missing item,
 * kPMUnknownDataType when the item holds another type. */
OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFTypeRef *item);
OSStatus PMTicketGetCFNumber(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                             CFNumberRef *item);
OSStatus PMTicketGetCFBoolean(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                              CFBooleanRef *item);
OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                 CFDictionaryRef *item);
/* The print settings ticket's PPD dictionary, to be changed in place. */
OSStatus PMTicketGetPPDDict(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFMutableDictionaryRef *dict);

/* Setting items at the top level. The ticket retains the value (a mutable
 * dictionary stays shared with the caller). The keys kPMTicket..., kPMPPDDictKey
 * and those of sub-tickets are the ticket's own and refused
 * (kPMInvalidParameter), as is a value of the wrong type. */
OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked);
OSStatus PMTicketSetCFNumber(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFNumberRef item,
                             Boolean locked);
OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFStringRef item,
                             Boolean locked);
OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, Boolean value, Boolean locked);
OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDictionaryRef item,
                                 Boolean locked);
/* Stores any property-list value as it is: plug-ins keep strings and numbers
 * through this call as well as data. */
OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked);

/* The whole ticket as an XML property list, and back. A ticket made from XML
 * is new (count 1) and holds mutable copies of the file's containers. */
OSStatus PMTicketToXML(PMTicketRef ticket, CFDataRef *xmlData);
OSStatus PMXMLToTicket(CFAllocatorRef allocator, CFDataRef xmlData, PMTicketRef *newTicket);
/* Writes the file through a temporary file in the same directory renamed into
 * place, so a failure leaves the old file whole and a symbolic link at path
 * is replaced rather than followed. */
OSStatus PMTicketWriteXMLToFile(PMTicketRef ticket, const char *path);
/* fnfErr when the file does not exist, ioErr when it cannot be read,
 * kPMXMLParseError when it is not a ticket. */
OSStatus PMTicketReadXMLFromFile(CFAllocatorRef allocator, const char *path, PMTicketRef *newTicket);

#ifdef __cplusplus
}
#endif

#endif
