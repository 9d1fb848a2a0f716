// Handlers of the tab control, the Print button and the custom media type tab.

#include "PDEEvents.h"

// Waiting for the tab control's work.
OSStatus InstallEventHandlersForTabControl(OxaContext /*context*/)
{
  return noErr;
}

// Waiting for the tab control's work.
OSStatus RemoveEventHandlersForTabControl(OxaContext /*context*/)
{
  return noErr;
}

// Waiting for the Print button's work.
OSStatus InstallEventHandlersForPrintButton(OxaContext /*context*/, ControlRef /*userPane*/)
{
  return noErr;
}

// Waiting for the Print button's work.
OSStatus RemoveEventHandlersForPrintButton(OxaContext /*context*/)
{
  return noErr;
}

// Waiting for the custom media type pane's work.
OSStatus InstallEventHandlersForCustomMediaType(OxaContext /*context*/)
{
  return noErr;
}

// Waiting for the custom media type pane's work.
OSStatus RemoveEventHandlersForCustomMediaType(OxaContext /*context*/)
{
  return noErr;
}
