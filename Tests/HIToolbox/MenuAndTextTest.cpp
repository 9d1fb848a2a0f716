/*
 * Menus, text measuring, Mac Roman conversion and the window dump.
 */
#include "ToolkitFixture.h"

namespace {

// GetMenuItemText fills a Pascal string, where byte 0 is the length and the characters follow. The
// std::string is built from those bytes. The call at 275 expects "" for an index past the last
// item.
std::string ItemText(MenuRef menu, MenuItemIndex item) {
  Str255 text;
  GetMenuItemText(menu, item, text);
  return std::string(reinterpret_cast<char *>(text + 1), text[0]);
}

// Three appends leave index 3. Text is stored in Mac Roman, yet copying it out as a CFString gives
// back the original. DeleteMenuItems(menu, 2, 5) removes only items 2 and 3, leaving 1. Deleting
// from item 2 of a one-item menu fails with menuItemNotFoundErr.
TEST(Menus, ItemsAreAppendedDeletedAndRenamed) {
  MenuRef menu = nullptr;
  ASSERT_EQ(noErr, CreateNewMenu(1, 0, &menu));
  EXPECT_EQ(noErr, DeleteMenuItems(menu, 1, CountMenuItems(menu))) << "emptying an empty menu";
  MenuItemIndex index = 0;
  AppendMenuItemTextWithCFString(menu, CFSTR("Print now"), 0, 0, &index);
  AppendMenuItemTextWithCFString(menu, CFSTR("Caf\u00e9 (d\u00e9j\u00e0)"), 0, 0, &index);
  AppendMenuItemTextWithCFString(menu, CFSTR("Save"), 0, 0, &index);
  EXPECT_EQ(3, index);
  EXPECT_EQ("Caf\x8E (d\x8Ej\x88)", ItemText(menu, 2)) << "kept in Mac Roman";
  CFStringRef copy = nullptr;
  ASSERT_EQ(noErr, CopyMenuItemTextAsCFString(menu, 2, &copy));
  EXPECT_EQ(kCFCompareEqualTo, CFStringCompare(copy, CFSTR("Caf\u00e9 (d\u00e9j\u00e0)"), 0));
  CFRelease(copy);
  // The leading byte is the Pascal length of "Hello".
  SetMenuItemText(menu, 1, reinterpret_cast<ConstStr255Param>("\x05Hello"));
  EXPECT_EQ("Hello", ItemText(menu, 1));
  EXPECT_EQ("", ItemText(menu, 9));
  EXPECT_EQ(menuItemNotFoundErr, CopyMenuItemTextAsCFString(menu, 4, &copy));
  EXPECT_EQ(noErr, DeleteMenuItems(menu, 2, 5)) << "deletes what there is";
  EXPECT_EQ(1, CountMenuItems(menu));
  EXPECT_EQ(menuItemNotFoundErr, DeleteMenuItems(menu, 2, 1));
  ReleaseMenu(menu);
}

// The summed widths give 70 wherever the test runs. Measuring the two halves of five characters
// each adds up to the same 70. A zero-length string has zero width. The top of the bounds is
// negative, so the box reaches above the baseline.
TEST(TextMeasuring, WidthsComeFromTheFixedMetric) {
  const char *text = "Media Type";
  Rect bounds;
  QDTextBounds(static_cast<short>(strlen(text)), text, &bounds);
  /* M11 e7 d8 i3 a7 space4 T8 y7 p8 e7: the same on every machine. */
  EXPECT_EQ(70, bounds.right - bounds.left);
  EXPECT_LT(bounds.top, 0);
  EXPECT_EQ(70, TextWidth(text, 0, 10));
  EXPECT_EQ(TextWidth(text, 0, 5) + TextWidth(text, 5, 5), TextWidth(text, 0, 10));
  EXPECT_EQ(70, StringWidth(reinterpret_cast<ConstStr255Param>("\x0aMedia Type")));
  QDTextBounds(0, text, &bounds);
  EXPECT_EQ(0, bounds.right - bounds.left);
}

// All 256 byte values go to UTF-8 and back unchanged. A character with no Mac Roman form makes the
// conversion return false and leaves '?' in its place.
TEST(TextConversion, EveryMacRomanByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  EXPECT_TRUE(OxaToolkit::UTF8ToMacRoman(OxaToolkit::MacRomanToUTF8(all), back));
  EXPECT_EQ(all, back);
  EXPECT_EQ("\xE2\x80\xA0", OxaToolkit::MacRomanToUTF8("\xA0")) << "dagger";
  EXPECT_FALSE(OxaToolkit::UTF8ToMacRoman("a\xE4\xB8\x80z", back));
  EXPECT_EQ("a?z", back);
}

using DumpTest = ToolkitTest;

// Each line is indented two spaces per level below the window. Bounds are left,top,right,bottom:
// check's MakeRect(30, 80, 100, 20) gives 30,80,130,100. Children show the disabled pane's and
// hidden box's state as enabled=no and visible=no.
TEST_F(DumpTest, DumpShowsWhatAPersonSees) {
  HideControl(box);
  DisableControl(pane);
  SetControlValue(popup, 2);
  std::string dump = OxaToolkit::DumpWindow(window);
  EXPECT_NE(std::string::npos, dump.find("    checkbox \"check\" value=0 min=0 max=1 enabled=no visible=no "
                                         "bounds=30,80,130,100 title=\"Check\"\n"))
      << dump;
  EXPECT_NE(std::string::npos, dump.find("  popup \"popup\" value=2 min=1 max=3 enabled=yes visible=yes "
                                         "bounds=10,220,130,240 items=[\"One\" \"Two\" \"Three\"]\n"))
      << dump;
  EXPECT_NE(std::string::npos, dump.find("    statictext \"label\" value=0 min=0 max=0 enabled=no visible=yes "
                                         "bounds=20,20,100,40 text=\"Label:\"\n"))
      << dump;
  EXPECT_EQ(0u, dump.find("window \"\" shown\nroot "));
}

} // namespace
