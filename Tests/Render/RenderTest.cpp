/*
 * Pictures of windows and controls: read back from the PNG files written,
 * and checked for what a person would see (size, greyed, hidden, text
 * widths, focus, state) and for failures that write nothing.
 */
#include <Carbon/Carbon.h>
#include <HIToolbox/OxaRender.h>
#include <HIToolbox/OxaToolkit.h>
#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Turns a size into Rect corners: MakeRect(20, 30, 100, 20) gives left 20, top 30, right 120 and
// bottom 50.
Rect MakeRect(short left, short top, short width, short height) {
  Rect r;
  SetRect(&r, left, top, static_cast<short>(left + width), static_cast<short>(top + height));
  return r;
}

/* A PNG read back as 0xRRGGBB pixels. */
struct Picture {
  // Both stay 0 and pixels stays empty when the PNG could not be read.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  // When the file cannot be read, the result has zero size and no pixels; the surface is destroyed
  // on either path.
  static Picture Load(const std::string &path) {
    Picture picture;
    cairo_surface_t *surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      // Cairo needs a flush before its pixel memory is read directly.
      cairo_surface_flush(surface);
      picture.width = cairo_image_surface_get_width(surface);
      picture.height = cairo_image_surface_get_height(surface);
      const unsigned char *data = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      // Rows are found through the stride, since it may exceed width times four. Masking each
      // 32-bit word with 0xFFFFFF drops the alpha byte and leaves 0xRRGGBB.
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
          picture.pixels.push_back(reinterpret_cast<const uint32_t *>(data + y * stride)[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(surface);
    return picture;
  }

  // Row-major with no bounds check; callers keep x below width and y below height.
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  static int Red(uint32_t p) { return (p >> 16) & 0xFF; }
  static int Green(uint32_t p) { return (p >> 8) & 0xFF; }
  static int Blue(uint32_t p) { return p & 0xFF; }
  // The weights add up to 1000, so white gives 255 and black 0; pure red gives 255 * 299 / 1000 =
  // 76.
  static int Luminance(uint32_t p) { return (Red(p) * 299 + Green(p) * 587 + Blue(p) * 114) / 1000; }
  // Blue only counts when it exceeds red by more than 60, so greys and whites never count:
  // 0x3070D0 counts, since 208 > 48 + 60.
  static bool IsBlue(uint32_t p) { return Blue(p) > Red(p) + 60; }

  /* Visits the pixels of r (window-local, clipped to the picture). */
  void Each(const Rect &r, const std::function<void(int, int, uint32_t)> &visit) const {
    // Clipping lets callers pass rects that reach past the edges, such as frames grown by
    // InsetRect with negative insets.
    for (int y = std::max<int>(0, r.top); y < std::min<int>(height, r.bottom); ++y)
      for (int x = std::max<int>(0, r.left); x < std::min<int>(width, r.right); ++x) visit(x, y, At(x, y));
  }
  int Count(const Rect &r, const std::function<bool(uint32_t)> &test) const {
    int n = 0;
    Each(r, [&](int, int, uint32_t p) { n += test(p) ? 1 : 0; });
    return n;
  }
  // Starts at 255, so a rect lying wholly outside the picture reports the lightest value.
  int DarkestLuminance(const Rect &r) const {
    int darkest = 255;
    Each(r, [&](int, int, uint32_t p) { darkest = std::min(darkest, Luminance(p)); });
    return darkest;
  }
};

/* A hidden 300 by 200 window with nothing in it but its root, and a
   private folder for the pictures. */
class RenderTest : public ::testing::Test {
public: /* the cases' makers use the helpers */
  WindowRef window = nullptr;
  fs::path folder;

  // A failed ASSERT in SetUp ends the test before any case runs. mkdtemp rewrites the XXXXXX in
  // pattern in place, giving each test a folder of its own.
  void SetUp() override {
    Rect content = MakeRect(100, 100, 300, 200);
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &content, &window));
    std::string pattern = (fs::temp_directory_path() / "RenderTest.XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    folder = pattern;
  }

  // Removing the folder deletes every picture written. Tests with several cases call TearDown and
  // then SetUp so that each case starts with a fresh window and folder.
  void TearDown() override {
    DisposeWindow(window);
    fs::remove_all(folder);
  }

  // The control makers use EXPECT rather than ASSERT so they can return a value; on failure they
  // return nullptr.
  ControlRef Button(const Rect &r, CFStringRef title) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreatePushButtonControl(window, &r, title, &c));
    return c;
  }
  ControlRef CheckBox(const Rect &r, CFStringRef title, SInt32 value) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreateCheckBoxControl(window, &r, title, value, true, &c));
    return c;
  }
  ControlRef Edit(const Rect &r, CFStringRef text) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreateEditTextControl(window, &r, text, false, false, nullptr, &c));
    return c;
  }
  ControlRef StaticText(const Rect &r, CFStringRef text) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreateStaticTextControl(window, &r, text, nullptr, &c));
    return c;
  }
  ControlRef Group(const Rect &r, CFStringRef title) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreateGroupBoxControl(window, &r, title, true, &c));
    return c;
  }
  ControlRef Pane(const Rect &r) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreateUserPaneControl(window, &r, 0, &c));
    return c;
  }
  // Menu ID 1 is given to the items. The range is 1 to the number of items, with the first item
  // chosen; an empty list leaves the maximum at 0, below the minimum.
  ControlRef Popup(const Rect &r, std::initializer_list<CFStringRef> items) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreatePopupButtonControl(window, &r, nullptr, 0, false, 0, 0, 0, &c));
    MenuRef menu = nullptr;
    EXPECT_EQ(noErr, CreateNewMenu(1, 0, &menu));
    for (CFStringRef item : items) AppendMenuItemTextWithCFString(menu, item, 0, 0, nullptr);
    SetControlPopupMenuHandle(c, menu);
    SetControl32BitMaximum(c, static_cast<SInt32>(items.size()));
    SetControl32BitMinimum(c, 1);
    SetControl32BitValue(c, 1);
    return c;
  }

  // Each call overwrites the same window.png and reads it back.
  Picture RenderWindow(UInt32 scale = 1) {
    std::string path = (folder / "window.png").string();
    EXPECT_EQ(noErr, OxaRenderWindowToPNG(window, path.c_str(), scale));
    return Picture::Load(path);
  }
  // The top-left pixel serves as the background because no test places a control at the corner.
  uint32_t Background(const Picture &picture) const { return picture.At(0, 0); }
};

TEST_F(RenderTest, PicturesHaveTheContentOrControlSizeAtTheirScale) {
  Rect r = MakeRect(20, 30, 100, 20);
  ControlRef button = Button(r, CFSTR("Print"));
  for (UInt32 scale : {1u, 2u}) {
    SCOPED_TRACE(scale);
    Picture picture = RenderWindow(scale);
    // The window's 300 by 200 content size is multiplied by the scale, so scale 2 gives 600 by
    // 400.
    EXPECT_EQ(300 * static_cast<int>(scale), picture.width);
    EXPECT_EQ(200 * static_cast<int>(scale), picture.height);
    const uint32_t background = Background(picture);
    Rect all = MakeRect(0, 0, static_cast<short>(picture.width), static_cast<short>(picture.height));
    // At least 500 changed pixels per unit of scale show that the button was actually drawn.
    EXPECT_GT(picture.Count(all, [&](uint32_t p) { return p != background; }), 500 * static_cast<int>(scale));

    std::string path = (folder / "button.png").string();
    ASSERT_EQ(noErr, OxaRenderControlToPNG(button, path.c_str(), scale));
    Picture alone = Picture::Load(path);
    // A control's picture is sized by its bounds, 100 by 20, times the scale.
    EXPECT_EQ(100 * static_cast<int>(scale), alone.width);
    EXPECT_EQ(20 * static_cast<int>(scale), alone.height);
  }
}

TEST_F(RenderTest, DisabledControlsAreLighterThanEnabledOnes) {
  using Dim = std::function<void(RenderTest &, ControlRef)>;
  // Three ways to dim a control: disable it, disable its embedder, or hilite it inactive.
  const Dim disable = [](RenderTest &, ControlRef c) { DisableControl(c); };
  const Dim disableEmbedder = [](RenderTest &t, ControlRef c) {
    // The pane at 150,10, 140 by 40, covers the disabled control's bounds, 160 to 280 by 20 to 40.
    ControlRef pane = t.Pane(MakeRect(150, 10, 140, 40));
    EmbedControl(c, pane);
    DisableControl(pane);
  };
  const Dim hiliteInactive = [](RenderTest &, ControlRef c) { HiliteControl(c, kControlInactivePart); };
  struct Case {
    const char *name;
    std::function<ControlRef(RenderTest &, const Rect &)> make;
    Dim dim;
  };
  const Case cases[] = {
    {"push button", [](RenderTest &t, const Rect &r) { return t.Button(r, CFSTR("Modify")); }, disable},
    {"checked box", [](RenderTest &t, const Rect &r) { return t.CheckBox(r, CFSTR("Maintain"), 1); }, disable},
    {"popup", [](RenderTest &t, const Rect &r) { return t.Popup(r, {CFSTR("Left to right")}); }, disable},
    {"edit field", [](RenderTest &t, const Rect &r) { return t.Edit(r, CFSTR("1234")); }, disable},
    {"static text", [](RenderTest &t, const Rect &r) { return t.StaticText(r, CFSTR("PIN:")); }, disable},
    {"box in a disabled pane", [](RenderTest &t, const Rect &r) { return t.CheckBox(r, CFSTR("Jog"), 0); },
     disableEmbedder},
    {"button hilited inactive", [](RenderTest &t, const Rect &r) { return t.Button(r, CFSTR("Add")); },
     hiliteInactive},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const Rect enabledBounds = MakeRect(20, 20, 120, 20), disabledBounds = MakeRect(160, 20, 120, 20);
    c.make(*this, enabledBounds);
    // The second control is made in the same way as the first and then dimmed, so the two differ
    // only in state.
    c.dim(*this, c.make(*this, disabledBounds));
    Picture picture = RenderWindow();
    /* Edit fields draw their frame around their bounds. */
    Rect enabledArea = enabledBounds, disabledArea = disabledBounds;
    // An inset of -3 grows each side by 3: 20,20 to 140,40 becomes 17,17 to 143,43.
    InsetRect(&enabledArea, -3, -3);
    InsetRect(&disabledArea, -3, -3);
    /* Text and borders, the darkest parts, fade towards the background. */
    EXPECT_GT(picture.DarkestLuminance(disabledArea), picture.DarkestLuminance(enabledArea) + 60);
  }
}

// Hiding either the group box or the pane it sits in must leave all of the area, including the
// embedded button, at the background colour.
TEST_F(RenderTest, HiddenControlsAndAllTheyEmbedLeaveTheBackground) {
  const Rect area = MakeRect(10, 10, 200, 120);
  ControlRef pane = Pane(area);
  ControlRef box = Group(MakeRect(20, 20, 180, 100), CFSTR("Email Notification"));
  ControlRef inside = Button(MakeRect(40, 60, 100, 20), CFSTR("Add"));
  EmbedControl(box, pane);
  EmbedControl(inside, box);
  Picture shown = RenderWindow();
  // Confirms that the shown controls do draw, so that a blank area after hiding means something.
  ASSERT_GT(shown.Count(area, [&](uint32_t p) { return p != Background(shown); }), 0);

  for (ControlRef hidden : {box, pane}) {
    SCOPED_TRACE(hidden == box ? "group box hidden" : "its embedder hidden");
    HideControl(hidden);
    Picture picture = RenderWindow();
    EXPECT_EQ(0, picture.Count(area, [&](uint32_t p) { return p != Background(picture); }));
    // Showing the control again restores the tree before the next case hides another control.
    ShowControl(hidden);
  }
}

TEST_F(RenderTest, TextsCoverTheWidthTheMetricGivesThemAndNoMore) {
  /* Texts of plain, wide, narrow and Mac Roman letters. */
  const char *const texts[] = {"Printer Specific Options", "WWWWMMMM", "iiiiiiiiiiii", "mmmmmmmm",
                               "Caf\xC3\xA9 \xC3\xA0 l'\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xC3\x85ngstr\xC3\xB6m"};
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    TearDown();
    SetUp();
    std::string macRoman;
    // The text is measured in Mac Roman bytes, the encoding QDTextBounds is given here.
    ASSERT_TRUE(OxaToolkit::UTF8ToMacRoman(text, macRoman));
    Rect metric;
    QDTextBounds(static_cast<short>(macRoman.size()), macRoman.data(), &metric);
    // The static text gets exactly the measured width, so drawing past it would spill beyond its
    // bounds.
    const short width = metric.right;
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    StaticText(MakeRect(20, 20, width, 20), string);
    CFRelease(string);
    /* A control after it is drawn as well. */
    const Rect after = MakeRect(20, 60, 100, 20);
    // A control after the text must still draw, which shows that drawing the text did not stop the
    // rest.
    Button(after, CFSTR("Next"));

    Picture picture = RenderWindow();
    const int background = Picture::Luminance(Background(picture));
    int first = -1, last = -1;
    // Scans the rows from 20 to 39 across the whole width, collecting the leftmost and rightmost
    // pixels more than 60 darker than the background.
    picture.Each(MakeRect(0, 20, 300, 20), [&](int x, int, uint32_t p) {
      if (Picture::Luminance(p) < background - 60) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    });
    ASSERT_GE(first, 0) << "no text drawn";
    EXPECT_GE(first, 20);
    EXPECT_LE(last, 20 + width);
    // The ink must span at least 80% of the metric width: a width of 150 needs 120 columns from
    // first to last.
    EXPECT_GE(last - first + 1, width * 8 / 10);
    EXPECT_LT(picture.DarkestLuminance(after), background - 60);
  }
}

TEST_F(RenderTest, FocusRingSurroundsOnlyTheFocusedControl) {
  const Rect first = MakeRect(30, 30, 120, 16), second = MakeRect(30, 90, 120, 16);
  ControlRef focused = Edit(first, CFSTR("Job name"));
  Edit(second, CFSTR("User"));
  ShowWindow(window);
  ASSERT_EQ(noErr, SetKeyboardFocus(window, focused, kControlEditTextPart));
  Picture picture = RenderWindow();
  // Counts blue pixels in the band lying 3 to 7 pixels outside the field, which is the outer
  // rect's count minus the inner rect's.
  auto ringPixels = [&](Rect r) {
    Rect outer = r, inner = r;
    InsetRect(&outer, -7, -7);
    InsetRect(&inner, -3, -3);
    return picture.Count(outer, [](uint32_t p) { return Picture::IsBlue(p); }) -
           picture.Count(inner, [](uint32_t p) { return Picture::IsBlue(p); });
  };
  // More than 2 * (120 + 16) = 272 blue pixels is about one full perimeter of the field.
  EXPECT_GT(ringPixels(first), 2 * (120 + 16));
  EXPECT_EQ(0, ringPixels(second));
}

TEST_F(RenderTest, ControlStateShowsInThePicture) {
  struct Case {
    const char *name;
    /* Makes the control in its first state; returns the change to make. */
    std::function<std::function<void()>(RenderTest &, const Rect &)> make;
    // Set only for changes that must bring blue where there was none.
    bool turnsBlue;
  };
  // Static storage lets the captureless item-data lambda below use the rows, since that lambda
  // must convert to a plain function pointer.
  static const char *const kRows[] = {"Glossy", "Heavy", "Plain"};
  const Case cases[] = {
    {"check box checked",
     [](RenderTest &t, const Rect &r) {
       ControlRef c = t.CheckBox(r, CFSTR("Edge-to-Edge Printing"), 0);
       return std::function<void()>([c] { SetControl32BitValue(c, 1); });
     },
     true},
    {"default button",
     [](RenderTest &t, const Rect &r) {
       ControlRef c = t.Button(r, CFSTR("OK"));
       WindowRef w = t.window;
       return std::function<void()>([w, c] { SetWindowDefaultButton(w, c); });
     },
     true},
    {"popup's other item",
     [](RenderTest &t, const Rect &r) {
       ControlRef c = t.Popup(r, {CFSTR("Off"), CFSTR("Right to left")});
       return std::function<void()>([c] { SetControl32BitValue(c, 2); });
     },
     false},
    {"edit field's text",
     [](RenderTest &t, const Rect &r) {
       ControlRef c = t.Edit(r, CFSTR(""));
       // Sets four bytes of text, "0000", on an empty field.
       return std::function<void()>([c] { SetControlData(c, 0, kControlEditTextTextTag, 4, "0000"); });
     },
     false},
    {"other tab selected",
     [](RenderTest &t, const Rect &r) {
       ControlRef c = nullptr;
       // Tabs control with two tabs and no tab information.
       EXPECT_EQ(noErr, CreateTabsControl(t.window, &r, 0, 0, 2, nullptr, &c));
       return std::function<void()>([c] { SetControl32BitValue(c, 2); });
     },
     false},
    {"list row selected",
     [](RenderTest &t, const Rect &r) {
       ControlRef c = nullptr;
       EXPECT_EQ(noErr, CreateDataBrowserControl(t.window, &r, kDataBrowserListView, &c));
       DataBrowserCallbacks callbacks;
       callbacks.version = kDataBrowserLatestCallbacks;
       InitDataBrowserCallbacks(&callbacks);
       // Refuses setValue and any item outside 1 to 3; the others get the names of kRows.
       callbacks.u.v1.itemDataCallback = [](ControlRef, DataBrowserItemID item, DataBrowserPropertyID,
                                            DataBrowserItemDataRef data, Boolean setValue) -> OSStatus {
         if (setValue || item < 1 || item > 3) return errDataBrowserPropertyNotFound;
         CFStringRef name = CFStringCreateWithCString(nullptr, kRows[item - 1], kCFStringEncodingUTF8);
         SetDataBrowserItemDataText(data, name);
         CFRelease(name);
         return noErr;
       };
       SetDataBrowserCallbacks(c, &callbacks);
       // Passing nullptr with a count of 3 lets the data browser number the items 1 to 3, matching
       // the callback.
       AddDataBrowserItems(c, kDataBrowserNoItem, 3, nullptr, kDataBrowserItemNoProperty);
       return std::function<void()>([c] {
         DataBrowserItemID item = 2;
         // kDataBrowserItemsAssign replaces the selection with item 2 alone.
         SetDataBrowserSelectedItems(c, 1, &item, kDataBrowserItemsAssign);
       });
     },
     false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const Rect area = MakeRect(20, 20, 200, 100);
    std::function<void()> change = c.make(*this, area);
    Picture before = RenderWindow();
    change();
    Picture after = RenderWindow();
    int differing = 0;
    // Both pictures have the same window size, so the same x and y name the same pixel in each.
    before.Each(area, [&](int x, int y, uint32_t p) { differing += p != after.At(x, y) ? 1 : 0; });
    EXPECT_GT(differing, 10);
    if (c.turnsBlue) {
      // Before the change no pixel in the area may be blue; after it, more than 20 must be.
      EXPECT_EQ(0, before.Count(area, Picture::IsBlue));
      EXPECT_GT(after.Count(area, Picture::IsBlue), 20);
    }
  }
}

TEST_F(RenderTest, ControlsInOddStatesStillRender) {
  ControlRef tabs = nullptr;
  Rect r = MakeRect(10, 10, 280, 60);
  ASSERT_EQ(noErr, CreateTabsControl(window, &r, 0, 0, 2, nullptr, &tabs));
  // Far more tabs than fit, all without titles, with the last one chosen.
  SetControl32BitMaximum(tabs, 0x7FFFFFFF); /* tabs without titles, far more than fit */
  SetControl32BitValue(tabs, 0x7FFFFFFF);
  ControlRef popup = Popup(MakeRect(10, 80, 120, 20), {});
  // The value points at item 5 of a menu with no items.
  SetControl32BitMaximum(popup, 5); /* an item the empty menu lacks */
  SetControl32BitValue(popup, 5);
  ControlRef edit = Edit(MakeRect(10, 120, 20, 16), CFSTR("a text much wider than its field"));
  // The selection runs from before the start of the text to far past its end.
  ControlEditTextSelectionRec selection{-5, 32000};
  SetControlData(edit, 0, kControlEditTextSelectionTag, sizeof selection, &selection);
  ShowWindow(window);
  SetKeyboardFocus(window, edit, kControlEditTextPart);
  // A 4 by 4 button is much smaller than its title.
  Button(MakeRect(10, 160, 4, 4), CFSTR("Print"));
  Picture picture = RenderWindow();
  // Only checks that a picture comes back at the window's width despite the odd states.
  EXPECT_EQ(300, picture.width);
}

TEST_F(RenderTest, FailuresReturnAnErrorAndLeaveNoFile) {
  Button(MakeRect(20, 20, 100, 20), CFSTR("Print"));
  const fs::path existing = folder / "existing.png";
  // A file that every failing call below must leave with its content intact.
  std::ofstream(existing) << "kept";
  const std::string missingFolder = (folder / "missing" / "pane.png").string();
  const std::string aFolder = folder.string();
  struct Case {
    const char *name;
    WindowRef window;
    const char *path;
    UInt32 scale;
    OSStatus expected;
  };
  // Each case must fail with the given status. The out-of-range scales are 0 and 9, a folder that
  // is not there gives fnfErr, and a path naming a folder gives ioErr.
  const Case cases[] = {
    {"no window", nullptr, existing.c_str(), 1, paramErr},
    {"no path", window, nullptr, 1, paramErr},
    {"empty path", window, "", 1, paramErr},
    {"scale 0", window, existing.c_str(), 0, paramErr},
    {"scale too large", window, existing.c_str(), 9, paramErr},
    {"folder missing", window, missingFolder.c_str(), 1, fnfErr},
    {"path is a folder", window, aFolder.c_str(), 1, ioErr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, OxaRenderWindowToPNG(c.window, c.path, c.scale));
  }
  EXPECT_EQ(paramErr, OxaRenderControlToPNG(nullptr, existing.c_str(), 1));
  /* Controls and windows disposed of are refused without being read. */
  ControlRef disposed = Button(MakeRect(20, 60, 100, 20), CFSTR("Cancel"));
  DisposeControl(disposed);
  EXPECT_EQ(paramErr, OxaRenderControlToPNG(disposed, existing.c_str(), 1));
  WindowRef closed = nullptr;
  Rect small = MakeRect(0, 0, 50, 50);
  ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &small, &closed));
  ControlRef inClosed = nullptr;
  // The root control is taken while the window is still open, so it can be tried after the window
  // is disposed of.
  ASSERT_EQ(noErr, GetRootControl(closed, &inClosed));
  DisposeWindow(closed);
  EXPECT_EQ(paramErr, OxaRenderWindowToPNG(closed, existing.c_str(), 1));
  EXPECT_EQ(paramErr, OxaRenderControlToPNG(inClosed, existing.c_str(), 1));
  std::ifstream in(existing);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("kept", content);
  std::vector<std::string> left;
  // Only existing.png may remain in the folder, which shows that no failing call left a file,
  // partial or otherwise.
  for (const auto &entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(std::vector<std::string>{"existing.png"}, left);
}

} // namespace
