/*
 * PDEEvents.h - the installed-handler record that every pane uses, the
 * handlers of the tab control, the Print button and the custom media type
 * tab.
 */
#ifndef PDE_EVENTS_H
#define PDE_EVENTS_H

#include <Carbon/Carbon.h>

typedef struct OxaContextBlock OxaContextBlock;
typedef OxaContextBlock *OxaContext;
typedef struct OxaCustomContextBlock OxaCustomContextBlock;
typedef OxaCustomContextBlock *OxaCustomContext;

/* One installed Carbon event handler; both fields null while none is installed. */
typedef struct OxaEventHandler {
  EventHandlerRef handlerRef;
  EventHandlerUPP handlerUPP;
} OxaEventHandler;

/* The Print button's handler, and whether the user pressed Print. */
typedef struct SyncEventHandlers {
  OxaEventHandler printButton;
  Boolean printButtonPressed;
} SyncEventHandlers;

/* What the custom media type tab installs while the pane is open. */
typedef struct CustomMediaTypeEventHandlers {
  OxaEventHandler edit;
  ControlKeyFilterUPP editKeyStroke;
  ControlEditTextValidationUPP editCutPaste;
  OxaEventHandler add;
  OxaEventHandler modify;
  OxaEventHandler remove;
  OxaEventHandler list;
} CustomMediaTypeEventHandlers;

OSStatus InstallEventHandlersForTabControl(OxaContext context);
OSStatus RemoveEventHandlersForTabControl(OxaContext context);

/* userPane is the user pane that the print dialog gave the plug-in. */
OSStatus InstallEventHandlersForPrintButton(OxaContext context, ControlRef userPane);
OSStatus RemoveEventHandlersForPrintButton(OxaContext context);

OSStatus InstallEventHandlersForCustomMediaType(OxaContext context);
OSStatus RemoveEventHandlersForCustomMediaType(OxaContext context);

#endif
