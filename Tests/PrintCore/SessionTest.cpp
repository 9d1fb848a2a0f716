// The print session: named data, reference counting, stale sessions, and the
// tickets a print dialog attaches for its plug-ins.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <PrintCore/OxaPrintTickets.h>
#include <PrintCore/PMCore.h>

#include <gtest/gtest.h>

namespace {

// The adopted CFRef holds the only reference, so retain counts below start at 1.
CFRef<CFNumberRef> Number(SInt32 value) {
  return CFRef<CFNumberRef>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
}

TEST(PrintSession, KeepsNamedDataUntilReplacedOrFreed) {
  CFIndex liveBefore = OxaCFLiveObjectCount();
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  {
    CFRef<CFNumberRef> first = Number(7), second = Number(8);
    ASSERT_EQ(PMSessionSetDataInSession(session, CFSTR("Datum"), first.get()), noErr);
    CFTypeRef got = nullptr;
    ASSERT_EQ(PMSessionGetDataFromSession(session, CFSTR("Datum"), &got), noErr);
    EXPECT_EQ(got, first.get());
    // The count rises from 1 to 2, so the session retains the value rather than copying it.
    EXPECT_EQ(CFGetRetainCount(first.get()), 2);  // the session holds its own reference

    ASSERT_EQ(PMSessionSetDataInSession(session, CFSTR("Datum"), second.get()), noErr);
    // Replacing the value releases the old one: its count drops back to the CFRef's single
    // reference.
    EXPECT_EQ(CFGetRetainCount(first.get()), 1);
    ASSERT_EQ(PMSessionGetDataFromSession(session, CFSTR("Datum"), &got), noErr);
    EXPECT_EQ(got, second.get());
  }
  // A retain and release pair leaves the count where it was, so the session still answers until
  // the final PMRelease.
  ASSERT_EQ(PMRetain(session), noErr);
  ASSERT_EQ(PMRelease(session), noErr);
  CFTypeRef got = nullptr;
  EXPECT_EQ(PMSessionGetDataFromSession(session, CFSTR("Datum"), &got), noErr) << "one reference still held";
  ASSERT_EQ(PMRelease(session), noErr);
  EXPECT_EQ(OxaCFLiveObjectCount(), liveBefore);
}

TEST(PrintSession, AnswersMissingDataAndBadArgumentsWithErrors) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  // Seeded with a non-null value so the test sees the miss write nullptr into the out parameter.
  CFTypeRef got = CFSTR("left over");
  EXPECT_EQ(PMSessionGetDataFromSession(session, CFSTR("PMPrintSettingsTicket"), &got), kPMKeyNotFound);
  EXPECT_EQ(got, nullptr);
  // A null key, a null out pointer or a null value are each refused.
  EXPECT_EQ(PMSessionGetDataFromSession(session, nullptr, &got), kPMInvalidParameter);
  EXPECT_EQ(PMSessionGetDataFromSession(session, CFSTR("x"), nullptr), kPMInvalidParameter);
  EXPECT_EQ(PMSessionSetDataInSession(session, CFSTR("x"), nullptr), kPMInvalidParameter);
  EXPECT_EQ(PMCreateSession(nullptr), kPMInvalidParameter);
  ASSERT_EQ(PMRelease(session), noErr);
}

TEST(PrintSession, RefusesReleasedOrForeignSessionsWithoutTouchingThem) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  // After the last release, data calls report kPMInvalidPrintSession while PMRelease and PMRetain
  // report kPMInvalidParameter, the same code as for a pointer to an int or null, and none of them
  // touch the freed session.
  ASSERT_EQ(PMRelease(session), noErr);
  CFTypeRef got = nullptr;
  EXPECT_EQ(PMSessionGetDataFromSession(session, CFSTR("x"), &got), kPMInvalidPrintSession);
  EXPECT_EQ(PMSessionSetDataInSession(session, CFSTR("x"), CFSTR("y")), kPMInvalidPrintSession);
  EXPECT_EQ(PMRelease(session), kPMInvalidParameter);
  EXPECT_EQ(PMRetain(session), kPMInvalidParameter);
  int notASession = 0;
  EXPECT_EQ(PMRelease(&notASession), kPMInvalidParameter);
  EXPECT_EQ(PMRelease(nullptr), kPMInvalidParameter);
}

// A plug-in finds each ticket as a 32-bit number in the session; whatever
// else is stored under that name is handed back unchanged for it to refuse.
TEST(PrintSession, AttachedTicketIsA32BitNumberThatReachesTheTicket) {
  CFIndex liveBefore = OxaCFLiveObjectCount();
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  PMTicketRef printerInfo = 0;
  ASSERT_EQ(PMTicketCreate(nullptr, CFSTR(kPMPrinterInfoTicket), &printerInfo), noErr);
  ASSERT_EQ(OxaSetPrinterInfo(printerInfo, "Oxa 4860", "Oxa_4860", "/tmp/x.ppd"), noErr);
  ASSERT_EQ(OxaSessionAttachTicket(session, CFSTR(kPMSessionPrinterInfoTicketKey), printerInfo), noErr);
  // Released right after attaching; the reads below only work because the session holds its own
  // reference.
  ASSERT_EQ(PMTicketRelease(printerInfo), noErr);  // the session keeps it alive

  CFTypeRef datum = nullptr;
  ASSERT_EQ(PMSessionGetDataFromSession(session, CFSTR("PMPrinterInfoTicket"), &datum), noErr);
  ASSERT_EQ(CFGetTypeID(datum), CFNumberGetTypeID());
  SInt32 handle = 0;
  // The datum must convert exactly to SInt32, and the handle must be positive.
  ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(datum), kCFNumberSInt32Type, &handle));
  EXPECT_GT(handle, 0);
  CFTypeRef model = nullptr;
  ASSERT_EQ(PMTicketGetItem(static_cast<PMTicketRef>(handle), kPMTopLevel, kPMTopLevel,
                            CFSTR("com.apple.print.PrinterInfo.PMMakeAndModelName"), &model),
            noErr);
  EXPECT_TRUE(CFEqual(model, CFSTR("Oxa 4860")));

  // Replacing the datum drops the session's hold on the ticket.
  ASSERT_EQ(PMSessionSetDataInSession(session, CFSTR("PMPrinterInfoTicket"), CFSTR("not a number")), noErr);
  EXPECT_EQ(PMTicketGetItem(static_cast<PMTicketRef>(handle), 0, 0, CFSTR(kPMMakeAndModelNameKey), nullptr),
            kPMInvalidTicket);
  ASSERT_EQ(PMSessionGetDataFromSession(session, CFSTR("PMPrinterInfoTicket"), &datum), noErr);
  EXPECT_NE(CFGetTypeID(datum), CFNumberGetTypeID());

  // A stale handle cannot be attached again.
  EXPECT_EQ(OxaSessionAttachTicket(session, CFSTR("PMPageFormatTicket"), static_cast<PMTicketRef>(handle)),
            kPMInvalidTicket);
  ASSERT_EQ(PMRelease(session), noErr);
  EXPECT_EQ(OxaCFLiveObjectCount(), liveBefore);
}

TEST(PrintSession, FreeingTheSessionReleasesAttachedTickets) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  PMTicketRef settings = 0;
  ASSERT_EQ(OxaCreatePrintSettingsTicket(&settings), noErr);
  ASSERT_EQ(OxaSessionAttachTicket(session, CFSTR(kPMSessionPrintSettingsTicketKey), settings), noErr);
  ASSERT_EQ(PMTicketRelease(settings), noErr);
  // Attaching the ticket the session already holds, under the same key, must not drop its last
  // reference.
  ASSERT_EQ(OxaSessionAttachTicket(session, CFSTR(kPMSessionPrintSettingsTicketKey), settings), noErr)
      << "attaching it again keeps it alive";
  // The host takes its own reference, so the ticket outlives the session by exactly one release.
  ASSERT_EQ(PMTicketRetain(settings), noErr);
  ASSERT_EQ(PMRelease(session), noErr);
  EXPECT_EQ(PMTicketGetItem(settings, 0, 0, CFSTR(kPMCopyCollateKey), nullptr), noErr) << "the host's reference";
  ASSERT_EQ(PMTicketRelease(settings), noErr);
  // Once the host's reference is gone, the handle is stale.
  EXPECT_EQ(PMTicketGetItem(settings, 0, 0, CFSTR(kPMCopyCollateKey), nullptr), kPMInvalidTicket);
}

}  // namespace
