/*
 * Windows.cpp - windows, their order, bounds, titles and ports.
 */
#include "Toolkit.h"

#include <algorithm>

using namespace OxaToolkitInternal;

namespace {

// A function-local static holds the port last passed to SetPort. Null means none is set and lets
// EffectivePort fall back to the front window.
GrafPtr &CurrentPort() {
  static GrafPtr port = nullptr;
  return port;
}

/* The port set last, or the front window's when none was set (or its window
   went away), as the dialog keeps its window's port current. */
GrafPtr EffectivePort() {
  if (CurrentPort() != nullptr) return CurrentPort();
  WindowRef front = FrontWindow();
  return front ? &front->port : nullptr;
}

// The structure is the content rect extended upward by the title bar height. The other three sides
// have no frame.
Rect StructureOf(WindowRef window) {
  Rect r = window->content;
  r.top = static_cast<short>(r.top - kTitleBarHeight);
  return r;
}

// Windows() is ordered front to back, index 0 frontmost. A window not in the list is left alone.
void MoveToFront(WindowRef window) {
  auto &windows = Windows();
  auto found = std::find(windows.begin(), windows.end(), window);
  if (found == windows.end()) return;
  windows.erase(found);
  windows.insert(windows.begin(), window);
}

// The root control's bounds are local: origin (0,0) with the content's size. For example, content
// (left 50, top 100, right 450, bottom 400) gives a root of (0,0,400,300).
void ResizeRoot(WindowRef window) {
  if (window->root == nullptr) return;
  SetRect(&window->root->bounds, 0, 0, static_cast<short>(window->content.right - window->content.left),
          static_cast<short>(window->content.bottom - window->content.top));
}

/* Moves the window so that its structure's top-left corner is (h, v). */
void PlaceStructure(WindowRef window, int h, int v) {
  // Offsets the content by the gap between the requested corner and the current structure corner.
  // The content therefore lands a title bar's height below v.
  Rect structure = StructureOf(window);
  OffsetRect(&window->content, static_cast<short>(h - structure.left), static_cast<short>(v - structure.top));
}

} // namespace

namespace OxaToolkitInternal {

// The z-order list of windows. Index 0 is frontmost, and it holds the windows that CreateNewWindow
// added and DisposeWindow has not yet removed.
std::vector<WindowRef> &Windows() {
  static std::vector<WindowRef> windows;
  return windows;
}

// Liveness means membership in the list, so a pointer that DisposeWindow has removed fails every
// check built on this.
bool IsLiveWindow(WindowRef window) {
  const auto &windows = Windows();
  return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace OxaToolkitInternal

namespace OxaToolkit {

size_t WindowCount() {
  return Windows().size();
}

} // namespace OxaToolkit

extern "C" {

// The window attributes are ignored. outWindow is cleared before contentBounds is checked, so a
// caller always sees null on failure. Any exception thrown while building the window is reported
// as memFullErr.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes, const Rect *contentBounds, WindowRef *outWindow) {
  if (outWindow == nullptr) return paramErr;
  *outWindow = nullptr;
  if (contentBounds == nullptr) return paramErr;
  try {
    auto *window = new OpaqueWindowPtr;
    window->windowClass = windowClass;
    window->content = *contentBounds;
    // The event target and the port both point back to the window, which lets GetWindowFromPort
    // and the handlers find it.
    window->target.kind = OxaTargetKind::Window;
    window->target.owner = window;
    window->port.window = window;
    window->root = NewControl(window, OxaToolkit::ControlKind::Root, nullptr);
    // The root is sized to the content before the window joins the list.
    ResizeRoot(window);
    // A new window enters the z-order at the front.
    Windows().insert(Windows().begin(), window);
    *outWindow = window;
    return noErr;
  } catch (...) {
    return memFullErr;
  }
}

void DisposeWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return;
  DispatchScope scope;
  auto &windows = Windows();
  // The window is taken out of the list first, so IsLiveWindow rejects it for every call made
  // during the rest of the teardown.
  windows.erase(std::find(windows.begin(), windows.end(), window));
  window->dead = true;
  window->visible = false;
  // Clearing the current port when it belongs to this window makes EffectivePort fall back to the
  // front window.
  if (CurrentPort() == &window->port) CurrentPort() = nullptr;
  ControlRef root = window->root;
  DisposeControlTree(root);
  window->root = nullptr;
  window->focus = nullptr;
  window->defaultButton = nullptr;
  OrphanHandlers(window->target);
  Bury(window);
}

OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString) {
  // A null string also yields errInvalidWindowRef. The title is kept as Mac Roman, with characters
  // that cannot be converted stored as '?'.
  if (!IsLiveWindow(inWindow) || inString == nullptr) return errInvalidWindowRef;
  inWindow->title = FromCFString(inString);
  return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef *outString) {
  if (!IsLiveWindow(inWindow) || outString == nullptr) return errInvalidWindowRef;
  *outString = ToCFString(inWindow->title);
  // memFullErr is returned when the CFString could not be created. Otherwise the caller owns the
  // returned string.
  return *outString ? noErr : memFullErr;
}

void SetWTitle(WindowRef window, ConstStr255Param title) {
  if (IsLiveWindow(window)) window->title = FromPascal(title);
}

// The title is emptied first, so a dead window yields an empty Pascal string. Titles longer than
// 255 bytes are truncated.
void GetWTitle(WindowRef window, Str255 title) {
  if (title == nullptr) return;
  title[0] = 0;
  if (IsLiveWindow(window)) ToPascal(window->title, title);
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect *globalBounds) {
  if (!IsLiveWindow(window) || globalBounds == nullptr) return errInvalidWindowRef;
  switch (regionCode) {
    case kWindowContentRgn: *globalBounds = window->content; return noErr;
    case kWindowStructureRgn: *globalBounds = StructureOf(window); return noErr;
    // The title bar runs from the structure's top down to the content's top, so its height is
    // kTitleBarHeight.
    case kWindowTitleBarRgn:
      *globalBounds = StructureOf(window);
      globalBounds->bottom = window->content.top;
      return noErr;
    default: return paramErr;
  }
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect *globalBounds) {
  if (!IsLiveWindow(window) || globalBounds == nullptr) return errInvalidWindowRef;
  switch (regionCode) {
    case kWindowContentRgn: window->content = *globalBounds; break;
    // The given rect is the structure, so the content is that rect with the title bar height
    // removed from its top.
    case kWindowStructureRgn:
      window->content = *globalBounds;
      window->content.top = static_cast<short>(window->content.top + kTitleBarHeight);
      break;
    default: return paramErr;
  }
  // The root bounds follow every successful bounds change.
  ResizeRoot(window);
  return noErr;
}

void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front) {
  if (!IsLiveWindow(window)) return;
  // Moves the content's top-left corner to the given global point and keeps the size. Without the
  // flag the z-order is unchanged.
  OffsetRect(&window->content, static_cast<short>(hGlobal - window->content.left),
             static_cast<short>(vGlobal - window->content.top));
  if (front) MoveToFront(window);
}

void SizeWindow(WindowRef window, short w, short h, Boolean) {
  if (!IsLiveWindow(window)) return;
  // Sets width and height from the current left and top. The final argument is ignored.
  window->content.right = static_cast<short>(window->content.left + w);
  window->content.bottom = static_cast<short>(window->content.top + h);
  ResizeRoot(window);
}

OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  Rect screen;
  // The usable screen is the area below the menu bar.
  SetRect(&screen, 0, kMenuBarHeight, kScreenWidth, kScreenHeight);
  bool onParent = method == kWindowCenterOnParentWindow || method == kWindowAlertPositionOnParentWindow;
  // The two on-parent methods need a live parent window. Every other method centers around the
  // screen rect.
  if (onParent && !IsLiveWindow(parentWindow)) return paramErr;
  Rect around = onParent ? StructureOf(parentWindow) : screen;
  Rect structure = StructureOf(window);
  int width = structure.right - structure.left, height = structure.bottom - structure.top;
  // The window is centered horizontally. For example, an area 0 to 640 wide with a 300-wide
  // structure gives h = 170.
  int h = around.left + ((around.right - around.left) - width) / 2;
  int v = 0;
  switch (method) {
    case kWindowCenterOnMainScreen:
    case kWindowCenterOnParentWindow:
    case kWindowCenterOnParentWindowScreen:
      // For this method the area is already the screen, because onParent is false; only h is
      // recomputed across the full screen width.
      if (method == kWindowCenterOnParentWindowScreen) h = screen.left + (kScreenWidth - width) / 2;
      v = around.top + ((around.bottom - around.top) - height) / 2;
      break;
    case kWindowAlertPositionOnMainScreen:
    case kWindowAlertPositionOnParentWindow:
      /* Alert position: a third of the free space above, two thirds below. */
      v = around.top + ((around.bottom - around.top) - height) / 3;
      break;
    default:
      return paramErr;
  }
  // v is clamped so the structure never rises above the menu bar's bottom. h is not clamped.
  PlaceStructure(window, h, std::max(v, static_cast<int>(kMenuBarHeight)));
  return noErr;
}

void ShowWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return;
  // The window is brought to the front even when it is already visible. It is drawn only when it
  // goes from hidden to shown.
  MoveToFront(window);
  if (window->visible) return;
  window->visible = true;
  DrawIfShown(window->root, true);
}

void HideWindow(WindowRef window) {
  // Hiding keeps the window's place in the z-order.
  if (IsLiveWindow(window)) window->visible = false;
}

Boolean IsWindowVisible(WindowRef window) {
  return IsLiveWindow(window) && window->visible;
}

void SelectWindow(WindowRef window) {
  if (IsLiveWindow(window)) MoveToFront(window);
}

void BringToFront(WindowRef window) {
  SelectWindow(window);
}

WindowRef FrontWindow(void) {
  // Hidden windows are skipped. FrontNonFloatingWindow, by contrast, returns index 0 even when
  // that window is hidden.
  for (WindowRef window : Windows())
    if (window->visible) return window;
  return nullptr;
}

WindowRef FrontNonFloatingWindow(void) {
  return Windows().empty() ? nullptr : Windows().front();
}

WindowRef GetNextWindow(WindowRef window) {
  auto &windows = Windows();
  auto found = std::find(windows.begin(), windows.end(), window);
  // Null is returned for a window not in the list and for the last window in the list.
  if (found == windows.end() || ++found == windows.end()) return nullptr;
  return *found;
}

CGrafPtr GetWindowPort(WindowRef window) {
  return IsLiveWindow(window) ? &window->port : nullptr;
}

void SetPortWindowPort(WindowRef window) {
  SetPort(GetWindowPort(window));
}

WindowRef GetWindowFromPort(CGrafPtr port) {
  // No liveness check is made; this reads the back-pointer of any non-null port.
  return port ? port->window : nullptr;
}

void GetPort(GrafPtr *port) {
  if (port) *port = EffectivePort();
}

void SetPort(GrafPtr port) {
  // Any pointer is stored as given. Null clears it, which brings back the front-window fallback.
  CurrentPort() = port;
}

void GlobalToLocal(Point *pt) {
  GrafPtr port = EffectivePort();
  if (pt == nullptr || port == nullptr) return;
  // Subtracts the content's top-left corner of the effective port's window. For example, content
  // at left 50, top 100 turns global (60,130) into local (10,30).
  pt->h = static_cast<short>(pt->h - port->window->content.left);
  pt->v = static_cast<short>(pt->v - port->window->content.top);
}

void LocalToGlobal(Point *pt) {
  GrafPtr port = EffectivePort();
  if (pt == nullptr || port == nullptr) return;
  pt->h = static_cast<short>(pt->h + port->window->content.left);
  pt->v = static_cast<short>(pt->v + port->window->content.top);
}

void SetWRefCon(WindowRef window, long data) {
  if (IsLiveWindow(window)) window->refCon = data;
}

long GetWRefCon(WindowRef window) {
  return IsLiveWindow(window) ? window->refCon : 0;
}

OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl) {
  if (!IsLiveWindow(inWindow)) return errInvalidWindowRef;
  // A null control clears the default button. A non-null one must be a push button in this window.
  if (inControl != nullptr && (inControl->window != inWindow || inControl->kind != OxaToolkit::ControlKind::PushButton))
    return paramErr;
  ControlRef old = inWindow->defaultButton;
  inWindow->defaultButton = inControl;
  // When the default button changes, both the old and the new button are redrawn, so each one's
  // default appearance is updated.
  if (old != inControl) {
    DrawIfShown(old, false);
    DrawIfShown(inControl, false);
  }
  return noErr;
}

OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef *outControl) {
  if (!IsLiveWindow(inWindow) || outControl == nullptr) return errInvalidWindowRef;
  *outControl = inWindow->defaultButton;
  return noErr;
}

} // extern "C"
