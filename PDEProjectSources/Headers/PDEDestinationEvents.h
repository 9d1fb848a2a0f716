/*
 * PDEDestinationEvents.h - the destination tab's handlers, key filters and
 * text validators, and those of its add window.
 */
#ifndef PDE_DESTINATION_EVENTS_H
#define PDE_DESTINATION_EVENTS_H

#include "PDEEvents.h"

/* What the open add window (user name or address) installed. */
typedef struct AddUserAndAddressEventHandlers {
  ControlKeyFilterUPP editKeyStroke;
  ControlEditTextValidationUPP editCutPaste;
  OxaEventHandler edit;
  OxaEventHandler ok;
  OxaEventHandler cancel;
  Boolean okPressed;     /* Return was typed in the edit field */
  Boolean cancelPressed; /* Escape was typed in the edit field */
} AddUserAndAddressEventHandlers;

typedef struct DestinationEventHandlers {
  ControlKeyFilterUPP jobNameEditKeyStroke;
  ControlEditTextValidationUPP jobNameEditCutPaste;
  ControlKeyFilterUPP messageEditKeyStroke;
  ControlEditTextValidationUPP messageEditCutPaste;
  ControlKeyFilterUPP PINEditKeyStroke;
  ControlEditTextValidationUPP PINEditCutPaste;
  OxaEventHandler delivery;
  OxaEventHandler type;
  OxaEventHandler focusPIN; /* detached at close; nothing is installed in it */
  OxaEventHandler mouseDownWhenInvalidPIN[7];
  OxaEventHandler drawPINEdit;
  OxaEventHandler focusChangedWhenInvalidPIN[70];
  OxaEventHandler drawTypePopup;
  OxaEventHandler addUser;
  OxaEventHandler addAddress;
  OxaEventHandler defaults;
  AddUserAndAddressEventHandlers addWindow;
} DestinationEventHandlers;

OSStatus InstallEventHandlersForDestination(OxaContext context);
OSStatus RemoveEventHandlersForDestination(OxaContext context);

#endif
