// The plug-in's entry: factory, IUnknown, and the print dialog extension's operations.

#include "PDECore.h"

#include <cstdint>
#include <cstdlib>

#include "PDEBooklet.h"
#include "PDECustom.h"
#include "PDEDestinationEvents.h"
#include "PDEEvents.h"
#include "PDESync.h"

// The IUnknown table of the object made by the factory; its QueryInterface hands out the dialog
// extension objects, which use the table below.
static const IUnknownVTbl sOxaIUnknownVTable = {
  ._reserved = nullptr,
  .QueryInterface = OxaQueryInterface,
  .AddRef = OxaIUnknownRetain,
  .Release = OxaIUnknownRelease,
};

// Each OxaPDEInstance points here. The header entries keep that instance's own count, and the
// other entries take the PMPDEContext that OxaPrologue creates.
static const PlugInIntfVTable sOxaPDEVTable = {
  .plugInHeader = {
    .Retain = OxaPMRetain,
    .Release = OxaPMRelease,
    .GetAPIVersion = OxaPMGetAPIVersion,
  },
  .Prologue = OxaPrologue,
  .Initialize = OxaInitialize,
  .Sync = OxaSync,
  .GetSummaryText = OxaGetSummary,
  .Open = OxaOpen,
  .Close = OxaClose,
  .Terminate = OxaTerminate,
};

// The debug facility prints pointers and unsigned statuses as signed 32-bit decimals.
static SInt32 OxaDebugValue(const void *pointer)
{
  return static_cast<SInt32>(reinterpret_cast<uintptr_t>(pointer));
}

// Systems from 10.2 on have the booklet, custom media type and destination panes.
static Boolean OxaIsSystem102OrLater(OxaCustomContext customContext)
{
  return customContext->printerInfo.macOSXversion > 0x101F;
}

// The factory returns null when the bundle, its plug-in types dictionary, an entry for typeUUID or
// a string factory ID is missing. Otherwise it returns an instance that owns factoryID and starts
// with a count of 1.
void *OxaDeptPrinterPlugInFactory(CFAllocatorRef allocator, CFUUIDRef typeUUID)
{
  OxaIUnknownInstance *instance = nullptr;
  CFUUIDRef factoryID = nullptr;
  CFBundleRef bundle = OxaGetBundle();
  CFTypeRef plugInTypes = bundle ? CFBundleGetValueForInfoDictionaryKey(bundle, kCFPlugInTypesKey) : nullptr;

  if (plugInTypes != nullptr && CFGetTypeID(plugInTypes) == CFDictionaryGetTypeID() && typeUUID != nullptr) {
    // The types dictionary is keyed by UUID strings, so typeUUID is turned into a string for the
    // lookup. The string is released at once.
    CFStringRef typeString = CFUUIDCreateString(allocator, typeUUID);
    CFTypeRef factories = nullptr;
    if (typeString != nullptr) {
      factories = CFDictionaryGetValue(static_cast<CFDictionaryRef>(plugInTypes), typeString);
      CFRelease(typeString);
    }
    if (factories != nullptr && CFGetTypeID(factories) == CFArrayGetTypeID() &&
        CFArrayGetCount(static_cast<CFArrayRef>(factories)) > 0) {
      CFTypeRef factoryString = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(factories), 0);
      // Only the first factory listed for the type is used. A non-string entry leaves factoryID
      // null, so no instance is made.
      if (CFGetTypeID(factoryString) == CFStringGetTypeID())
        factoryID = CFUUIDCreateFromString(allocator, static_cast<CFStringRef>(factoryString));
    }
  }

  if (factoryID != nullptr) {
    // The memory comes from malloc and is not constructed, so every field is set by hand below.
    instance = static_cast<OxaIUnknownInstance *>(malloc(sizeof(OxaIUnknownInstance)));
    if (instance != nullptr) {
      instance->vtable = &sOxaIUnknownVTable;
      instance->refCount = 1;
      instance->factoryID = factoryID;
      // Registering the instance keeps the plug-in loaded while the instance lives;
      // OxaIUnknownRelease undoes this when the count reaches zero.
      CFPlugInAddInstanceForFactory(factoryID);
    } else {
      // Nothing owns the factory ID when the allocation fails, so it is released here.
      CFRelease(factoryID);
    }
  }

  OxaDebugMessage("Factory", OxaDebugValue(instance));
  return instance;
}

HRESULT OxaQueryInterface(void *thisPointer, REFIID iID, LPVOID *ppv)
{
  HRESULT status = E_UNEXPECTED;
  CFUUIDRef interfaceID = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, iID);
  CFUUIDRef extensionID = nullptr;

  // With a null ppv, extensionID stays null, status stays E_UNEXPECTED and nothing is written.
  if (interfaceID != nullptr && ppv != nullptr)
    extensionID = CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kDialogExtensionIntfIDStr));

  if (extensionID != nullptr) {
    // The extension interface gets a new object with its own count of 1, not thisPointer, and
    // thisPointer is not retained for it. OxaPMRelease frees that object on its first release.
    if (CFEqual(interfaceID, extensionID)) {
      // Each query makes a new object; the dialog releases each one it asked for.
      OxaPDEInstance *instance = static_cast<OxaPDEInstance *>(malloc(sizeof(OxaPDEInstance)));
      if (instance != nullptr) {
        instance->vtable = &sOxaPDEVTable;
        instance->refCount = 1;
        *ppv = instance;
        status = S_OK;
      }
    } else if (CFEqual(interfaceID, IUnknownUUID)) {
      // IUnknown returns the same object, retained, as COM's QueryInterface requires.
      OxaIUnknownRetain(thisPointer);
      *ppv = thisPointer;
      status = S_OK;
    } else {
      *ppv = nullptr;
      status = E_NOINTERFACE;
    }
  }

  // Both UUIDs are released on every path, including the early failures.
  if (extensionID != nullptr)
    CFRelease(extensionID);
  if (interfaceID != nullptr)
    CFRelease(interfaceID);
  OxaDebugMessage("OxaQueryInterface", status);
  return status;
}

ULONG OxaIUnknownRetain(void *thisPointer)
{
  // A null instance reports a count of 1 and changes nothing.
  ULONG count = 1;
  OxaIUnknownInstance *instance = static_cast<OxaIUnknownInstance *>(thisPointer);
  if (instance != nullptr)
    count = ++instance->refCount;
  OxaDebugMessage("OxaIUnknownRetain", static_cast<SInt32>(count));
  return count;
}

ULONG OxaIUnknownRelease(void *thisPointer)
{
  ULONG count = 0;
  OxaIUnknownInstance *instance = static_cast<OxaIUnknownInstance *>(thisPointer);
  if (instance != nullptr) {
    count = --instance->refCount;
    if (count == 0) {
      // At the last release the instance is unregistered from its factory before the factory ID it
      // owns is released and the memory freed.
      CFPlugInRemoveInstanceForFactory(instance->factoryID);
      CFRelease(instance->factoryID);
      free(instance);
    }
  }
  OxaDebugMessage("OxaIUnknownRelease", static_cast<SInt32>(count));
  return count;
}

OSStatus OxaPMRetain(PMPlugInHeaderInterface *thisPointer)
{
  UInt32 count = 1;
  OxaPDEInstance *instance = reinterpret_cast<OxaPDEInstance *>(thisPointer);
  if (instance != nullptr)
    count = ++instance->refCount;
  OxaDebugMessage("OxaPMRetain", static_cast<SInt32>(count));
  // noErr is returned even for a null pointer; the count is only logged.
  return noErr;
}

OSStatus OxaPMRelease(PMPlugInHeaderInterface **thisPointer)
{
  UInt32 count = 0;
  OxaPDEInstance *instance = nullptr;
  if (thisPointer != nullptr) {
    // The caller's pointer is cleared before the count drops, so the caller is left holding no
    // pointer to freed memory.
    instance = reinterpret_cast<OxaPDEInstance *>(*thisPointer);
    *thisPointer = nullptr;
  }
  if (instance != nullptr) {
    count = --instance->refCount;
    if (count == 0)
      free(instance);
  }
  OxaDebugMessage("OxaPMRelease", static_cast<SInt32>(count));
  return noErr;
}

OSStatus OxaPMGetAPIVersion(PMPlugInHeaderInterface * /*thisPointer*/, PMPlugInAPIVersion *versionPtr)
{
  OSStatus status = paramErr;
  if (versionPtr != nullptr) {
    versionPtr->buildVersionMajor = 1;
    versionPtr->buildVersionMinor = 0;
    versionPtr->baseVersionMajor = 1;
    versionPtr->baseVersionMinor = 0;
    status = noErr;
  }
  OxaDebugMessage("OxaPMGetAPIVersion", status);
  return status;
}

OSStatus OxaPrologue(PMPDEContext *outContext, OSType *creator, CFStringRef *paneKind, CFStringRef *title,
                     UInt32 *maxH, UInt32 *maxV)
{
  OSStatus status = noErr;
  OxaContext context = nullptr;

  // All six out pointers are required, and none of them is written when any step fails.
  if (outContext == nullptr || creator == nullptr || paneKind == nullptr || title == nullptr || maxH == nullptr ||
      maxV == nullptr)
    status = paramErr;

  if (status == noErr) {
    // This context is what every later entry receives as inContext. It is released only in
    // OxaTerminate.
    context = OxaCreateContext();
    if (context == nullptr)
      status = kPMInvalidPDEContext;
  }

  if (status == noErr) {
    *outContext = context;
    *creator = kOxaCreator;
    *paneKind = CFSTR(kOxaPaneKind);
    *title = OxaGetTitle();
    *maxH = kOxaMaxH;
    *maxV = kOxaMaxV;
  }

  OxaDebugMessage("OxaPrologue", status);
  return status;
}

OSStatus OxaInitialize(PMPDEContext inContext, PMPDEFlags *flags, PMPDERef /*ref*/, ControlRef userPane,
                       PMPrintSession session)
{
  OSStatus status = noErr;
  OxaContext context = static_cast<OxaContext>(inContext);

  if (context == nullptr || context->customContext == nullptr)
    status = kPMInvalidPDEContext;
  else if (flags == nullptr)
    status = paramErr;

  // When the context is bad, flags is null or this call fails, the function returns at once and
  // leaves flags unwritten.
  if (status == noErr)
    status = GetOSAndPrinterInformation(session, context, userPane);

  // Without the printer's facts there is no pane to fill.
  if (status != noErr) {
    OxaDebugMessage("OxaInitialize", status);
    return status;
  }

  *flags = kPMPDENoFlags;
  // The pane must be stored before OxaCreateInterfaceFromNibFile, which embeds the nib's controls
  // into context->userPane.
  context->userPane = userPane;

  // Each step runs only if the ones before it succeeded. The PPD must be read and the nib's
  // controls embedded before the controls are filled from the PPD, because filling needs both.
  status = SetOrientationPageInContext(context, session);
  if (status == noErr)
    status = OxaGetPPDContextFromPPDFile(context, session);
  if (status == noErr)
    status = OxaCreateInterfaceFromNibFile(context);
  if (status == noErr)
    status = OxaSetInterfaceControlsFromPPDContext(context);
  if (status == noErr)
    status = OxaSetInterfaceControlsForAditionalTabs(context);
  if (status == noErr) {
    (void)OxaAdjustInterfaceControls(context);
    status = InstallEventHandlersForPrintButton(context, userPane);
  }

  // The pane shows the ticket whatever was built above.
  status = OxaSync(context, session, kSyncPaneFromTicket);

  OxaDebugMessage("OxaInitialize", status);
  return status;
}

OSStatus OxaSync(PMPDEContext inContext, PMPrintSession session, Boolean syncDirection)
{
  OxaContext context = static_cast<OxaContext>(inContext);
  if (context == nullptr || context->customContext == nullptr)
    return kPMInvalidPDEContext;
  // Any direction other than kSyncPaneFromTicket writes the pane into the ticket.
  if (syncDirection == kSyncPaneFromTicket)
    return OxaSyncPaneFromTicket(context->customContext, session);
  return OxaSyncTicketFromPane(context->customContext, session);
}

OSStatus OxaGetSummary(PMPDEContext inContext, CFArrayRef *titles, CFArrayRef *values)
{
  // Starting with the invalid-context status means a null context reports that. Null out pointers
  // report paramErr and are left unwritten.
  OSStatus status = kPMInvalidPDEContext;
  OxaContext context = static_cast<OxaContext>(inContext);
  CFMutableArrayRef titleArray = nullptr;
  CFMutableArrayRef valueArray = nullptr;

  if (titles == nullptr || values == nullptr) {
    status = paramErr;
  } else if (context != nullptr && context->customContext != nullptr) {
    // Both arrays retain what is appended to them. On success they pass to the caller, who must
    // release them.
    titleArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (titleArray != nullptr)
      valueArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (titleArray != nullptr && valueArray != nullptr)
      status = OxaGetSummaryText(context->customContext, titleArray, valueArray);
  }

  // On failure any partly built array is released, and the caller receives two nulls.
  if (status != noErr) {
    if (titleArray != nullptr)
      CFRelease(titleArray);
    if (valueArray != nullptr)
      CFRelease(valueArray);
    titleArray = nullptr;
    valueArray = nullptr;
  }
  if (titles != nullptr && values != nullptr) {
    *titles = titleArray;
    *values = valueArray;
  }

  OxaDebugMessage("OxaGetSummary", status);
  return status;
}

OSStatus OxaOpen(PMPDEContext inContext)
{
  OSStatus status = noErr;
  OxaContext context = static_cast<OxaContext>(inContext);
  OxaCustomContext customContext = context ? context->customContext : nullptr;

  if (customContext == nullptr)
    status = kPMInvalidPDEContext;

  if (status == noErr)
    status = InstallEventHandlersForTabControl(context);

  // These conditions match the tabs OxaEmbedCustomControls keeps. Failures to install these
  // handlers are ignored and do not affect status.
  if (status == noErr && customContext->printerInfo.isTavrinQuessel && OxaIsSystem102OrLater(customContext)) {
    (void)InstallEventHandlersForBooklet(context);
    (void)InstallEventHandlersForCustomMediaType(context);
  }
  if (status == noErr && OxaIsSystem102OrLater(customContext) && customContext->printerInfo.isTCPIPPrinter)
    (void)InstallEventHandlersForDestination(context);

  // The keyboard focus goes to the first control of the visible tab.
  if (status == noErr) {
    ControlRef embededControl1 = nullptr;
    ControlRef embededControl2 = nullptr;
    ControlRef nextFocusedControl = nullptr;
    // The tab control's value is the number of the selected tab. The focus path is tab item, then
    // its first subcontrol (the content), then the content's second control. With tab 1 selected,
    // that is position 2 of the first tab's content, the popup of the first option row.
    SInt16 paneHitNumber = GetControlValue(customContext->tabControl);
    status = GetIndexedSubControl(customContext->tabControl, paneHitNumber, &embededControl1);
    if (status == noErr)
      status = GetIndexedSubControl(embededControl1, 1, &embededControl2);
    if (status == noErr)
      status = GetIndexedSubControl(embededControl2, 2, &nextFocusedControl);
    // The first call clears the control's focus, and the second gives it the focus on its next
    // part.
    if (status == noErr)
      status = SetKeyboardFocus(FrontWindow(), nextFocusedControl, kControlFocusNoPart);
    if (status == noErr)
      status = SetKeyboardFocus(FrontWindow(), nextFocusedControl, kControlFocusNextPart);
  }

  OxaDebugMessage("OxaOpen", status);
  return status;
}

// The removals of OxaClose; removing handlers already removed does nothing.
static OSStatus OxaRemovePaneEventHandlers(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  OSStatus status = RemoveEventHandlersForTabControl(context);
  // These conditions repeat those of OxaOpen, so each removal matches an install. Only the tab
  // control's removal decides the result.
  if (customContext->printerInfo.isTavrinQuessel && OxaIsSystem102OrLater(customContext)) {
    (void)RemoveEventHandlersForBooklet(context);
    (void)RemoveEventHandlersForCustomMediaType(context);
  }
  if (OxaIsSystem102OrLater(customContext) && customContext->printerInfo.isTCPIPPrinter)
    (void)RemoveEventHandlersForDestination(context);
  return status;
}

OSStatus OxaClose(PMPDEContext inContext)
{
  // Closing removes the handlers only; the context lives on until OxaTerminate.
  OSStatus status = kPMInvalidPDEContext;
  OxaContext context = static_cast<OxaContext>(inContext);

  if (context != nullptr && context->customContext != nullptr)
    status = OxaRemovePaneEventHandlers(context);

  OxaDebugMessage("OxaClose", status);
  return status;
}

OSStatus OxaTerminate(PMPDEContext inContext, OSStatus /*inStatus*/)
{
  OSStatus status = kPMInvalidPDEContext;
  OxaContext context = static_cast<OxaContext>(inContext);

  if (context != nullptr && context->customContext != nullptr)
    status = OxaRemovePaneEventHandlers(context);
  // The print button handlers from OxaInitialize are removed only here, and only after the pane's
  // handlers were removed without error.
  if (status == noErr)
    status = RemoveEventHandlersForPrintButton(context);

  // A handler still installed may be called with the context: it stays allocated.
  if (status == noErr) {
    // The title handed out by OxaPrologue and the bundle are freed only on this same path as the
    // context.
    OxaReleaseContext(context);
    OxaFreeTitle();
    OxaFreeBundle();
  }

  OxaDebugMessage("OxaTerminate", status);
  return status;
}
