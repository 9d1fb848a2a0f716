/*
 * MacWindows.h - windows: a content area with a root control, a structure
 * (content plus a 22-pixel title bar), a title, visibility and a place in
 * the front-to-back order. New windows start hidden, in front of the others;
 * showing a window brings it to the front. The screen is 1024 by 768 with a
 * 22-pixel menu bar.
 */
#ifndef OXA_HITOOLBOX_MACWINDOWS_H
#define OXA_HITOOLBOX_MACWINDOWS_H

#include <MacTypes.h>
#include <CoreFoundation/CFBase.h>
#include <HIToolbox/QuickDraw.h>
#include <HIToolbox/CarbonEvents.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef UInt16 WindowRegionCode;
typedef UInt32 WindowPositionMethod;

enum {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kSheetWindowClass = 11
};

enum {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1 << 0,
  kWindowStandardHandlerAttribute = 1 << 25
};

enum {
  kWindowTitleBarRgn = 0,
  kWindowStructureRgn = 32,
  kWindowContentRgn = 33
};

enum {
  kWindowCenterOnMainScreen = 1,
  kWindowCenterOnParentWindow = 2,
  kWindowCenterOnParentWindowScreen = 3,
  kWindowAlertPositionOnMainScreen = 7,
  kWindowAlertPositionOnParentWindow = 8
};

/* Old-style position codes, as alerts take them. */
enum {
  kWindowDefaultPosition = 0x0000,
  kWindowCenterMainScreen = 0x280A,
  kWindowAlertPositionMainScreen = 0x300A,
  kWindowCenterParentWindow = 0xA80A,
  kWindowAlertPositionParentWindow = 0xB00A,
  kWindowCenterParentWindowScreen = 0x680A,
  kWindowAlertPositionParentWindowScreen = 0x700A
};

enum { errInvalidWindowRef = -5600 };

/* A hidden window with its root control; contentBounds in global coordinates. */
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect *contentBounds,
                         WindowRef *outWindow);
/* Disposes of the window and every control in it. */
void DisposeWindow(WindowRef window);

OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString);
OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef *outString);
void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);

/* Bounds in global coordinates of the structure, content or title bar. */
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect *globalBounds);
/* Sets the structure or content bounds; the root control follows the content. */
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect *globalBounds);
/* Moves the content's top-left corner to (hGlobal, vGlobal). */
void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front);
void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate);
/* Places the window relative to parent (or the main screen) by method. */
OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method);

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
/* Brings the window to the front of the order. */
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
/* The front visible window; NULL when none is shown. */
WindowRef FrontWindow(void);
/* The front window of the order, shown or not; NULL when there is none. */
WindowRef FrontNonFloatingWindow(void);
WindowRef GetNextWindow(WindowRef window);

/* The window's drawing port, for SetPort and coordinate conversion. */
CGrafPtr GetWindowPort(WindowRef window);
void SetPortWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);

void SetWRefCon(WindowRef window, long data);
long GetWRefCon(WindowRef window);

#ifdef __cplusplus
}
#endif

#endif
