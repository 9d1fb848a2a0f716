// The option controls and the print settings ticket: the PPD's defaults on a
// printer's first use, choices kept between dialogs in the private
// dictionary, staple and punch by page orientation, collation on Print, and
// the job options that Print makes.

#include <CoreFoundation/CFRef.h>
#include <PrintCore/OxaPrintTickets.h>
#include <gtest/gtest.h>

#include "OptionsPaneTestSupport.h"
#include "PDESyncCUPSFilterConstants.h"

namespace {

// The private dictionary that the ticket holds for the queue; null when there is none.
CFDictionaryRef PrivateDictionary(const TicketFile &file, const char *queue)
{
  CFDictionaryRef dictionary = nullptr;
  CFRef<CFStringRef> key = CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, queue, kCFStringEncodingUTF8));
  PMTicketGetCFDictionary(file.ticket(), kPMTopLevel, kPMTopLevel, key.get(), &dictionary);
  return dictionary;
}

std::string PPDChoice(const TicketFile &file, const char *keyword)
{
  CFMutableDictionaryRef ppd = nullptr;
  if (PMTicketGetPPDDict(file.ticket(), kPMTopLevel, kPMTopLevel, &ppd) != noErr)
    return "<no PPD dictionary>";
  CFRef<CFStringRef> key = CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, keyword, kCFStringEncodingUTF8));
  auto value = static_cast<CFStringRef>(CFDictionaryGetValue(ppd, key.get()));
  char text[256] = "<none>";
  if (value != nullptr)
    CFStringGetCString(value, text, sizeof(text), kCFStringEncodingUTF8);
  return text;
}

} // namespace

TEST(OptionsPaneSync, FirstUseShowsThePPDDefaultsAndStoresAnEmptyPrivateDictionary)
{
  PdehostSandbox box;
  const std::string ticket = box.File("ticket");
  // The 4860's PPD makes "Normal", its second print quality, the default.
  PdehostResult r = box.Run({"--ppd", ModelPPD("4860"), "--connection", "usb", "--ticket", ticket},
                            "expect staple value 1\nexpect outputbin value 1\nexpect outputmode value 2\n"
                            "expect edgetoedge value 0\ncancel\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  TicketFile file(ticket);
  CFDictionaryRef dictionary = PrivateDictionary(file, "Oxa_4860");
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 0);
}

TEST(OptionsPaneSync, ChoicesComeBackWhenTheDialogIsOpenedAgain)
{
  for (const char *model : {"4860", "4850"}) {
    SCOPED_TRACE(model);
    PdehostSandbox box;
    const std::string ticket = box.File("ticket");
    std::vector<std::string> args = {"--ppd", ModelPPD(model), "--connection", "usb", "--ticket", ticket};
    PdehostResult r = box.Run(args, "select punch 3\nselect outputbin 4\nselect jog 2\n"
                                    "tab 2\nselect outputmode 3\nselect halftone 2\ncheck edgetoedge on\nprint\n");
    ASSERT_EQ(r.status, 0) << r.Describe();
    r = box.Run(args, "expect punch value 3\nexpect outputbin value 4\nexpect jog value 2\n"
                      "expect outputmode value 3\nexpect halftone value 2\nexpect edgetoedge value 1\n"
                      "expect staple value 1\ncancel\n");
    EXPECT_EQ(r.status, 0) << r.Describe();
    // Another printer's choices are its own: a dialog for a queue of another name starts from the defaults.
    r = box.Run({"--ppd", ModelPPD(model), "--connection", "usb", "--queue", "Other", "--ticket", ticket},
                "expect punch value 1\nexpect edgetoedge value 0\ncancel\n");
    EXPECT_EQ(r.status, 0) << r.Describe();
  }
}

// Staple and punch items stand for a portrait and a landscape option; the page's orientation picks one, and
// either reads back as the same item.
TEST(OptionsPaneSync, StapleAndPunchFollowThePageOrientation)
{
  struct Case {
    const char *orientation, *staple, *punch;
  } cases[] = {
      {"1", "TopLeftPortrait", "TwoHoleTopPortrait"},
      {"2", "TopLeftLandscape", "TwoHoleTopLandscape"},
      {"3", "TopLeftPortrait", "TwoHoleTopPortrait"},
      {"4", "TopLeftLandscape", "TwoHoleTopLandscape"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("orientation ") + c.orientation);
    PdehostSandbox box;
    std::vector<std::string> args = {"--ppd", ModelPPD("4860"), "--connection", "usb", "--orientation",
                                     c.orientation, "--ticket", box.File("ticket")};
    std::vector<std::string> printArgs = args;
    printArgs.insert(printArgs.end(), {"--options-out", box.File("options")});
    PdehostResult r = box.Run(printArgs, "select staple 2\nselect punch 3\nprint\n");
    ASSERT_EQ(r.status, 0) << r.Describe();
    auto options = ParseOptions(ReadFile(box.File("options")));
    EXPECT_EQ(options["StapleLocation"], c.staple);
    EXPECT_EQ(options["Punch"], c.punch);
    r = box.Run(args, "expect staple value 2\nexpect punch value 3\ncancel\n");
    EXPECT_EQ(r.status, 0) << r.Describe();
  }
}

// The dialog's collate setting becomes the printer's collate option; on Print the dialog's own flag is
// cleared, so that the copies are not collated twice. Without Print the flag stays.
TEST(OptionsPaneSync, CollationGoesToThePrintersOptionOnPrint)
{
  PdehostSandbox box;
  PdehostResult r = box.Run({"--ppd", ModelPPD("4860"), "--connection", "usb", "--options-out", box.File("options")},
                            "print\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  auto options = ParseOptions(ReadFile(box.File("options")));
  EXPECT_EQ(options["OxaCollate"], "True");
  EXPECT_EQ(options["com.apple.print.PrintSettings.PMCopyCollate..b."], "FALSE");

  r = box.Run({"--ppd", ModelPPD("4860"), "--connection", "usb", "--ticket", box.File("preview")}, "preview\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  TicketFile preview(box.File("preview"));
  EXPECT_EQ(PPDChoice(preview, "OxaCollate"), "True");
  CFBooleanRef collate = nullptr;
  ASSERT_EQ(PMTicketGetCFBoolean(preview.ticket(), kPMTopLevel, kPMTopLevel, CFSTR(kPDECopyCollateKey), &collate),
            noErr);
  EXPECT_TRUE(CFBooleanGetValue(collate));

  // Settings that do not collate give the printer's "False".
  PMTicketRef settings = 0;
  ASSERT_EQ(OxaCreatePrintSettingsTicket(&settings), noErr);
  PMTicketSetBoolean(settings, CFSTR(kPMPrintingManagerClientID), CFSTR(kPDECopyCollateKey), false, false);
  ASSERT_EQ(PMTicketWriteXMLToFile(settings, box.File("uncollated").c_str()), noErr);
  PMTicketRelease(settings);
  r = box.Run({"--ppd", ModelPPD("4860"), "--connection", "usb", "--ticket", box.File("uncollated"), "--options-out",
               box.File("options")},
              "print\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  EXPECT_EQ(ParseOptions(ReadFile(box.File("options")))["OxaCollate"], "False");
}

// Print's job options carry the PPD choices everywhere, and from 10.2 on whether the printer is reached
// over TCP/IP; before 10.2 nothing but the PPD options is written.
TEST(OptionsPaneSync, PrintWritesThePPDChoicesAndTheConnection)
{
  struct Case {
    const char *model, *system, *connection, *tcpip;
  } cases[] = {
      {"4860", "10.2.8", "lpd", "1"},
      {"4860", "10.2.8", "usb", "0"},
      {"4850", "10.2.8", "ipp", "0"},
      {"4860", "10.1.5", "lpd", nullptr},
      {"4830", "10.1.5", "usb", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.system + " " + c.connection);
    PdehostSandbox box;
    PdehostResult r = box.Run({"--ppd", ModelPPD(c.model), "--system", c.system, "--connection", c.connection,
                               "--options-out", box.File("options")},
                              "select staple 4\nselect outputbin 2\ntab 2\nselect mediatype 3\nselect outputmode 1\n"
                              "check edgetoedge on\nprint\n");
    ASSERT_EQ(r.status, 0) << r.Describe();
    auto options = ParseOptions(ReadFile(box.File("options")));
    EXPECT_EQ(options["StapleLocation"], "DualLeftPortrait");
    EXPECT_EQ(options["OutputBin"], "Lower");
    EXPECT_EQ(options["MediaType"], "Thick");
    EXPECT_EQ(options["OutputMode"], "Draft");
    EXPECT_EQ(options["EdgeToEdge"], "True");
    // The Print button was found in the dialog of either system: the press reached the synchronisation.
    EXPECT_EQ(options["com.apple.print.PrintSettings.PMCopyCollate..b."], "FALSE");
    if (c.tcpip != nullptr) {
      EXPECT_EQ(options[kOxaQuorvellaIsTCPIPPrinterOption], c.tcpip);
    } else {
      for (const auto &option : options)
        EXPECT_EQ(option.first.rfind("com.apple.print.PrintSettings.OxaQuorvella", 0), std::string::npos)
            << option.first;
    }
  }
}
