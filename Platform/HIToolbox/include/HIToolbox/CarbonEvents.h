/*
 * CarbonEvents.h - Carbon events: event objects with typed parameters,
 * targets with stacked handlers, and dispatch.
 *
 * Each target (a control, a window, the application) has a stack of
 * handlers. SendEventToEventTarget calls the most recently installed handler
 * for the event's class and kind first; a handler that returns
 * eventNotHandledErr hands the event to the next one, any other result ends
 * the dispatch with that result. Below the last handler is the target's
 * standard handler (the toolkit's own behaviour). CallNextEventHandler runs
 * the rest of the stack below the caller, standard handler included, and
 * returns its result. A handler may remove itself or others while events
 * flow: a removed handler is never called again, also in dispatches already
 * under way.
 */
#ifndef OXA_HITOOLBOX_CARBONEVENTS_H
#define OXA_HITOOLBOX_CARBONEVENTS_H

#include <MacTypes.h>
#include <CoreFoundation/CFBase.h>
#include <HIToolbox/Events.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueEventRef *EventRef;
typedef struct OpaqueEventTargetRef *EventTargetRef;
typedef struct OpaqueEventHandlerRef *EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef *EventHandlerCallRef;
typedef struct OpaqueWindowPtr *WindowRef;
typedef struct OpaqueControlRef *ControlRef;
typedef struct OpaqueMenuRef *MenuRef;

typedef UInt32 EventParamName;
typedef UInt32 EventParamType;
typedef double EventTime;
typedef UInt32 EventAttributes;
typedef SInt16 ControlPartCode;

typedef struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
} EventTypeSpec;

typedef struct HIPoint {
  float x;
  float y;
} HIPoint;

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void *inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;

enum {
  eventAlreadyPostedErr = -9860,
  eventClassInvalidErr = -9862,
  eventHandlerAlreadyInstalledErr = -9866,
  eventInternalErr = -9868,
  eventKindIncorrectErr = -9869,
  eventParameterNotFoundErr = -9870,
  eventNotHandledErr = -9874,
  errAECoercionFail = -1700
};

enum { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 };

/* Event classes. */
enum {
  kEventClassMouse = 0x6D6F7573,    /* 'mous' */
  kEventClassKeyboard = 0x6B657962, /* 'keyb' */
  kEventClassControl = 0x636E746C,  /* 'cntl' */
  kEventClassWindow = 0x77696E64,   /* 'wind' */
  kEventClassCommand = 0x636D6473   /* 'cmds' */
};

enum {
  kEventMouseDown = 1,
  kEventMouseUp = 2
};

enum {
  kEventRawKeyDown = 1,
  kEventRawKeyRepeat = 2,
  kEventRawKeyUp = 3,
  kEventRawKeyModifiersChanged = 4
};

enum {
  kEventControlHit = 1,
  kEventControlSimulateHit = 2,
  kEventControlHitTest = 3,
  kEventControlDraw = 4,
  kEventControlSetFocusPart = 7,
  kEventControlGetFocusPart = 8,
  kEventControlClick = 13
};

/* Parameter names. */
enum {
  kEventParamDirectObject = 0x2D2D2D2D,     /* '----' */
  kEventParamControlPart = 0x63707274,      /* 'cprt' */
  kEventParamMouseLocation = 0x6D6C6F63,    /* 'mloc' */
  kEventParamKeyModifiers = 0x6B6D6F64,     /* 'kmod' */
  kEventParamKeyCode = 0x6B636F64,          /* 'kcod' */
  kEventParamKeyMacCharCodes = 0x6B636872,  /* 'kchr' */
  kEventParamClickCount = 0x63636E74,       /* 'ccnt' */
  kEventParamMouseButton = 0x6D62746E,      /* 'mbtn' */
  kEventParamWindowRef = 0x77696E64         /* 'wind' */
};

/* Parameter types. */
enum {
  typeWildCard = 0x2A2A2A2A,       /* '****' */
  typeControlRef = 0x6374726C,     /* 'ctrl' */
  typeWindowRef = 0x77696E64,      /* 'wind' */
  typeControlPartCode = 0x63707274,/* 'cprt' */
  typeQDPoint = 0x51447074,        /* 'QDpt' */
  typeHIPoint = 0x68697074,        /* 'hipt' */
  typeUInt32 = 0x6D61676E,         /* 'magn' */
  typeSInt16 = 0x73686F72,         /* 'shor' */
  typeSInt32 = 0x6C6F6E67,         /* 'long' */
  typeChar = 0x54455854,           /* 'TEXT' */
  typeBoolean = 0x626F6F6C,        /* 'bool' */
  typeMouseButton = 0x6D62746E,    /* 'mbtn' */
  typeEventRef = 0x65767266        /* 'evrf' */
};

/* Wrapper procedures are the routines themselves; disposing is a no-op. */
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine);
void DisposeEventHandlerUPP(EventHandlerUPP userUPP);

/* Events. CreateEvent gives a reference that ReleaseEvent must release. */
OSStatus CreateEvent(CFAllocatorRef inAllocator, UInt32 inClassID, UInt32 inKind, EventTime inWhen,
                     EventAttributes inAttributes, EventRef *outEvent);
EventRef RetainEvent(EventRef inEvent);
void ReleaseEvent(EventRef inEvent);
UInt32 GetEventClass(EventRef inEvent);
UInt32 GetEventKind(EventRef inEvent);
EventTime GetEventTime(EventRef inEvent);
/* The current time in seconds, as events carry it. */
EventTime GetCurrentEventTime(void);

/* Stores a copy of inSize bytes under inName, replacing any earlier value. */
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, ByteCount inSize,
                           const void *inDataPtr);
/*
 * 'GetEventParameter()' - copies a parameter of the desired type (or of any
 * type with typeWildCard) into ioBuffer, at most inBufferSize bytes; outSize
 * receives the parameter's full size. eventParameterNotFoundErr when absent;
 * errAECoercionFail when its type differs (a QuickDraw point and an HIPoint
 * are converted into each other).
 */
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType *outActualType, ByteCount inBufferSize, ByteCount *outActualSize,
                           void *ioBuffer);

/*
 * 'ConvertEventRefToEventRecord()' - the old-style record of a keyboard
 * event (keyDown, autoKey, keyUp; message = virtual key << 8 | character),
 * a mouse event, or a control click or hit (mouseDown at the event's mouse
 * location). Other events give a nullEvent record and false.
 */
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord *outEvent);

/* Targets. */
EventTargetRef GetControlEventTarget(ControlRef inControl);
EventTargetRef GetWindowEventTarget(WindowRef inWindow);
EventTargetRef GetApplicationEventTarget(void);

/* Installs on top of the target's stack; outRef may be NULL. */
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec *inList, void *inUserData, EventHandlerRef *outRef);
/* paramErr for a reference that is not installed (never was, or already removed);
   noErr for a handler whose target was disposed of since. */
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec *inList);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec *inList);

#define InstallControlEventHandler(c, h, n, l, u, r) InstallEventHandler(GetControlEventTarget(c), (h), (n), (l), (u), (r))
#define InstallWindowEventHandler(w, h, n, l, u, r) InstallEventHandler(GetWindowEventTarget(w), (h), (n), (l), (u), (r))
#define InstallApplicationEventHandler(h, n, l, u, r) InstallEventHandler(GetApplicationEventTarget(), (h), (n), (l), (u), (r))

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);
/* Runs the handlers below the caller's and the standard handler; only valid
   inside the handler that received inCallRef. */
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);

#ifdef __cplusplus
}
#endif

#endif
