/*
 * PDESync.h - moving the panes' state into the print settings ticket, and
 * back.
 *
 * The ticket keeps the user's last choices for a printer in the plug-in's
 * private dictionary, stored at the ticket's top level under the printer's
 * name (printerInfo.ppdDictSync while a synchronisation runs).
 */
#ifndef PDE_SYNC_H
#define PDE_SYNC_H

#include "PDEUtilities.h"

enum {
  kOxaTicketErr = -30879,       /* no ticket, no PPD dictionary, or an option entry missing */
  kOxaNoPrinterNameErr = -30880, /* no printer name, so no private dictionary */
  kOxaMissingPrivateKeyErr = -30875 /* a key of the private dictionary missing: the pane gets its defaults */
};

/* Both directions, as OxaSync runs them. */
OSStatus OxaSyncPaneFromTicket(OxaCustomContext customContext, PMPrintSession session);
OSStatus OxaSyncTicketFromPane(OxaCustomContext customContext, PMPrintSession session);

/* The printer-specific option controls: from the private dictionary, or one slot to the PPD's default. */
OSStatus OxaSyncPanePPDControlsFromTicket(OxaCustomContext customContext);
OSStatus OxaSyncPanePPDControlsFromTicketSetDefault(OxaCustomContext customContext, SInt32 slot);

/* The booklet and custom media type controls; the defaults writers serve printers without those tabs. */
OSStatus OxaSyncTicketFromPaneBookletControls(OxaCustomContext customContext, PMTicketRef ticket);
OSStatus OxaSyncTicketFromPaneBookletControlsSetDefaults(PMTicketRef ticket);
OSStatus OxaSyncTicketFromPaneCustomMediaTypeControls(OxaCustomContext customContext, PMTicketRef ticket);
OSStatus OxaSyncTicketFromPaneCustomMediaTypeControlsSetDefaults(PMTicketRef ticket);
OSStatus OxaSyncPaneBookletControlsFromTicket(OxaCustomContext customContext);
OSStatus OxaSyncPaneBookletControlsFromTicketSetDefaults(OxaCustomContext customContext);
OSStatus OxaSyncPaneCustomMediaTypeControlsFromTicket(OxaCustomContext customContext);
OSStatus OxaSyncPaneCustomMediaTypeControlsFromTicketSetDefaults(OxaCustomContext customContext);

/* The destination controls and the side file. */
OSStatus OxaSyncTicketFromPaneDestinationControls(OxaCustomContext customContext, PMTicketRef ticket);
OSStatus OxaSyncTicketFromPaneDestinationControlsSetDefaults(OxaCustomContext customContext, PMTicketRef ticket);
OSStatus OxaSyncPaneDestinationControlsFromTicket(OxaCustomContext customContext);
OSStatus OxaSyncPaneDestinationControlsFromTicketSetDefaults(OxaCustomContext customContext);

#endif
