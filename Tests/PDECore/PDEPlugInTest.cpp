// The plug-in as the print dialog sees it: the bundle loaded through the
// platform's plug-in calls, and the plug-in reached only through its tables.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <CoreServices/Gestalt.h>
#include <PrintCore/PrintCore.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "PDECoreTestSupport.h"

namespace {

// The IUnknown interface ID as bytes. It is used to ask the instance for IUnknown and, with one
// byte changed, for an interface the instance lacks.
const CFUUIDBytes kIUnknownBytes = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

// Loads the bundle at OXA_PDE_BUNDLE, finds its single factory for the PDE type and makes one
// instance, which each test reaches through unknown_. TearDown checks that the instance count
// falls to zero and the CF live-object count returns to the one taken after the factory lookup.
class PDEPlugInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OxaSetSystemVersion(0x1028);
    {
      CFRef<CFURLRef> url = CFRef<CFURLRef>::adopt(CFURLCreateFromFileSystemRepresentation(
          nullptr, reinterpret_cast<const UInt8 *>(OXA_PDE_BUNDLE), strlen(OXA_PDE_BUNDLE), true));
      plugIn_ = CFPlugInCreate(nullptr, url.get());
    }
    ASSERT_NE(plugIn_, nullptr);
    type_ = CFRef<CFUUIDRef>::adopt(CFUUIDCreateFromString(nullptr, CFSTR(kPMPDETypeIDStr)));
    {
      CFRef<CFArrayRef> factories =
          CFRef<CFArrayRef>::adopt(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type_.get(), plugIn_));
      // Exactly one factory must be registered for the PDE type.
      ASSERT_EQ(CFArrayGetCount(factories.get()), 1);
      // The factory ID is retained because the array holding it is released at the end of the
      // block.
      factoryID_ = static_cast<CFUUIDRef>(CFRetain(CFArrayGetValueAtIndex(factories.get(), 0)));
    }
    // The count is taken after the bundle and the factory lookup, so TearDown compares only what
    // the instance and the test make.
    liveObjects_ = OxaCFLiveObjectCount();

    unknown_ = static_cast<IUnknownVTbl **>(CFPlugInInstanceCreate(nullptr, factoryID_, type_.get()));
    ASSERT_NE(unknown_, nullptr);
    // Instances are counted per factory, so one creation makes 1.
    EXPECT_EQ(OxaCFPlugInInstanceCount(factoryID_), 1);
  }

  void TearDown() override {
    if (unknown_ != nullptr) {
      // Release returns the remaining count. 0 means SetUp's instance is gone, so any extra
      // IUnknown retain made by a test must have been released.
      EXPECT_EQ((*unknown_)->Release(unknown_), 0u);
    }
    if (factoryID_ != nullptr) {
      EXPECT_EQ(OxaCFPlugInInstanceCount(factoryID_), 0);
      // The factory's UUID goes with the instance.
      EXPECT_EQ(OxaCFLiveObjectCount(), liveObjects_);
      // factoryID_ is released only after the count check, because SetUp retained it before the
      // count was taken.
      CFRelease(factoryID_);
    }
    if (plugIn_ != nullptr) CFRelease(plugIn_);
  }

  // The dialog extension's object, as the dialog asks for it.
  PlugInIntf *QueryExtension() {
    CFRef<CFUUIDRef> interfaceID =
        CFRef<CFUUIDRef>::adopt(CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr)));
    void *extension = nullptr;
    EXPECT_EQ((*unknown_)->QueryInterface(unknown_, CFUUIDGetUUIDBytes(interfaceID.get()), &extension), S_OK);
    return static_cast<PlugInIntf *>(extension);
  }

  // What Prologue answers: the context it made and the pane it describes.
  struct PrologueAnswer {
    OSStatus status = noErr;
    PMPDEContext context = nullptr;
    OSType creator = 0;
    CFStringRef kind = nullptr;
    CFStringRef title = nullptr;
    UInt32 maxH = 0;
    UInt32 maxV = 0;
  };
  // Calls Prologue through the vtable and gathers every out value in one struct. The caller gets
  // the context and must hand it to Terminate.
  static PrologueAnswer Prologue(PlugInIntf *extension) {
    PrologueAnswer a;
    a.status = extension->vtable->Prologue(&a.context, &a.creator, &a.kind, &a.title, &a.maxH, &a.maxV);
    return a;
  }

  static void ReleaseExtension(PlugInIntf *extension) {
    // The extension is passed as its plug-in header, which the shared entry points take. Release
    // takes the address of that pointer and sets it to null.
    auto *header = reinterpret_cast<PMPlugInHeaderInterface *>(extension);
    EXPECT_EQ(extension->vtable->plugInHeader.Release(&header), noErr);
    EXPECT_EQ(header, nullptr);
  }

  CFPlugInRef plugIn_ = nullptr;
  CFRef<CFUUIDRef> type_;
  CFUUIDRef factoryID_ = nullptr;
  IUnknownVTbl **unknown_ = nullptr;
  CFIndex liveObjects_ = 0;
};

TEST_F(PDEPlugInTest, QueryInterfaceMakesAnExtensionEachTimeAndSharesTheIUnknown) {
  // With PDEDebug set, each entry point prints its name and a count or status, and the captured
  // output checks them in order.
  ScopedEnvironment debug("PDEDebug", "1");
  testing::internal::CaptureStdout();
  PlugInIntf *first = QueryExtension();
  PlugInIntf *second = QueryExtension();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);

  // Each starts with a count of 1: one retain makes 2, and the first release of it frees nothing.
  auto *header = reinterpret_cast<PMPlugInHeaderInterface *>(first);
  EXPECT_EQ(first->vtable->plugInHeader.Retain(header), noErr);
  EXPECT_EQ(first->vtable->plugInHeader.Release(&header), noErr);
  EXPECT_EQ(header, nullptr);
  ReleaseExtension(first);
  ReleaseExtension(second);

  // Asking for IUnknown returns unknown_ itself and retains it, bringing the count to 2. It is
  // released once here to return to 1.
  void *same = nullptr;
  EXPECT_EQ((*unknown_)->QueryInterface(unknown_, kIUnknownBytes, &same), S_OK);
  EXPECT_EQ(same, unknown_);
  EXPECT_EQ((*unknown_)->Release(unknown_), 1u);

  // Changing one byte gives an ID the instance does not know. none starts non-null so the test
  // shows that QueryInterface clears it.
  CFUUIDBytes other = kIUnknownBytes;
  other.byte3 = 1;
  void *none = &other;
  EXPECT_EQ((*unknown_)->QueryInterface(unknown_, other, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // Each extension query prints status 0. The first extension's count goes from 1 to 2 and back,
  // and a release prints 0 when it frees an object. The last line is the status of the failed
  // query.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "OxaQueryInterface (0)\n"
            "OxaQueryInterface (0)\n"
            "OxaPMRetain (2)\n"
            "OxaPMRelease (1)\n"
            "OxaPMRelease (0)\n"
            "OxaPMRelease (0)\n"
            "OxaIUnknownRetain (2)\n"
            "OxaQueryInterface (0)\n"
            "OxaIUnknownRelease (1)\n"
            "OxaQueryInterface (-2147483644)\n");
}

TEST_F(PDEPlugInTest, TheFactoryMakesNothingForATypeTheBundleDoesNotDeclare) {
  // The factory is looked up by name in the bundle and called directly, outside CFPlugIn, to test
  // how it checks the type.
  auto factory = reinterpret_cast<CFPlugInFactoryFunction>(
      CFBundleGetFunctionPointerForName(plugIn_, CFSTR("OxaDeptPrinterPlugInFactory")));
  ASSERT_NE(factory, nullptr);
  CFRef<CFUUIDRef> otherType = CFRef<CFUUIDRef>::adopt(CFUUIDCreate(nullptr));
  CFIndex before = OxaCFLiveObjectCount();
  // A fresh UUID and a null type both give no instance. Neither call leaves a CF object or an
  // instance behind, and the 1 is SetUp's instance.
  EXPECT_EQ(factory(nullptr, otherType.get()), nullptr);
  EXPECT_EQ(factory(nullptr, nullptr), nullptr);
  EXPECT_EQ(OxaCFPlugInInstanceCount(factoryID_), 1);
  EXPECT_EQ(OxaCFLiveObjectCount(), before);
}

TEST_F(PDEPlugInTest, DebugMessagesAreWrittenWheneverPDEDebugIsSet) {
  PlugInIntf *extension = QueryExtension();
  ASSERT_NE(extension, nullptr);
  struct Case {
    std::optional<std::string> value;
    const char *expected;
  };
  // An unset PDEDebug prints nothing. Any set value, even "" or "0", prints the trace line.
  for (const Case &c : {Case{std::nullopt, ""}, Case{"", "OxaPMGetAPIVersion (0)\n"},
                        Case{"0", "OxaPMGetAPIVersion (0)\n"}}) {
    ScopedEnvironment debug("PDEDebug", c.value);
    // Every field starts as 9 so each check shows the field was written.
    PMPlugInAPIVersion version = {9, 9, 9, 9};
    testing::internal::CaptureStdout();
    EXPECT_EQ(extension->vtable->plugInHeader.GetAPIVersion(reinterpret_cast<PMPlugInHeaderInterface *>(extension),
                                                            &version),
              noErr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << "PDEDebug " << c.value.value_or("unset");
    EXPECT_EQ(version.buildVersionMajor, 1u);
    EXPECT_EQ(version.buildVersionMinor, 0u);
    EXPECT_EQ(version.baseVersionMajor, 1u);
    EXPECT_EQ(version.baseVersionMinor, 0u);
  }
  ReleaseExtension(extension);
}

TEST_F(PDEPlugInTest, PrologueReportsThePaneAndTerminateGivesEverythingBack) {
  // A German locale selects the plug-in's German title for the pane.
  ScopedEnvironment language("LC_ALL", "de_DE.UTF-8");
  PlugInIntf *extension = QueryExtension();
  ASSERT_NE(extension, nullptr);
  // The count is taken after the query, so Terminate must give back only what Prologue made.
  CFIndex before = OxaCFLiveObjectCount();

  PrologueAnswer pane = Prologue(extension);
  ASSERT_EQ(pane.status, noErr);
  EXPECT_NE(pane.context, nullptr);
  EXPECT_EQ(pane.creator, static_cast<OSType>(0x50524458)  /* 'PRDX' */);
  EXPECT_EQ(UTF8(pane.kind), "com.Oxa.DeptPrinter.PDE.PRDX");
  EXPECT_EQ(UTF8(pane.title), "Druckerspezifische Optionen");
  EXPECT_EQ(pane.maxH, 400u);
  EXPECT_EQ(pane.maxV, 245u);

  EXPECT_EQ(extension->vtable->Terminate(pane.context, noErr), noErr);
  EXPECT_EQ(OxaCFLiveObjectCount(), before);
  ReleaseExtension(extension);
}

TEST_F(PDEPlugInTest, EveryEntryPointGivesBackWhatItMade) {
  // The fake lpstat answers "lpstat -s" with a device line for Oxa_4860, the default
  // PrinterDescription's queue. Its TMPDIR is checked for leftovers at the end.
  FakeLpstat lpstat("device for Oxa_4860: lpd://192.168.1.20/queue\n");
  PlugInIntf *extension = QueryExtension();
  ASSERT_NE(extension, nullptr);
  const PlugInIntfVTable *table = extension->vtable;
  // The count is taken before the session is made, so releasing the session at the end must
  // restore it too.
  CFIndex beforeSession = OxaCFLiveObjectCount();
  auto session = std::make_unique<TestSession>(PrinterDescription{});

  PrologueAnswer pane = Prologue(extension);
  ASSERT_EQ(pane.status, noErr);
  PMPDEContext context = pane.context;
  // flags starts as 99 so the check shows that Initialize wrote kPMPDENoFlags.
  PMPDEFlags flags = 99;
  ASSERT_EQ(table->Initialize(context, &flags, nullptr, nullptr, session->session()), noErr);
  EXPECT_EQ(flags, kPMPDENoFlags);

  // What the context holds, and the settings the first synchronisations store in the ticket, stay; nothing
  // else may pile up.
  CFIndex afterFirstRounds = 0;
  // Rounds 0 and 1 may add objects that stay. The count after round 1 is the base that rounds 2
  // and 3 must match exactly.
  for (int round = 0; round < 4; round++) {
    EXPECT_EQ(table->Sync(context, session->session(), true), noErr);
    EXPECT_EQ(table->Sync(context, session->session(), false), noErr);
    CFArrayRef titles = nullptr;
    CFArrayRef values = nullptr;
    EXPECT_EQ(table->GetSummaryText(context, &titles, &values), noErr);
    ASSERT_NE(titles, nullptr);
    ASSERT_NE(values, nullptr);
    // GetSummaryText hands over both arrays, and the caller releases them.
    CFRelease(titles);
    CFRelease(values);
    (void)table->Open(context);
    EXPECT_EQ(table->Close(context), noErr);
    if (round == 1) {
      afterFirstRounds = OxaCFLiveObjectCount();
    } else if (round > 1) {
      EXPECT_EQ(OxaCFLiveObjectCount(), afterFirstRounds) << "round " << round;
    }
  }

  EXPECT_EQ(table->Terminate(context, noErr), noErr);
  // The session is destroyed before the count check because its tickets hold what the
  // synchronisations stored.
  session.reset();
  EXPECT_EQ(OxaCFLiveObjectCount(), beforeSession);
  // Every temporary file the plug-in made in the private TMPDIR must have been removed.
  EXPECT_EQ(lpstat.TemporaryFilesListing(), "");
  ReleaseExtension(extension);
}

TEST_F(PDEPlugInTest, InitializeRefusesPrintersAndSystemsItDoesNotSupport) {
  // lpstat answers with no text, so no device is found for the queue.
  FakeLpstat lpstat("");
  struct Case {
    const char *makeAndModel;
    SInt32 system;
    const char *paper;
    OSStatus expected;
  };
  // Each case changes one thing from a 4860 on 10.2 with A4 paper, and the expected code is the
  // status Initialize must return for that case.
  const Case cases[] = {
      {"oxa 4860", 0x1028, "A4", 1},         // the model name is compared exactly
      {"Oxa 4870", 0x1028, "A4", 1},
      {"Oxa 4860", 0x1030, "A4", -30873},    // 10.3 is not supported
      {"Oxa 4860", 0x100F, "A4", -30873},
      {"Oxa 4860", 0x1028, "", -30876},      // the page format has no paper rectangle
  };
  PlugInIntf *extension = QueryExtension();
  ASSERT_NE(extension, nullptr);
  for (const Case &c : cases) {
    // The system version is set before the session is made and before Initialize reads it.
    OxaSetSystemVersion(c.system);
    PrinterDescription printer;
    printer.makeAndModel = c.makeAndModel;
    // The PPD path is always the 4860's, so each refusal comes from the model name, the system or
    // the paper, not from a missing PPD.
    printer.ppdPath = ProjectPPD("Oxa 4860");
    printer.paper = c.paper;
    TestSession session(printer);
    CFIndex before = OxaCFLiveObjectCount();
    PrologueAnswer pane = Prologue(extension);
    ASSERT_EQ(pane.status, noErr);
    PMPDEContext context = pane.context;
    PMPDEFlags flags = 0;
    EXPECT_EQ(extension->vtable->Initialize(context, &flags, nullptr, nullptr, session.session()), c.expected)
        << c.makeAndModel << " on " << std::hex << c.system;
    // Terminate succeeds and gives back everything even after a failed Initialize, which the count
    // check confirms.
    EXPECT_EQ(extension->vtable->Terminate(context, noErr), noErr);
    EXPECT_EQ(OxaCFLiveObjectCount(), before);
  }
  ReleaseExtension(extension);
}

TEST_F(PDEPlugInTest, OperationsWithoutAContextFailWithTheInvalidContextCode) {
  PlugInIntf *extension = QueryExtension();
  ASSERT_NE(extension, nullptr);
  const PlugInIntfVTable *table = extension->vtable;
  PMPDEFlags flags = 0;
  // The outputs start non-null so the test shows that GetSummaryText clears them even when it
  // fails.
  CFArrayRef titles = reinterpret_cast<CFArrayRef>(1);
  CFArrayRef values = reinterpret_cast<CFArrayRef>(1);
  // Every entry point returns the same status, -9530, when given a null context.
  EXPECT_EQ(table->Initialize(nullptr, &flags, nullptr, nullptr, nullptr), -9530);
  EXPECT_EQ(table->Sync(nullptr, nullptr, true), -9530);
  EXPECT_EQ(table->GetSummaryText(nullptr, &titles, &values), -9530);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(values, nullptr);
  EXPECT_EQ(table->Open(nullptr), -9530);
  EXPECT_EQ(table->Close(nullptr), -9530);
  EXPECT_EQ(table->Terminate(nullptr, noErr), -9530);
  ReleaseExtension(extension);
}

}  // namespace
