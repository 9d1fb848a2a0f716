// The per-dialog context, the printer's and system's facts, caches, tickets and debug messages.

#include "PDEUtilities.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <CoreServices/Gestalt.h>

#include "SearchKMP.h"

// The blocks in which the lpstat output is copied and searched.
enum { kLpstatBlockSize = 1024 };

// Retained by _OxaGetBundle until OxaFreeBundle releases it, so one reference lives across calls.
static CFBundleRef sOxaBundle = nullptr;
// Owned string made by OxaGetCustomTitle; OxaFreeTitle releases it.
static CFStringRef sOxaTitle = nullptr;

void OxaDebugMessage(const char *msg, SInt32 value)
{
  // Any value of PDEDebug turns messages on, an empty one included; without it nothing is printed.
  if (getenv("PDEDebug") != nullptr) {
    // The cast makes the SInt32 match %d on every build.
    printf("%s (%d)\n", msg, static_cast<int>(value));
    // Flushing at once keeps the messages in order with other output when stdout is a pipe or
    // file.
    fflush(stdout);
  }
}

OxaContext OxaCreateContext(void)
{
  // calloc zeroes the whole block, so every field not set below starts as 0 or null.
  OxaContext context = static_cast<OxaContext>(calloc(1, sizeof(OxaContextBlock)));
  if (context != nullptr) {
    context->customContext = OxaCreateCustomContext();
    context->initialized = false;
    context->userPane = nullptr;
    // A context is only handed out with its custom context; if that allocation fails the outer
    // block is freed and null returned.
    if (context->customContext == nullptr) {
      free(context);
      context = nullptr;
    }
  }
  return context;
}

void OxaReleaseContext(OxaContext inoutContext)
{
  if (inoutContext != nullptr) {
    // Release the inner block first, since it is reached through the outer one that free drops.
    if (inoutContext->customContext != nullptr)
      OxaReleaseCustomContext(inoutContext->customContext);
    free(inoutContext);
  }
}

OxaCustomContext OxaCreateCustomContext(void)
{
  return static_cast<OxaCustomContext>(calloc(1, sizeof(OxaCustomContextBlock)));
}

void OxaReleaseCustomContext(OxaCustomContext inoutContext)
{
  // A null context is ignored, so a half-built context can be passed.
  if (inoutContext == nullptr)
    return;
  OxaPPDInfo *ppdInfo = &inoutContext->ppdInfo;
  // Slot 6 is never filled when Resolution is not read, so every slot can be freed alike.
  for (int slot = 0; slot < kNumberOfMainKeywords; slot++) {
    // free accepts null, so unfilled alias slots need no check; CFRelease does not accept null,
    // hence the test on item.
    free(ppdInfo->mainKeywordAlias[slot]);
    ppdInfo->mainKeywordAlias[slot] = nullptr;
    if (ppdInfo->item[slot] != nullptr)
      CFRelease(ppdInfo->item[slot]);
    // Each slot is reset after release, though the block is freed below.
    ppdInfo->item[slot] = nullptr;
  }
  free(ppdInfo->group1Alias);
  free(ppdInfo->group2Alias);

  OxaPrinterInfo *printerInfo = &inoutContext->printerInfo;
  free(printerInfo->paperDimensions.heightArray);
  free(printerInfo->paperDimensions.widthArray);
  free(printerInfo->paperDimensions.paperName);
  // The CF objects need CFRelease with a null check, while the malloc'd arrays go through free.
  if (printerInfo->customMediaTypeInfo.arrayList != nullptr)
    CFRelease(printerInfo->customMediaTypeInfo.arrayList);
  if (printerInfo->printerName != nullptr)
    CFRelease(printerInfo->printerName);
  free(inoutContext);
}

CFBundleRef _OxaGetBundle(Boolean inStillNeeded)
{
  if (inStillNeeded) {
    // Lazily looked up once; CFBundleGetBundleWithIdentifier does not give an owned reference, so
    // it is retained to stay valid until the release branch.
    if (sOxaBundle == nullptr) {
      sOxaBundle = CFBundleGetBundleWithIdentifier(CFSTR(kOxaPaneKind));
      if (sOxaBundle != nullptr)
        CFRetain(sOxaBundle);
    }
  } else if (sOxaBundle != nullptr) {
    // Passing false drops the reference; a later call with true looks the bundle up again.
    CFRelease(sOxaBundle);
    sOxaBundle = nullptr;
  }
  return sOxaBundle;
}

CFBundleRef OxaGetBundle(void)
{
  return _OxaGetBundle(true);
}

void OxaFreeBundle(void)
{
  (void)_OxaGetBundle(false);
}

CFStringRef OxaGetCustomTitle(Boolean inStillNeeded)
{
  if (inStillNeeded) {
    // Built once and cached; both branches give an owned string that the release branch balances.
    if (sOxaTitle == nullptr) {
      CFBundleRef bundle = OxaGetBundle();
      // Without the bundle the pane keeps its English title.
      sOxaTitle = bundle ? CFBundleCopyLocalizedString(bundle, CFSTR(kOxaPaneTitle), CFSTR(kOxaPaneTitle),
                                                       CFSTR(kOxaStringTable))
                         : CFStringCreateCopy(kCFAllocatorDefault, CFSTR(kOxaPaneTitle));
    }
  } else if (sOxaTitle != nullptr) {
    // OxaFreeTitle should come before OxaFreeBundle is needed only if a title is still to be
    // built; releasing the cached string needs no bundle.
    CFRelease(sOxaTitle);
    sOxaTitle = nullptr;
  }
  return sOxaTitle;
}

CFStringRef OxaGetTitle(void)
{
  return OxaGetCustomTitle(true);
}

void OxaFreeTitle(void)
{
  (void)OxaGetCustomTitle(false);
}

OSStatus OxaGetTicket(PMPrintSession inSession, CFStringRef inTicketID, PMTicketRef *outTicketPtr)
{
  OSStatus status = noErr;
  CFTypeRef data = nullptr;
  SInt32 ticket = 0;

  *outTicketPtr = 0;
  status = PMSessionGetDataFromSession(inSession, inTicketID, &data);
  if (status == noErr) {
    // The session datum must be a CFNumber that converts to SInt32; a missing value, another type
    // or a failed conversion all give kOxaSessionDatumErr.
    if (data == nullptr || CFGetTypeID(data) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &ticket))
      status = kOxaSessionDatumErr;
    else
      *outTicketPtr = static_cast<PMTicketRef>(ticket);
  }
  return status;
}

OSStatus IsMacOS102(Boolean *outBoolVal)
{
  SInt32 version = 0;
  OSStatus status = Gestalt(gestaltSystemVersion, &version);
  *outBoolVal = version > 0x101F;
  return status;
}

OSStatus IsMacOSXSupported(Boolean *outBoolVal)
{
  SInt32 version = 0;
  OSStatus status = Gestalt(gestaltSystemVersion, &version);
  *outBoolVal = version >= 0x1010 && version <= 0x102F;
  return status;
}

// The six supported models; isTavrinQuessel is false for 4830 and 4850.
static const struct {
  const char *makeAndModel;
  // Decides whether the Resolution slot and the paper dimensions are read from the PPD.
  Boolean isTavrinQuessel;
} kOxaModels[] = {
  {"Oxa 4810", true}, {"Oxa 4820", true}, {"Oxa 4830", false},
  {"Oxa 4840", true}, {"Oxa 4850", false}, {"Oxa 4860", true},
};

// The name of the printer as the dialog's printer popup shows it (systems before 10.2).
static OSStatus GetPrinterNameFromPrinterPopup(ControlRef userPane, CFStringRef *outPrinterName)
{
  ControlRef parent = nullptr;
  ControlRef grandParent = nullptr;
  ControlRef printerPopup = nullptr;
  // The popup is found by position: two levels above the user pane, then the grandparent's
  // subcontrol 2.
  OSStatus status = GetSuperControl(userPane, &parent);
  if (status == noErr)
    status = GetSuperControl(parent, &grandParent);
  if (status == noErr)
    status = GetIndexedSubControl(grandParent, 2, &printerPopup);
  if (status == noErr) {
    MenuRef menu = GetControlPopupMenuHandle(printerPopup);
    if (menu != nullptr) {
      Str255 itemText;
      // The popup's control value is the 1-based index of the chosen menu item, so it names the
      // item text directly.
      GetMenuItemText(menu, static_cast<MenuItemIndex>(GetControlValue(printerPopup)), itemText);
      *outPrinterName = CFStringCreateWithPascalString(kCFAllocatorDefault, itemText, CFStringGetSystemEncoding());
      if (*outPrinterName == nullptr)
        status = memFullErr;
    }
  }
  return status;
}

OSStatus GetOSAndPrinterInformation(PMPrintSession inSession, OxaContext outContext, ControlRef userPane)
{
  OSStatus status = noErr;
  // Fills printerInfo in order: support check, model, printer name, system version, then on newer
  // systems connection type and paper size; the first failure stops the chain.
  OxaCustomContext customContext = outContext->customContext;
  OxaPrinterInfo *printerInfo = &customContext->printerInfo;
  PMTicketRef printerInfoTicket = 0;
  CFTypeRef makeAndModel = nullptr;
  Boolean supported = false;
  Boolean isMacOS102 = false;

  status = IsMacOSXSupported(&supported);
  if (status == noErr && !supported)
    status = kOxaSystemNotSupported;

  if (status == noErr)
    status = OxaGetTicket(inSession, CFSTR(kPMSessionPrinterInfoTicketKey), &printerInfoTicket);
  if (status == noErr)
    status = PMTicketGetItem(printerInfoTicket, kPMTopLevel, kPMTopLevel, CFSTR(kPMMakeAndModelNameKey),
                             &makeAndModel);

  // The name must be one of the six exactly, letter case included.
  if (status == noErr) {
    // Preset to the error, so only a match clears it; a non-string make-and-model fails the same
    // way.
    status = kOxaModelNotSupported;
    if (CFGetTypeID(makeAndModel) == CFStringGetTypeID()) {
      for (const auto &model : kOxaModels) {
        CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, model.makeAndModel, kCFStringEncodingASCII);
        Boolean matches = name != nullptr &&
                          CFStringCompare(static_cast<CFStringRef>(makeAndModel), name, 0) == kCFCompareEqualTo;
        if (name != nullptr)
          CFRelease(name);
        if (matches) {
          printerInfo->isTavrinQuessel = model.isTavrinQuessel;
          status = noErr;
          break;
        }
      }
    }
  }

  if (status == noErr)
    status = IsMacOS102(&isMacOS102);
  if (status == noErr) {
    // Dropping the old name first lets a repeated call replace it; if no new name is found it
    // stays null.
    if (printerInfo->printerName != nullptr) {
      CFRelease(printerInfo->printerName);
      printerInfo->printerName = nullptr;
    }
    if (!isMacOS102) {
      status = GetPrinterNameFromPrinterPopup(userPane, &printerInfo->printerName);
    } else {
      CFTypeRef queueName = nullptr;
      // On the newer path a missing or non-string queue name leaves status noErr and the name
      // null.
      status = OxaGetTicket(inSession, CFSTR(kPMSessionPrinterInfoTicketKey), &printerInfoTicket);
      if (status == noErr &&
          PMTicketGetItem(printerInfoTicket, kPMTopLevel, kPMTopLevel, CFSTR(kPMPrinterNameKey), &queueName) ==
              noErr &&
          CFGetTypeID(queueName) == CFStringGetTypeID())
        printerInfo->printerName = CFStringCreateCopy(kCFAllocatorDefault, static_cast<CFStringRef>(queueName));
    }
  }

  if (status == noErr) {
    printerInfo->macOSXversion = 0;
    // Kept in the context for the PPD code, which compares it with 0x101F.
    status = Gestalt(gestaltSystemVersion, &printerInfo->macOSXversion);
  }

  // Connection type and paper size are read only where IsMacOS102 is true.
  if (status == noErr && isMacOS102) {
    status = GetConnectionType(inSession, outContext);
    if (status == noErr)
      status = GetPaperSize(inSession, outContext);
  }
  return status;
}

// Copies the whole output of the command into file; false on a read error or a short write.
static bool CopyCommandOutputToFile(FILE *command, FILE *file)
{
  char block[kLpstatBlockSize];
  size_t bytesRead = fread(block, 1, sizeof(block), command);
  // Only full blocks loop; the short block that ends the output is written after the loop, even
  // when it holds zero bytes.
  while (bytesRead == sizeof(block)) {
    if (fwrite(block, 1, bytesRead, file) != bytesRead)
      return false;
    bytesRead = fread(block, 1, sizeof(block), command);
  }
  // A short read not at end of file is a read error, not the end of the output.
  if (!feof(command))
    return false;
  return fwrite(block, 1, bytesRead, file) == bytesRead;
}

// Runs "lpstat -s" into a new private file in $TMPDIR (else /tmp), so that no other user can read or
// replace what it said, and gives the file's name ("" when none was made; the caller removes it).
// *outRan is false when lpstat could not be started.
static OSStatus CopyLpstatOutputToPrivateFile(std::string &outFileName, bool *outRan)
{
  OSStatus status = noErr;
  const char *tmpdir = getenv("TMPDIR");
  // mkstemp replaces the six X characters in place, which is why the writable data() buffer is
  // passed.
  outFileName = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/lpstat.XXXXXX";
  *outRan = false;

  int fd = mkstemp(outFileName.data());
  FILE *file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  // With no file made, the name is cleared so the caller does not remove a path it does not own.
  if (fd < 0)
    outFileName.clear();
  if (file == nullptr) {
    status = kOxaLpstatReadErr;
    // fdopen failed but the file exists: close the descriptor and keep the name so the caller
    // still removes it.
    if (fd >= 0)
      close(fd);
  }

  if (status == noErr) {
    FILE *command = popen("lpstat -s", "r");
    if (command != nullptr) {
      *outRan = true;
      if (!CopyCommandOutputToFile(command, file))
        status = kOxaLpstatReadErr;
      pclose(command);
    }
    // fclose also closes the descriptor from mkstemp; a failed flush counts as a read error unless
    // an earlier error is already set.
    if (fclose(file) != 0 && status == noErr)
      status = kOxaLpstatReadErr;
  }
  return status;
}

OSStatus GetConnectionType(PMPrintSession inSession, OxaContext outContext)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = outContext->customContext;
  PMTicketRef printerInfoTicket = 0;
  CFTypeRef queueName = nullptr;
  // Large enough for any CUPS queue name (at most 127 bytes).
  char printerName[256];
  bool hasQueueName = false;
  bool lpstatRan = false;
  std::string fileName;

  // Reset first, so every early return or failure leaves the printer treated as not TCP/IP.
  customContext->printerInfo.isTCPIPPrinter = false;
  status = OxaGetTicket(inSession, CFSTR(kPMSessionPrinterInfoTicketKey), &printerInfoTicket);

  // A printer without a usable queue name cannot be found among the LPD queues.
  if (status == noErr)
    hasQueueName =
        PMTicketGetItem(printerInfoTicket, kPMTopLevel, kPMTopLevel, CFSTR(kPMPrinterNameKey), &queueName) == noErr &&
        CFGetTypeID(queueName) == CFStringGetTypeID() &&
        CFStringGetCString(static_cast<CFStringRef>(queueName), printerName, sizeof(printerName),
                           kCFStringEncodingUTF8);  // lpstat writes queue names in UTF-8

  if (status == noErr && hasQueueName)
    status = CopyLpstatOutputToPrivateFile(fileName, &lpstatRan);

  // When lpstat cannot be started it has listed no LPD queue.
  if (status == noErr && lpstatRan) {
    // For a queue named Office the pattern is "device for Office: lpd:", the line lpstat -s prints
    // for an LPD device.
    std::string pattern = std::string("device for ") + printerName + ": lpd:";
    status = GetConnectionTypeAuxiliary(fileName.c_str(), pattern.data(), static_cast<long>(pattern.size()),
                                        customContext);
  }
  // Runs on every path that made a temporary file, including failures after it was made.
  if (!fileName.empty())
    remove(fileName.c_str());
  return status;
}

OSStatus GetConnectionTypeAuxiliary(const char *fileName, const char *printerName, long printerNameLength,
                                    OxaCustomContext customContext)
{
  OSStatus status = noErr;
  std::vector<int32_t> offsets;
  char block[kLpstatBlockSize];
  FILE *file = nullptr;
  size_t bytesRead = 0;
  long position = 0;

  // The overlap between blocks must leave each block something new.
  if (printerNameLength <= 0 || printerNameLength >= kLpstatBlockSize)
    status = paramErr;

  if (status == noErr) {
    file = fopen(fileName, "rb");
    if (file == nullptr)
      status = kOxaLpstatReadErr;
  }

  if (status == noErr) {
    bytesRead = fread(block, 1, sizeof(block), file);
    while (status == noErr && bytesRead == sizeof(block)) {
      // position is the file offset of the block, passed with each search.
      FindAllTheOccurrencesInBuffer(block, static_cast<long>(bytesRead), printerName, printerNameLength,
                                    static_cast<int32_t>(position), offsets);
      // Step back so that an occurrence across the boundary is found whole in the next block.
      position += static_cast<long>(bytesRead) - (printerNameLength - 1);
      if (fseek(file, position, SEEK_SET) != 0)
        status = kOxaLpstatReadErr;
      else
        bytesRead = fread(block, 1, sizeof(block), file);
    }
    // The loop ends on a short read; unless it was end of file, the contents are not trusted.
    if (status == noErr && !feof(file))
      status = kOxaLpstatReadErr;
    // The final short block is searched too, even when empty.
    if (status == noErr)
      FindAllTheOccurrencesInBuffer(block, static_cast<long>(bytesRead), printerName, printerNameLength,
                                    static_cast<int32_t>(position), offsets);
    fclose(file);
  }

  if (status == noErr)
    customContext->printerInfo.isTCPIPPrinter = offsets.size() == 1;
  return status;
}

// The number at position index of a CFArray, as a Float64; false when it is missing or no number.
static bool GetFloat64AtIndex(CFArrayRef array, CFIndex index, double *outValue)
{
  // Guards CFArrayGetValueAtIndex, which must not be called past the end.
  if (index >= CFArrayGetCount(array))
    return false;
  CFTypeRef number = CFArrayGetValueAtIndex(array, index);
  // A present value of another type, or one that does not convert, gives false.
  return number != nullptr && CFGetTypeID(number) == CFNumberGetTypeID() &&
         CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberFloat64Type, outValue);
}

// The value under key when dictionary is a dictionary holding one of type typeID; null otherwise.
static CFTypeRef GetTypedValue(CFTypeRef dictionary, CFStringRef key, CFTypeID typeID)
{
  // Accepts null, so lookups can be chained and any missing level ends as null.
  if (dictionary == nullptr || CFGetTypeID(dictionary) != CFDictionaryGetTypeID())
    return nullptr;
  CFTypeRef value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(dictionary), key);
  return value != nullptr && CFGetTypeID(value) == typeID ? value : nullptr;
}

OSStatus GetPaperSize(PMPrintSession inSession, OxaContext outContext)
{
  OSStatus status = noErr;
  PMTicketRef pageFormat = 0;
  CFTypeRef paperInfo = nullptr;
  double rect[4] = {0, 0, 0, 0}; // top, left, bottom, right

  status = OxaGetTicket(inSession, CFSTR(kPMSessionPageFormatTicketKey), &pageFormat);
  if (status == noErr) {
    // Preset to the error; only finding all four numbers clears it.
    status = kOxaPaperRectErr;
    if (PMTicketGetItem(pageFormat, kPMTopLevel, kPMTopLevel, CFSTR(kPMPaperInfoSubTicketKey), &paperInfo) == noErr) {
      CFTypeID dictionaryType = CFDictionaryGetTypeID();
      CFTypeID arrayType = CFArrayGetTypeID();
      // Path: paper info dictionary, its unadjusted-rect item, the item array, element 0, and the
      // unadjusted-rect array in that element.
      CFTypeRef item = GetTypedValue(paperInfo, CFSTR(kPMUnadjustedPaperRectKey), dictionaryType);
      CFTypeRef itemArray = GetTypedValue(item, CFSTR(kPMTicketItemArrayKey), arrayType);
      CFTypeRef element = nullptr;
      if (itemArray != nullptr && CFArrayGetCount(static_cast<CFArrayRef>(itemArray)) > 0)
        element = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(itemArray), 0);
      CFTypeRef paperRect = GetTypedValue(element, CFSTR(kPMUnadjustedPaperRectKey), arrayType);
      if (paperRect != nullptr) {
        status = noErr;
        // Stops at the first missing or non-number entry.
        for (CFIndex index = 0; index < 4 && status == noErr; index++)
          if (!GetFloat64AtIndex(static_cast<CFArrayRef>(paperRect), index, &rect[index]))
            status = kOxaPaperRectErr;
      }
    }
  }

  if (status == noErr) {
    // For rect {-18, -18, 774, 594} the height is 774 - (-18) = 792 and the width 594 - (-18) =
    // 612.
    outContext->customContext->heightPage = rect[2] - rect[0];
    outContext->customContext->widthPage = rect[3] - rect[1];
  }
  return status;
}

OSStatus SetOrientationPageInContext(OxaContext outContext, PMPrintSession inSession)
{
  OSStatus status = noErr;
  PMTicketRef pageFormat = 0;
  CFNumberRef orientation = nullptr;
  SInt32 value = 0;

  status = OxaGetTicket(inSession, CFSTR(kPMSessionPageFormatTicketKey), &pageFormat);
  if (status == noErr)
    status = PMTicketGetCFNumber(pageFormat, kPMTopLevel, kPMTopLevel, CFSTR(kPMOrientationKey), &orientation);
  if (status == noErr) {
    // The orientation number is stored as an SInt32 in the custom context.
    CFNumberGetValue(orientation, kCFNumberSInt32Type, &value);
    outContext->customContext->orientationPage = value;
  }
  return status;
}
