/*
 * PDESync.h - moving the panes' state into the print settings ticket, and
 * back.
 */
#ifndef PDE_SYNC_H
#define PDE_SYNC_H

#include "PDEUtilities.h"

OSStatus OxaSyncPaneFromTicket(OxaCustomContext customContext, PMPrintSession session);
OSStatus OxaSyncTicketFromPane(OxaCustomContext customContext, PMPrintSession session);

#endif
