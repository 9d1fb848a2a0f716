/*
 * PDECore.h - the plug-in's entry: the factory that the plug-in loader
 * calls, the IUnknown object it makes, and the print dialog extension object
 * with its ten operations.
 */
#ifndef PDE_CORE_H
#define PDE_CORE_H

#include <CoreFoundation/CFPlugInCOM.h>
#include <PrintCore/PrintCore.h>

#include "PDEUtilities.h"

/* The pane's creator code 'PRDX' and its largest size in pixels. */
enum {
  kOxaCreator = 0x50524458,
  kOxaMaxH = 400,
  kOxaMaxV = 245
};

/* OxaSync's direction. */
typedef enum SyncDirection {
  kSyncTicketFromPane = 0,
  kSyncPaneFromTicket = 1
} SyncDirection;

/* Made by the factory, freed by its last release. */
typedef struct OxaIUnknownInstance {
  const IUnknownVTbl *vtable;
  UInt32 refCount;
  CFUUIDRef factoryID; /* owned */
} OxaIUnknownInstance;

/* Made by each QueryInterface for the dialog extension interface. */
typedef struct OxaPDEInstance {
  const PlugInIntfVTable *vtable;
  UInt32 refCount;
} OxaPDEInstance;

/* Named in the bundle's Info.plist; null when the bundle does not declare typeUUID. */
extern "C" void *OxaDeptPrinterPlugInFactory(CFAllocatorRef allocator, CFUUIDRef typeUUID);

HRESULT OxaQueryInterface(void *thisPointer, REFIID iID, LPVOID *ppv);
ULONG OxaIUnknownRetain(void *thisPointer);
ULONG OxaIUnknownRelease(void *thisPointer);

OSStatus OxaPMRetain(PMPlugInHeaderInterface *thisPointer);
/* Clears *thisPointer whether or not the object is freed. */
OSStatus OxaPMRelease(PMPlugInHeaderInterface **thisPointer);
OSStatus OxaPMGetAPIVersion(PMPlugInHeaderInterface *thisPointer, PMPlugInAPIVersion *versionPtr);

OSStatus OxaPrologue(PMPDEContext *outContext, OSType *creator, CFStringRef *paneKind, CFStringRef *title,
                     UInt32 *maxH, UInt32 *maxV);
OSStatus OxaInitialize(PMPDEContext inContext, PMPDEFlags *flags, PMPDERef ref, ControlRef userPane,
                       PMPrintSession session);
OSStatus OxaSync(PMPDEContext inContext, PMPrintSession session, Boolean syncDirection);
OSStatus OxaGetSummary(PMPDEContext inContext, CFArrayRef *titles, CFArrayRef *values);
OSStatus OxaOpen(PMPDEContext inContext);
OSStatus OxaClose(PMPDEContext inContext);
OSStatus OxaTerminate(PMPDEContext inContext, OSStatus inStatus);

#endif
