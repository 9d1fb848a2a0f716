/*
 * PMDefinitions.h - result codes and constants of the Print Manager.
 *
 * Every Print Manager call returns an OSStatus: noErr (0) on success, one of
 * the codes below on failure. No call throws.
 */
#ifndef OXA_PRINTCORE_PMDEFINITIONS_H
#define OXA_PRINTCORE_PMDEFINITIONS_H

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Any Print Manager object that PMRetain and PMRelease accept (a print session). */
typedef const void *PMObject;

enum {
  kPMNoError = noErr,
  kPMGeneralError = -30870,
  kPMInvalidParameter = paramErr,  /* a NULL pointer, or a key or value that cannot be used */
  kPMInvalidPrintSession = -30879, /* not a live print session */
  kPMInvalidTicket = -30890,       /* a ticket reference that is unknown or already released */
  kPMTicketTypeNotFound = -30891,  /* a ticket type other than the four the system knows */
  kPMItemIsLocked = -30897,        /* the item was set locked and cannot be changed */
  kPMKeyNotFound = -30900,         /* no item (or session datum) under that key */
  kPMUnknownDataType = -30902,     /* the item holds another type than the one asked for */
  kPMInvalidIndex = -30903,        /* a node index other than kPMTopLevel */
  kPMXMLParseError = -30904,       /* a ticket file that is not a ticket in XML form */
  kPMInvalidPDEContext = -9530     /* a dialog extension's context that is missing or unusable */
};

/* The node index of the items at the top of a ticket. */
enum { kPMTopLevel = 0 };

/* "com.apple.print.PageFormat.PMOrientation" values. */
enum {
  kPMPortrait = 1,
  kPMLandscape = 2,
  kPMReversePortrait = 3,
  kPMReverseLandscape = 4
};

/* "com.apple.print.PrintSettings.PMDestinationType" values. */
enum {
  kPMDestinationPrinter = 1,
  kPMDestinationFile = 2,
  kPMDestinationFax = 3,
  kPMDestinationPreview = 4
};

#ifdef __cplusplus
}
#endif

#endif
