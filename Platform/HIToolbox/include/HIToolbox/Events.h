/*
 * Events.h - the old-style event record and the modifier key bits.
 */
#ifndef OXA_HITOOLBOX_EVENTS_H
#define OXA_HITOOLBOX_EVENTS_H

#include <MacTypes.h>
#include <HIToolbox/QuickDraw.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt16 EventKind;
typedef UInt16 EventModifiers;

enum {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5
};

/* Modifier bits, as in EventRecord.modifiers and kEventParamKeyModifiers. */
enum {
  activeFlag = 0x0001,
  btnState = 0x0080,
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000
};

/* Masks of a key event's message: character code and virtual key code. */
enum {
  charCodeMask = 0x000000FF,
  keyCodeMask = 0x0000FF00
};

typedef struct EventRecord {
  EventKind what;
  UInt32 message;
  UInt32 when;
  Point where;
  EventModifiers modifiers;
} EventRecord;

#ifdef __cplusplus
}
#endif

#endif
