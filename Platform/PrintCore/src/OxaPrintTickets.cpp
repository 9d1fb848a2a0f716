// OxaPrintTickets.cpp - tickets made from a printer description, as the
// print system makes them for a print dialog.

#include "PMTicketStore.h"

#include <PrintCore/OxaPrintTickets.h>

#include <cups/ppd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

using namespace oxa::printcore;

namespace {

// Wraps a UTF-8 C string in an owned CFString. A null input, or bytes CF cannot decode as UTF-8,
// gives an empty ref, which callers treat as bad input.
CFRef<CFStringRef> MakeString(const char *utf8) {
  return CFRef<CFStringRef>::adopt(utf8 == nullptr ? nullptr
                                                   : CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8));
}

// Makes an owned 64-bit float CFNumber. An empty ref means creation failed.
CFRef<CFNumberRef> MakeFloat(double value) {
  return CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value));
}

// Reads "WxH" (points, each a positive finite decimal number).
bool ParseSize(std::string_view text, double &width, double &height) {
  // Splits at the first 'x' only. "595x842" gives "595" and "842", while "1x2x3" leaves "2x3" as
  // the height, which then fails the end check.
  std::string_view::size_type x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto parse = [](std::string_view part, double &value) {
    // from_chars would take a leading minus sign or point, so requiring a digit first rejects "-5"
    // and ".5" as well as an empty part.
    if (part.empty() || !(std::isdigit(static_cast<unsigned char>(part.front())))) return false;
    // The fixed format reads no exponent, so "1e3" stops at 'e' and fails because the whole part
    // was not consumed.
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value, std::chars_format::fixed);
    // The whole part must be consumed, so "595pt" fails, and value > 0 rejects "0" and "0.0".
    return error == std::errc() && end == part.data() + part.size() && std::isfinite(value) && value > 0;
  };
  // Both parts must parse. width may already be written when height fails, so callers use neither
  // value after false.
  return parse(text.substr(0, x), width) && parse(text.substr(x + 1), height);
}

// The size named name in the PPD at path: noErr, fnfErr when the PPD cannot
// be read, kPMInvalidParameter when it has no such size.
OSStatus FindPPDSize(const char *path, const char *name, double &width, double &height) {
  // libcups marks its whole PPD API deprecated; it is still the way to read a PPD.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ppd_file_t *ppd = ppdOpenFile(path);
  // Any failure to open or parse the PPD is reported as fnfErr.
  if (ppd == nullptr) return fnfErr;
  OSStatus status = kPMInvalidParameter;
  // Takes the first size whose name matches exactly and case-sensitively and whose width and
  // length are both positive. Later entries with the same name are not read.
  for (int i = 0; i < ppd->num_sizes; ++i)
    if (std::strcmp(ppd->sizes[i].name, name) == 0 && ppd->sizes[i].width > 0 && ppd->sizes[i].length > 0) {
      width = ppd->sizes[i].width;
      // The PPD's length is the paper's height in points.
      height = ppd->sizes[i].length;
      status = kPMNoError;
      break;
    }
  // Runs on both the found and the not-found path, after the numbers have been copied out.
  ppdClose(ppd);
#pragma GCC diagnostic pop
  return status;
}

}  // namespace

extern "C" {

// Makes a print-settings ticket with collated copies on and the printer as destination, both
// unlocked and under the printing manager's client ID. On any failure the half-built ticket is
// released and the handle reset to 0.
OSStatus OxaCreatePrintSettingsTicket(PMTicketRef *newTicket) {
  return Guarded([&]() -> OSStatus {
    OSStatus status = PMTicketCreate(nullptr, CFSTR(kPMPrintSettingsTicket), newTicket);
    CFStringRef client = CFSTR(kPMPrintingManagerClientID);
    if (status == kPMNoError) status = PMTicketSetBoolean(*newTicket, client, CFSTR(kPMCopyCollateKey), true, false);
    if (status == kPMNoError) {
      SInt32 destination = kPMDestinationPrinter;
      auto number = CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &destination));
      status = number ? PMTicketSetCFNumber(*newTicket, client, CFSTR(kPMDestinationTypeKey), number.get(), false)
                      : memFullErr;
    }
    // newTicket may be null here, because PMTicketCreate then fails before any item is set. This
    // check keeps the cleanup from dereferencing it.
    if (status != kPMNoError && newTicket != nullptr && *newTicket != 0) {
      PMTicketRelease(*newTicket);
      *newTicket = 0;
    }
    return status;
  });
}

// Stores the three strings as locked items on a printer-info ticket. A null or undecodable
// argument fails before anything is written, but if a later set fails, the earlier ones stay
// stored.
OSStatus OxaSetPrinterInfo(PMTicketRef printerInfo, const char *makeAndModel, const char *printerName,
                           const char *ppdPath) {
  return Guarded([&]() -> OSStatus {
    CFRef<CFStringRef> model = MakeString(makeAndModel), name = MakeString(printerName), ppd = MakeString(ppdPath);
    if (!model || !name || !ppd) return kPMInvalidParameter;
    CFStringRef client = CFSTR(kPMPrintingManagerClientID);
    OSStatus status = PMTicketSetCFString(printerInfo, client, CFSTR(kPMMakeAndModelNameKey), model.get(), true);
    if (status == kPMNoError) status = PMTicketSetCFString(printerInfo, client, CFSTR(kPMPrinterNameKey), name.get(), true);
    if (status == kPMNoError) status = PMTicketSetCFString(printerInfo, client, CFSTR(kPMCompiledPPDKey), ppd.get(), true);
    return status;
  });
}

// Sets a page-format ticket's paper name, its unadjusted paper rect as {top, left, bottom, right}
// = {0, 0, height, width}, and the orientation.
OSStatus OxaSetPageFormatPaper(PMTicketRef pageFormat, const char *ppdPath, const char *paper, SInt32 orientation) {
  return Guarded([&]() -> OSStatus {
    // Null means the handle is not live in the ticket table.
    CFMutableDictionaryRef dict = TicketDictionary(pageFormat);
    if (dict == nullptr) return kPMInvalidTicket;
    CFStringRef type = nullptr;
    // Its status is not checked: a live handle was just confirmed, and a failure would leave type
    // null, which CFEqual below would not accept.
    PMTicketGetType(pageFormat, &type);
    auto paperInfo = static_cast<CFMutableDictionaryRef>(
        const_cast<void *>(CFDictionaryGetValue(dict, CFSTR(kPMPaperInfoSubTicketKey))));
    // PMTicketCreate gives every page-format ticket a paper-info sub-ticket. A dictionary of
    // another type, or one without it, is rejected here.
    if (!CFEqual(type, CFSTR(kPMPageFormatTicket)) || paperInfo == nullptr ||
        CFGetTypeID(paperInfo) != CFDictionaryGetTypeID())
      return kPMInvalidParameter;
    if (paper == nullptr || orientation < kPMPortrait || orientation > kPMReverseLandscape) return kPMInvalidParameter;

    // A name the PPD has wins over the "WxH" reading, as PPDs name sizes such as "210x340" too.
    double width = 0, height = 0;
    // "A4" named in the PPD gives its sizes. "612x792" not named there gives kPMInvalidParameter,
    // then ParseSize yields 612 wide by 792 high. An unreadable PPD with a name that is not WxH
    // returns fnfErr.
    OSStatus status = ppdPath != nullptr ? FindPPDSize(ppdPath, paper, width, height) : kPMInvalidParameter;
    if (status != kPMNoError && ParseSize(paper, width, height)) status = kPMNoError;
    if (status != kPMNoError) return status;

    CFRef<CFStringRef> name = MakeString(paper);
    // For 612x792 the rect is {0, 0, 792, 612}.
    CFRef<CFNumberRef> top = MakeFloat(0), left = MakeFloat(0), bottom = MakeFloat(height), right = MakeFloat(width);
    auto orient = CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &orientation));
    // A paper name that cannot be made into a string is bad input, while the other creations can
    // only fail for lack of memory.
    if (!name) return kPMInvalidParameter;
    if (!top || !left || !bottom || !right || !orient) return memFullErr;
    const void *edges[] = {top.get(), left.get(), bottom.get(), right.get()};
    auto rect = CFRef<CFArrayRef>::adopt(CFArrayCreate(nullptr, edges, 4, &kCFTypeArrayCallBacks));
    if (!rect) return memFullErr;

    // Nothing changes unless everything can.
    if (ItemIsLocked(dict, CFSTR(kPMOrientationKey)) || ItemIsLocked(paperInfo, CFSTR(kPMPaperNameKey)) ||
        ItemIsLocked(paperInfo, CFSTR(kPMUnadjustedPaperRectKey)))
      return kPMItemIsLocked;
    CFStringRef client = CFSTR(kPMPrintingManagerClientID);
    // Writes both paper-info items unlocked. Each StoreItem replaces the item's whole wrapper,
    // including its creator.
    for (auto [key, value] : {std::pair<CFStringRef, CFTypeRef>{CFSTR(kPMPaperNameKey), name.get()},
                              {CFSTR(kPMUnadjustedPaperRectKey), rect.get()}}) {
      if (!StoreItem(paperInfo, client, key, value, false)) return memFullErr;
    }
    // Goes through the checked setter, whose lock test repeats the one above, so the orientation
    // item ends up unlocked as well.
    return PMTicketSetCFNumber(pageFormat, client, CFSTR(kPMOrientationKey), orient.get(), false);
  });
}

}  // extern "C"
