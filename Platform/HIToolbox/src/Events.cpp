/*
 * Events.cpp - Carbon events: event objects, handler stacks, dispatch,
 * and the deferred freeing of objects disposed of while events flow.
 */
#include "Toolkit.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace OxaToolkitInternal;

namespace {

// Shared by the whole process. scopeDepth counts the DispatchScopes open on the stack, and the two
// dead lists hold objects disposed of while it was above zero.
struct EventState {
  int scopeDepth = 0;
  std::vector<ControlRef> deadControls;
  std::vector<WindowRef> deadWindows;
  /* Installed handlers by the number that their EventHandlerRef carries;
     numbers are never reused, so a stale reference cannot remove another
     handler. */
  std::map<uint64_t, std::shared_ptr<OxaHandler>> handlers;
  /* Handlers whose target was disposed of and that nobody removed yet. */
  std::set<uint64_t> orphaned;
  // Starts at 1, so no handler reference is ever null.
  uint64_t nextHandlerId = 1;
  // The application target; Standard gives it no default handling.
  OpaqueEventTargetRef application;
};

// A function-local static, built on first use.
EventState &State() {
  static EventState state;
  return state;
}

// The reference is the handler ID carried in a pointer and is never dereferenced; IdOf reverses
// it.
EventHandlerRef RefFor(uint64_t id) {
  return reinterpret_cast<EventHandlerRef>(static_cast<uintptr_t>(id));
}

uint64_t IdOf(EventHandlerRef ref) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ref));
}

OSStatus RunStack(EventTargetRef target, const std::vector<std::shared_ptr<OxaHandler>> &stack, size_t from,
                  EventRef event);

// Runs after every installed handler has passed on the event; application events get
// eventNotHandledErr.
OSStatus Standard(EventTargetRef target, EventRef event) {
  switch (target->kind) {
    case OxaTargetKind::Control:
      return StandardControlHandler(static_cast<ControlRef>(target->owner), event);
    case OxaTargetKind::Window:
      return StandardWindowHandler(static_cast<WindowRef>(target->owner), event);
    case OxaTargetKind::Application:
      break;
  }
  return eventNotHandledErr;
}

// Starts at from: 0 for a new dispatch, or the index after the calling handler for
// CallNextEventHandler. New handlers are inserted at the front, so the most recently installed
// runs first. eventNotHandledErr passes the event on.
OSStatus RunStack(EventTargetRef target, const std::vector<std::shared_ptr<OxaHandler>> &stack, size_t from,
                  EventRef event) {
  for (size_t i = from; i < stack.size(); ++i) {
    const OxaHandler &handler = *stack[i];
    if (handler.removed || !handler.Handles(event->eventClass, event->eventKind)) continue;
    // The call reference lives on this stack frame and is valid only while proc runs; it records
    // where the chain resumes.
    OpaqueEventHandlerCallRef call{target, &stack, i + 1, false};
    OSStatus result = handler.proc(&call, event, handler.userData);
    /* A handler that already ran the rest of the chain through
       CallNextEventHandler ends the dispatch whatever it returns. */
    if (result != eventNotHandledErr || call.nextCalled) return result;
  }
  return Standard(target, event);
}

} // namespace

// Needs an exact match of class and kind against any installed spec; an empty list matches
// nothing.
bool OxaHandler::Handles(UInt32 eventClass, UInt32 eventKind) const {
  return std::any_of(types.begin(), types.end(), [&](const EventTypeSpec &type) {
    return type.eventClass == eventClass && type.eventKind == eventKind;
  });
}

namespace OxaToolkitInternal {

// Scopes nest, and only the outermost one frees anything.
DispatchScope::DispatchScope() {
  ++State().scopeDepth;
}

// The lists are swapped out before deleting, so an object buried during a delete, which is freed
// at once now that the depth is zero, never touches a list being walked.
DispatchScope::~DispatchScope() {
  EventState &state = State();
  if (--state.scopeDepth > 0) return;
  std::vector<ControlRef> controls;
  std::vector<WindowRef> windows;
  controls.swap(state.deadControls);
  windows.swap(state.deadWindows);
  for (ControlRef control : controls) delete control;
  for (WindowRef window : windows) delete window;
}

// While any dispatch or callback is running, deletion is postponed so pointers further up the call
// stack stay valid.
void Bury(ControlRef control) {
  if (State().scopeDepth > 0) State().deadControls.push_back(control);
  else delete control;
}

void Bury(WindowRef window) {
  if (State().scopeDepth > 0) State().deadWindows.push_back(window);
  else delete window;
}

// Called when a target goes away. The removed flag makes stack copies still running skip these
// handlers, whose shared pointers keep them alive. Each ID moves from the live map to the orphaned
// set, so one later RemoveEventHandler on it still returns noErr.
void OrphanHandlers(OpaqueEventTargetRef &target) {
  EventState &state = State();
  for (const auto &handler : target.stack) {
    handler->removed = true;
    state.handlers.erase(handler->id);
    state.orphaned.insert(handler->id);
  }
  target.stack.clear();
}

// The scope keeps a target disposed of by its own handler alive until the walk ends.
OSStatus Dispatch(EventTargetRef target, EventRef event) {
  DispatchScope scope;
  /* The stack is copied so that handlers may install or remove handlers
     on this target while it runs; removed ones are skipped by their flag. */
  const std::vector<std::shared_ptr<OxaHandler>> stack = target->stack;
  return RunStack(target, stack, 0, event);
}

// Returns null if the event cannot be created; the caller owns the event and must release it.
EventRef NewControlEvent(UInt32 kind, ControlRef control, ControlPartCode part, bool withPart) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kind, GetCurrentEventTime(), kEventAttributeNone, &event) != noErr)
    return nullptr;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof(ControlRef), &control);
  if (withPart) SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof(part), &part);
  return event;
}

// Dispatches and releases the event, returning the handler chain's result, or memFullErr when
// creation fails.
OSStatus SendControlEvent(ControlRef control, UInt32 kind, ControlPartCode part, bool withPart) {
  EventRef event = NewControlEvent(kind, control, part, withPart);
  if (event == nullptr) return memFullErr;
  OSStatus status = Dispatch(&control->target, event);
  ReleaseEvent(event);
  return status;
}

} // namespace OxaToolkitInternal

namespace OxaToolkit {

// Handlers flagged removed are not counted.
size_t HandlerCount(EventTargetRef target) {
  if (target == nullptr) return 0;
  return static_cast<size_t>(std::count_if(target->stack.begin(), target->stack.end(),
                                           [](const auto &handler) { return !handler->removed; }));
}

// Counts live handlers only; orphaned IDs are kept apart.
size_t InstalledHandlerCount() {
  return State().handlers.size();
}

} // namespace OxaToolkit

extern "C" {

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine) {
  return userRoutine;
}

void DisposeEventHandlerUPP(EventHandlerUPP) {}

// The allocator is ignored, and allocation failure leaves outEvent null and returns memFullErr.
OSStatus CreateEvent(CFAllocatorRef, UInt32 inClassID, UInt32 inKind, EventTime inWhen, EventAttributes inAttributes,
                     EventRef *outEvent) {
  if (outEvent == nullptr) return paramErr;
  try {
    EventRef event = new OpaqueEventRef;
    event->eventClass = inClassID;
    event->eventKind = inKind;
    event->when = inWhen;
    event->attributes = inAttributes;
    *outEvent = event;
    return noErr;
  } catch (...) {
    *outEvent = nullptr;
    return memFullErr;
  }
}

EventRef RetainEvent(EventRef inEvent) {
  if (inEvent != nullptr) ++inEvent->refCount;
  return inEvent;
}

// The event is deleted when its last reference is released; null is ignored.
void ReleaseEvent(EventRef inEvent) {
  if (inEvent != nullptr && --inEvent->refCount == 0) delete inEvent;
}

UInt32 GetEventClass(EventRef inEvent) {
  return inEvent ? inEvent->eventClass : 0;
}

UInt32 GetEventKind(EventRef inEvent) {
  return inEvent ? inEvent->eventKind : 0;
}

EventTime GetEventTime(EventRef inEvent) {
  return inEvent ? inEvent->when : 0;
}

// Seconds as a double since the steady clock's epoch, which is not wall-clock time.
EventTime GetCurrentEventTime(void) {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A parameter of the same name is replaced; the bytes are copied, so inDataPtr need not outlive
// the call.
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, ByteCount inSize,
                           const void *inDataPtr) {
  if (inEvent == nullptr || (inSize > 0 && inDataPtr == nullptr)) return paramErr;
  try {
    const auto *bytes = static_cast<const uint8_t *>(inDataPtr);
    inEvent->params[inName] = OxaEventParam{inType, std::vector<uint8_t>(bytes, bytes + inSize)};
    return noErr;
  } catch (...) {
    return memFullErr;
  }
}

// The wildcard or the stored type returns the bytes as stored. The only conversions are between
// QuickDraw and HIToolbox points: HIPoint (12.7, 30.2) becomes Point v 30, h 12, truncated, since
// Point holds v before h. Any other mismatch fails with errAECoercionFail.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType *outActualType, ByteCount inBufferSize, ByteCount *outActualSize,
                           void *ioBuffer) {
  if (inEvent == nullptr) return paramErr;
  auto found = inEvent->params.find(inName);
  if (found == inEvent->params.end()) return eventParameterNotFoundErr;
  const OxaEventParam &param = found->second;
  std::vector<uint8_t> converted;
  const std::vector<uint8_t> *data = &param.data;
  EventParamType type = param.type;
  if (inDesiredType != typeWildCard && inDesiredType != param.type) {
    if (inDesiredType == typeQDPoint && param.type == typeHIPoint && param.data.size() == sizeof(HIPoint)) {
      HIPoint hp;
      std::memcpy(&hp, param.data.data(), sizeof hp);
      Point qp{static_cast<short>(hp.y), static_cast<short>(hp.x)};
      converted.assign(reinterpret_cast<uint8_t *>(&qp), reinterpret_cast<uint8_t *>(&qp) + sizeof qp);
    } else if (inDesiredType == typeHIPoint && param.type == typeQDPoint && param.data.size() == sizeof(Point)) {
      Point qp;
      std::memcpy(&qp, param.data.data(), sizeof qp);
      HIPoint hp{static_cast<float>(qp.h), static_cast<float>(qp.v)};
      converted.assign(reinterpret_cast<uint8_t *>(&hp), reinterpret_cast<uint8_t *>(&hp) + sizeof hp);
    } else {
      return errAECoercionFail;
    }
    data = &converted;
    type = inDesiredType;
  }
  // The actual size is the full size even when the copy below is cut to the buffer, so a caller
  // can detect truncation.
  if (outActualType) *outActualType = type;
  if (outActualSize) *outActualSize = data->size();
  if (ioBuffer != nullptr && inBufferSize > 0 && !data->empty())
    std::memcpy(ioBuffer, data->data(), std::min<size_t>(inBufferSize, data->size()));
  return noErr;
}

// The record is cleared first and returns false for unsupported events. The time becomes sixtieths
// of a second, so 2.5 seconds gives 150.
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord *outEvent) {
  if (outEvent == nullptr) return false;
  *outEvent = EventRecord{};
  if (inEvent == nullptr) return false;
  outEvent->when = static_cast<UInt32>(inEvent->when * 60.0);
  UInt32 modifiers = 0;
  // Results are ignored: a missing modifier or location parameter leaves its zero default.
  GetEventParameter(inEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
  outEvent->modifiers = static_cast<EventModifiers>(modifiers);
  Point where{0, 0};
  GetEventParameter(inEvent, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
  outEvent->where = where;
  if (inEvent->eventClass == kEventClassKeyboard) {
    char character = 0;
    UInt32 keyCode = 0;
    GetEventParameter(inEvent, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
    GetEventParameter(inEvent, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    // Puts the key code in bits 8 to 15 and the character in the low byte; key code 5 with 'a'
    // (0x61) gives 0x0561.
    outEvent->message = ((keyCode & 0xFF) << 8) | static_cast<unsigned char>(character);
    switch (inEvent->eventKind) {
      case kEventRawKeyDown: outEvent->what = keyDown; return true;
      case kEventRawKeyRepeat: outEvent->what = autoKey; return true;
      case kEventRawKeyUp: outEvent->what = keyUp; return true;
      default: break;
    }
  } else if (inEvent->eventClass == kEventClassMouse) {
    if (inEvent->eventKind == kEventMouseDown || inEvent->eventKind == kEventMouseUp) {
      outEvent->what = inEvent->eventKind == kEventMouseDown ? mouseDown : mouseUp;
      return true;
    }
  } else if (inEvent->eventClass == kEventClassControl) {
    /* A click or hit comes from the mouse: it reads as a mouse-down. */
    if (inEvent->eventKind == kEventControlClick || inEvent->eventKind == kEventControlHit) {
      outEvent->what = mouseDown;
      return true;
    }
  }
  *outEvent = EventRecord{};
  return false;
}

// Targets live inside their window or control and share its lifetime.
EventTargetRef GetControlEventTarget(ControlRef inControl) {
  return inControl ? &inControl->target : nullptr;
}

EventTargetRef GetWindowEventTarget(WindowRef inWindow) {
  return inWindow ? &inWindow->target : nullptr;
}

EventTargetRef GetApplicationEventTarget(void) {
  return &State().application;
}

// The type list is copied and may be empty. The handler goes to the front of the stack, so it runs
// before those installed earlier, and into the live map, which the remove and type calls look up.
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec *inList, void *inUserData, EventHandlerRef *outRef) {
  if (inTarget == nullptr || inHandler == nullptr || (inNumTypes > 0 && inList == nullptr)) return paramErr;
  try {
    EventState &state = State();
    auto handler = std::make_shared<OxaHandler>();
    handler->id = state.nextHandlerId++;
    handler->proc = inHandler;
    handler->types.assign(inList, inList + inNumTypes);
    handler->userData = inUserData;
    handler->target = inTarget;
    inTarget->stack.insert(inTarget->stack.begin(), handler);
    state.handlers[handler->id] = handler;
    if (outRef) *outRef = RefFor(handler->id);
    return noErr;
  } catch (...) {
    return memFullErr;
  }
}

// An orphaned ID is removed from the set, so only its first removal returns noErr and a second
// gives paramErr. A live handler is flagged for stack copies still running, then erased from its
// target's stack; the local shared pointer keeps it alive until then.
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
  EventState &state = State();
  uint64_t id = IdOf(inHandlerRef);
  if (state.orphaned.erase(id) > 0) return noErr;
  auto found = state.handlers.find(id);
  if (found == state.handlers.end()) return paramErr;
  std::shared_ptr<OxaHandler> handler = found->second;
  state.handlers.erase(found);
  handler->removed = true;
  auto &stack = handler->target->stack;
  stack.erase(std::remove(stack.begin(), stack.end(), handler), stack.end());
  return noErr;
}

// Appends without checking for duplicates; an orphaned or unknown reference gives paramErr.
OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec *inList) {
  auto found = State().handlers.find(IdOf(inHandlerRef));
  if (found == State().handlers.end() || (inNumTypes > 0 && inList == nullptr)) return paramErr;
  found->second->types.insert(found->second->types.end(), inList, inList + inNumTypes);
  return noErr;
}

// Every spec that matches an entry is removed, duplicates included.
OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec *inList) {
  auto found = State().handlers.find(IdOf(inHandlerRef));
  if (found == State().handlers.end() || (inNumTypes > 0 && inList == nullptr)) return paramErr;
  auto &types = found->second->types;
  for (ItemCount i = 0; i < inNumTypes; ++i) {
    types.erase(std::remove_if(types.begin(), types.end(),
                               [&](const EventTypeSpec &type) {
                                 return type.eventClass == inList[i].eventClass && type.eventKind == inList[i].eventKind;
                               }),
                types.end());
  }
  return noErr;
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget) {
  if (inEvent == nullptr || inTarget == nullptr) return paramErr;
  return Dispatch(inTarget, inEvent);
}

// Flags the call, so the calling RunStack ends the dispatch when this handler returns, then
// resumes the same copied stack at the next handler, reaching the standard handler if none handles
// it.
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent) {
  if (inCallRef == nullptr || inEvent == nullptr) return paramErr;
  inCallRef->nextCalled = true;
  return RunStack(inCallRef->target, *inCallRef->stack, inCallRef->next, inEvent);
}

} // extern "C"
