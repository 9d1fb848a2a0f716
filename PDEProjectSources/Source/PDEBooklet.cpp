// The booklet group: its controls, the printer's paper sizes and the layout handler.

#include "PDEBooklet.h"

// Waiting for the booklet pane's work: no paper sizes are read yet.
OSStatus SetContextForPaperDimensionFromPPD(OxaContext /*inoutContext*/, PMPrintSession /*inSession*/)
{
  return noErr;
}

// Waiting for the booklet pane's work.
OSStatus InstallEventHandlersForBooklet(OxaContext /*context*/)
{
  return noErr;
}

// Waiting for the booklet pane's work.
OSStatus RemoveEventHandlersForBooklet(OxaContext /*context*/)
{
  return noErr;
}
