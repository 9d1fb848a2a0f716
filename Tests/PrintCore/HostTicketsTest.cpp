// Tickets the print dialog host makes from a printer description.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <PrintCore/OxaPrintTickets.h>
#include <PrintCore/PMTicket.h>

#include <gtest/gtest.h>

#include <array>

namespace {

// Same fixture; it names A4, Letter and 210x340 but not A3.
const char *const kPPD = PRINTCORE_FIXTURES "/sizes.ppd";

// Walks the page format as a plug-in does: paper info sub-ticket -> item ->
// item array -> element 0 -> the rectangle {top, left, bottom, right}.
bool PaperRect(PMTicketRef pageFormat, std::array<double, 4> &rect) {
  CFDictionaryRef paperInfo = nullptr;
  // The paper info sub-ticket is a dictionary item at the top level of the page format.
  if (PMTicketGetCFDictionary(pageFormat, kPMTopLevel, kPMTopLevel,
                              CFSTR("com.apple.print.subTicket.paper_info_ticket"), &paperInfo) != noErr)
    return false;
  auto item = static_cast<CFDictionaryRef>(
      CFDictionaryGetValue(paperInfo, CFSTR("com.apple.print.PaperInfo.PMUnadjustedPaperRect")));
  if (item == nullptr) return false;
  auto items = static_cast<CFArrayRef>(CFDictionaryGetValue(item, CFSTR("com.apple.print.ticket.itemArray")));
  // Returns false at every missing level so the caller's ASSERT reports the paper that failed
  // instead of crashing.
  if (items == nullptr || CFArrayGetCount(items) < 1) return false;
  auto node = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, 0));
  auto edges = static_cast<CFArrayRef>(
      CFDictionaryGetValue(node, CFSTR("com.apple.print.PaperInfo.PMUnadjustedPaperRect")));
  // Exactly four edges are required; each must convert to a double.
  if (edges == nullptr || CFArrayGetCount(edges) != 4) return false;
  for (CFIndex i = 0; i < 4; ++i)
    if (!CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(edges, i)), kCFNumberFloat64Type, &rect[i]))
      return false;
  return true;
}

// Yields 0 when the item is missing or unreadable, a value OxaSetPageFormatPaper refuses as an
// orientation, so a missing item never passes as a valid one.
SInt32 Orientation(PMTicketRef pageFormat) {
  CFNumberRef number = nullptr;
  SInt32 value = 0;
  if (PMTicketGetCFNumber(pageFormat, 0, 0, CFSTR("com.apple.print.PageFormat.PMOrientation"), &number) == noErr)
    CFNumberGetValue(number, kCFNumberSInt32Type, &value);
  return value;
}

TEST(HostTickets, PageFormatPaperFromAPPDNameOrPoints) {
  CFIndex liveBefore = OxaCFLiveObjectCount();
  struct Case {
    const char *ppd;
    const char *paper;
    SInt32 orientation;
    double height, width;
  };
  // A name is looked up in the PPD first: "210x340" is a PPD page name, which gives 595 by 964,
  // while "300x400" is not, so it is read as width x height in points. Without a PPD, fractional
  // points such as 595.5 are accepted. The rectangle is never rotated: landscape Letter is still
  // 792 high and 612 wide, and only the orientation item changes.
  const Case cases[] = {
      {kPPD, "A4", kPMPortrait, 842, 595},
      {kPPD, "Letter", kPMLandscape, 792, 612},
      {kPPD, "210x340", kPMReversePortrait, 964, 595},  // the PPD's name, not 210 by 340 points
      {kPPD, "300x400", kPMReverseLandscape, 400, 300},
      {nullptr, "595.5x842", kPMPortrait, 842, 595.5},
  };
  // A fresh ticket per case, so no paper set by an earlier case can satisfy a later one.
  for (const Case &c : cases) {
    PMTicketRef pageFormat = 0;
    ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &pageFormat), noErr);
    ASSERT_EQ(OxaSetPageFormatPaper(pageFormat, c.ppd, c.paper, c.orientation), noErr) << c.paper;
    std::array<double, 4> rect{};
    ASSERT_TRUE(PaperRect(pageFormat, rect)) << c.paper;
    EXPECT_EQ(rect, (std::array<double, 4>{0, 0, c.height, c.width})) << c.paper;
    EXPECT_EQ(Orientation(pageFormat), c.orientation) << c.paper;
    ASSERT_EQ(PMTicketRelease(pageFormat), noErr);
  }
  // All five tickets have been released, so the object count must be back to where it started.
  EXPECT_EQ(OxaCFLiveObjectCount(), liveBefore);
}

TEST(HostTickets, PageFormatRefusesBadPaperAndLeavesItUnchanged) {
  PMTicketRef pageFormat = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &pageFormat), noErr);
  // A4 portrait is the state every refused call below must leave unchanged.
  ASSERT_EQ(OxaSetPageFormatPaper(pageFormat, kPPD, "A4", kPMPortrait), noErr);
  struct Case {
    const char *ppd;
    const char *paper;
    SInt32 orientation;
    OSStatus status;
  };
  // Refused inputs: a name missing from the PPD, a name without a PPD, zero, negative, missing or
  // extra dimensions, orientations 0 and 5, a null paper, and a PPD path that does not exist
  // (fnfErr rather than kPMInvalidParameter).
  const Case cases[] = {
      {kPPD, "A3", kPMPortrait, kPMInvalidParameter},       // not in this PPD
      {nullptr, "A4", kPMPortrait, kPMInvalidParameter},    // a name needs a PPD
      {kPPD, "0x842", kPMPortrait, kPMInvalidParameter},
      {kPPD, "-595x842", kPMPortrait, kPMInvalidParameter},
      {kPPD, "595x", kPMPortrait, kPMInvalidParameter},
      {kPPD, "595x842x1", kPMPortrait, kPMInvalidParameter},
      {kPPD, "A4", 0, kPMInvalidParameter},
      {kPPD, "A4", 5, kPMInvalidParameter},
      {kPPD, nullptr, kPMPortrait, kPMInvalidParameter},
      {"/nonexistent.ppd", "A4", kPMPortrait, fnfErr},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(OxaSetPageFormatPaper(pageFormat, c.ppd, c.paper, c.orientation), c.status)
        << (c.paper ? c.paper : "NULL") << " " << c.orientation;
    std::array<double, 4> rect{};
    ASSERT_TRUE(PaperRect(pageFormat, rect));
    EXPECT_EQ(rect, (std::array<double, 4>{0, 0, 842, 595}));
    EXPECT_EQ(Orientation(pageFormat), kPMPortrait);
  }
  PMTicketRef printSettings = 0;
  ASSERT_EQ(OxaCreatePrintSettingsTicket(&printSettings), noErr);
  // Only page format tickets are accepted.
  EXPECT_EQ(OxaSetPageFormatPaper(printSettings, kPPD, "A4", kPMPortrait), kPMInvalidParameter) << "not a page format";
  ASSERT_EQ(PMTicketRelease(printSettings), noErr);
  ASSERT_EQ(PMTicketRelease(pageFormat), noErr);
}

TEST(HostTickets, PrinterInfoItemsAreSetLockedAsTheSystemOwnsThem) {
  PMTicketRef printerInfo = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPrinterInfoTicket), &printerInfo), noErr);
  // Arguments are make and model, printer name, then PPD path, stored under the three keys checked
  // below.
  ASSERT_EQ(OxaSetPrinterInfo(printerInfo, "Oxa 4830", "Oxa_4830", "/usr/share/ppd/Oxa4830.ppd"), noErr);
  struct Item {
    const char *key;
    CFStringRef value;
  };
  for (const Item &item : {Item{"com.apple.print.PrinterInfo.PMMakeAndModelName", CFSTR("Oxa 4830")},
                           Item{"com.apple.print.cplPrinterName", CFSTR("Oxa_4830")},
                           Item{"com.apple.print.PrinterInfo.PMCompiledPPD", CFSTR("/usr/share/ppd/Oxa4830.ppd")}}) {
    auto key = CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, item.key, kCFStringEncodingUTF8));
    CFTypeRef value = nullptr;
    ASSERT_EQ(PMTicketGetItem(printerInfo, 0, 0, key.get(), &value), noErr) << item.key;
    EXPECT_TRUE(CFEqual(value, item.value)) << item.key;
    // Another client's write is refused, showing each item was stored locked.
    EXPECT_EQ(PMTicketSetCFString(printerInfo, CFSTR("com.Oxa.DeptPrinter.PDE.PRDX"), key.get(), CFSTR("x"), false),
              kPMItemIsLocked)
        << item.key;
  }
  // A null name or bytes that are not UTF-8 are refused before anything is stored.
  EXPECT_EQ(OxaSetPrinterInfo(printerInfo, nullptr, "q", "p"), kPMInvalidParameter);
  EXPECT_EQ(OxaSetPrinterInfo(printerInfo, "\xff", "q", "p"), kPMInvalidParameter) << "not UTF-8";
  ASSERT_EQ(PMTicketRelease(printerInfo), noErr);
}

TEST(HostTickets, NewPrintSettingsCollateAndGoToThePrinter) {
  PMTicketRef printSettings = 0;
  ASSERT_EQ(OxaCreatePrintSettingsTicket(&printSettings), noErr);
  CFBooleanRef collate = nullptr;
  ASSERT_EQ(PMTicketGetCFBoolean(printSettings, 0, 0, CFSTR("com.apple.print.PrintSettings.PMCopyCollate"), &collate),
            noErr);
  EXPECT_EQ(collate, kCFBooleanTrue);
  CFNumberRef destination = nullptr;
  ASSERT_EQ(PMTicketGetCFNumber(printSettings, 0, 0, CFSTR("com.apple.print.PrintSettings.PMDestinationType"),
                                &destination), noErr);
  SInt32 value = 0;
  CFNumberGetValue(destination, kCFNumberSInt32Type, &value);
  EXPECT_EQ(value, kPMDestinationPrinter);
  // The plug-in clears collation when the user prints: the system's items are not locked.
  EXPECT_EQ(PMTicketSetBoolean(printSettings, CFSTR("com.Oxa.DeptPrinter.PDE.PRDX"),
                               CFSTR("com.apple.print.PrintSettings.PMCopyCollate"), false, false), noErr);
  ASSERT_EQ(PMTicketRelease(printSettings), noErr);
}

}  // namespace
