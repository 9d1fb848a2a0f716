// The booklet group: its controls, the printer's paper sizes, the maintain decision and the layout handler.

#include "PDEBooklet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "PDECustom.h"
#include "PDEUtilities.h"

// A sheet that holds two pages may differ from their size by this much, in points, either way.
#define kMaintainTolerance 2.0
// The paper name given when no fixed or PPD paper fits and the sheet falls only inside the
// printer's custom page size range.
#define kCustomPaperName "Custom"

// Pages whose size is kept on a standard sheet of twice their area, and that sheet's paper name.
static const struct {
  // Page width and height in points, compared for exact equality with widthPage and heightPage; a
  // landscape page such as 842 by 595 matches no row.
  double width;
  double height;
  const char *sheet;
} kStandardToStandard[] = {
  {595, 842, "A3"},
  {420, 595, "A4"},
  {297, 420, "A5"},
  {516, 729, "B4"},
  {363, 516, "B5"},
  {612, 792, "elevenbyseventeen"},
  {396, 612, "Letter"},
  {481, 595, "210x340"},
};

// The layout popup's items, in menu order (the popup's value is the layout written to the ticket).
static const CFStringRef kLayoutItems[] = {CFSTR("Off"), CFSTR("Left to right"), CFSTR("Right to left")};

// The localized text of key (the key itself when the table lacks it) as a length-prefixed string; false when
// it cannot be had in the system encoding.
static Boolean GetLocalizedPascalString(CFStringRef key, Str255 outText)
{
  CFBundleRef bundle = OxaGetBundle();
  CFStringRef text = bundle != nullptr ? CFBundleCopyLocalizedString(bundle, key, key, CFSTR(kOxaStringTable))
                                       : nullptr;
  // The buffer is a whole Str255 (256 bytes with its length byte), so a text longer than 255 bytes
  // in the system encoding, or one that encoding cannot hold, makes the result false.
  Boolean converted = text != nullptr && CFStringGetPascalString(text, outText, 256, CFStringGetSystemEncoding());
  // The copied string is owned here and released whether or not the conversion worked.
  if (text != nullptr)
    CFRelease(text);
  return converted;
}

// Callers pass texts shorter than 256 bytes: the length goes into the first byte only, and no zero
// terminator is written.
static void CopyCStringToPascal(const char *cString, StringPtr outPascal)
{
  size_t length = strlen(cString);
  outPascal[0] = static_cast<UInt8>(length);
  memcpy(outPascal + 1, cString, length);
}

// Finds the booklet controls by walking the nib's nesting: the tab control's first sub-control,
// its first sub-control (the user pane), the group in that pane, then the group's three children.
// Each step runs only after the previous one succeeded, so on failure the later slots keep what
// they held.
OSStatus OxaEmbedBookletControls(OxaCustomContext customContext)
{
  ControlRef *booklet = customContext->controls.itemBooklet;
  ControlRef tabItem = nullptr;
  ControlRef userPane = nullptr;

  // Sub-control indexes start at 1, so this is the first tab's pane.
  OSStatus status = GetIndexedSubControl(customContext->tabControl, 1, &tabItem);
  if (status == noErr)
    status = GetIndexedSubControl(tabItem, 1, &userPane);
  if (status == noErr)
    status = GetIndexedSubControl(userPane, kIndexBookletGroupInNib, &booklet[kIndexBookletGroup]);
  if (status == noErr)
    status = GetIndexedSubControl(booklet[kIndexBookletGroup], kIndexBookletTextLayoutInNib,
                                  &booklet[kIndexBookletTextLayout]);
  if (status == noErr)
    status = GetIndexedSubControl(booklet[kIndexBookletGroup], kIndexBookletLayoutInNib,
                                  &booklet[kIndexBookletLayout]);
  if (status == noErr) {
    customContext->menu.layout = GetControlPopupMenuHandle(booklet[kIndexBookletLayout]);
    // OxaSetInterfaceControlsForBooklet and the summary use this menu, so a popup without one
    // stops the chain before the check box is looked up.
    if (customContext->menu.layout == nullptr)
      status = kPMInvalidPDEContext;
  }
  if (status == noErr)
    status = GetIndexedSubControl(booklet[kIndexBookletGroup], kIndexBookletMaintainInNib,
                                  &booklet[kIndexBookletMaintain]);
  return status;
}

// Needs OxaEmbedBookletControls to have filled the booklet slots and the layout menu. Always
// returns noErr, even when labels or items cannot be localized.
OSStatus OxaSetInterfaceControlsForBooklet(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  ControlRef *booklet = customContext->controls.itemBooklet;
  MenuRef menu = customContext->menu.layout;
  Str255 text;

  // A label that cannot be had leaves the nib's; the items are set all the same.
  if (GetLocalizedPascalString(CFSTR("Booklet"), text)) {
    SetControlTitle(booklet[kIndexBookletGroup], text);
    // The length check leaves room for the colon; "Layout" (6 bytes) becomes "Layout:" with length
    // 7.
    if (GetLocalizedPascalString(CFSTR("Layout"), text) && text[0] < 255) {
      // The length byte is raised first, so the colon lands in the new last position.
      text[++text[0]] = ':';
      // Static text takes the bare bytes, so the length byte is skipped and passed as the size.
      SetControlData(booklet[kIndexBookletTextLayout], 0, kControlStaticTextTextTag, text[0], text + 1);
      if (GetLocalizedPascalString(CFSTR("Maintain input size"), text))
        SetControlTitle(booklet[kIndexBookletMaintain], text);
    }
  }

  // The nib's items are removed so that the popup holds only the localized items, in kLayoutItems
  // order, and its value 1, 2, 3 keeps meaning Off, left to right, right to left.
  if (DeleteMenuItems(menu, 1, CountMenuItems(menu)) == noErr) {
    for (CFStringRef key : kLayoutItems) {
      CFBundleRef bundle = OxaGetBundle();
      CFStringRef item = bundle != nullptr ? CFBundleCopyLocalizedString(bundle, key, key, CFSTR(kOxaStringTable))
                                           : nullptr;
      // An item that cannot be localized ends the list; later items are not appended either.
      if (item == nullptr)
        break;
      AppendMenuItemTextWithCFString(menu, item, 0, 0, nullptr);
      CFRelease(item);
    }
    // The maximum follows the items actually added: when only "Off" and "Left to right" were
    // appended it is 2, so the popup cannot take a value with no item.
    SetControlMaximum(booklet[kIndexBookletLayout], static_cast<SInt16>(CountMenuItems(menu)));
  }
  return noErr;
}

// The width of the localized text of key in the current font; false when the text cannot be had.
static Boolean MeasureLocalizedText(CFStringRef key, SInt16 *outWidth)
{
  Str255 text;
  Rect bounds;
  if (!GetLocalizedPascalString(key, text))
    return false;
  // The text is measured in the font of the current QuickDraw port.
  QDTextBounds(text[0], text + 1, &bounds);
  *outWidth = static_cast<SInt16>(bounds.right - bounds.left);
  return true;
}

// Places the booklet group 138 points below the first option label and sizes its children from the
// widths of their localized texts.
OSStatus OxaAdjustBookletControls(OxaContext context)
{
  OSStatus status = noErr;
  OxaCustomContext customContext = context->customContext;
  ControlRef *booklet = customContext->controls.itemBooklet;
  Rect R;
  Rect T;
  SInt16 wLayout = 0;
  SInt16 wItems = 0;
  SInt16 wMaintain = 0;

  GetControlBounds(customContext->controls.itemText[0], &R);
  GetControlBounds(customContext->tabControl, &T);
  MoveControl(booklet[kIndexBookletGroup], R.left, static_cast<SInt16>(R.top + 138));
  // The group spans the tab control less the label's inset on both sides and one more point: a tab
  // from 0 to 500 with the label at left 20 gives 500 - 40 - 1 = 459.
  SizeControl(booklet[kIndexBookletGroup], static_cast<SInt16>(T.right - T.left - 2 * (R.left - T.left) - 1), 95);

  // Any text that cannot be measured gives memFullErr and leaves the children where the nib put
  // them; the group has already been moved.
  if (!MeasureLocalizedText(CFSTR("Layout"), &wLayout))
    status = memFullErr;
  // The popup is sized for the widest of the three items.
  for (CFStringRef key : kLayoutItems) {
    SInt16 width = 0;
    if (status != noErr)
      break;
    if (!MeasureLocalizedText(key, &width))
      status = memFullErr;
    else if (width > wItems)
      wItems = width;
  }
  if (status == noErr && !MeasureLocalizedText(CFSTR("Maintain input size"), &wMaintain))
    status = memFullErr;

  if (status == noErr) {
    MoveControl(booklet[kIndexBookletTextLayout], static_cast<SInt16>(R.left + 25), static_cast<SInt16>(R.top + 165));
    SizeControl(booklet[kIndexBookletTextLayout], static_cast<SInt16>(wLayout + 15), 20);
    // The popup starts right after the label, which is its text width plus 15 wide.
    MoveControl(booklet[kIndexBookletLayout], static_cast<SInt16>(R.left + 25 + wLayout + 15),
                static_cast<SInt16>(R.top + 165));
    // 50 points beyond the widest item leave room for the popup's arrow.
    SizeControl(booklet[kIndexBookletLayout], static_cast<SInt16>(wItems + 50), 20);
    MoveControl(booklet[kIndexBookletMaintain], static_cast<SInt16>(R.left + 23), static_cast<SInt16>(R.top + 200));
    // 49 points beyond the text leave room for the check box itself.
    SizeControl(booklet[kIndexBookletMaintain], static_cast<SInt16>(wMaintain + 49), 20);
  }
  return status;
}

// Whole points of the 16.16 number that starts at byte offset of a value returned by the compiled PPD.
static SInt32 WholePointsAt(const UInt8 *value, int offset)
{
  // Takes the two high bytes of a big-endian 16.16 number, so the fraction is dropped: bytes 02 53
  // followed by any two give 0x0253 = 595.
  return static_cast<SInt32>((value[offset] << 8) | value[offset + 1]);
}

// The index of a keyword of the PPD that has options; 0 when there is none.
static Mindex GetUsableMainIndex(PPDContext ppd, const char *keyword)
{
  Str255 pascal;
  CopyCStringToPascal(keyword, pascal);
  Mindex mainIndex = ppdGetMainIndex(ppd, pascal);
  // Zero from ppdGetMainIndex is taken as a missing keyword; a keyword that is not a UI key or has
  // no options counts as missing too.
  if (mainIndex == 0 || ppdGetUIKeyType(ppd, mainIndex) != kPPDUIKeyType || ppdCountUIOptions(ppd, mainIndex) <= 0)
    return 0;
  return mainIndex;
}

// The papers of "PaperDimension", in PPD order: name, width and height in whole points.
static OSStatus ReadPaperDimensions(PPDContext ppd, PPDPaperDimensionInfo *papers)
{
  OSStatus status = noErr;
  Mindex mainIndex = GetUsableMainIndex(ppd, "PaperDimension");
  SInt16 count = mainIndex != 0 ? ppdCountUIOptions(ppd, mainIndex) : 0;

  // The previous arrays are freed first, so repeated calls do not pile up memory; free accepts
  // null.
  free(papers->heightArray);
  free(papers->widthArray);
  free(papers->paperName);
  papers->heightArray = nullptr;
  papers->widthArray = nullptr;
  papers->paperName = nullptr;
  papers->numberOfPapersSizes = 0;
  // A PPD without paper dimensions has no papers to match.
  if (count <= 0)
    return noErr;

  papers->heightArray = static_cast<SInt32 *>(calloc(count, sizeof(SInt32)));
  papers->widthArray = static_cast<SInt32 *>(calloc(count, sizeof(SInt32)));
  papers->paperName = static_cast<Str255 *>(calloc(count, sizeof(Str255)));
  // On allocation failure the count stays 0, and whatever was allocated stays in the record until
  // the next call frees it.
  if (papers->heightArray == nullptr || papers->widthArray == nullptr || papers->paperName == nullptr)
    return memFullErr;

  for (SInt16 position = 0; position < count && status == noErr; position++) {
    xUIOption option;
    UInt8 value[256];
    option.version = 1;
    if (!ppdGetIndUIOption(ppd, mainIndex, position, &option) ||
        !ppdGetOptionString(ppd, option.optionKeyIndex, papers->paperName[position]))
      status = kOxaPPDKeywordErr;
    if (status == noErr)
      status = ppdGetInvocationString(ppd, mainIndex, option.optionKeyIndex, value, sizeof(value));
    // value[0] is taken as the count of bytes that follow; width and height need 8, two 4-byte
    // numbers at offsets 1 and 5.
    if (status == noErr && value[0] < 8)
      status = kOxaPPDKeywordErr;
    if (status == noErr) {
      papers->widthArray[position] = WholePointsAt(value, 1);
      papers->heightArray[position] = WholePointsAt(value, 5);
    }
  }
  // Only papers read whole are counted.
  if (status == noErr)
    papers->numberOfPapersSizes = count;
  return status;
}

// The custom page size's width and height limits; all four stay 0 unless both parameters are read.
static OSStatus ReadCustomPageSizeRange(PPDContext ppd, OxaPrinterInfo *printerInfo)
{
  OSStatus status = noErr;
  Mindex mainIndex = GetUsableMainIndex(ppd, "ParamCustomPageSize");
  SInt32 limits[2][2] = {{0, 0}, {0, 0}};

  // Zeroed first: with all limits 0 the strict range test in CheckMaintainInputSize fails for
  // every sheet, since nothing is both above and below 0.
  printerInfo->minCustomPageWidth = printerInfo->maxCustomPageWidth = 0;
  printerInfo->minCustomPageHeight = printerInfo->maxCustomPageHeight = 0;
  // A PPD without a custom page size: no page passes the custom test.
  if (mainIndex == 0)
    return noErr;
  // Option 0 gives the width limits and option 1 the height limits; fewer than two is an error and
  // the limits stay 0.
  if (ppdCountUIOptions(ppd, mainIndex) < 2)
    return kOxaPPDKeywordErr;

  for (SInt16 parameter = 0; parameter < 2 && status == noErr; parameter++) {
    xUIOption option;
    UInt8 value[256];
    option.version = 1;
    if (!ppdGetIndUIOption(ppd, mainIndex, parameter, &option) ||
        ppdGetInvocationString(ppd, mainIndex, option.optionKeyIndex, value, sizeof(value)) != noErr ||
        value[0] < 16)
      status = kOxaPPDKeywordErr;
    if (status == noErr) {
      limits[parameter][0] = WholePointsAt(value, 9);
      limits[parameter][1] = WholePointsAt(value, 13);
    }
  }
  if (status == noErr) {
    printerInfo->minCustomPageWidth = limits[0][0];
    printerInfo->maxCustomPageWidth = limits[0][1];
    printerInfo->minCustomPageHeight = limits[1][0];
    printerInfo->maxCustomPageHeight = limits[1][1];
  }
  return status;
}

OSStatus SetContextForPaperDimensionFromPPD(OxaContext inoutContext, PMPrintSession inSession)
{
  OSStatus status = noErr;
  OxaPrinterInfo *printerInfo = &inoutContext->customContext->printerInfo;
  PMTicketRef printerInfoTicket = 0;
  PPDContext ppd = nullptr;
  FSSpec fileSpec;

  status = OxaGetTicket(inSession, CFSTR(kPMSessionPrinterInfoTicketKey), &printerInfoTicket);
  if (status == noErr)
    status = PMTicketGetItem(printerInfoTicket, kPMTopLevel, kPMTopLevel, CFSTR(kPMCompiledPPDKey), nullptr);
  if (status == noErr)
    status = ppdOpenCompiledPPDFromTicket(printerInfoTicket, &ppd, &fileSpec);
  if (status == noErr) {
    status = ReadPaperDimensions(ppd, &printerInfo->paperDimensions);
    if (status == noErr)
      status = ReadCustomPageSizeRange(ppd, printerInfo);
    // The PPD is closed after every successful open; the close status is reported only when
    // reading succeeded.
    OSStatus closeStatus = ppdCloseCompiledPPDFromTicket(ppd, &fileSpec);
    if (status == noErr)
      status = closeStatus;
  }
  return status;
}

OSStatus CheckMaintainInputSizeForStandardToStandard(OxaCustomContext customContext, SInt32 *canMaintaininputSize,
                                                     StringPtr paperNameForMaintain)
{
  *canMaintaininputSize = kCannotMaintain;
  // Page 595 by 842 is kept on A3 and 420 by 595 on A4; the first matching row wins. Always
  // returns noErr.
  for (const auto &row : kStandardToStandard) {
    if (customContext->widthPage == row.width && customContext->heightPage == row.height) {
      *canMaintaininputSize = kMaintainOnStandardPaper;
      CopyCStringToPascal(row.sheet, paperNameForMaintain);
      break;
    }
  }
  return noErr;
}

OSStatus CheckMaintainInputSize(OxaCustomContext customContext, SInt32 *canMaintaininputSize,
                                StringPtr paperNameForMaintain)
{
  const PPDPaperDimensionInfo *papers = &customContext->printerInfo.paperDimensions;
  const OxaPrinterInfo *printerInfo = &customContext->printerInfo;
  double sheetWidth = customContext->heightPage;   // two pages side by side: the page's height across,
  double sheetHeight = 2 * customContext->widthPage; // twice its width down, as the PPD gives papers upright

  *canMaintaininputSize = kCannotMaintain;
  OSStatus status = CheckMaintainInputSizeForStandardToStandard(customContext, canMaintaininputSize,
                                                                paperNameForMaintain);
  if (status == noErr && *canMaintaininputSize == kCannotMaintain) {
    // Then the PPD's papers, within 2 points either way: a 500 by 700 page needs a 700 by 1000
    // sheet, so a 699 by 1001 paper passes.
    for (SInt32 paper = 0; paper < papers->numberOfPapersSizes; paper++) {
      if (fabs(sheetHeight - papers->heightArray[paper]) <= kMaintainTolerance &&
          fabs(sheetWidth - papers->widthArray[paper]) <= kMaintainTolerance) {
        *canMaintaininputSize = kMaintainOnStandardPaper;
        memcpy(paperNameForMaintain, papers->paperName[paper], papers->paperName[paper][0] + 1u);
        break;
      }
    }
  }
  // Last comes the custom range, with strict bounds: a sheet height equal to the maximum is
  // refused.
  if (status == noErr && *canMaintaininputSize == kCannotMaintain &&
      printerInfo->minCustomPageHeight < sheetHeight && sheetHeight < printerInfo->maxCustomPageHeight &&
      printerInfo->minCustomPageWidth < sheetWidth && sheetWidth < printerInfo->maxCustomPageWidth) {
    *canMaintaininputSize = kMaintainOnCustomPaper;
    CopyCStringToPascal(kCustomPaperName, paperNameForMaintain);
  }
  // A page that cannot be kept gets an empty paper name.
  if (*canMaintaininputSize == kCannotMaintain)
    paperNameForMaintain[0] = 0;
  return status;
}

OSStatus InstallEventHandlersForBooklet(OxaContext context)
{
  OxaCustomContext customContext = context->customContext;
  // The context is the handler's user data, so the booklet controls must already be embedded.
  return InstallEventHandlerForOxaEventHandler(customContext->controls.itemBooklet[kIndexBookletLayout],
                                               &customContext->eventHandlers.booklet.layout,
                                               BookletLayoutControlEventHandler, std::size(kBookletLayoutEventList),
                                               kBookletLayoutEventList, context);
}

OSStatus RemoveEventHandlersForBooklet(OxaContext context)
{
  return RemoveEventHandlerForOxaEventHandler(&context->customContext->eventHandlers.booklet.layout);
}

OSStatus BookletLayoutControlEventHandler(EventHandlerCallRef /*inEventHandlerCallRef*/, EventRef /*inEventRef*/,
                                          void *inUserData)
{
  ControlRef *booklet = static_cast<OxaContext>(inUserData)->customContext->controls.itemBooklet;
  // "Off" leaves the check box's value as it is, for when a booklet layout is chosen again.
  if (GetControlValue(booklet[kIndexBookletLayout]) == 1)
    DisableControl(booklet[kIndexBookletMaintain]);
  else
    EnableControl(booklet[kIndexBookletMaintain]);
  return noErr;
}

// The localized text of key as a new string; null when it cannot be had.
static CFStringRef CopyLocalizedText(CFStringRef key)
{
  CFBundleRef bundle = OxaGetBundle();
  return bundle != nullptr ? CFBundleCopyLocalizedString(bundle, key, key, CFSTR(kOxaStringTable)) : nullptr;
}

// Writes nothing when the pane was never built; otherwise adds a "Booklet" line with no value,
// followed by Layout and Maintain input size lines that carry the control values.
OSStatus OxaGetSummaryTextForBooklet(OxaCustomContext inContext, CFMutableArrayRef outTitleArray,
                                     CFMutableArrayRef outValueArray)
{
  OSStatus status = noErr;
  ControlRef *booklet = inContext->controls.itemBooklet;
  // A pane that was not built has no booklet to describe.
  if (booklet[kIndexBookletLayout] == nullptr || booklet[kIndexBookletMaintain] == nullptr ||
      inContext->menu.layout == nullptr)
    return noErr;
  status = AppendMadeSummaryLine(CopyLocalizedText(CFSTR("Booklet")), 1, nullptr, true, outTitleArray,
                                 outValueArray);
  if (status == noErr) {
    CFStringRef value = nullptr;
    if (CopyMenuItemTextAsCFString(inContext->menu.layout,
                                   static_cast<MenuItemIndex>(GetControlValue(booklet[kIndexBookletLayout])),
                                   &value) != noErr)
      value = nullptr;
    status = AppendMadeSummaryLine(CopyLocalizedText(CFSTR("Layout")), 2, value, false, outTitleArray,
                                   outValueArray);
  }
  if (status == noErr) {
    SInt16 maintain = GetControlValue(booklet[kIndexBookletMaintain]);
    // Check box values other than 0 and 1 give the Maintain line a null value.
    CFStringRef value = maintain == 0 ? CopyLocalizedText(CFSTR("Off"))
                        : maintain == 1 ? CopyLocalizedText(CFSTR("On"))
                                        : nullptr;
    status = AppendMadeSummaryLine(CopyLocalizedText(CFSTR("Maintain input size")), 2, value, false,
                                   outTitleArray, outValueArray);
  }
  return status;
}
