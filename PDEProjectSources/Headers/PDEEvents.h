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

/* Events the panes' handlers are installed for. */
const EventTypeSpec kTabControlEventList[] = {{kEventClassControl, kEventControlHit}};
const EventTypeSpec kBookletLayoutEventList[] = {{kEventClassControl, kEventControlHit}};
const EventTypeSpec kCustomMediaTypeEditEventList[] = {{kEventClassKeyboard, kEventRawKeyUp}};
const EventTypeSpec kCustomMediaTypeListEventList[] = {{kEventClassControl, kEventControlHit},
                                                       {kEventClassKeyboard, kEventRawKeyUp}};
const EventTypeSpec kCustomMediaTypeButtonsEventList[] = {{kEventClassControl, kEventControlHit}};

/* Character codes that the edit fields' key filters let through. */
enum {
  kBackspace = 8,
  kLeftArrow = 28,
  kRightArrow = 29,
  kUpArrow = 30,
  kDownArrow = 31
};

/* Installs callback on control for the typeEventCount events of typeEvent, with data as user data, and fills
   eventHandler; a failed install leaves the record as it was. */
OSStatus InstallEventHandlerForOxaEventHandler(ControlRef control, OxaEventHandler *eventHandler,
                                               EventHandlerProcPtr callback, ItemCount typeEventCount,
                                               const EventTypeSpec *typeEvent, void *data);
/* Removes what the record holds and empties it; 0 for an empty record, so removing twice is harmless. */
OSStatus RemoveEventHandlerForOxaEventHandler(OxaEventHandler *eventHandler);

/* The tab control shows the chosen tab's pane, hides the others and moves the focus into the pane shown. */
OSStatus InstallEventHandlersForTabControl(OxaContext context);
OSStatus RemoveEventHandlersForTabControl(OxaContext context);

/* Records a press of the dialog's Print button in eventHandlers.sync before the dialog prints, so that the
   synchronisation it runs then is the final one. userPane is the user pane that the print dialog gave the
   plug-in: the Print button is found from it by position. */
OSStatus InstallEventHandlersForPrintButton(OxaContext context, ControlRef userPane);
OSStatus RemoveEventHandlersForPrintButton(OxaContext context);
/* inUserData is the OxaContext. */
OSStatus TabControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef, void *inUserData);
OSStatus PrintButtonControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef,
                                        void *inUserData);

/* The custom media type tab's key filter, validator and handlers: names of 1 to 20 digits, ASCII letters and
   '_', at most 100 of them, none equal (case counts) to another or to one of the PPD's media types. */
OSStatus InstallEventHandlersForCustomMediaType(OxaContext context);
OSStatus RemoveEventHandlersForCustomMediaType(OxaContext context);
OSStatus CustomMediaTypeEditControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef,
                                                void *inUserData);
/* Reaches the pane through customContextGlobal. */
void CustomMediaTypeEditControlTextValidator(ControlRef controlRef);
ControlKeyFilterResult CustomMediaTypeEditControlAlfanumericFilter(ControlRef control, SInt16 *keyCode,
                                                                   SInt16 *charCode, EventModifiers *modifiers);
OSStatus CustomMediaTypeListScrollControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef,
                                                      void *inUserData);
OSStatus CustomMediaTypeAddControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef,
                                               void *inUserData);
OSStatus CustomMediaTypeModifyControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef,
                                                  void *inUserData);
OSStatus CustomMediaTypeRemoveControlEventHandler(EventHandlerCallRef inEventHandlerCallRef, EventRef inEventRef,
                                                  void *inUserData);
/* Both duplicate checks, with the duplicate alert; *boolResult is true when the name is refused. */
OSStatus CheckForDuplicates(OxaCustomContext customContext, CFStringRef editCFString, Boolean *boolResult,
                            Boolean addNewMediaType);

#endif
