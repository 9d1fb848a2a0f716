// The record of one installed handler, through which every tab installs and
// removes its handlers: removing is safe to repeat, and a failed install
// leaves nothing to remove.

#include <HIToolbox/OxaToolkit.h>
#include <gtest/gtest.h>

#include <iterator>

#include "PDEEvents.h"

namespace {

int gHits = 0;

OSStatus CountHit(EventHandlerCallRef, EventRef, void *)
{
  gHits++;
  return noErr;
}

} // namespace

TEST(EventHandlerRecord, InstallsAndRemovesOneHandlerAndForgetsIt)
{
  Rect content, frame;
  SetRect(&content, 0, 0, 200, 100);
  SetRect(&frame, 10, 10, 90, 30);
  WindowRef window = nullptr;
  ControlRef button = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
  ASSERT_EQ(CreatePushButtonControl(window, &frame, CFSTR("OK"), &button), noErr);
  ShowWindow(window);
  size_t before = OxaToolkit::InstalledHandlerCount();

  OxaEventHandler record = {nullptr, nullptr};
  ASSERT_EQ(InstallEventHandlerForOxaEventHandler(button, &record, CountHit, std::size(kTabControlEventList),
                                                  kTabControlEventList, nullptr),
            noErr);
  EXPECT_NE(record.handlerRef, nullptr);
  EXPECT_EQ(OxaToolkit::InstalledHandlerCount(), before + 1);
  gHits = 0;
  ASSERT_EQ(OxaToolkit::Click(button), noErr);
  EXPECT_EQ(gHits, 1);

  EXPECT_EQ(RemoveEventHandlerForOxaEventHandler(&record), noErr);
  EXPECT_EQ(record.handlerRef, nullptr);
  EXPECT_EQ(record.handlerUPP, nullptr);
  EXPECT_EQ(OxaToolkit::InstalledHandlerCount(), before);
  EXPECT_EQ(RemoveEventHandlerForOxaEventHandler(&record), noErr);
  ASSERT_EQ(OxaToolkit::Click(button), noErr);
  EXPECT_EQ(gHits, 1);

  // An install that fails leaves the record empty, and removing it does nothing.
  EXPECT_NE(InstallEventHandlerForOxaEventHandler(nullptr, &record, CountHit, std::size(kTabControlEventList),
                                                  kTabControlEventList, nullptr),
            noErr);
  EXPECT_EQ(record.handlerRef, nullptr);
  EXPECT_EQ(RemoveEventHandlerForOxaEventHandler(&record), noErr);
  DisposeWindow(window);
}
