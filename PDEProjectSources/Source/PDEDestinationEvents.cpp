// The destination tab's handlers, key filters and text validators.

#include "PDEDestinationEvents.h"

// Waiting for the destination pane's work.
OSStatus InstallEventHandlersForDestination(OxaContext /*context*/)
{
  return noErr;
}

// Waiting for the destination pane's work.
OSStatus RemoveEventHandlersForDestination(OxaContext /*context*/)
{
  return noErr;
}
