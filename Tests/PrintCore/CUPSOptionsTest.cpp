// The print settings ticket as CUPS job options, read back by libcups.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <PrintCore/OxaPrintTickets.h>
#include <PrintCore/PMTicket.h>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Fixture PPD passed to the way back; the tests depend on it resolving Duplex and PageSize
// keywords into PPD entries.
const char *const kPPD = PRINTCORE_FIXTURES "/sizes.ppd";
// Every item the tests set is created under this client ID and left unlocked, so later tests can
// overwrite it.
const CFStringRef kSystem = CFSTR(kPMPrintingManagerClientID);

// Takes the byte count from the std::string rather than a terminator, so the text is kept as
// given; adopt takes the +1 reference so the CFRef releases it and the leak check in TearDown
// balances.
CFRef<CFStringRef> String(const std::string &utf8) {
  return CFRef<CFStringRef>::adopt(CFStringCreateWithBytes(
      nullptr, reinterpret_cast<const UInt8 *>(utf8.data()), static_cast<CFIndex>(utf8.size()),
      kCFStringEncodingUTF8, false));
}

// The value is copied into a local so CFNumberCreate reads from a stable address; the CFNumberType
// must match T or the stored number is read wrongly.
template <typename T>
CFRef<CFNumberRef> Number(CFNumberType type, T value) {
  return CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, type, &value));
}

std::string Options(PMTicketRef ticket, OSStatus expected = noErr) {
  char *options = reinterpret_cast<char *>(1);
  EXPECT_EQ(OxaCopyCUPSOptionsFromTicket(ticket, &options), expected);
  if (options == nullptr) return "<none>";
  std::string text = options;
  free(options);
  return text;
}

// Returns an empty string when serialisation fails, so two failed tickets compare equal and only
// the EXPECT reports the failure.
std::string XML(PMTicketRef ticket) {
  CFRef<CFDataRef> xml;
  EXPECT_EQ(PMTicketToXML(ticket, xml.out()), noErr);
  return xml ? std::string(reinterpret_cast<const char *>(CFDataGetBytePtr(xml.get())),
                           static_cast<size_t>(CFDataGetLength(xml.get())))
             : std::string();
}

// Each test gets a fresh print settings ticket; TearDown compares the live CF object count with
// the count taken before the ticket was created, so any reference left behind by a conversion
// fails the test.
class CUPSOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    liveBefore_ = OxaCFLiveObjectCount();
    ASSERT_EQ(OxaCreatePrintSettingsTicket(&ticket_), noErr);
    // ppd_ is borrowed from the ticket and is not released here; writing into it changes the
    // ticket's PPD entries directly.
    ASSERT_EQ(PMTicketGetPPDDict(ticket_, 0, 0, &ppd_), noErr);
  }
  void TearDown() override {
    EXPECT_EQ(PMTicketRelease(ticket_), noErr);
    EXPECT_EQ(OxaCFLiveObjectCount(), liveBefore_);
  }
  // The key is streamed on failure so a refused Set names its item.
  void Set(const std::string &key, CFTypeRef value) {
    ASSERT_EQ(PMTicketSetCFData(ticket_, kSystem, String(key).get(), value, false), noErr) << key;
  }
  PMTicketRef ticket_ = 0;
  CFMutableDictionaryRef ppd_ = nullptr;
  CFIndex liveBefore_ = 0;
};

TEST_F(CUPSOptions, ScalarItemsAndPPDEntriesBecomeOptionsNamedByTheirKeys) {
  const std::string prefix = "com.apple.print.PrintSettings.";
  Set(prefix + "OxaQuorvellaLayout", Number(kCFNumberSInt32Type, SInt32(2)).get());
  Set(prefix + "OxaQuorvellaPageWidth", Number(kCFNumberFloat64Type, 595.0).get());
  Set(prefix + "OxaQuorvellaPageHeight", Number(kCFNumberFloat64Type, 297.5).get());
  Set(prefix + "OxaQuorvellaMaintainPageName", CFSTR("A3"));
  Set(prefix + "OxaQuorvellaDestinationJobName", CFSTR("My report"));
  Set(prefix + "OxaQuorvellaCustomMediaTypeMediaType", CFSTR(""));
  Set("OxaQuorvellaDestinationLanguage", CFSTR("en_US"));
  auto privateDict = CFRef<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(privateDict.get(), CFSTR("Duplex"), CFSTR("None"));
  Set("Oxa_4860", privateDict.get());  // the plug-in's own record: no job option
  CFDictionarySetValue(ppd_, CFSTR("StapleLocation"), CFSTR("SinglePortrait"));
  CFDictionarySetValue(ppd_, CFSTR("Duplex"), CFSTR("DuplexTumble"));

  // The expected order is ticket items sorted by key in byte order, with uppercase before "com.",
  // then PPD entries sorted. Numbers carry a "..n." suffix and booleans "..b."; values that are
  // empty or contain a space are quoted. The Oxa_4860 dictionary produces no option, and
  // PMCopyCollate and PMDestinationType come from the defaults of the new ticket.
  EXPECT_EQ(Options(ticket_),
            "OxaQuorvellaDestinationLanguage=en_US"
            " com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType=\"\""
            " com.apple.print.PrintSettings.OxaQuorvellaDestinationJobName=\"My report\""
            " com.apple.print.PrintSettings.OxaQuorvellaLayout..n.=2"
            " com.apple.print.PrintSettings.OxaQuorvellaMaintainPageName=A3"
            " com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.=297.5"
            " com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.=595.0"
            " com.apple.print.PrintSettings.PMCopyCollate..b.=TRUE"
            " com.apple.print.PrintSettings.PMDestinationType..n.=1"
            " Duplex=DuplexTumble StapleLocation=SinglePortrait");
}

// Every value comes back from libcups exactly, and the way back rebuilds the
// same ticket.
TEST_F(CUPSOptions, RoundTripThroughCupsParseOptionsIsExact) {
  // Nineteen values covering quotes, backslashes, whitespace, non-ASCII UTF-8, '=', leading '-',
  // '%' and shell characters, each of which the option text must escape or quote so libcups
  // returns it unchanged.
  const std::string texts[] = {
      "two words", "", "quote\"inside", "single'quote", "back\\slash\\", "{brace}", "tab\tand\nnewline",
      "trailing space ", " leading", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "a=b", "comma,list", "-dash", "\\\"",
      "'", "\"", "noFlag", "%percent", "back`tick$(x)",
  };
  // Keys carry the index so a mismatch names the failing text.
  for (size_t i = 0; i < std::size(texts); ++i) Set("com.example.Text" + std::to_string(i), String(texts[i]).get());
  Set("com.example.Small", Number(kCFNumberSInt32Type, SInt32(-5)).get());
  Set("com.example.Large", Number(kCFNumberSInt64Type, SInt64(1) << 40).get());
  Set("com.example.Tenth", Number(kCFNumberFloat64Type, 0.1).get());
  Set("com.example.Tiny", Number(kCFNumberFloat64Type, 1e-05).get());
  Set("com.example.Whole", Number(kCFNumberFloat64Type, 842.0).get());
  Set("com.example.No", kCFBooleanFalse);
  CFDictionarySetValue(ppd_, CFSTR("Duplex"), CFSTR("DuplexTumble"));
  CFDictionarySetValue(ppd_, CFSTR("PageSize"), CFSTR("210x340"));

  std::string text = Options(ticket_);
  cups_option_t *parsed = nullptr;
  // libcups undoes the quoting and escaping here; count is the number of distinct options it
  // found.
  int count = cupsParseOptions(text.c_str(), 0, &parsed);
  for (size_t i = 0; i < std::size(texts); ++i) {
    const char *value = cupsGetOption(("com.example.Text" + std::to_string(i)).c_str(), count, parsed);
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(std::string(value), texts[i]) << "text " << i << " in " << text;
  }
  struct Expected {
    const char *name, *value;
  };
  // 1 << 40 must print as the full integer 1099511627776, 1e-05 as 0.00001 without an exponent,
  // and 842.0 with ".0", while the SInt32 -5 has no decimal point, so the two types stay apart in
  // text.
  for (const Expected &e : {Expected{"com.example.Small..n.", "-5"}, {"com.example.Large..n.", "1099511627776"},
                            {"com.example.Tenth..n.", "0.1"}, {"com.example.Tiny..n.", "0.00001"},
                            {"com.example.Whole..n.", "842.0"}, {"com.example.No..b.", "FALSE"},
                            {"Duplex", "DuplexTumble"}, {"PageSize", "210x340"}}) {
    const char *value = cupsGetOption(e.name, count, parsed);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_STREQ(value, e.value);
  }
  // 19 texts + 6 typed scalars + 2 PPD entries + 2 defaults = 29.
  EXPECT_EQ(count, static_cast<int>(std::size(texts)) + 6 + 2 + 2);  // + collate and destination
  cupsFreeOptions(count, parsed);

  PMTicketRef back = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPrintSettingsTicket), &back), noErr);
  // The PPD path lets Duplex and PageSize return as PPD entries; identical XML then shows that
  // every item's key, CF type and value, and both PPD entries, were rebuilt.
  ASSERT_EQ(OxaSetTicketFromCUPSOptions(back, text.c_str(), kPPD), noErr);
  EXPECT_EQ(XML(back), XML(ticket_)) << "same items, types and PPD entries";
  ASSERT_EQ(PMTicketRelease(back), noErr);
}

TEST_F(CUPSOptions, ItemsThatCannotBeOptionsFailTheWholeConversion) {
  // A space, '=', quote or tab in a key cannot form an option name; one such item makes the whole
  // call fail and leaves the output null.
  for (const char *key : {"my key", "a=b", "quo\"te", "tab\tkey"}) {
    PMTicketRef ticket = 0;
    ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPrintSettingsTicket), &ticket), noErr);
    ASSERT_EQ(PMTicketSetCFString(ticket, kSystem, String(key).get(), CFSTR("v"), false), noErr);
    EXPECT_EQ(Options(ticket, kPMInvalidParameter), "<none>") << key;
    ASSERT_EQ(PMTicketRelease(ticket), noErr);
  }
  const UniChar withNul[] = {'a', 0, 'b'};
  // A NUL inside the value cannot appear in a C option string, so the conversion must fail on it
  // even when it comes from the PPD dictionary.
  auto nulText = CFRef<CFStringRef>::adopt(CFStringCreateWithCharacters(nullptr, withNul, 3));
  // A ticket item cannot hold it, but a plug-in may put it into the PPD dictionary.
  EXPECT_EQ(PMTicketSetCFString(ticket_, kSystem, CFSTR("com.example.Nul"), nulText.get(), false), kPMInvalidParameter);
  CFDictionarySetValue(ppd_, CFSTR("Duplex"), nulText.get());
  EXPECT_EQ(Options(ticket_, kPMInvalidParameter), "<none>");
}

TEST_F(CUPSOptions, WayBackRefusesBadOptionsAndChangesNothing) {
  // Locked, so the Duplex case below can check that a refused change is not applied.
  ASSERT_EQ(PMTicketSetCFString(ticket_, kSystem, CFSTR("com.example.Locked"), CFSTR("kept"), true), noErr);
  const std::string before = XML(ticket_);
  struct Case {
    const char *options, *ppd;
    OSStatus status;
  };
  // Each failing string starts with options that would be valid, such as com.example.A=1, so an
  // unchanged ticket proves nothing is applied before the bad option is found: trailing junk in a
  // number, an empty number, a number too large, a non-boolean, an empty name, a reserved ticket
  // key, a locked item, and a missing PPD file.
  const Case cases[] = {
      {"com.example.A=1 com.example.N..n.=12abc", nullptr, kPMInvalidParameter},
      {"com.example.A=1 com.example.N..n.=", nullptr, kPMInvalidParameter},
      {"com.example.N..n.=99999999999999999999999", nullptr, kPMInvalidParameter},
      {"com.example.A=1 com.example.B..b.=maybe", nullptr, kPMInvalidParameter},
      {"..n.=1", nullptr, kPMInvalidParameter},
      {"com.apple.print.ticket.type=x", nullptr, kPMInvalidParameter},
      {"Duplex=None com.example.Locked=changed", kPPD, kPMItemIsLocked},
      {"Duplex=None", "/nonexistent.ppd", fnfErr},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(OxaSetTicketFromCUPSOptions(ticket_, c.options, c.ppd), c.status) << c.options;
    EXPECT_EQ(XML(ticket_), before) << c.options;
  }
  EXPECT_EQ(OxaSetTicketFromCUPSOptions(ticket_, nullptr, nullptr), kPMInvalidParameter);

  // Without a PPD, a PPD keyword is just a string item.
  ASSERT_EQ(OxaSetTicketFromCUPSOptions(ticket_, "Duplex=None", nullptr), noErr);
  CFTypeRef item = nullptr;
  // Stored as a top-level item, so lookup through PMTicketGetItem succeeds while the PPD
  // dictionary stays empty.
  EXPECT_EQ(PMTicketGetItem(ticket_, 0, 0, CFSTR("Duplex"), &item), noErr);
  EXPECT_EQ(CFDictionaryGetCount(ppd_), 0);
}

}  // namespace
