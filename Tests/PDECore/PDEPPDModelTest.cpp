// The PPD option model: the ten options read from the project's PPDs and
// small fixtures, their defaults, permissions and group translations.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <CoreServices/Gestalt.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PDEContextTest.h"
#include "PDECoreTestSupport.h"
#include "PDEUtilities.h"

namespace {

// A Pascal string keeps its length in its first byte, so the text is that many bytes after it. A
// null pointer shows as "<null>", so a missing alias fails the comparison in a readable way.
std::string PascalText(ConstStringPtr pascal) {
  return pascal ? std::string(reinterpret_cast<const char *>(pascal + 1), pascal[0]) : "<null>";
}

// The four strings of a key-info array, joined with '|'.
std::string KeyInfo(CFArrayRef list, CFIndex position) {
  // Each element of an option list is itself an array of strings. In the expectations below these
  // are keyword, option, translation, and Allowed or Forbidden.
  auto keyInfo = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(list, position));
  std::string text;
  for (CFIndex index = 0; index < CFArrayGetCount(keyInfo); index++)
    text += (index ? "|" : "") + UTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(keyInfo, index)));
  return text;
}

// Each Read replaces context_ with a fresh context, so a test can read several printers in a row
// and PDEContextTest's TearDown releases only the last.
class PPDModelTest : public PDEContextTest {
 protected:
  // Reads the model of printer as OxaInitialize does, with the printer's facts it gathered first.
  OSStatus Read(const PrinterDescription &printer) {
    // The session lives only for this call, so the model must be read from it before it is
    // destroyed on return.
    TestSession session(printer);
    // Releasing first keeps the previous context from piling up, which PDEContextTest's
    // live-object check would catch. On the first Read, context_ is still nullptr.
    OxaReleaseContext(context_);
    context_ = OxaCreateContext();
    OxaPrinterInfo &printerInfo = context_->customContext->printerInfo;
    // The flag is set for every model except the 4830 and 4850, and it is set before the PPD is
    // read because the read depends on it. A 4830 given the 4860's PPD does not read Resolution.
    printerInfo.isTavrinQuessel = printer.makeAndModel != "Oxa 4830" && printer.makeAndModel != "Oxa 4850";
    // The version comes from Gestalt, so an OxaSetSystemVersion call in a test before Read reaches
    // the model.
    EXPECT_EQ(Gestalt(gestaltSystemVersion, &printerInfo.macOSXversion), noErr);
    return OxaGetPPDContextFromPPDFile(context_, session.session());
  }

  OxaCustomContext custom() { return context_->customContext; }
  OxaPPDInfo &ppd() { return context_->customContext->ppdInfo; }

  // -1 stays if nothing is written. The values are one more than the option's index: Print
  // Quality's default index 1 gives 2.
  SInt32 InitialPopupValue(SInt32 slot) {
    SInt32 value = -1;
    EXPECT_EQ(GetInitialValueForPopupMenu(custom(), slot, &value), noErr);
    return value;
  }
};

TEST_F(PPDModelTest, TheTenOptionsOfThe4860ComeWithTheirDefaultsAndTranslations) {
  ASSERT_EQ(Read(PrinterDescription{}), noErr);
  struct Slot {
    SInt32 slot;
    const char *alias;
    CFIndex options;
    SInt32 defaultIndex;
  };
  // Each row gives the slot, its translated keyword, its number of options and the zero-based
  // index of its default. Only Print Quality's default is not its first option.
  const Slot slots[] = {
      {kIndexStaple, "Staple", 11, 0},          {kIndexPunch, "Hole Punch", 9, 0},
      {kIndexOutputTray, "Output Tray", 5, 0},  {kIndexJog, "Offset Stacking", 3, 0},
      {kIndexCollate, "Collate", 2, 0},         {kIndexMediaType, "Media Type", 8, 0},
      {kIndexResolution, "Resolution", 2, 0},   {kIndexPrinQuality, "Print Quality", 3, 1},
      {kIndexHalfTone, "Halftone", 3, 0},       {kIndexEdgeToEdge, "Edge-to-Edge Printing", 2, 0},
  };
  for (const Slot &s : slots) {
    ASSERT_NE(ppd().item[s.slot], nullptr) << s.alias;
    EXPECT_EQ(CFArrayGetCount(ppd().item[s.slot]), s.options) << s.alias;
    EXPECT_EQ(ppd().defaultOptionIndex[s.slot], s.defaultIndex) << s.alias;
    EXPECT_EQ(PascalText(ppd().mainKeywordAlias[s.slot]), s.alias);
  }
  EXPECT_EQ(PascalText(ppd().group1Alias), "Finishing Options");
  EXPECT_EQ(PascalText(ppd().group2Alias), "Paper and Quality");
  // Positions are zero-based, so 2 is the third option of the list.
  EXPECT_EQ(KeyInfo(ppd().item[kIndexMediaType], 2), "MediaType|Thick|Thick|Allowed");
  EXPECT_EQ(KeyInfo(ppd().item[kIndexStaple], 2), "StapleLocation|TopLeftLandscape|Top Left (Landscape)|Allowed");
  // Initial popup values are one-based: Print Quality's default index 1 shows as item 2, and Media
  // Type's index 0 as item 1.
  EXPECT_EQ(InitialPopupValue(kIndexPrinQuality), 2);
  EXPECT_EQ(InitialPopupValue(kIndexMediaType), 1);
  SInt32 checkBox = -1;
  EXPECT_EQ(GetInitialValueForCheckBox(custom(), kIndexEdgeToEdge, &checkBox), noErr);
  // The default of Edge-to-Edge gives an unchecked box, 0.
  EXPECT_EQ(checkBox, 0);
}

TEST_F(PPDModelTest, ResolutionIsReadOnlyForTheModelsThatHaveIt) {
  struct Case {
    const char *makeAndModel;
    const char *ppdOf;
    bool resolution;
  };
  // The last row reads the 4860's PPD as a 4830. Whether Resolution is read follows the model, not
  // the PPD, because isTavrinQuessel is false for a 4830.
  const Case cases[] = {
      {"Oxa 4810", "Oxa 4810", true}, {"Oxa 4830", "Oxa 4830", false},
      {"Oxa 4850", "Oxa 4850", false}, {"Oxa 4830", "Oxa 4860", false},  // the PPD has Resolution
  };
  for (const Case &c : cases) {
    PrinterDescription printer;
    printer.makeAndModel = c.makeAndModel;
    printer.ppdPath = ProjectPPD(c.ppdOf);
    ASSERT_EQ(Read(printer), noErr) << c.makeAndModel;
    for (SInt32 slot = 0; slot < kNumberOfMainKeywords; slot++) {
      // Every slot except Resolution must be read. Resolution is read only when the case says so,
      // and its alias goes with it.
      bool expected = slot != kIndexResolution || c.resolution;
      EXPECT_EQ(ppd().item[slot] != nullptr, expected) << c.makeAndModel << " slot " << slot;
      EXPECT_EQ(ppd().mainKeywordAlias[slot] != nullptr, expected) << c.makeAndModel << " slot " << slot;
    }
    EXPECT_EQ(PascalText(ppd().group2Alias), "Paper and Quality") << c.makeAndModel;
  }
}

// Installed options forbid choices only on 10.1; from 10.2 on every option is allowed.
TEST_F(PPDModelTest, AMissingFinisherForbidsStaplingOnlyBefore102) {
  // The dictionary marks the Finisher as not installed, and TestSession stores it in the printer
  // info ticket as the installed options.
  CFRef<CFMutableDictionaryRef> installed = CFRef<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(installed.get(), CFSTR("Finisher"), CFSTR("NotInstalled"));
  PrinterDescription printer;
  printer.installedOptions = installed.get();

  // A system before 10.2, as the test's name puts it.
  OxaSetSystemVersion(0x1015);
  ASSERT_EQ(Read(printer), noErr);
  EXPECT_EQ(KeyInfo(ppd().item[kIndexStaple], 0), "StapleLocation|None|None|Allowed");
  // With the finisher missing, every stapling choice except None is Forbidden, and so is Punch's
  // last option, while Media Type is untouched.
  EXPECT_EQ(KeyInfo(ppd().item[kIndexStaple], 1), "StapleLocation|TopLeftPortrait|Top Left|Forbidden");
  EXPECT_EQ(KeyInfo(ppd().item[kIndexPunch], 8), "Punch|FourHoleLeftLandscape|4 Holes Left (Landscape)|Forbidden");
  EXPECT_EQ(KeyInfo(ppd().item[kIndexMediaType], 0), "MediaType|Plain|Plain|Allowed");
  // The Staple popup starts on item 1, the None option at index 0, which is still allowed.
  EXPECT_EQ(InitialPopupValue(kIndexStaple), 1);

  // On 10.2 the same installed options leave every Staple and Punch choice Allowed. Only the last
  // field of each key info is compared.
  OxaSetSystemVersion(0x1020);
  ASSERT_EQ(Read(printer), noErr);
  for (SInt32 slot : {kIndexStaple, kIndexPunch})
    for (CFIndex position = 0; position < CFArrayGetCount(ppd().item[slot]); position++)
      EXPECT_EQ(KeyInfo(ppd().item[slot], position).substr(KeyInfo(ppd().item[slot], position).rfind('|')),
                "|Allowed");
}

TEST_F(PPDModelTest, InitialValuesAvoidForbiddenDefaults) {
  OxaSetSystemVersion(0x1015);
  PrinterDescription printer;
  printer.ppdPath = std::string(OXA_TEST_FIXTURES) + "/Constrained.ppd";
  ASSERT_EQ(Read(printer), noErr);

  // defaultOptionIndex keeps the PPD's default even when that default is forbidden. Only the
  // initial popup value moves away from it.
  EXPECT_EQ(ppd().defaultOptionIndex[kIndexStaple], 0);
  EXPECT_EQ(InitialPopupValue(kIndexStaple), 2);  // the default is forbidden, None is the first allowed
  // With no allowed option, Punch falls back to its default, which shows as item 1.
  EXPECT_EQ(ppd().defaultOptionIndex[kIndexPunch], 0);
  EXPECT_EQ(InitialPopupValue(kIndexPunch), 1);   // every option is forbidden
  EXPECT_EQ(ppd().defaultOptionIndex[kIndexMediaType], 2);
  // Media Type's default, index 2, is allowed, so it shows as item 3.
  EXPECT_EQ(InitialPopupValue(kIndexMediaType), 3);
  SInt32 checkBox = -1;
  EXPECT_EQ(GetInitialValueForCheckBox(custom(), kIndexEdgeToEdge, &checkBox), noErr);
  EXPECT_EQ(checkBox, 0);  // "true" is not the option "True"
  EXPECT_EQ(GetInitialValueForCheckBox(custom(), kIndexCollate, &checkBox), noErr);
  EXPECT_EQ(checkBox, 0);
}

TEST_F(PPDModelTest, OptionsAreFoundByExactKeywordAndOptionInAnyCase) {
  ASSERT_EQ(Read(PrinterDescription{}), noErr);
  struct Case {
    CFStringRef main;
    CFStringRef option;
    CFIndex expected;
  };
  const Case cases[] = {
      {CFSTR("MediaType"), CFSTR("Thick"), 2},     {CFSTR("MediaType"), CFSTR("thick"), 2},
      {CFSTR("MediaType"), CFSTR("COLORED"), 7},   {CFSTR("mediatype"), CFSTR("Thick"), kNoMatch},
      {CFSTR("MediaType"), CFSTR("Glossy"), kNoMatch}, {CFSTR("Punch"), CFSTR("Thick"), kNoMatch},
  };
  // The option is matched in any case but the keyword is not: "thick" and "COLORED" match, while
  // "mediatype" does not. An option missing from the list, or a keyword of another list, gives
  // kNoMatch.
  for (const Case &c : cases)
    EXPECT_EQ(FindPPDKeyPairsMatch(ppd().item[kIndexMediaType], c.main, c.option), c.expected)
        << UTF8(c.main) << " " << UTF8(c.option);
  // A null list gives kNoMatch rather than an index.
  EXPECT_EQ(FindPPDKeyPairsMatch(nullptr, CFSTR("MediaType"), CFSTR("Thick")), kNoMatch);
}

TEST_F(PPDModelTest, AMissingKeywordLeavesItAndTheLaterSlotsUnread) {
  // The 4860's PPD without its Jog keyword.
  std::ifstream source(ProjectPPD("Oxa 4860"));
  TemporaryDirectory directory;
  std::string path = directory.path() + "/NoJog.ppd";
  std::ofstream copy(path);
  for (std::string line; std::getline(source, line);)
    if (line.find("Jog") == std::string::npos) copy << line << "\n";
  copy.close();

  PrinterDescription printer;
  printer.ppdPath = path;
  // Read still returns noErr. Reading stops at Jog, so its slot and every later slot stay null,
  // and both group aliases stay null too.
  EXPECT_EQ(Read(printer), noErr);  // the pane is still built, without those options
  for (SInt32 slot = 0; slot < kNumberOfMainKeywords; slot++) {
    // Slots before kIndexJog are read, so slot order matters: dropping an earlier slot's keyword
    // would leave more slots unread.
    EXPECT_EQ(ppd().item[slot] != nullptr, slot < kIndexJog) << "slot " << slot;
    EXPECT_EQ(ppd().mainKeywordAlias[slot] != nullptr, slot < kIndexJog) << "slot " << slot;
  }
  EXPECT_EQ(ppd().group1Alias, nullptr);
  EXPECT_EQ(ppd().group2Alias, nullptr);
}

TEST_F(PPDModelTest, APrinterWithoutACompiledPPDIsRefused) {
  // The printer info ticket holds only a make and model and no PPD. Reading therefore fails with
  // kPMKeyNotFound and leaves every slot null.
  PMPrintSession session = nullptr;
  PMTicketRef printerInfo = 0;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPrinterInfoTicket), &printerInfo), noErr);
  ASSERT_EQ(PMTicketSetItem(printerInfo, CFSTR(kPMPrintingManagerClientID), CFSTR(kPMMakeAndModelNameKey),
                            CFSTR("Oxa 4860"), true),
            noErr);
  ASSERT_EQ(OxaSessionAttachTicket(session, CFSTR(kPMSessionPrinterInfoTicketKey), printerInfo), noErr);
  // context_ is made directly here, and TearDown releases it.
  context_ = OxaCreateContext();
  EXPECT_EQ(OxaGetPPDContextFromPPDFile(context_, session), kPMKeyNotFound);
  for (SInt32 slot = 0; slot < kNumberOfMainKeywords; slot++) EXPECT_EQ(ppd().item[slot], nullptr);

  // A session whose ticket datum is no number.
  ASSERT_EQ(PMSessionSetDataInSession(session, CFSTR(kPMSessionPrinterInfoTicketKey), CFSTR("ticket")), noErr);
  EXPECT_EQ(OxaGetPPDContextFromPPDFile(context_, session), -30889);
  // This session and ticket are released by hand because no TestSession owns them.
  PMRelease(session);
  PMTicketRelease(printerInfo);
}

}  // namespace
