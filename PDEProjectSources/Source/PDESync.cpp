// Ticket synchronisation of the panes.

#include "PDESync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "PDESyncCUPSFilterConstants.h"

static Boolean OxaIsSystem102OrLater(OxaCustomContext customContext)
{
  return customContext->printerInfo.macOSXversion > 0x101F;
}

// Whether the tabs that only some printers have were built: an initialisation that stopped part way leaves
// them without controls, and they are then synchronised as on a printer without them.
static Boolean OxaBookletAndCustomMediaTypeTabsBuilt(OxaCustomContext customContext)
{
  return customContext->printerInfo.isTavrinQuessel && OxaIsSystem102OrLater(customContext) &&
         customContext->controls.itemBooklet[kIndexBookletLayout] != nullptr &&
         customContext->controls.itemCustomMediaType[kIndexCustomMediaTypeList] != nullptr;
}

static Boolean OxaDestinationTabBuilt(OxaCustomContext customContext)
{
  return customContext->printerInfo.isTCPIPPrinter && OxaIsSystem102OrLater(customContext) &&
         customContext->controls.itemSendAndSave[kIndexSendAndSaveJobNameEdit] != nullptr;
}

// Whether the slot takes part in the synchronisation of the option controls: it has a control that was built
// and an option list read from the PPD. Collate has no control; its value is the ticket's.
static Boolean OxaSlotIsSynced(OxaCustomContext customContext, SInt32 slot)
{
  if (slot == kIndexResolution && !customContext->printerInfo.isTavrinQuessel)
    return false;
  // The media type belongs to the custom media type synchronisation where that tab exists.
  if (slot == kIndexMediaType && OxaBookletAndCustomMediaTypeTabsBuilt(customContext))
    return false;
  if (customContext->ppdInfo.item[slot] == nullptr || CFArrayGetCount(customContext->ppdInfo.item[slot]) == 0)
    return false;
  return slot == kIndexCollate || customContext->controls.item[slot] != nullptr;
}

// Staple and punch list every position for portrait and then for landscape pages after "none": popup item n
// stands for one of the pair, by the page's orientation.
static Boolean OxaSlotHasOrientationPairs(SInt32 slot)
{
  return slot == kIndexStaple || slot == kIndexPunch;
}

// The string at position of a key-info array; null when it is missing.
static CFStringRef OxaGetKeyInfoString(CFArrayRef list, CFIndex entry, CFIndex position)
{
  if (entry < 0 || entry >= CFArrayGetCount(list))
    return nullptr;
  CFTypeRef keyInfo = CFArrayGetValueAtIndex(list, entry);
  if (CFGetTypeID(keyInfo) != CFArrayGetTypeID() || CFArrayGetCount(static_cast<CFArrayRef>(keyInfo)) <= position)
    return nullptr;
  CFTypeRef value = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(keyInfo), position);
  return CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

/*
 * Finds the private dictionary in the ticket under the printer's name and
 * makes it printerInfo.ppdDictSync. When there is none (or something else is
 * stored there), an empty one is stored in its place and used, and the
 * lookup's failure is returned, so that a caller can tell a first use of the
 * printer. ppdDictSync is null when no dictionary can be had.
 */
static OSStatus OxaGetPrivateDictionary(OxaCustomContext customContext, PMTicketRef ticket)
{
  OSStatus status = noErr;
  OxaPrinterInfo *printerInfo = &customContext->printerInfo;
  CFDictionaryRef stored = nullptr;

  printerInfo->ppdDictSync = nullptr;
  if (printerInfo->printerName == nullptr)
    return kOxaNoPrinterNameErr;

  status = PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, printerInfo->printerName, &stored);
  if (status == noErr) {
    // The ticket keeps the dictionaries it holds mutable, as they were stored.
    printerInfo->ppdDictSync = const_cast<CFMutableDictionaryRef>(stored);
  } else {
    CFMutableDictionaryRef created = CFDictionaryCreateMutable(kCFAllocatorDefault, 0,
                                                               &kCFCopyStringDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    if (created == nullptr) {
      status = memFullErr;
    } else {
      OSStatus storeStatus = PMTicketSetCFDictionary(ticket, CFSTR(kPDETicketClientID), printerInfo->printerName,
                                                     created, false);
      // The ticket holds its own reference from here on.
      if (storeStatus == noErr)
        printerInfo->ppdDictSync = created;
      else
        status = storeStatus;
      CFRelease(created);
    }
  }
  return status;
}

OSStatus OxaSyncPanePPDControlsFromTicketSetDefault(OxaCustomContext customContext, SInt32 slot)
{
  OSStatus status = noErr;
  SInt32 value = 0;

  if (slot == kIndexCollate || customContext->controls.item[slot] == nullptr ||
      (slot == kIndexResolution && !customContext->printerInfo.isTavrinQuessel) ||
      customContext->ppdInfo.item[slot] == nullptr)
    return noErr;

  if (slot == kIndexEdgeToEdge) {
    status = GetInitialValueForCheckBox(customContext, slot, &value);
  } else {
    status = GetInitialValueForPopupMenu(customContext, slot, &value);
    // The default's popup item is that of its pair.
    if (status == noErr && OxaSlotHasOrientationPairs(slot) && value > 0)
      value = (value + 2) / 2;
  }
  if (status == noErr)
    SetControlValue(customContext->controls.item[slot], static_cast<SInt16>(value));
  return status;
}

OSStatus OxaSyncPanePPDControlsFromTicket(OxaCustomContext customContext)
{
  OSStatus status = noErr;
  CFDictionaryRef privateDictionary = customContext->printerInfo.ppdDictSync;

  for (SInt32 slot = 0; slot < kNumberOfMainKeywords && status == noErr; slot++) {
    if (slot == kIndexCollate || !OxaSlotIsSynced(customContext, slot))
      continue;
    CFArrayRef list = customContext->ppdInfo.item[slot];
    CFStringRef mainKeyword = OxaGetKeyInfoString(list, 0, kMainIndex);
    CFTypeRef option = mainKeyword != nullptr && privateDictionary != nullptr
                           ? CFDictionaryGetValue(privateDictionary, mainKeyword)
                           : nullptr;
    CFIndex entry = kNoMatch;
    if (option != nullptr && CFGetTypeID(option) == CFStringGetTypeID())
      entry = FindPPDKeyPairsMatch(list, mainKeyword, static_cast<CFStringRef>(option));

    if (entry == kNoMatch) {
      status = OxaSyncPanePPDControlsFromTicketSetDefault(customContext, slot);
    } else {
      SInt32 value = entry + 1;
      if (slot == kIndexEdgeToEdge)
        value = entry;
      else if (OxaSlotHasOrientationPairs(slot))
        value = entry == 0 ? 1 : (entry + 1) / 2 + 1;
      SetControlValue(customContext->controls.item[slot], static_cast<SInt16>(value));
    }
  }
  return status;
}

OSStatus OxaSyncPaneFromTicket(OxaCustomContext customContext, PMPrintSession session)
{
  OSStatus status = noErr;
  PMTicketRef ticket = 0;

  if (OxaGetTicket(session, CFSTR(kPMSessionPrintSettingsTicketKey), &ticket) != noErr) {
    OxaDebugMessage("OxaSyncPane", kOxaTicketErr);
    return kOxaTicketErr;
  }

  status = OxaGetPrivateDictionary(customContext, ticket);
  if (status == noErr) {
    status = OxaSyncPanePPDControlsFromTicket(customContext);
    if (status == noErr && OxaBookletAndCustomMediaTypeTabsBuilt(customContext)) {
      status = OxaSyncPaneBookletControlsFromTicket(customContext);
      if (status == noErr)
        status = OxaSyncPaneCustomMediaTypeControlsFromTicket(customContext);
    }
    if (status == noErr && OxaDestinationTabBuilt(customContext))
      status = OxaSyncPaneDestinationControlsFromTicket(customContext);
  } else {
    // A printer used for the first time shows the PPD's defaults.
    status = noErr;
    for (SInt32 slot = 0; slot < kNumberOfMainKeywords && status == noErr; slot++)
      status = OxaSyncPanePPDControlsFromTicketSetDefault(customContext, slot);
    if (status == noErr && OxaBookletAndCustomMediaTypeTabsBuilt(customContext)) {
      status = OxaSyncPaneBookletControlsFromTicketSetDefaults(customContext);
      if (status == noErr)
        status = OxaSyncPaneCustomMediaTypeControlsFromTicketSetDefaults(customContext);
    }
    if (status == noErr && OxaDestinationTabBuilt(customContext))
      status = OxaSyncPaneDestinationControlsFromTicketSetDefaults(customContext);
  }

  OxaDebugMessage("OxaSyncPane", status);
  return status;
}

// The list entry that a control value stands for.
static CFIndex OxaEntryOfValue(OxaCustomContext customContext, SInt32 slot, SInt32 value)
{
  if (slot == kIndexCollate || slot == kIndexEdgeToEdge)
    return value;
  if (OxaSlotHasOrientationPairs(slot)) {
    Boolean landscape = customContext->orientationPage == kPMLandscape ||
                        customContext->orientationPage == kPMReverseLandscape;
    if (value <= 1)
      return 0;
    return landscape ? 2 * value - 2 : 2 * value - 3;
  }
  return value - 1;
}

// The ticket's collate flag as the collate slot's value (1 for true); on Print the flag is cleared, so that
// the copies are collated by the printer's option alone.
static OSStatus OxaGetCollateValue(OxaCustomContext customContext, PMTicketRef ticket, SInt32 *outValue)
{
  CFBooleanRef collate = nullptr;
  OSStatus status = PMTicketGetCFBoolean(ticket, kPMTopLevel, kPMTopLevel, CFSTR(kPDECopyCollateKey), &collate);
  *outValue = status == noErr && CFBooleanGetValue(collate) ? 1 : 0;
  if (status == noErr && customContext->eventHandlers.sync.printButtonPressed)
    status = PMTicketSetBoolean(ticket, CFSTR(kPDETicketClientID), CFSTR(kPDECopyCollateKey), false, false);
  return status;
}

OSStatus OxaSyncTicketFromPane(OxaCustomContext customContext, PMPrintSession session)
{
  OSStatus status = noErr;
  OSStatus collateStatus = noErr;
  PMTicketRef ticket = 0;
  CFMutableDictionaryRef ppdDictionary = nullptr;
  Boolean system102 = OxaIsSystem102OrLater(customContext);
  OxaPrinterInfo *printerInfo = &customContext->printerInfo;

  if (OxaGetTicket(session, CFSTR(kPMSessionPrintSettingsTicketKey), &ticket) != noErr ||
      PMTicketGetPPDDict(ticket, kPMTopLevel, kPMTopLevel, &ppdDictionary) != noErr)
    status = kOxaTicketErr;

  // The dictionary is looked up again: the ticket may have been replaced since the pane was filled.
  if (status == noErr) {
    status = OxaGetPrivateDictionary(customContext, ticket);
    if (printerInfo->ppdDictSync != nullptr)
      status = noErr;
  }

  for (SInt32 slot = 0; slot < kNumberOfMainKeywords && status == noErr; slot++) {
    if (!OxaSlotIsSynced(customContext, slot))
      continue;
    SInt32 value = 0;
    if (slot == kIndexCollate)
      collateStatus = OxaGetCollateValue(customContext, ticket, &value);
    else
      value = GetControlValue(customContext->controls.item[slot]);

    CFArrayRef list = customContext->ppdInfo.item[slot];
    CFIndex entry = OxaEntryOfValue(customContext, slot, value);
    CFStringRef mainKeyword = OxaGetKeyInfoString(list, entry, kMainIndex);
    CFStringRef optionKeyword = OxaGetKeyInfoString(list, entry, kOptionIndex);
    if (mainKeyword == nullptr || optionKeyword == nullptr) {
      status = kOxaTicketErr;
    } else {
      CFDictionarySetValue(ppdDictionary, mainKeyword, optionKeyword);
      CFDictionarySetValue(printerInfo->ppdDictSync, mainKeyword, optionKeyword);
    }
  }
  if (status == noErr)
    status = collateStatus;

  // Before 10.2 the filter reads no settings of the plug-in: only the PPD options are written.
  if (status == noErr && system102)
    status = PMTicketSetCFString(ticket, CFSTR(kPDETicketClientID), CFSTR(kOxaQuorvellaIsTCPIPPrinterKey),
                                 printerInfo->isTCPIPPrinter ? CFSTR(kOxaQuorvellaIsTCPIPPrinterYes)
                                                             : CFSTR(kOxaQuorvellaIsTCPIPPrinterNo),
                                 false);
  if (status == noErr && system102) {
    if (OxaBookletAndCustomMediaTypeTabsBuilt(customContext)) {
      status = OxaSyncTicketFromPaneBookletControls(customContext, ticket);
      if (status == noErr)
        status = OxaSyncTicketFromPaneCustomMediaTypeControls(customContext, ticket);
    } else {
      status = OxaSyncTicketFromPaneBookletControlsSetDefaults(ticket);
      if (status == noErr)
        status = OxaSyncTicketFromPaneCustomMediaTypeControlsSetDefaults(ticket);
    }
  }
  if (status == noErr && system102) {
    if (OxaDestinationTabBuilt(customContext))
      status = OxaSyncTicketFromPaneDestinationControls(customContext, ticket);
    else
      status = OxaSyncTicketFromPaneDestinationControlsSetDefaults(customContext, ticket);
  }

  OxaDebugMessage("OxaSyncTicket", status);
  return status;
}

// Stores a 32-bit number under privateKey in the private dictionary (when privateKey is not null) and under
// ticketKey in the ticket.
static OSStatus OxaSetNumberInDictionaryAndTicket(OxaCustomContext customContext, PMTicketRef ticket,
                                                  CFStringRef privateKey, CFStringRef ticketKey,
                                                  CFNumberType type, const void *value)
{
  OSStatus status = noErr;
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, value);
  if (number == nullptr)
    return memFullErr;
  if (privateKey != nullptr && customContext != nullptr && customContext->printerInfo.ppdDictSync != nullptr)
    CFDictionarySetValue(customContext->printerInfo.ppdDictSync, privateKey, number);
  status = PMTicketSetCFNumber(ticket, CFSTR(kPDETicketClientID), ticketKey, number, false);
  CFRelease(number);
  return status;
}

// The 32-bit number under key in the private dictionary; false when it is missing or no number.
static Boolean OxaGetPrivateNumber(OxaCustomContext customContext, CFStringRef key, SInt32 *outValue)
{
  CFDictionaryRef privateDictionary = customContext->printerInfo.ppdDictSync;
  CFTypeRef value = privateDictionary != nullptr ? CFDictionaryGetValue(privateDictionary, key) : nullptr;
  return value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID() &&
         CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, outValue);
}

// The string under key in the private dictionary; null when it is missing or no string.
static CFStringRef OxaGetPrivateString(OxaCustomContext customContext, CFStringRef key)
{
  CFDictionaryRef privateDictionary = customContext->printerInfo.ppdDictSync;
  CFTypeRef value = privateDictionary != nullptr ? CFDictionaryGetValue(privateDictionary, key) : nullptr;
  return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// Enables or disables a control (when it exists) and draws it.
static void OxaSetControlEnabled(ControlRef control, Boolean enabled)
{
  if (control == nullptr)
    return;
  if (enabled)
    EnableControl(control);
  else
    DisableControl(control);
  Draw1Control(control);
}

// The position of text among the strings of array, or -1.
static CFIndex IndexOfString(CFArrayRef array, CFStringRef text)
{
  if (array == nullptr || text == nullptr)
    return -1;
  return CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, CFArrayGetCount(array)), text);
}

// Chooses the media type popup's item whose text the private dictionary holds under the media type keyword
// (the last of equal items); the PPD's default when there is none.
static OSStatus OxaSyncPaneMediaTypeFromTicket(OxaCustomContext customContext)
{
  ControlRef popup = customContext->controls.item[kIndexMediaType];
  MenuRef menu = customContext->menu.item[kIndexMediaType];
  CFArrayRef standard = customContext->ppdInfo.item[kIndexMediaType];
  CFStringRef mainKeyword = standard != nullptr ? OxaGetKeyInfoString(standard, 0, kMainIndex) : nullptr;
  CFStringRef chosen = mainKeyword != nullptr ? OxaGetPrivateString(customContext, mainKeyword) : nullptr;
  MenuItemIndex found = 0;

  if (popup == nullptr || menu == nullptr || standard == nullptr)
    return noErr;
  for (MenuItemIndex item = 1; chosen != nullptr && item <= CountMenuItems(menu); item++) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, item, &text) == noErr) {
      if (CFStringCompare(text, chosen, 0) == kCFCompareEqualTo)
        found = item;
      CFRelease(text);
    }
  }
  if (found == 0)
    return OxaSyncPanePPDControlsFromTicketSetDefault(customContext, kIndexMediaType);
  SetControlValue(popup, static_cast<SInt16>(found));
  return noErr;
}

OSStatus OxaSyncTicketFromPaneBookletControls(OxaCustomContext customContext, PMTicketRef ticket)
{
  OSStatus status = noErr;
  ControlRef *booklet = customContext->controls.itemBooklet;
  SInt32 canMaintain = kCannotMaintain;
  Str255 paperName = {0};

  // Without the booklet controls (a pane built part way) the job is no booklet.
  if (booklet[kIndexBookletLayout] == nullptr || booklet[kIndexBookletMaintain] == nullptr)
    return OxaSyncTicketFromPaneBookletControlsSetDefaults(ticket);
  SInt32 layout = GetControlValue(booklet[kIndexBookletLayout]);
  SInt32 maintain = GetControlValue(booklet[kIndexBookletMaintain]);

  status = OxaSetNumberInDictionaryAndTicket(customContext, ticket, CFSTR(kOxaQuorvellaLayoutPrivateKey),
                                             CFSTR(kOxaQuorvellaLayoutKey), kCFNumberSInt32Type, &layout);
  if (status == noErr)
    status = OxaSetNumberInDictionaryAndTicket(customContext, ticket, CFSTR(kOxaQuorvellaMaintainPrivateKey),
                                               CFSTR(kOxaQuorvellaMaintainKey), kCFNumberSInt32Type, &maintain);
  if (status == noErr) {
    if (CheckMaintainInputSize(customContext, &canMaintain, paperName) != noErr)
      status = memFullErr;
    else
      status = OxaSetNumberInDictionaryAndTicket(nullptr, ticket, nullptr, CFSTR(kOxaQuorvellaCheckMaintainKey),
                                                 kCFNumberSInt32Type, &canMaintain);
  }
  if (status == noErr) {
    CFStringRef name = CFStringCreateWithPascalString(kCFAllocatorDefault, paperName, CFStringGetSystemEncoding());
    if (name == nullptr) {
      status = memFullErr;
    } else {
      status = PMTicketSetCFString(ticket, CFSTR(kPDETicketClientID), CFSTR(kOxaQuorvellaMaintainPageNameKey), name,
                                   false);
      CFRelease(name);
    }
  }
  if (status == noErr)
    status = OxaSetNumberInDictionaryAndTicket(nullptr, ticket, nullptr, CFSTR(kOxaQuorvellaPageWidthKey),
                                               kCFNumberFloat64Type, &customContext->widthPage);
  if (status == noErr)
    status = OxaSetNumberInDictionaryAndTicket(nullptr, ticket, nullptr, CFSTR(kOxaQuorvellaPageHeightKey),
                                               kCFNumberFloat64Type, &customContext->heightPage);
  return status;
}

OSStatus OxaSyncTicketFromPaneBookletControlsSetDefaults(PMTicketRef ticket)
{
  const SInt32 layout = kOxaQuorvellaLayoutOff;
  const SInt32 maintain = kOxaQuorvellaMaintainOff;
  const SInt32 canMaintain = kOxaQuorvellaCheckMaintainNo;
  const double size = 0;

  OSStatus status = OxaSetNumberInDictionaryAndTicket(nullptr, ticket, nullptr, CFSTR(kOxaQuorvellaLayoutKey),
                                                      kCFNumberSInt32Type, &layout);
  if (status == noErr)
    status = OxaSetNumberInDictionaryAndTicket(nullptr, ticket, nullptr, CFSTR(kOxaQuorvellaMaintainKey),
                                               kCFNumberSInt32Type, &maintain);
  if (status == noErr)
    status = OxaSetNumberInDictionaryAndTicket(nullptr, ticket, nullptr, CFSTR(kOxaQuorvellaCheckMaintainKey),
                                               kCFNumberSInt32Type, &canMaintain);
  if (status == noErr)
    status = PMTicketSetCFString(ticket, CFSTR(kPDETicketClientID), CFSTR(kOxaQuorvellaMaintainPageNameKey),
                                 CFSTR(""), false);
  if (status == noErr)
    status = OxaSetNumberInDictionaryAndTicket(nullptr, ticket, nullptr, CFSTR(kOxaQuorvellaPageWidthKey),
                                               kCFNumberFloat64Type, &size);
  if (status == noErr)
    status = OxaSetNumberInDictionaryAndTicket(nullptr, ticket, nullptr, CFSTR(kOxaQuorvellaPageHeightKey),
                                               kCFNumberFloat64Type, &size);
  return status;
}

// The text of the item chosen in a popup; null when there is none.
static CFStringRef OxaCopyChosenItemText(ControlRef popup, MenuRef menu)
{
  CFStringRef text = nullptr;
  if (popup == nullptr || menu == nullptr ||
      CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(GetControlValue(popup)), &text) != noErr)
    return nullptr;
  return text;
}

OSStatus OxaSyncTicketFromPaneCustomMediaTypeControls(OxaCustomContext customContext, PMTicketRef ticket)
{
  OSStatus status = noErr;
  ControlRef *controls = customContext->controls.itemCustomMediaType;
  CFMutableDictionaryRef privateDictionary = customContext->printerInfo.ppdDictSync;
  CFArrayRef names = customContext->printerInfo.customMediaTypeInfo.arrayList;
  CFArrayRef standard = customContext->ppdInfo.item[kIndexMediaType];
  ControlRef popup = customContext->controls.item[kIndexMediaType];
  CFMutableDictionaryRef ppdDictionary = nullptr;
  CFStringRef customName = nullptr;
  Str255 text;

  if (controls[kIndexCustomMediaTypeEdit] != nullptr && GetEditTextText(controls[kIndexCustomMediaTypeEdit], text) >= 0) {
    CFStringRef edit = CFStringCreateWithPascalString(kCFAllocatorDefault, text, CFStringGetSystemEncoding());
    if (edit == nullptr) {
      status = memFullErr;
    } else {
      if (privateDictionary != nullptr)
        CFDictionarySetValue(privateDictionary, CFSTR(kOxaQuorvellaCustomMediaTypeEditPrivateKey), edit);
      CFRelease(edit);
    }
  }
  if (status == noErr && controls[kIndexCustomMediaTypeList] != nullptr && privateDictionary != nullptr) {
    DataBrowserItemID item = 0;
    ItemCount selected = 0;
    CFTypeRef selectedName = CFSTR("");
    Handle items = NewHandle(0);
    if (items != nullptr &&
        GetDataBrowserItems(controls[kIndexCustomMediaTypeList], kDataBrowserNoItem, false,
                            kDataBrowserItemIsSelected, items) == noErr) {
      selected = static_cast<ItemCount>(GetHandleSize(items)) / sizeof(DataBrowserItemID);
      if (selected == 1)
        item = *reinterpret_cast<DataBrowserItemID *>(*items);
    }
    if (items != nullptr)
      DisposeHandle(items);
    if (selected == 1 && names != nullptr && item >= 1 && static_cast<CFIndex>(item) <= CFArrayGetCount(names))
      selectedName = CFArrayGetValueAtIndex(names, item - 1);
    CFDictionarySetValue(privateDictionary, CFSTR(kOxaQuorvellaCustomMediaTypeListPrivateKey), selectedName);
  }

  // The PPD's media type is set only where the printer offers media types; a custom name goes with its first.
  if (status == noErr && popup != nullptr && standard != nullptr && CFArrayGetCount(standard) > 0) {
    SInt32 value = GetControlValue(popup);
    SInt32 count = static_cast<SInt32>(CFArrayGetCount(standard));
    CFIndex entry = value > count ? 0 : value - 1;
    CFStringRef mainKeyword = OxaGetKeyInfoString(standard, entry, kMainIndex);
    CFStringRef optionKeyword = OxaGetKeyInfoString(standard, entry, kOptionIndex);
    CFStringRef chosen = OxaCopyChosenItemText(popup, customContext->menu.item[kIndexMediaType]);

    status = PMTicketGetPPDDict(ticket, kPMTopLevel, kPMTopLevel, &ppdDictionary);
    if (status == noErr && (mainKeyword == nullptr || optionKeyword == nullptr))
      status = value > count ? static_cast<OSStatus>(kPMInvalidPDEContext) : static_cast<OSStatus>(memFullErr);
    if (status == noErr && chosen == nullptr)
      status = memFullErr;
    if (status == noErr) {
      CFDictionarySetValue(ppdDictionary, mainKeyword, optionKeyword);
      if (privateDictionary != nullptr)
        CFDictionarySetValue(privateDictionary, mainKeyword, chosen);
      if (value > count)
        customName = static_cast<CFStringRef>(CFRetain(chosen));
    }
    if (chosen != nullptr)
      CFRelease(chosen);
  }
  if (status == noErr)
    status = PMTicketSetCFString(ticket, CFSTR(kPDETicketClientID), CFSTR(kOxaQuorvellaCustomMediaTypeMediaTypeKey),
                                 customName != nullptr ? customName : CFSTR(""), false);
  if (customName != nullptr)
    CFRelease(customName);
  return status;
}

OSStatus OxaSyncTicketFromPaneCustomMediaTypeControlsSetDefaults(PMTicketRef ticket)
{
  return PMTicketSetCFString(ticket, CFSTR(kPDETicketClientID), CFSTR(kOxaQuorvellaCustomMediaTypeMediaTypeKey),
                             CFSTR(""), false);
}

// The check box is enabled while a booklet layout is chosen, as the layout popup's handler keeps it.
static void OxaSetBookletControls(OxaCustomContext customContext, SInt32 layout, SInt32 maintain)
{
  ControlRef *booklet = customContext->controls.itemBooklet;
  if (booklet[kIndexBookletLayout] == nullptr || booklet[kIndexBookletMaintain] == nullptr)
    return;
  SetControlValue(booklet[kIndexBookletLayout], static_cast<SInt16>(layout));
  if (layout == kOxaQuorvellaLayoutOff)
    DisableControl(booklet[kIndexBookletMaintain]);
  else
    EnableControl(booklet[kIndexBookletMaintain]);
  SetControlValue(booklet[kIndexBookletMaintain], static_cast<SInt16>(maintain));
}

OSStatus OxaSyncPaneBookletControlsFromTicket(OxaCustomContext customContext)
{
  SInt32 layout = 0;
  SInt32 maintain = 0;
  if (!OxaGetPrivateNumber(customContext, CFSTR(kOxaQuorvellaLayoutPrivateKey), &layout) ||
      !OxaGetPrivateNumber(customContext, CFSTR(kOxaQuorvellaMaintainPrivateKey), &maintain))
    return OxaSyncPaneBookletControlsFromTicketSetDefaults(customContext);
  OxaSetBookletControls(customContext, layout, maintain);
  return noErr;
}

OSStatus OxaSyncPaneBookletControlsFromTicketSetDefaults(OxaCustomContext customContext)
{
  OxaSetBookletControls(customContext, kOxaQuorvellaLayoutOff, kOxaQuorvellaMaintainOff);
  return noErr;
}

OSStatus OxaSyncPaneCustomMediaTypeControlsFromTicket(OxaCustomContext customContext)
{
  OSStatus status = noErr;
  ControlRef *controls = customContext->controls.itemCustomMediaType;
  CFArrayRef names = customContext->printerInfo.customMediaTypeInfo.arrayList;
  CFStringRef edit = OxaGetPrivateString(customContext, CFSTR(kOxaQuorvellaCustomMediaTypeEditPrivateKey));
  CFStringRef selectedName = OxaGetPrivateString(customContext, CFSTR(kOxaQuorvellaCustomMediaTypeListPrivateKey));
  Boolean hasText = false;
  Boolean hasSelection = false;
  Str255 text = {0};

  if (edit == nullptr || selectedName == nullptr || controls[kIndexCustomMediaTypeEdit] == nullptr ||
      controls[kIndexCustomMediaTypeList] == nullptr)
    status = kOxaMissingPrivateKeyErr;
  if (status == noErr) {
    // A text that the system encoding cannot hold leaves the field empty.
    if (!CFStringGetPascalString(edit, text, 256, CFStringGetSystemEncoding()))
      text[0] = 0;
    (void)SetEditTextText(controls[kIndexCustomMediaTypeEdit], text, true);
    hasText = text[0] > 0;

    CFIndex position = IndexOfString(names, selectedName);
    if (position >= 0) {
      DataBrowserItemID item = static_cast<DataBrowserItemID>(position + 1);
      SetDataBrowserSelectedItems(controls[kIndexCustomMediaTypeList], 1, &item, kDataBrowserItemsAssign);
      hasSelection = true;
    } else {
      SetDataBrowserSelectedItems(controls[kIndexCustomMediaTypeList], 0, nullptr, kDataBrowserItemsAssign);
    }
    OxaSetControlEnabled(controls[kIndexCustomMediaTypeAdd], hasText);
    OxaSetControlEnabled(controls[kIndexCustomMediaTypeModify], hasText && hasSelection);
    OxaSetControlEnabled(controls[kIndexCustomMediaTypeRemove], hasSelection);
  }

  if (status == noErr)
    status = OxaSyncPaneMediaTypeFromTicket(customContext);
  if (status != noErr)
    status = OxaSyncPaneCustomMediaTypeControlsFromTicketSetDefaults(customContext);
  return status;
}

OSStatus OxaSyncPaneCustomMediaTypeControlsFromTicketSetDefaults(OxaCustomContext customContext)
{
  ControlRef *controls = customContext->controls.itemCustomMediaType;
  CFArrayRef names = customContext->printerInfo.customMediaTypeInfo.arrayList;
  const Str255 empty = {0};

  (void)SetEditTextText(controls[kIndexCustomMediaTypeEdit], empty, false);
  if (controls[kIndexCustomMediaTypeList] != nullptr && names != nullptr && CFArrayGetCount(names) > 0)
    SetDataBrowserSelectedItems(controls[kIndexCustomMediaTypeList], 0, nullptr, kDataBrowserItemsAssign);
  customContext->printerInfo.customMediaTypeInfo.firstSelectionInListByMouse = false;
  for (int slot = kIndexCustomMediaTypeAdd; slot <= kIndexCustomMediaTypeRemove; slot++)
    OxaSetControlEnabled(controls[slot], false);
  return OxaSyncPanePPDControlsFromTicketSetDefault(customContext, kIndexMediaType);
}

// The seven destination fields in the order they are stored: private dictionary key, ticket key, and
// whether the field's text goes to the side file.
typedef struct DestinationField {
  const char *privateKey;
  const char *ticketKey;
  Boolean sideFile;
} DestinationField;

enum {
  kFieldJobName = 0,
  kFieldUserName,
  kFieldDelivery,
  kFieldPIN,
  kFieldType,
  kFieldAddress,
  kFieldMessage,
  kNumberOfDestinationFields
};

static const DestinationField kDestinationFields[kNumberOfDestinationFields] = {
  {kOxaQuorvellaDestinationJobNamePrivateKey, kOxaQuorvellaDestinationJobNameKey, true},
  {kOxaQuorvellaDestinationUserNamePrivateKey, kOxaQuorvellaDestinationUserNameKey, true},
  {kOxaQuorvellaDestinationDeliveryPrivateKey, kOxaQuorvellaDestinationDeliveryKey, false},
  {kOxaQuorvellaDestinationPINPrivateKey, kOxaQuorvellaDestinationPINKey, false},
  {kOxaQuorvellaDestinationTypePrivateKey, kOxaQuorvellaDestinationTypeKey, false},
  {kOxaQuorvellaDestinationAddressPrivateKey, kOxaQuorvellaDestinationAddressKey, true},
  {kOxaQuorvellaDestinationMessagePrivateKey, kOxaQuorvellaDestinationMessageKey, true},
};

// Every text turned into bytes fits this buffer: the longest field, 341 bytes, and its zero byte.
enum { kDestinationTextBufferSize = kPDEDestinationMessageLength + 1 };

// The side file's bytes: four texts, each ended by one zero byte.
typedef struct DestinationSideBuffer {
  char bytes[kPDEDestinationFileMaxSize];
  size_t length;
} DestinationSideBuffer;

// A new string of the edit field's text (system encoding); null when it cannot be read.
static CFStringRef OxaCreateDestinationEditText(ControlRef edit, Size maxLength)
{
  char text[kDestinationTextBufferSize + 1];
  Size actualSize = 0;
  if (edit == nullptr ||
      GetControlData(edit, kControlNoPart, kControlEditTextTextTag, maxLength, text, &actualSize) != noErr)
    return nullptr;
  if (actualSize > maxLength)
    actualSize = maxLength;
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8 *>(text), actualSize,
                                 CFStringGetSystemEncoding(), false);
}

// A new string of the popup's chosen item; "" when its menu is empty, null when it cannot be read.
static CFStringRef OxaCreateDestinationItemText(ControlRef popup, MenuRef menu)
{
  CFStringRef text = nullptr;
  if (menu == nullptr || popup == nullptr)
    return nullptr;
  if (CountMenuItems(menu) == 0)
    return CFStringCreateCopy(kCFAllocatorDefault, CFSTR(""));
  if (CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(GetControl32BitValue(popup)), &text) != noErr)
    return nullptr;
  return text;
}

// The value of one field as the pane shows it: a new string or number, null when it cannot be made.
static CFTypeRef OxaCreateDestinationFieldValue(OxaCustomContext customContext, int field)
{
  ControlRef *sendAndSave = customContext->controls.itemSendAndSave;
  ControlRef *email = customContext->controls.itemEmailNotification;
  SInt32 number = 0;
  switch (field) {
    case kFieldJobName:
      return OxaCreateDestinationEditText(sendAndSave[kIndexSendAndSaveJobNameEdit], 255);
    case kFieldUserName:
      return OxaCreateDestinationItemText(sendAndSave[kIndexSendAndSaveUserNamePopup], customContext->menu.userName);
    case kFieldDelivery:
      number = GetControl32BitValue(sendAndSave[kIndexSendAndSaveDeliveryPopup]);
      return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number);
    case kFieldPIN:
      return OxaCreateDestinationEditText(sendAndSave[kIndexSendAndSavePINEdit], 255);
    case kFieldType:
      number = GetControl32BitValue(email[kIndexEmailNotificationTypePopup]);
      return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number);
    case kFieldAddress:
      return OxaCreateDestinationItemText(email[kIndexEmailNotificationAddressPopup], customContext->menu.address);
    default:
      return OxaCreateDestinationEditText(email[kIndexEmailNotificationMessageEdit], kDestinationTextBufferSize);
  }
}

// Appends text in encoding and one zero byte to the side buffer; -108 when it cannot be converted or does not fit.
static OSStatus OxaAppendToSideBuffer(DestinationSideBuffer *side, CFStringRef text, CFStringEncoding encoding)
{
  char bytes[kDestinationTextBufferSize];
  if (!CFStringGetCString(text, bytes, sizeof bytes, encoding))
    return memFullErr;
  size_t length = strlen(bytes) + 1;
  if (side->length + length > sizeof side->bytes)
    return memFullErr;
  memcpy(side->bytes + side->length, bytes, length);
  side->length += length;
  return noErr;
}

// Whether the job should go to a printer: the ticket's destination type, 1 when absent; -108 when unreadable.
static OSStatus OxaGetDestinationType(PMTicketRef ticket, SInt32 *outType)
{
  CFTypeRef item = nullptr;
  *outType = kPDEDestinationTypePrinter;
  if (PMTicketGetItem(ticket, kPMTopLevel, kPMTopLevel, CFSTR(kPDEDestinationTypeKey), &item) != noErr)
    return noErr;
  if (CFGetTypeID(item) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt32Type, outType))
    return memFullErr;
  return noErr;
}

/*
 * Writes the side file for the filter, which runs as another user: never
 * through a link or into anything but a regular file (the path is fixed and
 * /tmp is shared), then readable and removable by all (0777). A file left by
 * another user that already has those permissions keeps them.
 * An existing file is opened without O_CREAT: hosts that protect files in
 * sticky directories (fs.protected_regular) refuse O_CREAT on another user's
 * file there, and the filter, which cannot remove that user's file, leaves it
 * behind, emptied, after each job.
 */
OSStatus OxaWriteDestinationSideFile(const char *path, const void *bytes, size_t length)
{
  OSStatus status = noErr;
  struct stat info;
  const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(path, flags);
  if (fd < 0 && errno == ENOENT)
    fd = open(path, flags | O_CREAT | O_EXCL, 0600);
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0)
    status = kOxaDestinationFileErr;
  if (status == noErr && length > 0 && write(fd, bytes, length) != static_cast<ssize_t>(length))
    status = kOxaDestinationFileErr;
  if (status == noErr && (info.st_mode & 07777) != kPDEDestinationFileMode &&
      fchmod(fd, kPDEDestinationFileMode) != 0)
    status = kOxaDestinationFileErr;
  if (fd >= 0 && close(fd) != 0 && status == noErr)
    status = kOxaDestinationFileErr;
  return status;
}

// The last steps of both ticket writers: the side file, when Print sends the job to a printer.
static OSStatus OxaFinishDestinationTicket(OxaCustomContext customContext, PMTicketRef ticket,
                                           const DestinationSideBuffer *side)
{
  SInt32 destinationType = 0;
  OSStatus status = OxaGetDestinationType(ticket, &destinationType);
  if (status == noErr && customContext->eventHandlers.sync.printButtonPressed &&
      destinationType == kPDEDestinationTypePrinter)
    status = OxaWriteDestinationSideFile(kPDEDestinationFilePath, side->bytes, side->length);
  return status;
}

// The user's language for the printer's e-mail notice.
static CFStringRef OxaCreateDestinationLanguage(void)
{
  const char *language = getenv("LANG");
  return CFStringCreateWithCString(kCFAllocatorDefault, language != nullptr ? language : kOxaQuorvellaDefaultLanguage,
                                   kCFStringEncodingUTF8);
}

OSStatus OxaSyncTicketFromPaneDestinationControls(OxaCustomContext customContext, PMTicketRef ticket)
{
  // Without the tab's controls (an initialisation that stopped part way) the job gets the defaults.
  if (!OxaDestinationControlsExist(customContext))
    return OxaSyncTicketFromPaneDestinationControlsSetDefaults(customContext, ticket);

  OSStatus status = noErr;
  DestinationSideBuffer side = {{0}, 0};
  // The filter reads ISO Latin-1 where the system's own encoding is Mac Roman; addresses always.
  CFStringEncoding encoding = CFStringGetSystemEncoding();
  if (encoding == kCFStringEncodingMacRoman)
    encoding = kCFStringEncodingISOLatin1;
  CFStringRef applicationSetting = nullptr;

  for (int field = 0; field < kNumberOfDestinationFields && status == noErr; field++) {
    const DestinationField *entry = &kDestinationFields[field];
    CFTypeRef value = OxaCreateDestinationFieldValue(customContext, field);
    if (value == nullptr)
      status = memFullErr;
    if (status == noErr && entry->sideFile)
      status = OxaAppendToSideBuffer(&side, static_cast<CFStringRef>(value),
                                     field == kFieldAddress ? CFStringEncoding(kCFStringEncodingISOLatin1) : encoding);
    // "Use application setting" leaves the job name to the application's title.
    if (status == noErr && field == kFieldJobName) {
      CFBundleRef bundle = OxaGetBundle();
      CFStringRef key = CFSTR("Use application setting");
      applicationSetting = bundle != nullptr ? CFBundleCopyLocalizedString(bundle, key, key, CFSTR(kOxaStringTable))
                                             : nullptr;
      if (applicationSetting != nullptr &&
          CFStringCompare(static_cast<CFStringRef>(value), applicationSetting, 0) == kCFCompareEqualTo) {
        CFRelease(value);
        value = CFStringCreateCopy(kCFAllocatorDefault, CFSTR(""));
        side.bytes[0] = '\0';
        side.length = 1;
        if (value == nullptr)
          status = memFullErr;
      }
    }
    if (status == noErr && customContext->printerInfo.ppdDictSync != nullptr) {
      CFStringRef privateKey = CFStringCreateWithCString(kCFAllocatorDefault, entry->privateKey, kCFStringEncodingASCII);
      if (privateKey != nullptr) {
        CFDictionarySetValue(customContext->printerInfo.ppdDictSync, privateKey, value);
        CFRelease(privateKey);
      } else {
        status = memFullErr;
      }
    }
    if (status == noErr) {
      CFStringRef ticketKey = CFStringCreateWithCString(kCFAllocatorDefault, entry->ticketKey, kCFStringEncodingASCII);
      status = ticketKey != nullptr ? PMTicketSetCFData(ticket, CFSTR(kPDETicketClientID), ticketKey, value, false)
                                    : memFullErr;
      if (ticketKey != nullptr)
        CFRelease(ticketKey);
    }
    if (value != nullptr)
      CFRelease(value);
  }
  if (applicationSetting != nullptr)
    CFRelease(applicationSetting);

  if (status == noErr) {
    CFStringRef language = OxaCreateDestinationLanguage();
    status = language != nullptr ? PMTicketSetCFData(ticket, CFSTR(kPDETicketClientID),
                                                     CFSTR(kOxaQuorvellaDestinationLanguageKey), language, false)
                                 : memFullErr;
    if (language != nullptr)
      CFRelease(language);
  }
  if (status == noErr)
    status = OxaFinishDestinationTicket(customContext, ticket, &side);
  return status;
}

OSStatus OxaSyncTicketFromPaneDestinationControlsSetDefaults(OxaCustomContext customContext, PMTicketRef ticket)
{
  OSStatus status = noErr;
  SInt32 delivery = kOxaQuorvellaDeliveryDefault;
  SInt32 type = kOxaQuorvellaNotificationDefault;
  CFNumberRef deliveryNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &delivery);
  CFNumberRef typeNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &type);
  // Four empty texts: job name, user name, address, message.
  DestinationSideBuffer side = {{0}, 4};

  if (deliveryNumber == nullptr || typeNumber == nullptr)
    status = memFullErr;
  for (int field = 0; field < kNumberOfDestinationFields && status == noErr; field++) {
    CFTypeRef value = field == kFieldDelivery ? static_cast<CFTypeRef>(deliveryNumber)
                      : field == kFieldType   ? static_cast<CFTypeRef>(typeNumber)
                                              : static_cast<CFTypeRef>(CFSTR(""));
    CFStringRef ticketKey =
        CFStringCreateWithCString(kCFAllocatorDefault, kDestinationFields[field].ticketKey, kCFStringEncodingASCII);
    status = ticketKey != nullptr ? PMTicketSetCFData(ticket, CFSTR(kPDETicketClientID), ticketKey, value, false)
                                  : memFullErr;
    if (ticketKey != nullptr)
      CFRelease(ticketKey);
  }
  if (status == noErr)
    status = PMTicketSetCFString(ticket, CFSTR(kPDETicketClientID), CFSTR(kOxaQuorvellaDestinationLanguageKey),
                                 CFSTR(kOxaQuorvellaLanguageDefault), false);
  if (status == noErr)
    status = OxaFinishDestinationTicket(customContext, ticket, &side);
  if (deliveryNumber != nullptr)
    CFRelease(deliveryNumber);
  if (typeNumber != nullptr)
    CFRelease(typeNumber);
  return status;
}

// The value under key in the private dictionary when it has the type; null otherwise.
static CFTypeRef OxaGetDestinationPrivateValue(OxaCustomContext customContext, const char *key, CFTypeID type)
{
  CFMutableDictionaryRef dictionary = customContext->printerInfo.ppdDictSync;
  if (dictionary == nullptr)
    return nullptr;
  CFStringRef keyString = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingASCII);
  CFTypeRef value = keyString != nullptr ? CFDictionaryGetValue(dictionary, keyString) : nullptr;
  if (keyString != nullptr)
    CFRelease(keyString);
  return value != nullptr && CFGetTypeID(value) == type ? value : nullptr;
}

// Sets an edit field's text from a stored string, in the system encoding and at most the field's length.
static void OxaSetDestinationEditText(ControlRef edit, CFStringRef text, CFIndex maxLength)
{
  UInt8 bytes[kDestinationTextBufferSize];
  CFIndex used = 0;
  CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), CFStringGetSystemEncoding(), '?', false, bytes,
                   maxLength, &used);
  SetControlData(edit, kControlNoPart, kControlEditTextTextTag, used, bytes);
  Draw1Control(edit);
}

// Chooses the last item of the popup's menu equal to text, or item 1 when none is.
static void OxaSelectDestinationItem(ControlRef popup, MenuRef menu, CFStringRef text)
{
  SInt32 chosen = 1;
  for (MenuItemIndex item = 1; item <= CountMenuItems(menu); item++) {
    CFStringRef itemText = nullptr;
    if (CopyMenuItemTextAsCFString(menu, item, &itemText) == noErr) {
      if (CFStringCompare(itemText, text, 0) == kCFCompareEqualTo)
        chosen = item;
      CFRelease(itemText);
    }
  }
  SetControl32BitValue(popup, chosen);
}

OSStatus OxaSyncPaneDestinationControlsFromTicket(OxaCustomContext customContext)
{
  if (!OxaDestinationControlsExist(customContext))
    return noErr;
  CFTypeID stringType = CFStringGetTypeID();
  CFTypeID numberType = CFNumberGetTypeID();
  CFTypeRef values[kNumberOfDestinationFields];
  SInt32 delivery = 0;
  SInt32 type = 0;
  Boolean complete = true;

  for (int field = 0; field < kNumberOfDestinationFields; field++) {
    Boolean number = field == kFieldDelivery || field == kFieldType;
    values[field] = OxaGetDestinationPrivateValue(customContext, kDestinationFields[field].privateKey,
                                                 number ? numberType : stringType);
    if (values[field] == nullptr)
      complete = false;
  }
  if (complete)
    complete = CFNumberGetValue(static_cast<CFNumberRef>(values[kFieldDelivery]), kCFNumberSInt32Type, &delivery) &&
               CFNumberGetValue(static_cast<CFNumberRef>(values[kFieldType]), kCFNumberSInt32Type, &type);
  // A dictionary without all of the tab's settings gives the tab its defaults, and their status.
  if (!complete)
    return OxaSyncPaneDestinationControlsFromTicketSetDefaults(customContext);

  ControlRef *sendAndSave = customContext->controls.itemSendAndSave;
  ControlRef *email = customContext->controls.itemEmailNotification;
  CFStringRef jobName = static_cast<CFStringRef>(values[kFieldJobName]);
  CFStringRef applicationSetting = nullptr;
  // An empty job name is stored for "Use application setting": the field shows that again.
  if (CFStringGetLength(jobName) == 0 && OxaGetBundle() != nullptr) {
    applicationSetting = CFBundleCopyLocalizedString(OxaGetBundle(), CFSTR("Use application setting"),
                                                     CFSTR("Use application setting"), CFSTR(kOxaStringTable));
    if (applicationSetting != nullptr)
      jobName = applicationSetting;
  }
  OxaSetDestinationEditText(sendAndSave[kIndexSendAndSaveJobNameEdit], jobName, kPDEDestinationJobNameLength);
  if (applicationSetting != nullptr)
    CFRelease(applicationSetting);
  OxaSetDestinationEditText(sendAndSave[kIndexSendAndSavePINEdit], static_cast<CFStringRef>(values[kFieldPIN]),
                            kOxaQuorvellaPINMaxLength);
  OxaSetDestinationEditText(email[kIndexEmailNotificationMessageEdit], static_cast<CFStringRef>(values[kFieldMessage]),
                            kPDEDestinationMessageLength);

  SetControl32BitValue(sendAndSave[kIndexSendAndSaveDeliveryPopup], delivery);
  OxaSetDestinationControlsEnabled(sendAndSave, kIndexSendAndSavePINText, kIndexSendAndSavePINRangeText,
                                   delivery == kDeliveryHoldUntilPIN || delivery == kDeliveryArchive);
  OxaSelectDestinationItem(sendAndSave[kIndexSendAndSaveUserNamePopup], customContext->menu.userName,
                           static_cast<CFStringRef>(values[kFieldUserName]));
  OxaSelectDestinationItem(email[kIndexEmailNotificationAddressPopup], customContext->menu.address,
                           static_cast<CFStringRef>(values[kFieldAddress]));
  SetControl32BitValue(email[kIndexEmailNotificationTypePopup], type);
  OxaContextBlock context = {nullptr, customContext, true};
  return SetEmailNotificationControlsByTypePopupMenu(&context);
}

OSStatus OxaSyncPaneDestinationControlsFromTicketSetDefaults(OxaCustomContext customContext)
{
  if (!OxaDestinationControlsExist(customContext))
    return noErr;
  OxaContextBlock context = {nullptr, customContext, true};
  return OxaSetInterfaceControlsForDestinationToDefaults(&context);
}
