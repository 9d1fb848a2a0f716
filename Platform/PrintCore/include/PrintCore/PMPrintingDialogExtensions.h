/*
 * PMPrintingDialogExtensions.h - the interface between the print dialog and
 * a print dialog extension (PDE) plug-in.
 *
 * The dialog finds the plug-in's factory for kPMPDETypeIDStr through the
 * bundle's Info.plist, asks the IUnknown object it returns for
 * kDialogExtensionIntfIDStr, and then calls the extension only through the
 * table below, in this order: GetAPIVersion, Prologue, Initialize, then any of
 * Open/Close (in pairs), Sync and GetSummaryText, and Terminate last.
 */
#ifndef OXA_PRINTCORE_PMPRINTINGDIALOGEXTENSIONS_H
#define OXA_PRINTCORE_PMPRINTINGDIALOGEXTENSIONS_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PMCore.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The plug-in type of print dialog extensions (the key of Info.plist's CFPlugInTypes). */
#define kPMPDETypeIDStr "C6B6A1B4-6E1D-4C8E-9D2A-3F5B7E0A9C41"
/* The dialog extension interface that QueryInterface hands out. */
#define kDialogExtensionIntfIDStr "A996FD7E-B738-11D3-8519-0050E4603277"

typedef struct OpaqueControlRef *ControlRef;

typedef void *PMPDEContext;  /* the extension's own per-dialog record, opaque to the dialog */
typedef UInt32 PMPDEFlags;
typedef void *PMPDERef;
enum { kPMPDENoFlags = 0 };

/* Sync's direction argument. */
enum {
  kSyncDirectionSetTickets = 0,          /* store the pane into the tickets */
  kSyncDirectionSetUserInterface = 1     /* show the tickets in the pane */
};

typedef struct {
  UInt32 buildVersionMajor;
  UInt32 buildVersionMinor;
  UInt32 baseVersionMajor;
  UInt32 baseVersionMinor;
} PMPlugInAPIVersion;

typedef struct PMPlugInHeaderInterface PMPlugInHeaderInterface;

/* The part every Print Manager plug-in's table starts with. Release takes
 * the address of the caller's pointer and clears it. */
typedef struct {
  OSStatus (*Retain)(PMPlugInHeaderInterface *obj);
  OSStatus (*Release)(PMPlugInHeaderInterface **objPtr);
  OSStatus (*GetAPIVersion)(PMPlugInHeaderInterface *obj, PMPlugInAPIVersion *versionPtr);
} PMPlugInHeader;

struct PMPlugInHeaderInterface {
  const PMPlugInHeader *vtable;
};

/* The dialog extension's table, slot by slot. */
typedef struct {
  PMPlugInHeader plugInHeader;
  /* Makes the context; reports the pane's creator, kind, title (owned by the
   * extension) and largest size. */
  OSStatus (*Prologue)(PMPDEContext *context, OSType *creator, CFStringRef *userOptionKind, CFStringRef *title,
                       UInt32 *maxH, UInt32 *maxV);
  /* Builds the pane inside parentUserPane. */
  OSStatus (*Initialize)(PMPDEContext context, PMPDEFlags *flags, PMPDERef ref, ControlRef parentUserPane,
                         PMPrintSession printSession);
  /* syncDirection: kSyncDirectionSetTickets or kSyncDirectionSetUserInterface. */
  OSStatus (*Sync)(PMPDEContext context, PMPrintSession printSession, Boolean syncDirection);
  /* Two new arrays of CFStrings, owned by the caller afterwards. */
  OSStatus (*GetSummaryText)(PMPDEContext context, CFArrayRef *titleArray, CFArrayRef *summaryArray);
  OSStatus (*Open)(PMPDEContext context);
  OSStatus (*Close)(PMPDEContext context);
  OSStatus (*Terminate)(PMPDEContext context, OSStatus status);
} PlugInIntfVTable;

typedef struct {
  const PlugInIntfVTable *vtable;
} PlugInIntf;

#ifdef __cplusplus
}
#endif

#endif
