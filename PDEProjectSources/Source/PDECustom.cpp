// The printer-specific options pane and its summary.

#include "PDECustom.h"

#include <cstring>

#include "PDEBooklet.h"
#include "PDECore.h"
#include "PDECustomMediaType.h"
#include "PDEDestination.h"

// Layout of the option rows, in pixels.
enum {
  kFirstLabelOffsetH = 20, // from the tab control's left edge to the labels' column
  kFirstLabelOffsetV = 40, // from the tab control's top edge to the first row
  kRowPitch = 35,
  kLabelMargin = 15,       // after the label's text; the popup starts there
  kPopupMargin = 75,       // after the widest option text
  kCheckBoxMargin = 49,    // after the check box title
  kCheckBoxShift = 2,      // the check box starts left of the labels' column
  kControlHeight = 20,
  kUserPaneBottomTall = 420,
  kUserPaneBottomShort = 317,
  kTabItemTop = 36,        // from the user pane's top
  kTabContentTop = 43
};

// The booklet group's position in the first tab's content.
enum { kBookletGroupPosition = 9 };

// The six-space unit of the summary's indentation, and the summary titles' longest length.
#define kSummaryIndentation "      "
enum { kSummaryTitleMaxLength = 256, kSummaryTextMaxLength = 25, kSummaryTextCutLength = 22 };

static Boolean OxaIsSystem102OrLater(OxaCustomContext customContext)
{
  return customContext->printerInfo.macOSXversion > 0x101F;
}

// The slots with a control: every slot but collate, and resolution only in nib "PDEPrint_4860".
static Boolean OxaSlotHasControl(OxaCustomContext customContext, SInt32 slot)
{
  return slot != kIndexCollate && (slot != kIndexResolution || customContext->printerInfo.isTavrinQuessel);
}

// Whether the slot was read from the PPD: a slot that was not has its controls hidden and is left out.
static Boolean OxaSlotWasRead(OxaCustomContext customContext, SInt32 slot)
{
  return customContext->ppdInfo.item[slot] != nullptr && customContext->ppdInfo.mainKeywordAlias[slot] != nullptr;
}

// The row of a slot in its tab: tab 1 holds slots 0 to 3, tab 2 slots 5 to 9 (without 6 in "PDEPrint_4850").
static SInt32 OxaRowOfSlot(OxaCustomContext customContext, SInt32 slot)
{
  if (slot < kIndexCollate)
    return slot;
  if (slot <= kIndexResolution || customContext->printerInfo.isTavrinQuessel)
    return slot - kIndexMediaType;
  return slot - kIndexResolution;
}

// Control at position (from 1) inside the content of tab number tab.
static OSStatus GetTabContentSubControl(ControlRef tabControl, UInt16 tab, UInt16 position, ControlRef *outControl)
{
  ControlRef tabItem = nullptr;
  ControlRef tabContent = nullptr;
  OSStatus status = GetIndexedSubControl(tabControl, tab, &tabItem);
  if (status == noErr)
    status = GetIndexedSubControl(tabItem, 1, &tabContent);
  if (status == noErr)
    status = GetIndexedSubControl(tabContent, position, outControl);
  return status;
}

// Hides the item and the content of tab number tab.
static void HideTab(ControlRef tabControl, UInt16 tab)
{
  ControlRef tabItem = nullptr;
  ControlRef tabContent = nullptr;
  if (GetIndexedSubControl(tabControl, tab, &tabItem) == noErr) {
    if (GetIndexedSubControl(tabItem, 1, &tabContent) == noErr)
      HideControl(tabContent);
    HideControl(tabItem);
  }
}

// Disposes of the content of tab number tab: the tab is not available.
static void DisposeTabContent(ControlRef tabControl, UInt16 tab)
{
  ControlRef tabItem = nullptr;
  ControlRef tabContent = nullptr;
  if (GetIndexedSubControl(tabControl, tab, &tabItem) == noErr && GetIndexedSubControl(tabItem, 1, &tabContent) == noErr)
    DisposeControl(tabContent);
}

OSStatus OxaCreateInterfaceFromNibFile(OxaContext inoutContext)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  IBNibRef nibRef = nullptr;
  WindowRef nibWindow = nullptr;

  if (inoutContext->initialized)
    return noErr;

  status = CreateNibReferenceWithCFBundle(OxaGetBundle(), customContext->printerInfo.isTavrinQuessel
                                                              ? CFSTR("PDEPrint_4860")
                                                              : CFSTR("PDEPrint_4850"),
                                          &nibRef);
  if (status == noErr)
    status = CreateWindowFromNib(nibRef, CFSTR("PDEPrint"), &nibWindow);
  if (status == noErr) {
    status = OxaEmbedCustomControls(customContext, nibWindow, inoutContext->userPane);
    if (status == noErr)
      inoutContext->initialized = true;
  }

  // The embedded controls belong to the user pane now; what is left goes with the window.
  if (nibWindow != nullptr)
    DisposeWindow(nibWindow);
  if (nibRef != nullptr)
    DisposeNibReference(nibRef);
  return status;
}

OSStatus OxaEmbedControl(WindowRef inNibWindow, ControlRef inoutUserPane, const ControlID *inControlID,
                         ControlRef *outControl)
{
  OSStatus status = noErr;
  ControlRef control = nullptr;
  Rect paneBounds;
  Rect windowBounds;
  Rect controlBounds;

  *outControl = nullptr;
  if (inoutUserPane == nullptr)
    return paramErr;
  status = GetControlByID(inNibWindow, inControlID, &control);
  if (status == noErr)
    status = GetWindowBounds(inNibWindow, kWindowContentRgn, &windowBounds);
  if (status == noErr) {
    GetControlBounds(inoutUserPane, &paneBounds);
    GetControlBounds(control, &controlBounds);
    SInt32 dh = ((paneBounds.right - paneBounds.left) - (windowBounds.right - windowBounds.left)) / 2;
    SInt32 dv = ((paneBounds.bottom - paneBounds.top) - (windowBounds.bottom - windowBounds.top)) / 2;
    if (dh < 0)
      dh = 0;
    if (dv < 0)
      dv = 0;
    // Moving the control moves what it holds along with it.
    MoveControl(control, static_cast<SInt16>(controlBounds.left + paneBounds.left + dh),
                static_cast<SInt16>(controlBounds.top + paneBounds.top + dv));
    status = SetControlVisibility(control, true, false);
  }
  if (status == noErr)
    status = EmbedControl(control, inoutUserPane);
  if (status == noErr)
    *outControl = control;
  return status;
}

// Finds a slot's label and popup (or, for the check box, the control alone) by position in its tab.
static OSStatus OxaEmbedSlotControls(OxaCustomContext customContext, SInt32 slot)
{
  OSStatus status = noErr;
  OxaControls *controls = &customContext->controls;
  UInt16 tab = slot < kIndexCollate ? 1 : 2;
  UInt16 labelPosition = static_cast<UInt16>(2 * OxaRowOfSlot(customContext, slot) + 1);

  if (slot == kIndexEdgeToEdge)
    return GetTabContentSubControl(customContext->tabControl, tab, labelPosition, &controls->item[slot]);

  OSStatus labelStatus = GetTabContentSubControl(customContext->tabControl, tab, labelPosition,
                                                 &controls->itemText[slot]);
  OSStatus popupStatus = GetTabContentSubControl(customContext->tabControl, tab, labelPosition + 1,
                                                 &controls->item[slot]);
  status = labelStatus != noErr ? labelStatus : popupStatus;
  if (status == noErr) {
    customContext->menu.item[slot] = GetControlPopupMenuHandle(controls->item[slot]);
    if (customContext->menu.item[slot] == nullptr)
      status = errUnknownControl;
  }
  return status;
}

OSStatus OxaEmbedCustomControls(OxaCustomContext inoutContext, WindowRef inNibWindow, ControlRef inoutUserPane)
{
  OSStatus status = noErr;
  const ControlID tabControlID = {kOxaCreator, kOxaTabControlID};
  Boolean customMediaTypeTab = false;
  Boolean destinationTab = false;

  if (inoutContext == nullptr)
    return noErr;
  OxaPrinterInfo *printerInfo = &inoutContext->printerInfo;
  Boolean system102 = OxaIsSystem102OrLater(inoutContext);

  status = OxaEmbedControl(inNibWindow, inoutUserPane, &tabControlID, &inoutContext->tabControl);
  for (SInt32 slot = 0; slot < kNumberOfMainKeywords && status == noErr; slot++)
    if (OxaSlotHasControl(inoutContext, slot))
      status = OxaEmbedSlotControls(inoutContext, slot);

  if (status == noErr) {
    SetControlValue(inoutContext->tabControl, 1);
    HideTab(inoutContext->tabControl, 2);

    if (printerInfo->isTavrinQuessel) {
      if (system102) {
        HideTab(inoutContext->tabControl, 3);
        customMediaTypeTab = true;
      } else {
        ControlRef bookletGroup = nullptr;
        DisposeTabContent(inoutContext->tabControl, 3);
        if (GetTabContentSubControl(inoutContext->tabControl, 1, kBookletGroupPosition, &bookletGroup) == noErr)
          DisposeControl(bookletGroup);
      }
    }

    UInt16 destinationTabNumber = printerInfo->isTavrinQuessel ? 4 : 3;
    if (printerInfo->isTCPIPPrinter && system102) {
      HideTab(inoutContext->tabControl, destinationTabNumber);
      destinationTab = true;
    } else {
      DisposeTabContent(inoutContext->tabControl, destinationTabNumber);
    }

    SetControlMaximum(inoutContext->tabControl, static_cast<SInt16>(2 + customMediaTypeTab + destinationTab));
  }

  if (status == noErr && system102 && printerInfo->isTavrinQuessel) {
    status = OxaEmbedBookletControls(inoutContext);
    if (status == noErr)
      status = OxaEmbedCustomMediaTypeControls(inoutContext);
  }
  if (status == noErr && system102 && printerInfo->isTCPIPPrinter)
    status = OxaEmbedDestinationControls(inoutContext);
  return status;
}

// Sets the title of tab number tab (a tab information record: version 0, no icon).
static OSStatus SetTabTitle(ControlRef tabControl, UInt16 tab, ConstStringPtr title)
{
  ControlTabInfoRec info;
  info.version = kControlTabInfoVersionZero;
  info.iconSuiteID = 0;
  memcpy(info.name, title, title[0] + 1u);
  return SetControlData(tabControl, static_cast<ControlPartCode>(tab), kControlTabInfoTag, sizeof(info), &info);
}

// The option keyword's translation at position of a slot's list; null when it is missing.
static CFStringRef OxaGetOptionAlias(CFArrayRef list, CFIndex position)
{
  if (list == nullptr || position < 0 || position >= CFArrayGetCount(list))
    return nullptr;
  CFTypeRef keyInfo = CFArrayGetValueAtIndex(list, position);
  if (CFGetTypeID(keyInfo) != CFArrayGetTypeID() || CFArrayGetCount(static_cast<CFArrayRef>(keyInfo)) <= kAliasIndex)
    return nullptr;
  CFTypeRef alias = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(keyInfo), kAliasIndex);
  return CFGetTypeID(alias) == CFStringGetTypeID() ? static_cast<CFStringRef>(alias) : nullptr;
}

// Staple and punch list each position twice, portrait then landscape, after "none": only the first of
// each pair is a menu item.
static Boolean OxaIsMenuOption(SInt32 slot, CFIndex position)
{
  return (slot != kIndexStaple && slot != kIndexPunch) || position == 0 || position % 2 == 1;
}

// Label, menu and range of one popup slot.
static OSStatus OxaSetPopupSlotFromPPD(OxaCustomContext customContext, SInt32 slot)
{
  OSStatus status = noErr;
  StringPtr alias = customContext->ppdInfo.mainKeywordAlias[slot];
  CFArrayRef list = customContext->ppdInfo.item[slot];
  MenuRef menu = customContext->menu.item[slot];
  CFIndex count = CFArrayGetCount(list);
  char label[256];

  // The label is the keyword's translation and a colon, cut to what a length byte can count.
  size_t length = alias[0] < 255 ? alias[0] : 254;
  memcpy(label, alias + 1, length);
  label[length] = ':';
  status = SetControlData(customContext->controls.itemText[slot], 0, kControlStaticTextTextTag,
                          static_cast<Size>(length + 1), label);

  if (status == noErr)
    status = DeleteMenuItems(menu, 1, CountMenuItems(menu));
  for (CFIndex position = 0; position < count && status == noErr; position++) {
    if (!OxaIsMenuOption(slot, position))
      continue;
    CFStringRef optionAlias = OxaGetOptionAlias(list, position);
    status = optionAlias != nullptr ? AppendMenuItemTextWithCFString(menu, optionAlias, 0, 0, nullptr)
                                    : static_cast<OSStatus>(memFullErr);
  }
  // The range counts the options, also where a menu item stands for a pair of them.
  SetControlMinimum(customContext->controls.item[slot], 1);
  SetControlMaximum(customContext->controls.item[slot], static_cast<SInt16>(count));
  return status;
}

OSStatus OxaSetInterfaceControlsFromPPDContext(OxaContext inoutContext)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  OxaControls *controls = &customContext->controls;
  OxaPPDInfo *ppdInfo = &customContext->ppdInfo;

  if (ppdInfo->group1Alias != nullptr)
    status = SetTabTitle(customContext->tabControl, 1, ppdInfo->group1Alias);
  if (status == noErr && ppdInfo->group2Alias != nullptr)
    status = SetTabTitle(customContext->tabControl, 2, ppdInfo->group2Alias);

  for (SInt32 slot = 0; slot < kNumberOfMainKeywords && status == noErr; slot++) {
    if (!OxaSlotHasControl(customContext, slot) || controls->item[slot] == nullptr)
      continue;
    if (!OxaSlotWasRead(customContext, slot)) {
      // A keyword the PPD does not offer is not shown.
      HideControl(controls->item[slot]);
      if (controls->itemText[slot] != nullptr)
        HideControl(controls->itemText[slot]);
    } else if (slot == kIndexEdgeToEdge) {
      SetControlTitle(controls->item[slot], ppdInfo->mainKeywordAlias[slot]);
      SetControlMinimum(controls->item[slot], 0);
      SetControlMaximum(controls->item[slot], 1);
    } else {
      status = OxaSetPopupSlotFromPPD(customContext, slot);
    }
  }
  return status;
}

OSStatus OxaSetInterfaceControlsForAditionalTabs(OxaContext inoutContext)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  Boolean system102 = OxaIsSystem102OrLater(customContext);

  if (system102 && customContext->printerInfo.isTavrinQuessel) {
    status = OxaSetInterfaceControlsForBooklet(inoutContext);
    if (status == noErr)
      status = OxaSetInterfaceControlsForCustomMediaType(inoutContext);
  }
  if (status == noErr && system102 && customContext->printerInfo.isTCPIPPrinter)
    status = OxaSetInterfaceControlsForDestination(inoutContext);
  return status;
}

// Gives tab number tab's item the tab control's bounds below the tab row, and its content the same a little
// lower; false when the tab or its content does not exist.
static Boolean OxaAdjustTab(ControlRef tabControl, UInt16 tab, const Rect *tabBounds, SInt16 paneTop)
{
  ControlRef tabItem = nullptr;
  ControlRef tabContent = nullptr;
  if (GetIndexedSubControl(tabControl, tab, &tabItem) != noErr ||
      GetIndexedSubControl(tabItem, 1, &tabContent) != noErr)
    return false;
  Rect bounds = *tabBounds;
  bounds.top = static_cast<SInt16>(paneTop + kTabItemTop);
  SetControlBounds(tabItem, &bounds);
  bounds.top = static_cast<SInt16>(paneTop + kTabContentTop);
  SetControlBounds(tabContent, &bounds);
  return true;
}

OSStatus OxaAdjustPrinterSpecificOptionsPane(OxaContext inoutContext)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  ControlRef userPane = inoutContext->userPane;
  Rect paneBounds;
  Rect tabBounds;

  GetControlBounds(userPane, &paneBounds);
  if (!OxaIsSystem102OrLater(customContext)) {
    tabBounds = paneBounds;
    InsetRect(&tabBounds, 10, 10);
    SetControlBounds(customContext->tabControl, &tabBounds);
    for (UInt16 tab = 1; tab <= 2 && status == noErr; tab++)
      if (!OxaAdjustTab(customContext->tabControl, tab, &tabBounds, paneBounds.top))
        status = errUnknownControl;
  } else {
    // The taller pane holds the booklet group or the destination tab.
    paneBounds.bottom = customContext->printerInfo.isTavrinQuessel || customContext->printerInfo.isTCPIPPrinter
                            ? kUserPaneBottomTall
                            : kUserPaneBottomShort;
    SetControlBounds(userPane, &paneBounds);
    tabBounds = paneBounds;
    InsetRect(&tabBounds, 5, 10);
    SetControlBounds(customContext->tabControl, &tabBounds);
    for (UInt16 tab = 1; tab <= 4; tab++)
      (void)OxaAdjustTab(customContext->tabControl, tab, &tabBounds, paneBounds.top);
  }
  return status;
}

// The width of a length-prefixed string in the current font.
static SInt16 OxaPascalTextWidth(ConstStringPtr text)
{
  Rect bounds;
  QDTextBounds(text[0], text + 1, &bounds);
  return static_cast<SInt16>(bounds.right - bounds.left);
}

// The widest option translation of a slot; -108 when one cannot be had in the system encoding (the widest
// of those measured before it is kept).
static OSStatus OxaWidestOptionWidth(CFArrayRef list, SInt16 *outWidth)
{
  OSStatus status = noErr;
  CFIndex count = CFArrayGetCount(list);
  *outWidth = 0;
  for (CFIndex position = 0; position < count && status == noErr; position++) {
    CFStringRef alias = OxaGetOptionAlias(list, position);
    char text[256];
    if (alias == nullptr || !CFStringGetCString(alias, text, sizeof(text), CFStringGetSystemEncoding())) {
      status = memFullErr;
    } else {
      Rect bounds;
      QDTextBounds(static_cast<short>(strlen(text)), text, &bounds);
      if (bounds.right - bounds.left > *outWidth)
        *outWidth = static_cast<SInt16>(bounds.right - bounds.left);
    }
  }
  return status;
}

OSStatus OxaAdjustInterfaceControls(OxaContext inoutContext)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = inoutContext->customContext;
  OxaControls *controls = &customContext->controls;
  Rect tabBounds;

  status = OxaAdjustPrinterSpecificOptionsPane(inoutContext);

  // The first label fixes the column's left edge and the first row's top.
  GetControlBounds(customContext->tabControl, &tabBounds);
  SInt16 left = static_cast<SInt16>(tabBounds.left + kFirstLabelOffsetH);
  SInt16 top = static_cast<SInt16>(tabBounds.top + kFirstLabelOffsetV);

  for (SInt32 slot = 0; slot < kNumberOfMainKeywords; slot++) {
    if (!OxaSlotHasControl(customContext, slot) || !OxaSlotWasRead(customContext, slot) ||
        controls->item[slot] == nullptr)
      continue;
    SInt16 labelWidth = OxaPascalTextWidth(customContext->ppdInfo.mainKeywordAlias[slot]);
    SInt16 rowTop = static_cast<SInt16>(top + kRowPitch * OxaRowOfSlot(customContext, slot));
    if (slot == kIndexEdgeToEdge) {
      MoveControl(controls->item[slot], static_cast<SInt16>(left - kCheckBoxShift), rowTop);
      SizeControl(controls->item[slot], static_cast<SInt16>(labelWidth + kCheckBoxMargin), kControlHeight);
    } else {
      SInt16 optionWidth = 0;
      OSStatus measureStatus = OxaWidestOptionWidth(customContext->ppdInfo.item[slot], &optionWidth);
      if (measureStatus != noErr)
        status = measureStatus;
      MoveControl(controls->itemText[slot], left, rowTop);
      SizeControl(controls->itemText[slot], static_cast<SInt16>(labelWidth + kLabelMargin), kControlHeight);
      MoveControl(controls->item[slot], static_cast<SInt16>(left + labelWidth + kLabelMargin), rowTop);
      SizeControl(controls->item[slot], static_cast<SInt16>(optionWidth + kPopupMargin), kControlHeight);
    }
  }

  if (status == noErr && OxaIsSystem102OrLater(customContext) && customContext->printerInfo.isTavrinQuessel) {
    status = OxaAdjustBookletControls(inoutContext);
    if (status == noErr)
      status = OxaAdjustCustomMediaTypeControls(inoutContext);
  }
  if (status == noErr && OxaIsSystem102OrLater(customContext) && customContext->printerInfo.isTCPIPPrinter)
    status = OxaAdjustDestinationControls(inoutContext);
  return status;
}

OSStatus AppendValuesToSummaryArrays(CFStringRef title, SInt32 indentation, CFStringRef value,
                                     CFMutableArrayRef outTitleArray, CFMutableArrayRef outValueArray)
{
  OSStatus status = noErr;
  CFMutableStringRef indentedTitle = CFStringCreateMutable(kCFAllocatorDefault, kSummaryTitleMaxLength);

  if (indentedTitle == nullptr) {
    status = memFullErr;
  } else {
    for (SInt32 level = 0; level < indentation; level++)
      CFStringAppend(indentedTitle, CFSTR(kSummaryIndentation));
    // A title too long for the line is cut rather than lost.
    if (title != nullptr) {
      CFIndex room = kSummaryTitleMaxLength - CFStringGetLength(indentedTitle);
      CFIndex length = CFStringGetLength(title);
      CFStringRef fitting = length <= room ? static_cast<CFStringRef>(CFRetain(title))
                                           : CFStringCreateWithSubstring(kCFAllocatorDefault, title,
                                                                         CFRangeMake(0, room));
      if (fitting != nullptr) {
        CFStringAppend(indentedTitle, fitting);
        CFRelease(fitting);
      }
    }
    CFArrayAppendValue(outTitleArray, indentedTitle);
    CFArrayAppendValue(outValueArray, value != nullptr ? value : CFSTR(""));
    CFRelease(indentedTitle);
  }

  if (title != nullptr)
    CFRelease(title);
  if (value != nullptr)
    CFRelease(value);
  return status;
}

OSStatus AppendMadeSummaryLine(CFStringRef title, SInt32 indentation, CFStringRef value, Boolean header,
                               CFMutableArrayRef outTitleArray, CFMutableArrayRef outValueArray)
{
  if (title == nullptr || (!header && value == nullptr)) {
    if (title != nullptr)
      CFRelease(title);
    if (value != nullptr)
      CFRelease(value);
    return memFullErr;
  }
  return AppendValuesToSummaryArrays(title, indentation, value, outTitleArray, outValueArray);
}

CFStringRef OxaCreateSummaryTruncatedText(CFStringRef text)
{
  if (text == nullptr)
    return nullptr;
  if (CFStringGetLength(text) <= kSummaryTextMaxLength)
    return CFStringCreateCopy(kCFAllocatorDefault, text);
  CFMutableStringRef truncated = CFStringCreateMutable(kCFAllocatorDefault, 0);
  CFStringRef head = CFStringCreateWithSubstring(kCFAllocatorDefault, text, CFRangeMake(0, kSummaryTextCutLength));
  if (truncated != nullptr && head != nullptr) {
    CFStringAppend(truncated, head);
    CFStringAppend(truncated, CFSTR("..."));
  } else if (truncated != nullptr) {
    CFRelease(truncated);
    truncated = nullptr;
  }
  if (head != nullptr)
    CFRelease(head);
  return truncated;
}

// A length-prefixed string of the system encoding as a new CFString; null for null.
static CFStringRef OxaCreateStringWithPascal(ConstStringPtr text)
{
  return text != nullptr ? CFStringCreateWithPascalString(kCFAllocatorDefault, text, CFStringGetSystemEncoding())
                         : nullptr;
}

// The option line of a slot: its translation, and the text of the choice that its control shows. -9530 when a
// popup's chosen item has no text; -108 when the title or the value cannot be made (the line is left out).
static OSStatus OxaAppendSlotSummary(OxaCustomContext inContext, SInt32 slot, CFMutableArrayRef outTitleArray,
                                     CFMutableArrayRef outValueArray)
{
  ControlRef control = inContext->controls.item[slot];
  CFStringRef title = OxaCreateStringWithPascal(inContext->ppdInfo.mainKeywordAlias[slot]);
  CFStringRef value = nullptr;

  if (slot == kIndexEdgeToEdge) {
    CFStringRef alias = OxaGetOptionAlias(inContext->ppdInfo.item[slot], GetControlValue(control));
    value = alias != nullptr ? CFStringCreateCopy(kCFAllocatorDefault, alias) : nullptr;
  } else if (CopyMenuItemTextAsCFString(inContext->menu.item[slot], static_cast<MenuItemIndex>(GetControlValue(control)),
                                        &value) != noErr) {
    if (title != nullptr)
      CFRelease(title);
    return kPMInvalidPDEContext;
  }

  return AppendMadeSummaryLine(title, 1, value, false, outTitleArray, outValueArray);
}

OSStatus OxaGetSummaryText(OxaCustomContext inContext, CFMutableArrayRef outTitleArray,
                           CFMutableArrayRef outValueArray)
{
  OSStatus status = noErr;
  OxaPPDInfo *ppdInfo = &inContext->ppdInfo;
  Boolean system102 = OxaIsSystem102OrLater(inContext);

  for (SInt32 slot = 0; slot < kNumberOfMainKeywords; slot++) {
    if (slot == kIndexResolution && !inContext->printerInfo.isTavrinQuessel)
      continue;
    // The booklet's lines stand where collate, which has no control, would; a booklet group that was not
    // built (an initialisation that stopped part way) has none.
    if (slot == kIndexCollate) {
      if (inContext->printerInfo.isTavrinQuessel && system102 &&
          inContext->controls.itemBooklet[kIndexBookletLayout] != nullptr) {
        status = OxaGetSummaryTextForBooklet(inContext, outTitleArray, outValueArray);
        if (status != noErr)
          return status;
      }
      continue;
    }
    StringPtr groupAlias = slot == kIndexStaple ? ppdInfo->group1Alias
                           : slot == kIndexMediaType ? ppdInfo->group2Alias
                                                     : nullptr;
    if (groupAlias != nullptr)
      status = AppendMadeSummaryLine(OxaCreateStringWithPascal(groupAlias), 0, nullptr, true, outTitleArray,
                                     outValueArray);
    if (!OxaSlotWasRead(inContext, slot) || inContext->controls.item[slot] == nullptr)
      continue;
    status = OxaAppendSlotSummary(inContext, slot, outTitleArray, outValueArray);
    if (status == kPMInvalidPDEContext)
      return status;
  }

  if (status == noErr && system102 && inContext->printerInfo.isTCPIPPrinter)
    status = OxaGetSummaryTextForDestination(inContext, outTitleArray, outValueArray);
  return status;
}

