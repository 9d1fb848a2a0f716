/*
 * Toolkit.h - the toolkit's objects and shared machinery (private).
 *
 * Everything runs on one thread. Objects that a handler may dispose of
 * while an event is being dispatched to them (a window closed from its own
 * OK button's hit handler) are only marked dead and unlinked; they are
 * freed when the outermost dispatch or user action has returned, so the
 * code unwinding through them can still test `dead`.
 */
#ifndef OXA_HITOOLBOX_INTERNAL_TOOLKIT_H
#define OXA_HITOOLBOX_INTERNAL_TOOLKIT_H

#include <Carbon/Carbon.h>
#include <HIToolbox/OxaToolkit.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct OxaHandler {
  uint64_t id = 0;
  EventHandlerUPP proc = nullptr;
  std::vector<EventTypeSpec> types;
  void *userData = nullptr;
  /* The target whose stack holds it; only valid while it is installed. */
  OpaqueEventTargetRef *target = nullptr;
  bool removed = false;
  bool Handles(UInt32 eventClass, UInt32 eventKind) const;
};

enum class OxaTargetKind { Control, Window, Application };

struct OpaqueEventTargetRef {
  OxaTargetKind kind = OxaTargetKind::Application;
  void *owner = nullptr;
  /* Most recently installed first. */
  std::vector<std::shared_ptr<OxaHandler>> stack;
};

struct OpaqueEventHandlerCallRef {
  EventTargetRef target;
  const std::vector<std::shared_ptr<OxaHandler>> *stack;
  size_t next;
  bool nextCalled;
};

struct OxaEventParam {
  EventParamType type;
  std::vector<uint8_t> data;
};

struct OpaqueEventRef {
  UInt32 eventClass = 0;
  UInt32 eventKind = 0;
  EventTime when = 0;
  EventAttributes attributes = 0;
  int refCount = 1;
  std::map<EventParamName, OxaEventParam> params;
};

struct OxaMenuItem {
  std::string text; /* Mac Roman */
  bool enabled = true;
  MenuCommand command = 0;
};

struct OpaqueMenuRef {
  MenuID id = 0;
  std::string title;
  std::vector<OxaMenuItem> items;
  int refCount = 1;
};

struct OxaBrowser {
  std::vector<DataBrowserItemID> items; /* list order */
  std::set<DataBrowserItemID> selected;
  DataBrowserCallbacks callbacks{};
  UInt32 scrollTop = 0;
};

struct OpaqueControlRef {
  OxaToolkit::ControlKind kind = OxaToolkit::ControlKind::UserPane;
  WindowRef window = nullptr;
  ControlRef parent = nullptr;
  std::vector<ControlRef> children;
  OpaqueEventTargetRef target;
  Rect bounds{};
  SInt32 value = 0, minimum = 0, maximum = 0;
  std::string title; /* Mac Roman */
  std::string text;  /* Mac Roman: edit fields and static texts */
  std::vector<std::string> tabTitles;
  ControlID id{0, 0};
  std::string name;
  bool visible = true, enabled = true, active = true, dead = false;
  UInt16 hilite = 0;
  SInt32 refCon = 0;
  MenuRef menu = nullptr;
  SInt16 selStart = 0, selEnd = 0;
  ControlKeyFilterUPP keyFilter = nullptr;
  ControlEditTextValidationUPP validator = nullptr;
  std::unique_ptr<OxaBrowser> browser;
  unsigned drawCount = 0;
};

struct OpaqueGrafPtr {
  WindowRef window;
};

struct OpaqueWindowPtr {
  Rect content{}; /* global */
  std::string title; /* Mac Roman */
  WindowClass windowClass = kDocumentWindowClass;
  bool visible = false, dead = false;
  ControlRef root = nullptr;
  ControlRef focus = nullptr;
  ControlFocusPart focusPart = kControlFocusNoPart;
  ControlRef defaultButton = nullptr;
  OpaqueEventTargetRef target;
  OpaqueGrafPtr port{nullptr};
  long refCon = 0;
};

namespace OxaToolkitInternal {

constexpr short kTitleBarHeight = 22;
constexpr short kScreenWidth = 1024, kScreenHeight = 768, kMenuBarHeight = 22;

/* Private event parameters of user actions: the item chosen in a popup or
   the row clicked in a list. */
constexpr EventParamName kOxaParamChosenItem = 0x6F786376; /* 'oxcv' */

/* Keeps dead objects alive until the outermost scope ends. */
class DispatchScope {
public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope &) = delete;
  DispatchScope &operator=(const DispatchScope &) = delete;
};

/* Frees a dead control or window now, or when the outermost scope ends. */
void Bury(ControlRef control);
void Bury(WindowRef window);

/* The live windows, front first. */
std::vector<WindowRef> &Windows();
bool IsLiveWindow(WindowRef window);

/* Controls. */
ControlRef NewControl(WindowRef window, OxaToolkit::ControlKind kind, const Rect *bounds);
void DisposeControlTree(ControlRef control);
void ForEachInTree(ControlRef top, void (*fn)(ControlRef, void *), void *context);
std::vector<ControlRef> TreeInOrder(ControlRef top);
bool Usable(ControlRef control); /* the user can act on it */
bool EffectivelyVisible(ControlRef control);
bool EffectivelyEnabled(ControlRef control);
/* Draws the control (and, with subtree, what it embeds) when it can be seen. */
void DrawIfShown(ControlRef control, bool subtree);
void ClampValue(ControlRef control);
/* Sets the value as a user or code would: clamped, drawn when it changed. */
void ChangeValue(ControlRef control, SInt32 value);
/* Replaces an edit field's or static text's text; the caret goes to the end. */
void ChangeText(ControlRef control, const std::string &macRoman);

/* Events. */
void OrphanHandlers(OpaqueEventTargetRef &target);
OSStatus Dispatch(EventTargetRef target, EventRef event);
/* A new control event with the control as direct object, and optional part. */
EventRef NewControlEvent(UInt32 kind, ControlRef control, ControlPartCode part, bool withPart);
OSStatus SendControlEvent(ControlRef control, UInt32 kind, ControlPartCode part, bool withPart);
OSStatus StandardControlHandler(ControlRef control, EventRef event);
OSStatus StandardWindowHandler(WindowRef window, EventRef event);
/* The window's part of a user click: focus, change, hit. */
OSStatus TrackClick(EventRef clickEvent);
/* An edit field's part of a key: filter, edit, validator. */
OSStatus EditKeyDown(ControlRef edit, EventRef event);
bool TakesFocus(ControlRef control);
/* Replaces an edit field's selection with text, caret after it; then its
   validator runs. */
void ReplaceEditSelection(ControlRef edit, const std::string &macRoman);

/* Data browser. */
void BrowserAssignSelection(ControlRef browser, const std::set<DataBrowserItemID> &selection);
void BrowserNotify(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message);

/* Text. */
short MacRomanWidth(const unsigned char *bytes, size_t count);
std::string FromPascal(ConstStr255Param s);
void ToPascal(const std::string &s, Str255 out);
std::string FromCFString(CFStringRef s, bool *lossless = nullptr);
CFStringRef ToCFString(const std::string &macRoman);

} // namespace OxaToolkitInternal

#endif
