/*
 * PDEUtilities.h - the per-dialog context of the dialog extension, the facts
 * it gathers about the printer and the system, the PPD option model, the
 * bundle and title caches, ticket access and the debug messages.
 */
#ifndef PDE_UTILITIES_H
#define PDE_UTILITIES_H

#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>
#include <PPDLib/PPDLib.h>
#include <PrintCore/PrintCore.h>

#include "PDEBooklet.h"
#include "PDECustomMediaType.h"
#include "PDEDestination.h"
#include "PDEDestinationEvents.h"
#include "PDEEvents.h"

/* The pane kind; also the bundle identifier by which the bundle is found. */
#define kOxaPaneKind "com.Oxa.DeptPrinter.PDE.PRDX"
/* The pane's title, as key and English text of the string table. */
#define kOxaPaneTitle "Printer Specific Options"
#define kOxaStringTable "Localizable"

/* The system's own status codes. */
enum {
  kOxaModelNotSupported = 1,        /* the make and model is none of the six */
  kOxaPPDStringErr = 2,             /* a PPD keyword or option string cannot be read */
  kOxaLpstatReadErr = -9780,        /* the lpstat output cannot be copied or read */
  kOxaSystemNotSupported = -30873,  /* system version outside 10.1 and 10.2 */
  kOxaPaperRectErr = -30876,        /* the page format lacks the paper rectangle */
  kOxaPPDKeywordErr = -30888,       /* a PPD keyword missing or unusable */
  kOxaSessionDatumErr = -30889      /* a session datum is not a number */
};

/* The ten printer-specific options, by main keyword slot. */
enum {
  kIndexStaple = 0,
  kIndexPunch = 1,
  kIndexOutputTray = 2,
  kIndexJog = 3,
  kIndexCollate = 4,
  kIndexMediaType = 5,
  kIndexResolution = 6,
  kIndexPrinQuality = 7,
  kIndexHalfTone = 8,
  kIndexEdgeToEdge = 9,
  kNumberOfMainKeywords = 10
};

/* Positions in a key-info array: the four CFStrings of one option. */
enum {
  kMainIndex = 0,      /* the main keyword */
  kOptionIndex = 1,    /* the option keyword */
  kAliasIndex = 2,     /* the option's translation */
  kForbiddenIndex = 3, /* "Forbidden" or "Allowed" */
  kNoMatch = -1
};

#define kOxaForbidden "Forbidden"
#define kOxaAllowed "Allowed"

/* What the PPD says about the ten options. */
typedef struct OxaPPDInfo {
  CFMutableArrayRef item[kNumberOfMainKeywords]; /* key-info arrays in PPD order; null: slot not read */
  SInt32 defaultOptionIndex[kNumberOfMainKeywords];
  StringPtr mainKeywordAlias[kNumberOfMainKeywords]; /* length byte and text, heap */
  StringPtr group1Alias; /* translation of the group holding "StapleLocation" */
  StringPtr group2Alias; /* translation of the group holding "MediaType" */
} OxaPPDInfo;

/* The paper sizes of the PPD; the three arrays have numberOfPapersSizes entries. */
typedef struct PPDPaperDimensionInfo {
  SInt32 *heightArray;
  SInt32 *widthArray;
  Str255 *paperName;
  SInt32 numberOfPapersSizes;
} PPDPaperDimensionInfo;

/* Facts about the printer and the system, and state the panes share. */
typedef struct OxaPrinterInfo {
  Boolean isTCPIPPrinter;  /* the queue prints to an LPD device (10.2 and later) */
  SInt32 macOSXversion;    /* as Gestalt('sysv') answers: 0x1024 for 10.2.4 */
  Boolean isTavrinQuessel; /* every model but "Oxa 4830" and "Oxa 4850" */
  CFStringRef printerName; /* owned */
  OxaCustomMediaTypeInfo customMediaTypeInfo;
  CFMutableDictionaryRef ppdDictSync; /* not owned: the print settings ticket holds it */
  PPDPaperDimensionInfo paperDimensions;
  SInt32 minCustomPageWidth;
  SInt32 maxCustomPageWidth;
  SInt32 minCustomPageHeight;
  SInt32 maxCustomPageHeight;
  WindowRef addWindow;
  Boolean executeFocusPIN;
  Boolean setFocusOnPINWhenRedraw;
  SInt32 setFocusOnPINWhenRedrawCounter;
  Boolean executeFocusAddress;
  Boolean setFocusOnAddressWhenRedraw;
  SInt32 setFocusOnAddressWhenRedrawCounter;
  SInt32 handledControlsForPINFocus;
} OxaPrinterInfo;

/* Every control of the panes; null where a control does not exist. */
typedef struct OxaControls {
  ControlRef item[kNumberOfMainKeywords];
  ControlRef itemText[kNumberOfMainKeywords];
  ControlRef itemBooklet[4];
  ControlRef itemCustomMediaType[6];
  ControlRef itemSendAndSave[11];
  ControlRef itemEmailNotification[8];
} OxaControls;

typedef struct OxaMenu {
  MenuRef item[kNumberOfMainKeywords];
  MenuRef layout;
  MenuRef userName;
  MenuRef delivery;
  MenuRef type;
  MenuRef address;
} OxaMenu;

typedef struct OxaEventHandlers {
  OxaEventHandler tabControl;
  BookletEventHandlers booklet;
  CustomMediaTypeEventHandlers customMediaType;
  DestinationEventHandlers destination;
  SyncEventHandlers sync;
} OxaEventHandlers;

/* All state of the pane, one per dialog. */
struct OxaCustomContextBlock {
  OxaControls controls;
  OxaMenu menu;
  OxaPPDInfo ppdInfo;
  OxaPrinterInfo printerInfo;
  ControlRef tabControl;
  OxaEventHandlers eventHandlers;
  SInt32 orientationPage;
  double widthPage;  /* unadjusted paper width, points */
  double heightPage; /* unadjusted paper height, points */
};

/* The context the print dialog hands back to every operation. */
struct OxaContextBlock {
  ControlRef userPane;            /* given by OxaInitialize */
  OxaCustomContext customContext; /* owned */
  Boolean initialized;            /* the pane's controls were built */
};

/* Writes "msg (value)" to standard output when PDEDebug is set, to any value. */
void OxaDebugMessage(const char *msg, SInt32 value);

/* Context. Create returns null when memory is short; release accepts null. */
OxaContext OxaCreateContext(void);
void OxaReleaseContext(OxaContext inoutContext);
OxaCustomContext OxaCreateCustomContext(void);
void OxaReleaseCustomContext(OxaCustomContext inoutContext);

/* The plug-in's bundle, cached on first use (not owned by the caller); null when not loaded. */
CFBundleRef OxaGetBundle(void);
void OxaFreeBundle(void);
CFBundleRef _OxaGetBundle(Boolean inStillNeeded);
/* The localized pane title, cached (not owned by the caller). */
CFStringRef OxaGetTitle(void);
void OxaFreeTitle(void);
CFStringRef OxaGetCustomTitle(Boolean inStillNeeded);

/* The ticket stored in the session under inTicketID ("PMPrinterInfoTicket", ...). */
OSStatus OxaGetTicket(PMPrintSession inSession, CFStringRef inTicketID, PMTicketRef *outTicketPtr);

/* Model, system version, printer name, connection and paper size. */
OSStatus GetOSAndPrinterInformation(PMPrintSession inSession, OxaContext outContext, ControlRef userPane);
/* Whether the queue prints to an LPD device, from the output of "lpstat -s". */
OSStatus GetConnectionType(PMPrintSession inSession, OxaContext outContext);
/* Counts the pattern in the lpstat output held in fileName; exactly one makes a TCP/IP printer. */
OSStatus GetConnectionTypeAuxiliary(const char *fileName, const char *printerName, long printerNameLength,
                                    OxaCustomContext customContext);
OSStatus GetPaperSize(PMPrintSession inSession, OxaContext outContext);
OSStatus SetOrientationPageInContext(OxaContext outContext, PMPrintSession inSession);
/* System 10.2.0 or later. The flag is set even when the query fails. */
OSStatus IsMacOS102(Boolean *outBoolVal);
/* System 10.1.0 to 10.2.15. */
OSStatus IsMacOSXSupported(Boolean *outBoolVal);

/* The PPD option model. */
OSStatus OxaGetPPDContextFromPPDFile(OxaContext inoutContext, PMPrintSession inSession);
OSStatus SetContextForMainKeywordFromPPD(OxaContext inoutContext, SInt32 inIndexControl, PPDContext inPPDContext,
                                         ConstStr255Param inMainKeyword, PMTicketRef inPrinterInfo);
/* inIndexGroup 1 fills group1Alias, 2 group2Alias. */
OSStatus SetContextWithGroupTranslation(OxaContext inoutContext, PPDContext inPPDContext,
                                        ConstStr255Param inMainKeywordInGroup, SInt32 inIndexGroup);
OSStatus GetUIListFromPPD(PPDContext inPPDContext, ConstStr255Param inKey, CFMutableArrayRef outCFMutArray);
OSStatus PPDIndexToKeywordInfoArray(PPDContext inPPDContext, Mindex inMainIndex, Oindex inOptionIndex,
                                    ConstStr255Param inAlias, Boolean inForbidden, CFArrayRef *outKeyInfoCFArray);
OSStatus SetDefaultOptionIndexForMainKeyword(OxaContext inoutContext, PPDContext inPPDContext,
                                             ConstStr255Param inMainKeyword, SInt32 inIndexControl);
/* The position of the option in a slot's list (option compared without regard to case), or kNoMatch. */
CFIndex FindPPDKeyPairsMatch(CFArrayRef inCFMutArray, CFStringRef inMainStr, CFStringRef inOptionStr);
/* The control value to show when the ticket holds nothing for the slot. */
OSStatus GetInitialValueForPopupMenu(OxaCustomContext inContext, SInt32 inIndexControl, SInt32 *outInitialValue);
OSStatus GetInitialValueForCheckBox(OxaCustomContext inContext, SInt32 inIndexControl, SInt32 *outInitialValue);

#endif
