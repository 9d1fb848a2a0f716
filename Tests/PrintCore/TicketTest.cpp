// Ticket items: typed getters, absent items, locks, stale handles, shared
// dictionaries and the PPD dictionary.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <PrintCore/PMTicket.h>

#include <gtest/gtest.h>

namespace {

// Client identifier passed to each setter; getters take indices and no client.
const CFStringRef kClient = CFSTR("com.Oxa.DeptPrinter.PDE.PRDX");

// Returns an owned CFNumber; when used as a call argument the temporary releases it at the end of
// that statement, so the ticket must keep its own reference.
CFRef<CFNumberRef> Number(SInt32 value) {
  return CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
}

// Empty mutable dictionary whose CF type callbacks retain keys and values.
CFRef<CFMutableDictionaryRef> MutableDictionary() {
  return CFRef<CFMutableDictionaryRef>::adopt(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// Fixture giving each test a fresh print settings ticket; the live count is taken before creation,
// so TearDown's release must free everything the ticket holds.
class TicketItems : public ::testing::Test {
 protected:
  void SetUp() override {
    liveBefore_ = OxaCFLiveObjectCount();
    ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPrintSettingsTicket), &ticket_), noErr);
    ASSERT_NE(ticket_, 0u);
  }
  void TearDown() override {
    EXPECT_EQ(PMTicketRelease(ticket_), noErr);
    EXPECT_EQ(OxaCFLiveObjectCount(), liveBefore_) << "the ticket gave back every object";
  }
  PMTicketRef ticket_ = 0;
  CFIndex liveBefore_ = 0;
};

TEST_F(TicketItems, TypedGettersReturnTheValueOrSayWhyNot) {
  // Number(3) is destroyed at the end of this statement, so reading 3 back below shows the ticket
  // retained its own reference.
  ASSERT_EQ(PMTicketSetCFNumber(ticket_, kClient, CFSTR("n"), Number(3).get(), false), noErr);
  ASSERT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR("s"), CFSTR("text"), false), noErr);
  ASSERT_EQ(PMTicketSetBoolean(ticket_, kClient, CFSTR("b"), true, false), noErr);
  ASSERT_EQ(PMTicketSetCFDictionary(ticket_, kClient, CFSTR("d"), MutableDictionary().get(), false), noErr);

  CFNumberRef number = nullptr;
  // Top-level lookups are written both as kPMTopLevel and as 0 in these tests; both forms reach
  // the top level.
  ASSERT_EQ(PMTicketGetCFNumber(ticket_, kPMTopLevel, kPMTopLevel, CFSTR("n"), &number), noErr);
  SInt32 value = 0;
  CFNumberGetValue(number, kCFNumberSInt32Type, &value);
  EXPECT_EQ(value, 3);
  CFBooleanRef boolean = nullptr;
  ASSERT_EQ(PMTicketGetCFBoolean(ticket_, 0, 0, CFSTR("b"), &boolean), noErr);
  EXPECT_EQ(boolean, kCFBooleanTrue);
  CFTypeRef item = nullptr;
  ASSERT_EQ(PMTicketGetItem(ticket_, 0, 0, CFSTR("s"), &item), noErr);
  EXPECT_TRUE(CFEqual(item, CFSTR("text")));

  // Absent, of another type, or asked below the top level: an error and a NULL value.
  struct Case {
    // Label printed with a failing check.
    const char *what;
    OSStatus status;
    // Plain function pointer; each captureless lambda below converts to it.
    OSStatus (*get)(PMTicketRef, CFTypeRef *);
  };
  const Case cases[] = {
      {"absent item", kPMKeyNotFound,
       [](PMTicketRef t, CFTypeRef *out) { return PMTicketGetItem(t, 0, 0, CFSTR("missing"), out); }},
      {"string read as number", kPMUnknownDataType,
       [](PMTicketRef t, CFTypeRef *out) {
         // The cast lets every typed getter write into the one CFTypeRef slot the loop inspects.
         return PMTicketGetCFNumber(t, 0, 0, CFSTR("s"), reinterpret_cast<CFNumberRef *>(out));
       }},
      {"number read as Boolean", kPMUnknownDataType,
       [](PMTicketRef t, CFTypeRef *out) {
         return PMTicketGetCFBoolean(t, 0, 0, CFSTR("n"), reinterpret_cast<CFBooleanRef *>(out));
       }},
      {"Boolean read as dictionary", kPMUnknownDataType,
       [](PMTicketRef t, CFTypeRef *out) {
         return PMTicketGetCFDictionary(t, 0, 0, CFSTR("b"), reinterpret_cast<CFDictionaryRef *>(out));
       }},
      {"layout key read as item", kPMKeyNotFound,
       [](PMTicketRef t, CFTypeRef *out) { return PMTicketGetItem(t, 0, 0, CFSTR(kPMTicketTypeKey), out); }},
      {"below the top level", kPMInvalidIndex,
       [](PMTicketRef t, CFTypeRef *out) { return PMTicketGetItem(t, 1, 0, CFSTR("s"), out); }},
      {"NULL key", kPMInvalidParameter, [](PMTicketRef t, CFTypeRef *out) { return PMTicketGetItem(t, 0, 0, nullptr, out); }},
  };
  for (const Case &c : cases) {
    // Preset to a non-null value so a getter that fails without clearing its output is caught.
    CFTypeRef out = CFSTR("stale");
    EXPECT_EQ(c.get(ticket_, &out), c.status) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
}

TEST_F(TicketItems, NullValuePointerOnlyTellsWhetherTheItemExists) {
  ASSERT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR("s"), CFSTR("text"), false), noErr);
  // With a null value pointer the getter only reports whether the key exists.
  EXPECT_EQ(PMTicketGetItem(ticket_, kPMTopLevel, kPMTopLevel, CFSTR("s"), nullptr), noErr);
  EXPECT_EQ(PMTicketGetItem(ticket_, kPMTopLevel, kPMTopLevel, CFSTR("t"), nullptr), kPMKeyNotFound);
}

TEST_F(TicketItems, LockedItemCannotBeChangedByAnySetter) {
  ASSERT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR("k"), CFSTR("kept"), true), noErr);
  EXPECT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR("k"), CFSTR("other"), false), kPMItemIsLocked);
  // Even another client passing lock true cannot override the locked item.
  EXPECT_EQ(PMTicketSetCFString(ticket_, CFSTR("another.client"), CFSTR("k"), CFSTR("other"), true), kPMItemIsLocked);
  EXPECT_EQ(PMTicketSetCFNumber(ticket_, kClient, CFSTR("k"), Number(1).get(), false), kPMItemIsLocked);
  EXPECT_EQ(PMTicketSetBoolean(ticket_, kClient, CFSTR("k"), false, false), kPMItemIsLocked);
  // The data setter is blocked as well, whatever value it is given.
  EXPECT_EQ(PMTicketSetCFData(ticket_, kClient, CFSTR("k"), CFSTR("other"), false), kPMItemIsLocked);
  EXPECT_EQ(PMTicketSetCFDictionary(ticket_, kClient, CFSTR("k"), MutableDictionary().get(), false), kPMItemIsLocked);
  CFTypeRef item = nullptr;
  ASSERT_EQ(PMTicketGetItem(ticket_, 0, 0, CFSTR("k"), &item), noErr);
  EXPECT_TRUE(CFEqual(item, CFSTR("kept")));

  // An unlocked item is simply replaced, by any client and with any type.
  ASSERT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR("u"), CFSTR("first"), false), noErr);
  // Another client, through the data setter, replaces the unlocked string with a number; the
  // number getter then succeeds on the same key.
  ASSERT_EQ(PMTicketSetCFData(ticket_, CFSTR("another.client"), CFSTR("u"), Number(2).get(), false), noErr);
  CFNumberRef number = nullptr;
  EXPECT_EQ(PMTicketGetCFNumber(ticket_, 0, 0, CFSTR("u"), &number), noErr);
}

TEST_F(TicketItems, SettersRefuseBadKeysAndValues) {
  // The type key, the PPD key and the paper info sub-ticket key are reserved, so setters refuse
  // them as item keys.
  EXPECT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR(kPMTicketTypeKey), CFSTR("x"), false), kPMInvalidParameter);
  EXPECT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR(kPMPPDDictKey), CFSTR("x"), false), kPMInvalidParameter);
  EXPECT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR(kPMPaperInfoSubTicketKey), CFSTR("x"), false),
            kPMInvalidParameter);
  // An empty key, a null key, a null client and a null value are each refused.
  EXPECT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR(""), CFSTR("x"), false), kPMInvalidParameter);
  EXPECT_EQ(PMTicketSetCFString(ticket_, kClient, nullptr, CFSTR("x"), false), kPMInvalidParameter);
  EXPECT_EQ(PMTicketSetCFString(ticket_, nullptr, CFSTR("k"), CFSTR("x"), false), kPMInvalidParameter);
  EXPECT_EQ(PMTicketSetCFString(ticket_, kClient, CFSTR("k"), nullptr, false), kPMInvalidParameter);
  // A string passed to the number setter is refused by its type, not accepted as a number.
  EXPECT_EQ(PMTicketSetCFNumber(ticket_, kClient, CFSTR("k"), reinterpret_cast<CFNumberRef>(CFSTR("x")), false),
            kPMInvalidParameter);
  // None of the refused calls left an item under "k".
  EXPECT_EQ(PMTicketGetItem(ticket_, 0, 0, CFSTR("k"), nullptr), kPMKeyNotFound);
}

// The plug-in keeps its private dictionary in the ticket and changes it in
// place afterwards; the ticket must hold that very object.
TEST_F(TicketItems, DictionaryItemIsSharedNotCopied) {
  // The ticket must keep the very dictionary object it was handed: the edit made after storing it
  // is seen through the getter, and the pointers are equal.
  CFRef<CFMutableDictionaryRef> privateDict = MutableDictionary();
  ASSERT_EQ(PMTicketSetCFDictionary(ticket_, kClient, CFSTR("Oxa_4860"), privateDict.get(), false), noErr);
  CFDictionarySetValue(privateDict.get(), CFSTR("StapleLocation"), CFSTR("SinglePortrait"));
  CFDictionaryRef got = nullptr;
  ASSERT_EQ(PMTicketGetCFDictionary(ticket_, 0, 0, CFSTR("Oxa_4860"), &got), noErr);
  EXPECT_EQ(got, privateDict.get());
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(got, CFSTR("StapleLocation")), CFSTR("SinglePortrait")));
}

TEST_F(TicketItems, PrintSettingsCarryAnEditablePPDDictionary) {
  CFMutableDictionaryRef ppd = nullptr;
  // A print settings ticket starts with an empty PPD dictionary, and each call returns the same
  // object, so edits persist.
  ASSERT_EQ(PMTicketGetPPDDict(ticket_, kPMTopLevel, kPMTopLevel, &ppd), noErr);
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(ppd), 0);
  CFDictionarySetValue(ppd, CFSTR("Duplex"), CFSTR("DuplexTumble"));
  CFMutableDictionaryRef again = nullptr;
  ASSERT_EQ(PMTicketGetPPDDict(ticket_, 0, 0, &again), noErr);
  EXPECT_EQ(again, ppd);

  PMTicketRef printerInfo = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPrinterInfoTicket), &printerInfo), noErr);
  // A printer info ticket has no PPD dictionary; the getter reports not found and clears its
  // output.
  EXPECT_EQ(PMTicketGetPPDDict(printerInfo, 0, 0, &again), kPMKeyNotFound);
  EXPECT_EQ(again, nullptr);
  ASSERT_EQ(PMTicketRelease(printerInfo), noErr);
}

TEST(Tickets, StaleUnknownAndZeroHandlesGiveInvalidTicket) {
  PMTicketRef ticket = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &ticket), noErr);
  // Retain then release leaves one reference, so the handle still works; the second release frees
  // it.
  ASSERT_EQ(PMTicketRetain(ticket), noErr);
  ASSERT_EQ(PMTicketRelease(ticket), noErr);
  EXPECT_EQ(PMTicketGetItem(ticket, 0, 0, CFSTR("x"), nullptr), kPMKeyNotFound) << "still one reference";
  ASSERT_EQ(PMTicketRelease(ticket), noErr);

  PMTicketRef next = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPageFormatTicket), &next), noErr);
  // Freed handles are not reused, so the freed value stays invalid instead of naming the new
  // ticket.
  EXPECT_NE(next, ticket) << "a released handle is not handed out again";

  // The freed handle, zero and two large values not obtained from PMTicketCreate here must each be
  // refused by every call.
  for (PMTicketRef dead : {ticket, PMTicketRef(0), PMTicketRef(0x7FFFFFF0), PMTicketRef(0xFFFFFFFF)}) {
    // Preset to a non-null value so the check below shows the getter clears its output even for an
    // invalid ticket.
    CFTypeRef item = CFSTR("stale");
    CFNumberRef number = nullptr;
    CFBooleanRef boolean = nullptr;
    CFDictionaryRef dict = nullptr;
    CFMutableDictionaryRef ppd = nullptr;
    CFStringRef type = nullptr;
    CFDataRef xml = nullptr;
    EXPECT_EQ(PMTicketGetItem(dead, 0, 0, CFSTR("x"), &item), kPMInvalidTicket);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(PMTicketGetCFNumber(dead, 0, 0, CFSTR("x"), &number), kPMInvalidTicket);
    EXPECT_EQ(PMTicketGetCFBoolean(dead, 0, 0, CFSTR("x"), &boolean), kPMInvalidTicket);
    EXPECT_EQ(PMTicketGetCFDictionary(dead, 0, 0, CFSTR("x"), &dict), kPMInvalidTicket);
    EXPECT_EQ(PMTicketGetPPDDict(dead, 0, 0, &ppd), kPMInvalidTicket);
    EXPECT_EQ(PMTicketGetType(dead, &type), kPMInvalidTicket);
    EXPECT_EQ(PMTicketSetCFString(dead, kClient, CFSTR("x"), CFSTR("y"), false), kPMInvalidTicket);
    EXPECT_EQ(PMTicketSetBoolean(dead, kClient, CFSTR("x"), true, false), kPMInvalidTicket);
    EXPECT_EQ(PMTicketToXML(dead, &xml), kPMInvalidTicket);
    // Retain and release are also refused, so releasing a freed handle a second time reports
    // kPMInvalidTicket.
    EXPECT_EQ(PMTicketRetain(dead), kPMInvalidTicket);
    EXPECT_EQ(PMTicketRelease(dead), kPMInvalidTicket);
  }
  ASSERT_EQ(PMTicketRelease(next), noErr);
}

// Each of the four known types creates a ticket whose type reads back equal to the one requested.
TEST(Tickets, CreateKnowsTheFourTicketTypes) {
  for (CFStringRef type : {CFSTR(kPMPrintSettingsTicket), CFSTR(kPMPageFormatTicket), CFSTR(kPMPrinterInfoTicket),
                           CFSTR(kPMPaperInfoTicket)}) {
    PMTicketRef ticket = 0;
    ASSERT_EQ(PMTicketCreate(nullptr, type, &ticket), noErr);
    CFStringRef got = nullptr;
    ASSERT_EQ(PMTicketGetType(ticket, &got), noErr);
    EXPECT_TRUE(CFEqual(got, type));
    ASSERT_EQ(PMTicketRelease(ticket), noErr);
  }
  // Preset to 5 so the check shows an unknown type leaves the handle at 0.
  PMTicketRef ticket = 5;
  EXPECT_EQ(PMTicketCreate(nullptr, CFSTR("com.apple.print.JobTicket"), &ticket), kPMTicketTypeNotFound);
  EXPECT_EQ(ticket, 0u);
  // A null type is refused as a parameter error.
  EXPECT_EQ(PMTicketCreate(nullptr, nullptr, &ticket), kPMInvalidParameter);
}

}  // namespace
