/*
 * OxaPrintTickets.h - what the print dialog host does with tickets on the
 * print system's side: make them from a printer description, hand them to a
 * session, and turn the print settings into the job's CUPS options.
 *
 * Texts are UTF-8 C strings. A dialog's session is set up like this:
 *   PMCreateSession(&session);
 *   OxaCreatePrintSettingsTicket(&settings)   (or PMTicketReadXMLFromFile, checking PMTicketGetType)
 *   PMTicketCreate(NULL, CFSTR(kPMPageFormatTicket), &pageFormat);
 *   OxaSetPageFormatPaper(pageFormat, ppdPath, "A4", kPMPortrait);
 *   PMTicketCreate(NULL, CFSTR(kPMPrinterInfoTicket), &printerInfo);
 *   OxaSetPrinterInfo(printerInfo, "Oxa 4860", "Oxa_4860", ppdPath);
 *   OxaSessionAttachTicket(session, CFSTR(kPMSessionPrintSettingsTicketKey), settings);  and the other two
 * and on Print, OxaCopyCUPSOptionsFromTicket(settings, &options) gives the job's options.
 */
#ifndef OXA_PRINTCORE_OXAPRINTTICKETS_H
#define OXA_PRINTCORE_OXAPRINTTICKETS_H

#include <PrintCore/PMCore.h>
#include <PrintCore/PMTicket.h>

#ifdef __cplusplus
extern "C" {
#endif

/* New print settings, as the system makes them: PMCopyCollate true,
 * PMDestinationType kPMDestinationPrinter, an empty PPD dictionary. */
OSStatus OxaCreatePrintSettingsTicket(PMTicketRef *newTicket);

/* Sets the printer info items, locked, as the system does: make and model,
 * the printer's (queue) name, and the PPD file's path as its compiled PPD. */
OSStatus OxaSetPrinterInfo(PMTicketRef printerInfo, const char *makeAndModel, const char *printerName,
                           const char *ppdPath);

/* Sets the page format's orientation (kPMPortrait .. kPMReverseLandscape) and
 * its paper: paper is a page size name of the PPD at ppdPath ("A4"), or
 * "WxH" in points ("595x842", ppdPath may then be NULL). The paper info
 * sub-ticket gets the paper name and the unadjusted paper rectangle
 * {top 0, left 0, bottom H, right W} as Float64 numbers.
 * kPMInvalidParameter for an orientation out of range, a malformed size or a
 * name the PPD does not have; fnfErr when the PPD cannot be read. */
OSStatus OxaSetPageFormatPaper(PMTicketRef pageFormat, const char *ppdPath, const char *paper, SInt32 orientation);

/* Stores ticket in the session under key (kPMSessionPrintSettingsTicketKey...)
 * as a CFNumber, and keeps a reference to the ticket until the session is
 * freed or another datum is set under that key. */
OSStatus OxaSessionAttachTicket(PMPrintSession session, CFStringRef key, PMTicketRef ticket);

/* The print settings as the job's CUPS options, one string that
 * cupsParseOptions reads back exactly (caller frees with free()):
 * - each top-level item whose value is a string, number or Boolean becomes
 *   an option named by its key: numbers get "..n." appended and decimal text
 *   (floating-point values keep a fraction, "595.0"), Booleans get "..b."
 *   and TRUE or FALSE;
 * - each entry of the PPD dictionary becomes Keyword=Option.
 * Items of other types (dictionaries, arrays, data) are not job options.
 * Values are quoted where needed. kPMInvalidParameter, and no string, when a
 * key cannot be an option name (empty, or with spaces, quotes, '=' or
 * control characters) or a text holds a NUL character. */
OSStatus OxaCopyCUPSOptionsFromTicket(PMTicketRef printSettings, char **options);

/* The way back, for tests: parses options with cupsParseOptions and sets each
 * into the ticket (client kPMPrintingManagerClientID, unlocked): a name that
 * is a main keyword of the PPD at ppdPath (NULL: none) goes to the PPD
 * dictionary; "..n." names become numbers (integers as SInt32 when they fit,
 * else SInt64; texts with a fraction or exponent as Float64); "..b." names
 * Booleans; other names strings. kPMInvalidParameter when a number or
 * Boolean text is malformed; the ticket is then unchanged. */
OSStatus OxaSetTicketFromCUPSOptions(PMTicketRef printSettings, const char *options, const char *ppdPath);

#ifdef __cplusplus
}
#endif

#endif
