// RecordingPDE.cpp - a print dialog extension for testing the dialog: it
// writes each call it gets to the file named by RECORDING_PDE_LOG, fails the
// operation named by RECORDING_PDE_FAIL (as it is written, "Sync 0" for a
// store into the ticket), and has a pane with one check box
// ("recording.check") that it stores in the print settings as "RecordingChecked".
// Its pane grows larger than Prologue says, 360 by 250.

#include <Carbon/Carbon.h>
#include <HIToolbox/OxaToolkit.h>
#include <PrintCore/PrintCore.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every injected failure returns this status, and the tests look for it in the dialog's errors.
constexpr OSStatus kInjectedFailure = -4242;

// The log is opened and closed for each line, so a line is on disk at once and survives the host
// ending. Without RECORDING_PDE_LOG, or when the file cannot be opened, nothing is written.
void Record(const std::string &line) {
  if (const char *path = getenv("RECORDING_PDE_LOG")) {
    if (FILE *log = fopen(path, "a")) {
      fprintf(log, "%s\n", line.c_str());
      fclose(log);
    }
  }
}

// RECORDING_PDE_FAIL is read afresh and compared whole at each call, so a test can change it while
// a dialog is open.
bool Fails(const char *operation) {
  const char *failing = getenv("RECORDING_PDE_FAIL");
  return failing != nullptr && strcmp(failing, operation) == 0;
}

// Per-dialog state that Prologue makes and Terminate deletes. Initialize sets checkBox before its
// own Sync uses it.
struct Context {
  ControlRef checkBox = nullptr;
};

// The session holds the print settings ticket as a number. 0 comes back when that data is missing
// or is not a 32-bit number.
PMTicketRef PrintSettings(PMPrintSession session) {
  CFTypeRef datum = nullptr;
  SInt32 ticket = 0;
  if (PMSessionGetDataFromSession(session, CFSTR(kPMSessionPrintSettingsTicketKey), &datum) != noErr ||
      !CFNumberGetValue(static_cast<CFNumberRef>(datum), kCFNumberSInt32Type, &ticket))
    return 0;
  return static_cast<PMTicketRef>(ticket);
}

// Retain counts nothing, and the interface lives until Release frees it.
OSStatus Retain(PMPlugInHeaderInterface *) { return noErr; }
// Frees the block that QueryInterface allocated with malloc, and clears the caller's pointer.
OSStatus Release(PMPlugInHeaderInterface **object) {
  Record("Release");
  std::free(*object);
  *object = nullptr;
  return noErr;
}
OSStatus GetAPIVersion(PMPlugInHeaderInterface *, PMPlugInAPIVersion *version) {
  *version = {1, 0, 1, 0};
  return noErr;
}

// A failure returns before any context exists, so the host has nothing to Terminate. The size
// reported is 300 by 100, smaller than the pane Initialize makes.
OSStatus Prologue(PMPDEContext *context, OSType *creator, CFStringRef *kind, CFStringRef *title, UInt32 *maxH,
                  UInt32 *maxV) {
  Record("Prologue");
  if (Fails("Prologue")) return kInjectedFailure;
  *context = new Context;
  *creator = 0x52504445; /* 'RPDE' */
  *kind = CFSTR("com.Oxa.test.RecordingPDE");
  *title = CFSTR("Recording Options");
  *maxH = 300;
  *maxV = 100;
  return noErr;
}

OSStatus Sync(PMPDEContext context, PMPrintSession session, Boolean direction) {
  // The direction is written as 0 or 1. This same text is what is logged and what
  // RECORDING_PDE_FAIL must equal.
  const std::string call = "Sync " + std::to_string(direction);
  Record(call);
  if (Fails(call.c_str())) return kInjectedFailure;
  auto *c = static_cast<Context *>(context);
  PMTicketRef ticket = PrintSettings(session);
  // On a store, the check box value goes into the ticket as a CFNumber, and the ticket call's
  // status is returned.
  if (direction == kSyncDirectionSetTickets) {
    SInt32 checked = GetControl32BitValue(c->checkBox);
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &checked);
    OSStatus status = PMTicketSetCFNumber(ticket, CFSTR("com.Oxa.test"), CFSTR("RecordingChecked"), number, false);
    CFRelease(number);
    return status;
  }
  CFNumberRef number = nullptr;
  SInt32 checked = 0;
  // On a load, a missing key leaves checked at 0, so the box starts unchecked.
  if (PMTicketGetCFNumber(ticket, kPMTopLevel, kPMTopLevel, CFSTR("RecordingChecked"), &number) == noErr)
    CFNumberGetValue(number, kCFNumberSInt32Type, &checked);
  SetControl32BitValue(c->checkBox, checked);
  return noErr;
}

OSStatus Initialize(PMPDEContext context, PMPDEFlags *flags, PMPDERef, ControlRef userPane, PMPrintSession session) {
  auto *c = static_cast<Context *>(context);
  ControlRef parent = nullptr, grandparent = nullptr, root = nullptr;
  GetSuperControl(userPane, &parent);
  GetSuperControl(parent, &grandparent);
  GetRootControl(GetControlOwner(userPane), &root);
  // Logs whether the user pane's grandparent is the window's root control, so tests see how deep
  // the host embedded the pane.
  Record(std::string("Initialize") + (grandparent == root ? " grandparent=root" : " grandparent=other"));
  if (Fails("Initialize")) return kInjectedFailure;
  *flags = kPMPDENoFlags;
  /* Larger than Prologue said, as extensions that lay out their pane again are. */
  SizeControl(userPane, 360, 250);
  Rect bounds;
  GetControlBounds(userPane, &bounds);
  // The box is inset 10 from the pane's top-left corner. With the pane at (0,0), it spans 10 to 30
  // down and 10 to 200 across.
  Rect box = {static_cast<short>(bounds.top + 10), static_cast<short>(bounds.left + 10),
              static_cast<short>(bounds.top + 30), static_cast<short>(bounds.left + 200)};
  CreateCheckBoxControl(GetControlOwner(userPane), &box, CFSTR("Record"), 0, true, &c->checkBox);
  EmbedControl(c->checkBox, userPane);
  OxaToolkit::SetControlName(c->checkBox, "recording.check");
  // Ends by loading the ticket into the new box. This is why "Sync 1" is logged right after
  // Initialize.
  return Sync(context, session, kSyncDirectionSetUserInterface);
}

OSStatus GetSummaryText(PMPDEContext context, CFArrayRef *titles, CFArrayRef *values) {
  Record("GetSummaryText");
  if (Fails("GetSummaryText")) return kInjectedFailure;
  auto *c = static_cast<Context *>(context);
  // Each array gets one entry, the title Record and the value On or Off, and both are handed to
  // the caller.
  CFMutableArrayRef t = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFMutableArrayRef v = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(t, CFSTR("Record"));
  CFArrayAppendValue(v, GetControl32BitValue(c->checkBox) ? CFSTR("On") : CFSTR("Off"));
  *titles = t;
  *values = v;
  return noErr;
}

OSStatus Open(PMPDEContext) {
  Record("Open");
  return Fails("Open") ? kInjectedFailure : noErr;
}
OSStatus Close(PMPDEContext) {
  Record("Close");
  return Fails("Close") ? kInjectedFailure : noErr;
}
// Deletes the Context that Prologue made. The status passed in is ignored.
OSStatus Terminate(PMPDEContext context, OSStatus) {
  Record("Terminate");
  delete static_cast<Context *>(context);
  return noErr;
}

// One table is shared by every interface that QueryInterface hands out.
const PlugInIntfVTable sRecordingVTable = {
    .plugInHeader = {.Retain = Retain, .Release = Release, .GetAPIVersion = GetAPIVersion},
    .Prologue = Prologue,
    .Initialize = Initialize,
    .Sync = Sync,
    .GetSummaryText = GetSummaryText,
    .Open = Open,
    .Close = Close,
    .Terminate = Terminate};

// The object the factory returns. The vtable pointer comes first because the object pointer is
// passed where an IUnknown interface is expected.
struct Unknown {
  IUnknownVTbl *vtable;
  ULONG refCount;
  CFUUIDRef factoryID;
};

ULONG AddRef(void *object) { return ++static_cast<Unknown *>(object)->refCount; }

// On the last release, the instance is removed from its factory and the factory UUID is freed
// along with the object.
ULONG UnknownRelease(void *object) {
  auto *unknown = static_cast<Unknown *>(object);
  ULONG count = --unknown->refCount;
  if (count == 0) {
    CFPlugInRemoveInstanceForFactory(unknown->factoryID);
    CFRelease(unknown->factoryID);
    delete unknown;
  }
  return count;
}

// The extension interface gets a fresh block at each call, freed by its own Release. Asking for
// IUnknown returns this object with one more reference. Any other ID gives E_NOINTERFACE and a
// null pointer.
HRESULT QueryInterface(void *object, REFIID iid, LPVOID *ppv) {
  CFUUIDRef requested = CFUUIDCreateFromUUIDBytes(nullptr, iid);
  CFUUIDRef extension = CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr));
  HRESULT status = E_NOINTERFACE;
  *ppv = nullptr;
  if (CFEqual(requested, extension)) {
    auto *intf = static_cast<PlugInIntf *>(std::malloc(sizeof(PlugInIntf)));
    intf->vtable = &sRecordingVTable;
    *ppv = intf;
    status = S_OK;
  } else if (CFEqual(requested, IUnknownUUID)) {
    AddRef(object);
    *ppv = object;
    status = S_OK;
  }
  CFRelease(extension);
  CFRelease(requested);
  return status;
}

IUnknownVTbl sUnknownVTable = {._reserved = nullptr, .QueryInterface = QueryInterface, .AddRef = AddRef,
                               .Release = UnknownRelease};

}  // namespace

// Logs Factory, starts the count at 1, and registers the instance with its factory; UnknownRelease
// undoes this when the count reaches 0.
extern "C" __attribute__((visibility("default"))) void *RecordingPDEFactory(CFAllocatorRef, CFUUIDRef) {
  Record("Factory");
  auto *unknown = new Unknown{&sUnknownVTable, 1,
                              CFUUIDCreateFromString(nullptr, CFSTR("7D1E33A2-5C0B-4E8F-A1D6-2B9C4F6E8A10"))};
  CFPlugInAddInstanceForFactory(unknown->factoryID);
  return unknown;
}
