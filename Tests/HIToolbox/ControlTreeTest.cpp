/*
 * The control tree: positions, IDs, embedding, bounds, values, visibility,
 * drawing, control data; and windows.
 */
#include "ToolkitFixture.h"

#include <cstring>

namespace {

using ControlTreeTest = ToolkitTest;

// Subcontrol indexes run from 1 to the count, here 1..3, so 0 and 4 both fail and clear the
// output; the root has no super control.
TEST_F(ControlTreeTest, SubControlsAreNumberedFromOneInEmbeddingOrder) {
  UInt16 count = 0;
  ASSERT_EQ(noErr, CountSubControls(pane, &count));
  EXPECT_EQ(3, count);
  ControlRef third = nullptr, parent = nullptr;
  EXPECT_EQ(noErr, GetIndexedSubControl(pane, 3, &third));
  EXPECT_EQ(box, third);
  EXPECT_EQ(noErr, GetSuperControl(third, &parent));
  EXPECT_EQ(pane, parent);
  EXPECT_EQ(errUnknownControl, GetIndexedSubControl(pane, 0, &third));
  EXPECT_EQ(nullptr, third);
  EXPECT_EQ(errUnknownControl, GetIndexedSubControl(pane, 4, &third));
  EXPECT_EQ(errUnknownControl, GetSuperControl(root, &parent));
}

TEST_F(ControlTreeTest, EmbeddingRules) {
  // EmbedControl takes the control first and the container second: a button cannot hold controls,
  // the pane cannot go into the box it already contains, and the root cannot be moved.
  EXPECT_EQ(errControlIsNotEmbedder, EmbedControl(check, button));
  EXPECT_EQ(errCantEmbedIntoSelf, EmbedControl(pane, box));
  EXPECT_EQ(errCantEmbedRoot, EmbedControl(root, pane));
  /* Moving a control into another window keeps its window-local bounds. */
  Rect content = MakeRect(0, 50, 200, 200), before, after;
  WindowRef other = nullptr;
  CreateNewWindow(kDocumentWindowClass, 0, &content, &other);
  ControlRef otherRoot = nullptr;
  GetRootControl(other, &otherRoot);
  GetControlBounds(box, &before);
  // Focus is put on check, which lives inside box, so the move below takes the focused control out
  // of window.
  SetKeyboardFocus(window, check, kControlFocusNextPart);
  // Moving box carries its embedded controls with it, which is why check's owner becomes the other
  // window and the pane drops from three subcontrols to two.
  ASSERT_EQ(noErr, EmbedControl(box, otherRoot));
  GetControlBounds(box, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(other, GetControlOwner(check));
  ControlRef focus = check;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(nullptr, focus) << "the focus does not follow a control out of its window";
  UInt16 count = 0;
  CountSubControls(pane, &count);
  EXPECT_EQ(2, count);
  DisposeWindow(other);
}

TEST_F(ControlTreeTest, ControlsAreFoundByID) {
  ControlID id{0x50524458 /* 'PRDX' */, 4001}, other{0x50524458, 4002};
  SetControlID(box, &id);
  ControlRef found = nullptr;
  EXPECT_EQ(noErr, GetControlByID(window, &id, &found));
  EXPECT_EQ(box, found);
  EXPECT_EQ(errUnknownControl, GetControlByID(window, &other, &found));
  EXPECT_EQ(nullptr, found);
}

TEST_F(ControlTreeTest, ValuesStayWithinMinimumAndMaximum) {
  struct Case {
    SInt32 minimum, maximum, set, expected;
  } cases[] = {{1, 5, 3, 3}, {1, 5, 9, 5}, {1, 5, -2, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
  for (const Case &c : cases) {
    SetControl32BitMinimum(popup, c.minimum);
    SetControl32BitMaximum(popup, c.maximum);
    SetControl32BitValue(popup, c.set);
    EXPECT_EQ(c.expected, GetControl32BitValue(popup)) << c.minimum << ".." << c.maximum << " set " << c.set;
  }
  // The 16-bit setters act on the same value: with 1..5 and value 5, lowering the maximum to 2
  // pulls the value to 2, and with a minimum of 2 a request for 1 is raised to 2.
  SetControlMinimum(popup, 1);
  SetControlMaximum(popup, 5);
  SetControlValue(popup, 5);
  SetControlMaximum(popup, 2);
  EXPECT_EQ(2, GetControlValue(popup)) << "lowering the maximum clamps the value";
  SetControlMinimum(popup, 2);
  SetControlValue(popup, 1);
  EXPECT_EQ(2, GetControlValue(popup));
}

TEST_F(ControlTreeTest, VisibilityIsInheritedFromEmbedders) {
  HideControl(box);
  EXPECT_FALSE(IsControlVisible(check));
  EXPECT_TRUE(IsControlVisible(edit));
  // Hiding box hides check but not edit, and showing it draws both check and button, so box holds
  // those two.
  unsigned checkDraws = OxaToolkit::DrawCount(check), buttonDraws = OxaToolkit::DrawCount(button);
  ShowControl(box);
  EXPECT_TRUE(IsControlVisible(check));
  EXPECT_EQ(checkDraws + 1, OxaToolkit::DrawCount(check)) << "showing draws what the box holds";
  EXPECT_EQ(buttonDraws + 1, OxaToolkit::DrawCount(button));
  // With false as the draw argument the visibility changes without drawing, so check's count is
  // unchanged after hiding and showing again.
  SetControlVisibility(box, false, false);
  SetControlVisibility(box, true, false);
  EXPECT_EQ(checkDraws + 1, OxaToolkit::DrawCount(check)) << "no drawing was asked for";
}

TEST_F(ControlTreeTest, ControlsDrawOnChangesOnlyWhileSeen) {
  struct Case {
    const char *change;
    void (*apply)(ControlRef);
    unsigned draws;
  } cases[] = {
    {"value", [](ControlRef c) { SetControlValue(c, 1); }, 1},
    {"same value", [](ControlRef c) { SetControlValue(c, 1); }, 0},
    {"disable", [](ControlRef c) { DisableControl(c); }, 1},
    {"enable", [](ControlRef c) { EnableControl(c); }, 1},
    {"highlight", [](ControlRef c) { HiliteControl(c, 1); }, 1},
    {"title", [](ControlRef c) { SetControlTitleWithCFString(c, CFSTR("New")); }, 1},
    {"Draw1Control", [](ControlRef c) { Draw1Control(c); }, 1},
  };
  // The cases run in order on the same control, so "same value" finds the value already 1 and
  // draws nothing.
  for (const Case &c : cases) {
    unsigned before = OxaToolkit::DrawCount(check);
    c.apply(check);
    EXPECT_EQ(before + c.draws, OxaToolkit::DrawCount(check)) << c.change;
  }
  // Hiding pane hides check through its embedders; after that neither a value change nor an
  // explicit Draw1Control draws it.
  HideControl(pane);
  unsigned hidden = OxaToolkit::DrawCount(check);
  SetControlValue(check, 0);
  Draw1Control(check);
  EXPECT_EQ(hidden, OxaToolkit::DrawCount(check)) << "a hidden control does not draw";
}

TEST_F(ControlTreeTest, MoveControlCarriesEmbeddedControlsAlong) {
  Rect r;
  MoveControl(box, 40, 70); /* from (20, 60): by 20, 10 */
  GetControlBounds(check, &r);
  EXPECT_EQ(50, r.left);
  EXPECT_EQ(90, r.top);
  // Box now spans 40..140 across and 70..120 down: 40 + 100 and 70 + 50.
  SizeControl(box, 100, 50);
  GetControlBounds(box, &r);
  EXPECT_EQ(140, r.right);
  EXPECT_EQ(120, r.bottom);
  GetControlBounds(check, &r);
  EXPECT_EQ(150, r.right) << "sizing leaves embedded controls alone";
  Rect set = MakeRect(0, 0, 10, 10);
  // Unlike MoveControl, SetControlBounds leaves check where the earlier move put it, at left 50.
  SetControlBounds(box, &set);
  GetControlBounds(check, &r);
  EXPECT_EQ(50, r.left);
  OffsetRect(&set, 5, -3);
  EXPECT_EQ(5, set.left);
  EXPECT_EQ(-3, set.top);
  EXPECT_EQ(7, set.bottom);
}

TEST_F(ControlTreeTest, TextDataReportsItsFullLengthAndCopiesWhatFits) {
  std::string long300(300, 'x');
  // 300 bytes are read into a 255-byte buffer: actual reports the full 300, and the buffer holds
  // the first 255.
  ASSERT_EQ(noErr, SetControlData(edit, 0, kControlEditTextTextTag, 300, long300.data()));
  char buffer[255];
  Size actual = 0;
  ASSERT_EQ(noErr, GetControlData(edit, 0, kControlEditTextTextTag, sizeof buffer, buffer, &actual));
  EXPECT_EQ(300, actual);
  EXPECT_EQ('x', buffer[254]);
  ControlEditTextSelectionRec selection{};
  GetControlData(edit, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
  EXPECT_EQ(300, selection.selStart) << "setting the text puts the caret at its end";
  ControlEditTextSelectionRec wide{-5, 900};
  // A selection reaching outside the text is clamped to 0..300.
  SetControlData(edit, 0, kControlEditTextSelectionTag, sizeof wide, &wide);
  GetControlData(edit, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
  EXPECT_EQ(0, selection.selStart);
  EXPECT_EQ(300, selection.selEnd);
  EXPECT_EQ(errDataNotSupported, GetControlData(button, 0, kControlEditTextTextTag, sizeof buffer, buffer, &actual));
  ControlKeyFilterUPP filter = nullptr;
  // The test relies on 4 differing from sizeof filter.
  EXPECT_EQ(errDataSizeMismatch, SetControlData(edit, 0, kControlEditTextKeyFilterTag, 4, &filter))
      << "a procedure pointer is given with its own size";
}

TEST_F(ControlTreeTest, TabInformationTitlesEachTab) {
  Rect r = MakeRect(5, 5, 300, 200);
  ControlRef tabs = nullptr;
  ASSERT_EQ(noErr, CreateTabsControl(window, &r, 0, 0, 2, nullptr, &tabs));
  EXPECT_EQ(2, GetControlMaximum(tabs));
  // Raising the maximum adds a third tab, so part code 3 names it; 4 is beyond the maximum and is
  // refused.
  SetControlMaximum(tabs, 3);
  ControlTabInfoRec info{kControlTabInfoVersionZero, 0, {}};
  // Twelve bytes are copied: a length byte of 10 and the eleven letters, so the stored title keeps
  // only the first ten letters.
  std::memcpy(info.name, "\x0a" "Destination", 12);
  EXPECT_EQ(noErr, SetControlData(tabs, 3, kControlTabInfoTag, sizeof info, &info));
  EXPECT_EQ(errInvalidPartCode, SetControlData(tabs, 4, kControlTabInfoTag, sizeof info, &info));
  EXPECT_EQ((std::vector<std::string>{"", "", "Destinatio"}), OxaToolkit::TabTitles(tabs));
  EXPECT_EQ(noErr, OxaToolkit::ClickTab(tabs, 3));
  EXPECT_EQ(3, GetControlValue(tabs));
}

TEST_F(ControlTreeTest, FindControlUnderMouseFindsTheDeepestVisibleControl) {
  // Point holds v then h, so this is 85 down and 35 across in window coordinates.
  Point p{85, 35}; /* inside the check box, inside the box, inside the pane */
  EXPECT_EQ(check, FindControlUnderMouse(p, window, nullptr));
  HideControl(check);
  EXPECT_EQ(box, FindControlUnderMouse(p, window, nullptr));
  /* With no port set, conversions use the front window's. */
  SetPort(nullptr);
  Point global{185, 135};
  // The front window's port moves the point from (185, 135) to (85, 35), an offset of 100 on each
  // axis, landing on the same spot as p.
  GlobalToLocal(&global);
  EXPECT_EQ(85, global.v);
  EXPECT_EQ(35, global.h);
  ControlRef under = nullptr;
  // check is still hidden from above, so the visible control under the point is box.
  EXPECT_EQ(1, FindControl(global, window, &under));
  EXPECT_EQ(box, under);
}

TEST_F(ControlTreeTest, FrontWindowIsTheFrontShownWindow) {
  Rect content = MakeRect(0, 0, 200, 100);
  WindowRef addWindow = nullptr;
  CreateNewWindow(kMovableModalWindowClass, 0, &content, &addWindow);
  EXPECT_EQ(window, FrontWindow()) << "a new window starts hidden";
  ShowWindow(addWindow);
  EXPECT_EQ(addWindow, FrontWindow());
  HideWindow(addWindow);
  EXPECT_EQ(window, FrontWindow());
  ShowWindow(addWindow);
  DisposeWindow(addWindow);
  EXPECT_EQ(window, FrontWindow());
}

TEST_F(ControlTreeTest, WindowCentresOnItsParent) {
  Rect content = MakeRect(0, 0, 200, 100), bounds, parent;
  WindowRef addWindow = nullptr;
  CreateNewWindow(kMovableModalWindowClass, 0, &content, &addWindow);
  SetWindowTitleWithCFString(addWindow, CFSTR("Enter user name"));
  ASSERT_EQ(noErr, RepositionWindow(addWindow, window, kWindowCenterOnParentWindow));
  GetWindowBounds(addWindow, kWindowStructureRgn, &bounds);
  GetWindowBounds(window, kWindowStructureRgn, &parent);
  // Centred means equal midpoints; comparing left + right and top + bottom avoids halving and
  // rounding.
  EXPECT_EQ(parent.left + parent.right, bounds.left + bounds.right);
  EXPECT_EQ(parent.top + parent.bottom, bounds.top + bounds.bottom);
  GetWindowBounds(addWindow, kWindowContentRgn, &content);
  // The structure region starts 22 pixels above the content region, and the content keeps the
  // 200-pixel width it was created with.
  EXPECT_EQ(bounds.top + 22, content.top);
  EXPECT_EQ(200, content.right - content.left);
  Str255 title;
  GetWTitle(addWindow, title);
  // GetWTitle returns a length-prefixed copy whose first byte is the length.
  EXPECT_EQ(std::string("Enter user name"), std::string(reinterpret_cast<char *>(title + 1), title[0]));
  EXPECT_EQ("Enter user name", OxaToolkit::WindowTitle(addWindow));
  DisposeWindow(addWindow);
}

} // namespace
