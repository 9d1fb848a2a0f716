// The printer-specific options pane and its summary.

#include "PDECustom.h"

// Waiting for the pane's work: the interface is not built yet.
OSStatus OxaCreateInterfaceFromNibFile(OxaContext /*inoutContext*/)
{
  return noErr;
}

// Waiting for the pane's work.
OSStatus OxaSetInterfaceControlsFromPPDContext(OxaContext /*inoutContext*/)
{
  return noErr;
}

// Waiting for the pane's work.
OSStatus OxaSetInterfaceControlsForAditionalTabs(OxaContext /*inoutContext*/)
{
  return noErr;
}

// Waiting for the pane's work.
OSStatus OxaAdjustInterfaceControls(OxaContext /*inoutContext*/)
{
  return noErr;
}

// Waiting for the summary's work: the arrays stay empty.
OSStatus OxaGetSummaryText(OxaCustomContext /*inContext*/, CFMutableArrayRef /*outTitleArray*/,
                           CFMutableArrayRef /*outValueArray*/)
{
  return noErr;
}
