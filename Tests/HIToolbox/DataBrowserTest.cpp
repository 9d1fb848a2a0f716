/*
 * The data browser list: items, selection with its notifications, clicks,
 * rows from the item-data callback, and revealing rows.
 */
#include "ToolkitFixture.h"

namespace {

// The notification callback receives no user data, so it reaches the test's log through this
// pointer, set in SetUp and cleared in TearDown.
EventLog *gListLog = nullptr;
const char *const kNames[] = {"Glossy", "Heavy", "Plain", "Thick", "Thin", "Tracing"};

// Names come from kNames at item − 1, so only items 1 to 6 have rows; any other item, and any
// request to set a value, gets errDataBrowserPropertyNotFound.
OSStatus NameForItem(ControlRef, DataBrowserItemID item, DataBrowserPropertyID, DataBrowserItemDataRef itemData,
                     Boolean setValue) {
  if (setValue || item < 1 || item > 6) return errDataBrowserPropertyNotFound;
  CFStringRef name = CFStringCreateWithCString(nullptr, kNames[item - 1], kCFStringEncodingUTF8);
  SetDataBrowserItemDataText(itemData, name);
  CFRelease(name);
  return noErr;
}

// Only selection, deselection and double-click messages are logged; the numbers 5, 6 and 7 in the
// expected logs are these three messages.
void LogNotification(ControlRef, DataBrowserItemID item, DataBrowserItemNotification message) {
  if (message == kDataBrowserItemSelected || message == kDataBrowserItemDeselected ||
      message == kDataBrowserItemDoubleClicked)
    gListLog->lines.push_back("notify " + std::to_string(message) + " item " + std::to_string(item));
}

class DataBrowserTest : public ToolkitTest {
protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    gListLog = &log;
    DataBrowserCallbacks callbacks;
    callbacks.version = kDataBrowserLatestCallbacks;
    // Init fills the callbacks for the version given, and then two entries are replaced.
    ASSERT_EQ(noErr, InitDataBrowserCallbacks(&callbacks));
    callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(NameForItem);
    callbacks.u.v1.itemNotificationCallback = NewDataBrowserItemNotificationUPP(LogNotification);
    ASSERT_EQ(noErr, SetDataBrowserCallbacks(list, &callbacks));
    // With no ID array, six items are added; the tests treat them as IDs 1 to 6.
    ASSERT_EQ(noErr, AddDataBrowserItems(list, kDataBrowserNoItem, 6, nullptr, kDataBrowserItemNoProperty));
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    gListLog = nullptr;
  }
  // Collects the top-level items in the given state; the handle is sized to hold just the IDs, so
  // the count is its size divided by the ID size.
  std::vector<DataBrowserItemID> Items(DataBrowserItemState state) {
    Handle items = NewHandle(0);
    EXPECT_EQ(noErr, GetDataBrowserItems(list, kDataBrowserNoItem, false, state, items));
    auto *ids = reinterpret_cast<DataBrowserItemID *>(*items);
    std::vector<DataBrowserItemID> out(ids, ids + GetHandleSize(items) / sizeof(DataBrowserItemID));
    DisposeHandle(items);
    return out;
  }
};

TEST_F(DataBrowserTest, RowsComeFromTheItemDataCallback) {
  EXPECT_EQ((std::vector<std::string>{"Glossy", "Heavy", "Plain", "Thick", "Thin", "Tracing"}),
            OxaToolkit::ListRows(list));
  DataBrowserItemID seven = 7;
  // Item 7 is counted even though the item-data callback has no name for it.
  EXPECT_EQ(noErr, AddDataBrowserItems(list, kDataBrowserNoItem, 1, &seven, kDataBrowserItemNoProperty));
  ItemCount count = 0;
  GetDataBrowserItemCount(list, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &count);
  EXPECT_EQ(7u, count);
  DataBrowserItemID missing = 8;
  // Removing an ID that is not in the list fails, and the seven items stay.
  EXPECT_EQ(errDataBrowserItemNotFound, RemoveDataBrowserItems(list, kDataBrowserNoItem, 1, &missing, 0));
  EXPECT_EQ(noErr, RemoveDataBrowserItems(list, kDataBrowserNoItem, 1, &seven, kDataBrowserItemNoProperty));
  EXPECT_EQ(6u, Items(kDataBrowserItemAnyState).size());
}

TEST_F(DataBrowserTest, ClickAssignsTheSelectionThenHitsTheList) {
  Logger hits{&log, "list"};
  Install(list, hits, kClickAndHit, 2);
  ASSERT_EQ(noErr, OxaToolkit::ClickListRow(list, 2));
  ASSERT_EQ(noErr, OxaToolkit::ClickListRow(list, 4));
  // Each click sends the click event first, then changes the selection with its notifications,
  // deselecting the old row before selecting the new, and only then sends the hit.
  EXPECT_EQ("list click, notify 5 item 2, list hit, list click, notify 6 item 2, notify 5 item 4, list hit",
            log.Joined());
  EXPECT_EQ(std::vector<DataBrowserItemID>{4}, Items(kDataBrowserItemIsSelected));
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(list, focus);
}

TEST_F(DataBrowserTest, FocusedListGetsKeyUpsButArrowsDoNotMoveItsSelection) {
  Logger keys{&log, "list"};
  Install(list, keys, kKeyUp, 1);
  ASSERT_EQ(noErr, OxaToolkit::ClickListRow(list, 2));
  log.lines.clear();
  OxaToolkit::TypeNamedKey(window, OxaToolkit::Key::Down);
  EXPECT_EQ("list keyup", log.Joined());
  EXPECT_EQ(std::vector<DataBrowserItemID>{2}, Items(kDataBrowserItemIsSelected));
}

TEST_F(DataBrowserTest, DoubleClickAlsoNotifiesDoubleClicked) {
  ASSERT_EQ(noErr, OxaToolkit::ClickListRow(list, 3, true));
  EXPECT_EQ("notify 5 item 3, notify 7 item 3", log.Joined());
}

TEST_F(DataBrowserTest, SelectionFromCodeNotifiesEachChange) {
  struct Case {
    DataBrowserSetOption operation;
    std::vector<DataBrowserItemID> items, expected;
    const char *notes;
  } cases[] = {
    {kDataBrowserItemsAssign, {2, 3}, {2, 3}, "notify 5 item 2, notify 5 item 3"},
    {kDataBrowserItemsAdd, {5}, {2, 3, 5}, "notify 5 item 5"},
    {kDataBrowserItemsRemove, {2}, {3, 5}, "notify 6 item 2"},
    {kDataBrowserItemsToggle, {3, 6}, {5, 6}, "notify 6 item 3, notify 5 item 6"},
    {kDataBrowserItemsAssign, {}, {}, "notify 6 item 5, notify 6 item 6"},
    {kDataBrowserItemsAssign, {9}, {}, ""},
  };
  // The cases share one list, each starting from the selection the one before left. The toggle of
  // {3, 6} deselects 3 and selects 6, and assigning unknown item 9 selects nothing and notifies
  // nothing.
  for (const Case &c : cases) {
    log.lines.clear();
    ASSERT_EQ(noErr, SetDataBrowserSelectedItems(list, c.items.size(), c.items.data(), c.operation));
    EXPECT_EQ(c.expected, Items(kDataBrowserItemIsSelected)) << c.notes;
    EXPECT_EQ(c.notes, log.Joined());
  }
}

TEST_F(DataBrowserTest, RemovingASelectedItemDropsItFromTheSelection) {
  DataBrowserItemID six = 6;
  SetDataBrowserSelectedItems(list, 1, &six, kDataBrowserItemsAssign);
  RemoveDataBrowserItems(list, kDataBrowserNoItem, 1, &six, kDataBrowserItemNoProperty);
  EXPECT_TRUE(Items(kDataBrowserItemIsSelected).empty());
  EXPECT_FALSE(IsDataBrowserItemSelected(list, 6));
}

TEST_F(DataBrowserTest, RevealScrollsTheRowIntoViewWithoutSelecting) {
  /* 70 pixels high: a 17-pixel header and two whole rows of 18. */
  UInt32 top = 99;
  // Row 5 spans 72..90; putting it at the bottom of two whole rows gives a top of 54, the start of
  // row 4.
  ASSERT_EQ(noErr, RevealDataBrowserItem(list, 5, kDataBrowserItemNoProperty, kDataBrowserRevealOnly));
  GetDataBrowserScrollPosition(list, &top, nullptr);
  EXPECT_EQ(3u * 18, top) << "row 5 at the bottom of the view";
  RevealDataBrowserItem(list, 4, kDataBrowserItemNoProperty, kDataBrowserRevealOnly);
  GetDataBrowserScrollPosition(list, &top, nullptr);
  EXPECT_EQ(3u * 18, top) << "already shown: no scrolling";
  // Centring row 2 would need a negative top, so the top stops at 0.
  RevealDataBrowserItem(list, 2, kDataBrowserItemNoProperty, kDataBrowserRevealAndCenterInView);
  GetDataBrowserScrollPosition(list, &top, nullptr);
  EXPECT_EQ(0u, top);
  // Six rows of 18 make 108 pixels; with two whole rows in view the top stops at 108 − 36 = 72.
  RevealDataBrowserItem(list, 6, kDataBrowserItemNoProperty, kDataBrowserRevealAndCenterInView);
  GetDataBrowserScrollPosition(list, &top, nullptr);
  EXPECT_EQ(4u * 18, top) << "the last rows cannot be scrolled past";
  EXPECT_TRUE(Items(kDataBrowserItemIsSelected).empty());
  EXPECT_EQ(errDataBrowserItemNotFound, RevealDataBrowserItem(list, 9, 0, kDataBrowserRevealOnly));
}

} // namespace
