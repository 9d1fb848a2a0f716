/*
 * Controls.h - the control tree of a window.
 *
 * Every window has a root control; controls are embedded in one another
 * (EmbedControl) and reached by 1-based position (GetIndexedSubControl), by
 * ID (GetControlByID) or from their embedder (GetSuperControl). Bounds are
 * local to the window's content and do not change when a control is
 * embedded elsewhere. Values are 32-bit and kept between minimum and
 * maximum. Texts, titles and menu items are kept in the system encoding
 * (Mac Roman bytes).
 *
 * Setting anything from code never sends click, hit, focus or key events. A
 * visible control draws (kEventControlDraw through its handler stack) when
 * Draw1Control is called on it and when its value, text, title, enabling,
 * highlight, visibility or focus changes; drawing a control draws the
 * visible controls embedded in it as well.
 *
 * Keyboard focus: SetKeyboardFocus(window, C, part) first sends
 * kEventControlSetFocusPart with kControlFocusNoPart to the control holding
 * the focus, while it still holds it; then the focus is cleared. With a part
 * other than kControlFocusNoPart, C then gets kEventControlSetFocusPart with
 * that part while no control holds the focus, and C's standard handler makes
 * it the holder; a handler that stops that event keeps C from getting the
 * focus. Code may focus any visible, enabled control; the Tab key moves the
 * focus among edit fields and lists only, in embedding order.
 */
#ifndef OXA_HITOOLBOX_CONTROLS_H
#define OXA_HITOOLBOX_CONTROLS_H

#include <MacTypes.h>
#include <CoreFoundation/CFBase.h>
#include <HIToolbox/MacMemory.h>
#include <HIToolbox/QuickDraw.h>
#include <HIToolbox/Events.h>
#include <HIToolbox/CarbonEvents.h>
#include <HIToolbox/Menus.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 ResType;

typedef struct ControlID {
  OSType signature;
  SInt32 id;
} ControlID;

typedef SInt16 ControlFocusPart;
typedef UInt16 ControlKeyFilterResult;

enum {
  kControlNoPart = 0,
  kControlIndicatorPart = 129,
  kControlEditTextPart = 5,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlMenuPart = 2,
  kControlInactivePart = 255,
  kControlFocusNoPart = 0,
  kControlFocusNextPart = -1,
  kControlFocusPrevPart = -2
};

enum {
  kControlKeyFilterBlockKey = 0,
  kControlKeyFilterPassKey = 1
};

/* Control data tags. */
enum {
  kControlEditTextTextTag = 0x74657874,          /* 'text' bytes of the text */
  kControlStaticTextTextTag = 0x74657874,        /* 'text' */
  kControlEditTextCFStringTag = 0x63667374,      /* 'cfst' CFStringRef (copied on get) */
  kControlStaticTextCFStringTag = 0x63667374,    /* 'cfst' */
  kControlEditTextKeyFilterTag = 0x666C7472,     /* 'fltr' ControlKeyFilterUPP */
  kControlKeyFilterTag = 0x666C7472,             /* 'fltr' */
  kControlEditTextValidationProcTag = 0x76616C69,/* 'vali' ControlEditTextValidationUPP */
  kControlEditTextSelectionTag = 0x73656C65,     /* 'sele' ControlEditTextSelectionRec */
  kControlTabInfoTag = 0x74616269,               /* 'tabi' ControlTabInfoRec, part = tab number */
  kControlPushButtonDefaultTag = 0x64666C74,     /* 'dflt' Boolean */
  kControlPopupButtonMenuRefTag = 0x6D686E64     /* 'mhnd' MenuRef */
};

enum {
  errMessageNotSupported = -30580,
  errDataNotSupported = -30581,
  errControlDoesntSupportFocus = -30582,
  errUnknownControl = -30584,
  errCouldntSetFocus = -30585,
  errNoRootControl = -30586,
  errRootAlreadyExists = -30587,
  errInvalidPartCode = -30588,
  errControlIsNotEmbedder = -30590,
  errDataSizeMismatch = -30591,
  errControlHiddenOrDisabled = -30592,
  errCantEmbedIntoSelf = -30594,
  errCantEmbedRoot = -30595
};

typedef struct ControlEditTextSelectionRec {
  SInt16 selStart;
  SInt16 selEnd;
} ControlEditTextSelectionRec;

/* Tab information: version 0, an icon suite (unused) and the tab's title. */
typedef struct ControlTabInfoRec {
  SInt16 version;
  SInt16 iconSuiteID;
  Str255 name;
} ControlTabInfoRec;

enum { kControlTabInfoVersionZero = 0 };

typedef struct ControlTabEntry {
  void *icon;
  CFStringRef name;
  Boolean enabled;
} ControlTabEntry;

typedef ControlKeyFilterResult (*ControlKeyFilterProcPtr)(ControlRef theControl, SInt16 *keyCode, SInt16 *charCode,
                                                          EventModifiers *modifiers);
typedef ControlKeyFilterProcPtr ControlKeyFilterUPP;
typedef void (*ControlEditTextValidationProcPtr)(ControlRef control);
typedef ControlEditTextValidationProcPtr ControlEditTextValidationUPP;

ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr userRoutine);
void DisposeControlKeyFilterUPP(ControlKeyFilterUPP userUPP);
ControlEditTextValidationUPP NewControlEditTextValidationUPP(ControlEditTextValidationProcPtr userRoutine);
void DisposeControlEditTextValidationUPP(ControlEditTextValidationUPP userUPP);

/* Creation. Each new control is visible and enabled, embedded last in the
   window's root control. */
OSStatus CreateRootControl(WindowRef window, ControlRef *outControl);
OSStatus GetRootControl(WindowRef window, ControlRef *outControl);
OSStatus CreateUserPaneControl(WindowRef window, const Rect *boundsRect, UInt32 features, ControlRef *outControl);
/* Tabs 1..numTabs with the entries' names (tabArray may be NULL); value 1. */
OSStatus CreateTabsControl(WindowRef window, const Rect *boundsRect, UInt16 size, UInt16 direction,
                           UInt16 numTabs, const ControlTabEntry *tabArray, ControlRef *outControl);
OSStatus CreatePushButtonControl(WindowRef window, const Rect *boundsRect, CFStringRef title, ControlRef *outControl);
OSStatus CreateCheckBoxControl(WindowRef window, const Rect *boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef *outControl);
/* menuID is ignored: attach the menu with SetControlPopupMenuHandle. */
OSStatus CreatePopupButtonControl(WindowRef window, const Rect *boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  UInt8 titleStyle, ControlRef *outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect *boundsRect, CFStringRef text, const void *style,
                                 ControlRef *outControl);
OSStatus CreateEditTextControl(WindowRef window, const Rect *boundsRect, CFStringRef text, Boolean isPassword,
                               Boolean useInlineInput, const void *style, ControlRef *outControl);
OSStatus CreateGroupBoxControl(WindowRef window, const Rect *boundsRect, CFStringRef title, Boolean primary,
                               ControlRef *outControl);

/* Disposes of the control, its embedded controls and its handlers. */
void DisposeControl(ControlRef theControl);

/* Embedding. */
OSStatus EmbedControl(ControlRef inControl, ControlRef inContainer);
OSStatus GetSuperControl(ControlRef inControl, ControlRef *outParent);
OSStatus CountSubControls(ControlRef inControl, UInt16 *outNumChildren);
OSStatus GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef *outSubControl);
OSStatus GetControlByID(WindowRef inWindow, const ControlID *inID, ControlRef *outControl);
OSStatus SetControlID(ControlRef inControl, const ControlID *inID);
OSStatus GetControlID(ControlRef inControl, ControlID *outID);
WindowRef GetControlOwner(ControlRef inControl);

/* Bounds, local to the window's content. MoveControl moves the embedded
   controls along; SetControlBounds and SizeControl change only the control. */
Rect *GetControlBounds(ControlRef control, Rect *bounds);
void SetControlBounds(ControlRef control, const Rect *bounds);
void MoveControl(ControlRef theControl, SInt16 h, SInt16 v);
void SizeControl(ControlRef theControl, SInt16 w, SInt16 h);

/* Values, clamped to [minimum, maximum]; changing a bound clamps the value. */
SInt16 GetControlValue(ControlRef theControl);
void SetControlValue(ControlRef theControl, SInt16 newValue);
SInt16 GetControlMinimum(ControlRef theControl);
void SetControlMinimum(ControlRef theControl, SInt16 newMinimum);
SInt16 GetControlMaximum(ControlRef theControl);
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum);
SInt32 GetControl32BitValue(ControlRef theControl);
void SetControl32BitValue(ControlRef theControl, SInt32 newValue);
SInt32 GetControl32BitMinimum(ControlRef theControl);
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum);
SInt32 GetControl32BitMaximum(ControlRef theControl);
void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum);

/* Titles of buttons, check boxes, group boxes and popups. */
void SetControlTitle(ControlRef theControl, ConstStr255Param title);
void GetControlTitle(ControlRef theControl, Str255 title);
OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString);
OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef *outString);

/*
 * Control data. 'GetControlData()' copies at most inBufferSize bytes and
 * sets *outActualSize to the datum's full size (a text's whole length);
 * errDataNotSupported for a tag the control's kind does not have. Fixed-size
 * data (procedure pointers, records, references) must be given with their
 * own size, sizeof(ControlKeyFilterUPP) and so on: errDataSizeMismatch
 * otherwise. 'text' data are the text's bytes, without a length or a NUL.
 */
OSStatus SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize,
                        const void *inData);
OSStatus GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inBufferSize,
                        void *inBuffer, Size *outActualSize);
OSStatus GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size *outMaxSize);

/* Visibility: IsControlVisible is false inside a hidden embedder. */
void ShowControl(ControlRef inControl);
void HideControl(ControlRef inControl);
OSStatus SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw);
Boolean IsControlVisible(ControlRef inControl);

/* Enabling (the control's own state) and activation. Controls disabled,
   inactive, or inside a disabled or inactive embedder ignore the user. */
OSStatus EnableControl(ControlRef inControl);
OSStatus DisableControl(ControlRef inControl);
Boolean IsControlEnabled(ControlRef inControl);
OSStatus ActivateControl(ControlRef inControl);
OSStatus DeactivateControl(ControlRef inControl);
Boolean IsControlActive(ControlRef inControl);

void HiliteControl(ControlRef theControl, ControlPartCode hiliteState);
UInt16 GetControlHilite(ControlRef inControl);

void Draw1Control(ControlRef theControl);
void DrawControls(WindowRef theWindow);

void SetControlReference(ControlRef theControl, SInt32 data);
SInt32 GetControlReference(ControlRef theControl);

/* Popups. The control keeps the given reference and releases it when disposed of. */
MenuRef GetControlPopupMenuHandle(ControlRef control);
void SetControlPopupMenuHandle(ControlRef control, MenuRef popupMenu);

/* The deepest visible control at a point local to the window's content;
   the part is kControlNoPart when there is none, else 1. */
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode *outPart);
/* The same, as the older call gives it: the part, and the control in *theControl. */
ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef *theControl);

/* Keyboard focus (see above). */
OSStatus GetKeyboardFocus(WindowRef inWindow, ControlRef *outControl);
OSStatus SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart);
OSStatus ClearKeyboardFocus(WindowRef inWindow);
OSStatus AdvanceKeyboardFocus(WindowRef inWindow);
OSStatus ReverseKeyboardFocus(WindowRef inWindow);

/* Default button of a window: Return in an edit field whose key filter
   passes it (or with no focus) clicks it. */
OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl);
OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef *outControl);

#ifdef __cplusplus
}
#endif

#endif
