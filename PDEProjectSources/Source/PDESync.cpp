// Ticket synchronisation of the panes.

#include "PDESync.h"

// Waiting for the synchronisation's work.
OSStatus OxaSyncPaneFromTicket(OxaCustomContext /*customContext*/, PMPrintSession /*session*/)
{
  return noErr;
}

// Waiting for the synchronisation's work.
OSStatus OxaSyncTicketFromPane(OxaCustomContext /*customContext*/, PMPrintSession /*session*/)
{
  return noErr;
}
