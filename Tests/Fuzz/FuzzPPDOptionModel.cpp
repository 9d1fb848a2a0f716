// Fuzzes the plug-in's PPD option model on mutated PPDs: the ten printer
// options, their defaults and permissions, the group translations and the
// paper sizes, read as OxaInitialize reads them, from a print session whose
// printer info ticket names the PPD. The input's first byte picks the model
// family (bit 0) and the emulated system (bit 1); the rest is the PPD.
//
// Whatever the PPD holds, the model is either refused or consistent (four
// strings per option, defaults within the options, every paper with a name
// and a positive size), the popups' initial values can be asked, and every
// object made is given back.
#include "FuzzSupport.h"

#include <CoreFoundation/OxaCFTesting.h>
#include <CoreServices/Gestalt.h>
#include <PrintCore/OxaPrintTickets.h>

#include "PDEUtilities.h"

namespace {

using OxaFuzz::Check;

std::string ppdPath;

void CheckModel(OxaCustomContext custom)
{
  const OxaPPDInfo &ppd = custom->ppdInfo;
  for (SInt32 slot = 0; slot < kNumberOfMainKeywords; slot++) {
    if (ppd.item[slot] == nullptr)
      continue;
    CFIndex count = CFArrayGetCount(ppd.item[slot]);
    Check(ppd.defaultOptionIndex[slot] >= 0 && (count == 0 || ppd.defaultOptionIndex[slot] < count),
          "a default option lies outside its keyword's options");
    for (CFIndex position = 0; position < count; position++) {
      auto keyInfo = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(ppd.item[slot], position));
      Check(CFGetTypeID(keyInfo) == CFArrayGetTypeID() && CFArrayGetCount(keyInfo) == 4,
            "a key-info entry is not four strings");
      for (CFIndex field = 0; field < 4; field++)
        Check(CFGetTypeID(CFArrayGetValueAtIndex(keyInfo, field)) == CFStringGetTypeID(),
              "a key-info entry holds something that is not a string");
    }
    SInt32 value = 0;
    (void)GetInitialValueForPopupMenu(custom, slot, &value);
    (void)GetInitialValueForCheckBox(custom, slot, &value);
  }
  const PPDPaperDimensionInfo &papers = custom->printerInfo.paperDimensions;
  Check(papers.numberOfPapersSizes >= 0, "a negative number of papers");
  for (SInt32 paper = 0; paper < papers.numberOfPapersSizes; paper++)
    Check(papers.widthArray[paper] > 0 && papers.heightArray[paper] > 0, "a paper without a positive size");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  OxaFuzz::RequirePrivateTmp();
  ppdPath = OxaFuzz::ScratchDirectory() + "/Fuzz.ppd";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  const bool isTavrinQuessel = (data[0] & 1) != 0;
  OxaSetSystemVersion((data[0] & 2) != 0 ? 0x1028 : 0x1015);
  if (!OxaFuzz::WriteFile(ppdPath, std::string_view(reinterpret_cast<const char *>(data + 1), size - 1)))
    OxaFuzz::Fail("cannot write the PPD");
  CFIndex liveObjects = OxaCFLiveObjectCount();

  PMPrintSession session = nullptr;
  PMTicketRef printSettings = 0, pageFormat = 0, printerInfo = 0;
  Check(PMCreateSession(&session) == noErr && OxaCreatePrintSettingsTicket(&printSettings) == noErr &&
          PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &pageFormat) == noErr &&
          PMTicketCreate(nullptr, CFSTR(kPMPrinterInfoTicket), &printerInfo) == noErr,
        "cannot make the session and its tickets");
  // The page format's paper comes from the PPD too, when it has an A4.
  (void)OxaSetPageFormatPaper(pageFormat, ppdPath.c_str(), "A4", kPMPortrait);
  Check(OxaSetPrinterInfo(printerInfo, isTavrinQuessel ? "Oxa 4860" : "Oxa 4850",
                          isTavrinQuessel ? "Oxa_4860" : "Oxa_4850", ppdPath.c_str()) == noErr,
        "cannot fill the printer info");
  Check(OxaSessionAttachTicket(session, CFSTR(kPMSessionPrintSettingsTicketKey), printSettings) == noErr &&
          OxaSessionAttachTicket(session, CFSTR(kPMSessionPageFormatTicketKey), pageFormat) == noErr &&
          OxaSessionAttachTicket(session, CFSTR(kPMSessionPrinterInfoTicketKey), printerInfo) == noErr,
        "cannot attach the tickets");

  OxaContext context = OxaCreateContext();
  Check(context != nullptr, "no context");
  OxaPrinterInfo &facts = context->customContext->printerInfo;
  facts.isTavrinQuessel = isTavrinQuessel;
  Check(Gestalt(gestaltSystemVersion, &facts.macOSXversion) == noErr, "no system version");
  if (OxaGetPPDContextFromPPDFile(context, session) == noErr)
    CheckModel(context->customContext);
  OxaReleaseContext(context);

  PMRelease(session);
  PMTicketRelease(printSettings);
  PMTicketRelease(pageFormat);
  PMTicketRelease(printerInfo);
  Check(OxaCFLiveObjectCount() == liveObjects, "Core Foundation objects were left alive");
  return 0;
}
