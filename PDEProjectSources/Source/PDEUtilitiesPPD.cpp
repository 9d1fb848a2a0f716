// The PPD option model: the ten printer-specific options read from the compiled PPD.

#include "PDEUtilities.h"

#include <cstdlib>
#include <cstring>

#include "PDEBooklet.h"

// The main keyword of each slot, in slot order.
static const char *const kOxaMainKeywords[kNumberOfMainKeywords] = {
  "StapleLocation", "Punch", "OutputBin", "Jog", "OxaCollate",
  "MediaType", "Resolution", "OutputMode", "HalfTone", "EdgeToEdge",
};

// cString as a length-prefixed string; cString is shorter than 256 bytes.
static void CopyCStringToPascal(const char *cString, Str255 outPascal)
{
  size_t length = strlen(cString);
  // The length byte holds only up to 255; every keyword in the table is far shorter.
  outPascal[0] = static_cast<unsigned char>(length);
  memcpy(outPascal + 1, cString, length);
}

// A heap copy of a length-prefixed string (its length byte and that many bytes); null when memory is short.
static StringPtr CopyPascalString(ConstStr255Param pascal)
{
  // Unsigned arithmetic: a zero-length string still gets its one length byte.
  StringPtr copy = static_cast<StringPtr>(malloc(pascal[0] + 1u));
  if (copy != nullptr)
    memcpy(copy, pascal, pascal[0] + 1u);
  return copy;
}

// The keyword's index when it is a UI keyword with options; 0 otherwise.
static Mindex GetUsableMainIndex(PPDContext ppd, ConstStr255Param keyword)
{
  Mindex mainIndex = ppdGetMainIndex(ppd, keyword);
  // Zero means the keyword is absent, is not a UI keyword, or has no options; callers treat all
  // three alike.
  if (mainIndex == 0 || ppdGetUIKeyType(ppd, mainIndex) != kPPDUIKeyType || ppdCountUIOptions(ppd, mainIndex) <= 0)
    return 0;
  return mainIndex;
}

OSStatus OxaGetPPDContextFromPPDFile(OxaContext inoutContext, PMPrintSession inSession)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  PMTicketRef printerInfo = 0;
  PPDContext ppd = nullptr;
  FSSpec fileSpec;

  status = OxaGetTicket(inSession, CFSTR(kPMSessionPrinterInfoTicketKey), &printerInfo);
  if (status == noErr)
    status = PMTicketGetItem(printerInfo, kPMTopLevel, kPMTopLevel, CFSTR(kPMCompiledPPDKey), nullptr);
  if (status == noErr)
    status = ppdOpenCompiledPPDFromTicket(printerInfo, &ppd, &fileSpec);

  if (status == noErr) {
    Str255 keyword;
    for (SInt32 slot = 0; slot < kNumberOfMainKeywords && status == noErr; slot++) {
      // Models with isTavrinQuessel false skip slot 6, leaving it empty.
      if (slot == kIndexResolution && !customContext->printerInfo.isTavrinQuessel)
        continue;
      CopyCStringToPascal(kOxaMainKeywords[slot], keyword);
      // The loop stops at the first slot that fails; that slot is cleared by the callee.
      status = SetContextForMainKeywordFromPPD(inoutContext, slot, ppd, keyword, printerInfo);
    }
    if (status == noErr) {
      CopyCStringToPascal(kOxaMainKeywords[kIndexStaple], keyword);
      // Group 1 takes the translation of the group holding StapleLocation, group 2 that of
      // MediaType's group.
      status = SetContextWithGroupTranslation(inoutContext, ppd, keyword, 1);
    }
    if (status == noErr) {
      CopyCStringToPascal(kOxaMainKeywords[kIndexMediaType], keyword);
      status = SetContextWithGroupTranslation(inoutContext, ppd, keyword, 2);
    }
    // A keyword that could not be read leaves its slot and the later ones empty; the pane goes on without them.
    status = ppdCloseCompiledPPDFromTicket(ppd, &fileSpec);
  }

  // Paper dimensions are read only for those models and only when the stored system version is
  // above 0x101F.
  if (status == noErr && customContext->printerInfo.isTavrinQuessel && customContext->printerInfo.macOSXversion > 0x101F)
    status = SetContextForPaperDimensionFromPPD(inoutContext, inSession);
  return status;
}

OSStatus SetContextForMainKeywordFromPPD(OxaContext inoutContext, SInt32 inIndexControl, PPDContext inPPDContext,
                                         ConstStr255Param inMainKeyword, PMTicketRef inPrinterInfo)
{
  OSStatus status = noErr;
  OxaPPDInfo *ppdInfo = &inoutContext->customContext->ppdInfo;
  Mindex mainIndex = GetUsableMainIndex(inPPDContext, inMainKeyword);
  Str255 alias;

  if (mainIndex == 0)
    status = kOxaPPDKeywordErr;

  if (status == noErr) {
    if (!ppdGetMainAlias(inPPDContext, mainIndex, alias)) {
      status = kOxaPPDKeywordErr;
    } else {
      // Any earlier alias for the slot is freed before being replaced, so rereading a PPD does not
      // keep two.
      free(ppdInfo->mainKeywordAlias[inIndexControl]);
      ppdInfo->mainKeywordAlias[inIndexControl] = CopyPascalString(alias);
      if (ppdInfo->mainKeywordAlias[inIndexControl] == nullptr)
        status = memFullErr;
    }
  }

  if (status == noErr) {
    (void)setInstallableOptions(inPPDContext, inPrinterInfo);
    if (ppdInfo->item[inIndexControl] != nullptr)
      CFRelease(ppdInfo->item[inIndexControl]);
    // A fresh empty array replaces the old list, then is filled in place.
    ppdInfo->item[inIndexControl] = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (ppdInfo->item[inIndexControl] == nullptr)
      status = memFullErr;
    else
      status = GetUIListFromPPD(inPPDContext, inMainKeyword, ppdInfo->item[inIndexControl]);
  }

  if (status == noErr) {
    (void)SetDefaultOptionIndexForMainKeyword(inoutContext, inPPDContext, inMainKeyword, inIndexControl);
  } else {
    // A slot is either read whole or not at all: the pane hides a slot without a list.
    free(ppdInfo->mainKeywordAlias[inIndexControl]);
    ppdInfo->mainKeywordAlias[inIndexControl] = nullptr;
    if (ppdInfo->item[inIndexControl] != nullptr)
      CFRelease(ppdInfo->item[inIndexControl]);
    ppdInfo->item[inIndexControl] = nullptr;
  }
  return status;
}

OSStatus SetContextWithGroupTranslation(OxaContext inoutContext, PPDContext inPPDContext,
                                        ConstStr255Param inMainKeywordInGroup, SInt32 inIndexGroup)
{
  OSStatus status = noErr;
  OxaPPDInfo *ppdInfo = &inoutContext->customContext->ppdInfo;
  Mindex mainIndex = GetUsableMainIndex(inPPDContext, inMainKeywordInGroup);
  xUIHeader header;
  Str255 alias;

  if (mainIndex == 0)
    status = kOxaPPDKeywordErr;
  if (status == noErr) {
    // The version field is set before the call, as the header record expects.
    header.version = 1;
    if (!ppdGetUIHeader(inPPDContext, mainIndex, &header) ||
        !ppdGetGroupAlias(inPPDContext, header.groupKeyIndex, alias))
      status = kOxaPPDKeywordErr;
  }
  // Any other group number reads the translation but stores nothing and still returns noErr.
  if (status == noErr && (inIndexGroup == 1 || inIndexGroup == 2)) {
    StringPtr *groupAlias = inIndexGroup == 1 ? &ppdInfo->group1Alias : &ppdInfo->group2Alias;
    free(*groupAlias);
    *groupAlias = CopyPascalString(alias);
    if (*groupAlias == nullptr)
      status = memFullErr;
  }
  return status;
}

OSStatus GetUIListFromPPD(PPDContext inPPDContext, ConstStr255Param inKey, CFMutableArrayRef outCFMutArray)
{
  OSStatus status = noErr;
  // A null array gives count 0, so the call returns noErr having added nothing.
  Mindex mainIndex = outCFMutArray ? ppdGetMainIndex(inPPDContext, inKey) : 0;
  SInt16 count = mainIndex ? ppdCountUIOptions(inPPDContext, mainIndex) : 0;

  // An option whose record or translation cannot be read is left out.
  for (SInt16 position = 0; position < count && status == noErr; position++) {
    xUIOption option;
    Str255 alias;
    CFArrayRef keyInfo = nullptr;
    option.version = 1;
    if (!ppdGetIndUIOption(inPPDContext, mainIndex, position, &option))
      continue;
    if (!ppdGetOptionAlias(inPPDContext, mainIndex, option.optionKeyIndex, alias))
      continue;
    // Unlike an unreadable option, a failure here stops the whole list with that status.
    status = PPDIndexToKeywordInfoArray(inPPDContext, mainIndex, option.optionKeyIndex, alias, option.forbidden,
                                        &keyInfo);
    if (status == noErr) {
      CFArrayAppendValue(outCFMutArray, keyInfo);
      // The array keeps its own reference, so the local one is dropped.
      CFRelease(keyInfo);
    }
  }
  return status;
}

OSStatus PPDIndexToKeywordInfoArray(PPDContext inPPDContext, Mindex inMainIndex, Oindex inOptionIndex,
                                    ConstStr255Param inAlias, Boolean inForbidden, CFArrayRef *outKeyInfoCFArray)
{
  OSStatus status = noErr;
  Str255 mainKeyword;
  Str255 optionKeyword;
  // Filled in the order kMainIndex, kOptionIndex, kAliasIndex, kForbiddenIndex, which is the
  // element order of the key-info array.
  CFStringRef strings[4] = {nullptr, nullptr, nullptr, nullptr};
  Boolean isMacOS102 = false;

  *outKeyInfoCFArray = nullptr;
  if (!ppdGetMainString(inPPDContext, inMainIndex, mainKeyword) ||
      !ppdGetOptionString(inPPDContext, inOptionIndex, optionKeyword))
    status = kOxaPPDStringErr;

  if (status == noErr) {
    CFStringEncoding encoding = CFStringGetSystemEncoding();
    strings[kMainIndex] = CFStringCreateWithPascalString(kCFAllocatorDefault, mainKeyword, encoding);
    strings[kOptionIndex] = CFStringCreateWithPascalString(kCFAllocatorDefault, optionKeyword, encoding);
    strings[kAliasIndex] = CFStringCreateWithPascalString(kCFAllocatorDefault, inAlias, encoding);
    // Installed options forbid choices only before 10.2; later systems check conflicts themselves.
    (void)IsMacOS102(&isMacOS102);
    // The fourth entry is a constant CFSTR, so it is never released.
    strings[kForbiddenIndex] = !isMacOS102 && inForbidden ? CFSTR(kOxaForbidden) : CFSTR(kOxaAllowed);
    // Any of the three created strings failing gives memFullErr; those that were made are still
    // released below.
    if (strings[kMainIndex] == nullptr || strings[kOptionIndex] == nullptr || strings[kAliasIndex] == nullptr)
      status = memFullErr;
  }

  if (status == noErr) {
    *outKeyInfoCFArray = CFArrayCreate(kCFAllocatorDefault, reinterpret_cast<const void **>(strings), 4,
                                       &kCFTypeArrayCallBacks);
    if (*outKeyInfoCFArray == nullptr)
      status = memFullErr;
  }

  // Covers only the three created strings; the array holds its own references.
  for (CFIndex index = kMainIndex; index <= kAliasIndex; index++)
    if (strings[index] != nullptr)
      CFRelease(strings[index]);
  return status;
}

OSStatus SetDefaultOptionIndexForMainKeyword(OxaContext inoutContext, PPDContext inPPDContext,
                                             ConstStr255Param inMainKeyword, SInt32 inIndexControl)
{
  OSStatus status = noErr;
  Mindex mainIndex = GetUsableMainIndex(inPPDContext, inMainKeyword);
  xUIHeader header;
  SInt16 count = 0;

  if (mainIndex == 0)
    status = kOxaPPDKeywordErr;
  if (status == noErr) {
    header.version = 1;
    count = ppdCountUIOptions(inPPDContext, mainIndex);
    if (!ppdGetUIHeader(inPPDContext, mainIndex, &header) || count <= 0)
      status = kOxaPPDStringErr;
  }
  // Finds the list position whose option key equals the header's default; with no match the stored
  // index is left as it was and noErr is returned.
  for (SInt16 position = 0; status == noErr && position < count; position++) {
    xUIOption option;
    option.version = 1;
    if (ppdGetIndUIOption(inPPDContext, mainIndex, position, &option) &&
        option.optionKeyIndex == header.defaultOption) {
      inoutContext->customContext->ppdInfo.defaultOptionIndex[inIndexControl] = position;
      break;
    }
  }
  return status;
}

// The string at position of a key-info array; null when the array is too short or it is no string.
static CFStringRef GetKeyInfoString(CFTypeRef keyInfo, CFIndex position)
{
  if (keyInfo == nullptr || CFGetTypeID(keyInfo) != CFArrayGetTypeID() ||
      CFArrayGetCount(static_cast<CFArrayRef>(keyInfo)) <= position)
    return nullptr;
  CFTypeRef value = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(keyInfo), position);
  // An entry of any other type counts as missing.
  return CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

CFIndex FindPPDKeyPairsMatch(CFArrayRef inCFMutArray, CFStringRef inMainStr, CFStringRef inOptionStr)
{
  if (inCFMutArray == nullptr || inMainStr == nullptr || inOptionStr == nullptr)
    return kNoMatch;
  CFIndex count = CFArrayGetCount(inCFMutArray);
  for (CFIndex position = 0; position < count; position++) {
    CFTypeRef keyInfo = CFArrayGetValueAtIndex(inCFMutArray, position);
    CFStringRef mainKeyword = GetKeyInfoString(keyInfo, kMainIndex);
    CFStringRef optionKeyword = GetKeyInfoString(keyInfo, kOptionIndex);
    // The main keyword must match exactly while the option matches in any case, so "plain" finds
    // "Plain"; the first match wins.
    if (mainKeyword != nullptr && optionKeyword != nullptr &&
        CFStringCompare(mainKeyword, inMainStr, 0) == kCFCompareEqualTo &&
        CFStringCompare(optionKeyword, inOptionStr, kCFCompareCaseInsensitive) == kCFCompareEqualTo)
      return position;
  }
  return kNoMatch;
}

// Whether the option at position of the list may be chosen.
static bool IsOptionAllowed(CFArrayRef list, CFIndex position)
{
  CFStringRef permission = position < CFArrayGetCount(list)
                               ? GetKeyInfoString(CFArrayGetValueAtIndex(list, position), kForbiddenIndex)
                               : nullptr;
  // Only an exact kOxaAllowed permits; a missing or other entry counts as forbidden.
  return permission != nullptr && CFStringCompare(permission, CFSTR(kOxaAllowed), 0) == kCFCompareEqualTo;
}

OSStatus GetInitialValueForPopupMenu(OxaCustomContext inContext, SInt32 inIndexControl, SInt32 *outInitialValue)
{
  CFArrayRef list = inContext->ppdInfo.item[inIndexControl];
  SInt32 defaultIndex = inContext->ppdInfo.defaultOptionIndex[inIndexControl];

  // Menu items count from 1; a forbidden default gives way to the first allowed option.
  *outInitialValue = 1;
  if (list == nullptr)
    return noErr;
  // If the default at 2 is forbidden, position 0 forbidden and position 1 allowed, the value is 2;
  // with no allowed option it stays 1.
  if (IsOptionAllowed(list, defaultIndex)) {
    *outInitialValue = defaultIndex + 1;
  } else {
    CFIndex count = CFArrayGetCount(list);
    for (CFIndex position = 0; position < count; position++) {
      if (IsOptionAllowed(list, position)) {
        *outInitialValue = static_cast<SInt32>(position) + 1;
        break;
      }
    }
  }
  return noErr;
}

OSStatus GetInitialValueForCheckBox(OxaCustomContext inContext, SInt32 inIndexControl, SInt32 *outInitialValue)
{
  CFArrayRef list = inContext->ppdInfo.item[inIndexControl];
  SInt32 defaultIndex = inContext->ppdInfo.defaultOptionIndex[inIndexControl];
  CFStringRef optionKeyword = nullptr;

  if (list != nullptr && defaultIndex < CFArrayGetCount(list))
    optionKeyword = GetKeyInfoString(CFArrayGetValueAtIndex(list, defaultIndex), kOptionIndex);
  *outInitialValue =
      optionKeyword != nullptr && CFStringCompare(optionKeyword, CFSTR("True"), 0) == kCFCompareEqualTo ? 1 : 0;
  return noErr;
}
