/*
 * Nib loading: windows and control trees from objects.xml, through a
 * bundle and straight from a folder, and nibs with mistakes.
 */
#include <Carbon/Carbon.h>
#include <HIToolbox/OxaToolkit.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/* A path of this process's own under the temporary directory, as several
   builds may run these tests at once. */
fs::path UniqueTempPath(const std::string &name) {
  // The process ID keeps parallel runs apart. Each test removes this per-process directory (the
  // parent of `name`) when it ends.
  return fs::path(::testing::TempDir()) / ("hitoolbox-" + std::to_string(getpid())) / name;
}

// Opens the Test.nib folder before each test and releases it after. The window is disposed only if
// a test created one.
class NibTest : public ::testing::Test {
protected:
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  void SetUp() override { ASSERT_EQ(noErr, OxaToolkit::CreateNibReferenceFromFolder(OXA_TEST_NIBS "/Test.nib", &nib)); }
  void TearDown() override {
    if (window) DisposeWindow(window);
    DisposeNibReference(nib);
  }
  // A missing name is recorded as a non-fatal failure, and nullptr is still returned, so the test
  // goes on.
  ControlRef Named(const char *name) {
    ControlRef control = OxaToolkit::FindControlByName(window, name);
    EXPECT_NE(nullptr, control) << name;
    return control;
  }
};

TEST_F(NibTest, WindowIsBuiltHiddenWithItsControlTree) {
  // The window comes back hidden. Its content bounds and accented title come from the nib.
  ASSERT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("Main"), &window));
  EXPECT_FALSE(IsWindowVisible(window));
  Rect content;
  GetWindowBounds(window, kWindowContentRgn, &content);
  EXPECT_EQ(50, content.left);
  EXPECT_EQ(80, content.top);
  EXPECT_EQ(450, content.right);
  CFStringRef title = nullptr;
  CopyWindowTitleAsCFString(window, &title);
  EXPECT_EQ(kCFCompareEqualTo, CFStringCompare(title, CFSTR("R\u00e9glages"), 0));
  CFRelease(title);

  ControlID id{0x54455354 /* 'TEST' */, 1};
  ControlRef tabs = nullptr, item = nullptr, content1 = nullptr, popup = nullptr;
  ASSERT_EQ(noErr, GetControlByID(window, &id, &tabs));
  EXPECT_EQ(2, GetControlValue(tabs));
  EXPECT_EQ(2, GetControlMaximum(tabs));
  EXPECT_EQ((std::vector<std::string>{"First", "Second"}), OxaToolkit::TabTitles(tabs));
  /* A tab's content is sub-control 1 of the tab's item. */
  ASSERT_EQ(noErr, GetIndexedSubControl(tabs, 1, &item));
  ASSERT_EQ(noErr, GetIndexedSubControl(item, 1, &content1));
  // The layout popup is the second sub-control of the first tab's content.
  ASSERT_EQ(noErr, GetIndexedSubControl(content1, 2, &popup));
  EXPECT_EQ(Named("layout"), popup);
  EXPECT_EQ(3, GetControlValue(popup));
  EXPECT_EQ(3, GetControlMaximum(popup));
  EXPECT_EQ((std::vector<std::string>{"Off", "Left to right", "Right to left"}), OxaToolkit::MenuItems(popup));
  EXPECT_EQ("Layout:", OxaToolkit::Text(Named("layout.label")));
  ControlRef maintain = Named("maintain");
  EXPECT_FALSE(IsControlEnabled(maintain));
  EXPECT_EQ(1, GetControlMaximum(maintain));
  EXPECT_EQ("Maintain input size", OxaToolkit::Title(maintain));
  EXPECT_FALSE(IsControlVisible(Named("name"))) << "inside the hidden second tab";
  EXPECT_EQ("Use application setting", OxaToolkit::Text(Named("name")));
  EXPECT_EQ(OxaToolkit::ControlKind::DataBrowser, OxaToolkit::KindOf(Named("names")));
}

// The third sub-control of the root is the "addwin.ok" button, and it is also the window's default
// button. Asking for a window name the nib lacks gives kIBCarbonRuntimeCantFindObject and leaves
// the out parameter null.
TEST_F(NibTest, SecondWindowHasItsDefaultButton) {
  ASSERT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("Window"), &window));
  ControlRef root = nullptr, ok = nullptr, button = nullptr;
  GetRootControl(window, &root);
  GetIndexedSubControl(root, 3, &ok);
  GetWindowDefaultButton(window, &button);
  EXPECT_EQ(Named("addwin.ok"), ok);
  EXPECT_EQ(ok, button);
  WindowRef missing = nullptr;
  EXPECT_EQ(kIBCarbonRuntimeCantFindObject, CreateWindowFromNib(nib, CFSTR("Other"), &missing));
  EXPECT_EQ(nullptr, missing);
}

// Each case overwrites objects.xml in one folder and must be refused at open time, with the same
// error. `nib` is preset to a non-null value to prove that the failed call sets it to nullptr.
// Example: in the last case, 32000 + 800 = 32800, which is past the 32767 limit of a short.
TEST(NibErrors, NibsWithMistakesAreRefusedWhenOpened) {
  struct Case {
    const char *mistake, *xml;
  } cases[] = {
    {"unknown kind", R"(<nib><window name="W" frame="0 0 10 10"><control kind="slider" frame="0 0 1 1"/></window></nib>)"},
    {"missing frame", R"(<nib><window name="W" frame="0 0 10 10"><control kind="popup"/></window></nib>)"},
    {"bad number", R"(<nib><window name="W" frame="0 0 10 10"><control kind="popup" frame="0 0 1 1" value="x"/></window></nib>)"},
    {"misspelt attribute", R"(<nib><window name="W" frame="0 0 10 10"><control kind="popup" frame="0 0 1 1" titel="a"/></window></nib>)"},
    {"controls in a button", R"(<nib><window name="W" frame="0 0 10 10"><control kind="pushbutton" frame="0 0 1 1"><control kind="popup" frame="0 0 1 1"/></control></window></nib>)"},
    {"short signature", R"(<nib><window name="W" frame="0 0 10 10"><control kind="tabs" frame="0 0 1 1" signature="AB" id="1"/></window></nib>)"},
    {"two windows named alike", R"(<nib><window name="W" frame="0 0 1 1"/><window name="W" frame="0 0 1 1"/></nib>)"},
    {"not XML", "<nib><window"},
    {"frame past the coordinate range", R"(<nib><window name="W" frame="2147483647 0 1 1"/></nib>)"},
    {"frame edge past the coordinate range", R"(<nib><window name="W" frame="32000 0 800 1"/></nib>)"},
  };
  fs::path folder = UniqueTempPath("Broken.nib");
  fs::create_directories(folder);
  for (const Case &c : cases) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the nib is opened.
    std::ofstream(folder / "objects.xml") << c.xml;
    IBNibRef nib = reinterpret_cast<IBNibRef>(1);
    EXPECT_EQ(kIBCarbonRuntimeCantFindNibFile, OxaToolkit::CreateNibReferenceFromFolder(folder.string(), &nib))
        << c.mistake;
    EXPECT_EQ(nullptr, nib);
  }
  fs::remove_all(folder.parent_path());
}

/* A nib whose window holds user panes nested `depth` levels deep. */
std::string NestedNib(int depth) {
  std::string xml = R"(<nib><window name="W" frame="0 0 10 10">)";
  for (int level = 0; level < depth; level++) xml += R"(<control kind="userpane" frame="0 0 1 1">)";
  for (int level = 0; level < depth; level++) xml += "</control>";
  return xml + "</window></nib>";
}

// 64 levels open and build a window. 65 levels are refused when the nib is opened. The second
// write truncates the first file.
TEST(NibErrors, NestingIsBuiltUpToItsLimitAndRefusedPastIt) {
  fs::path folder = UniqueTempPath("Nested.nib");
  fs::create_directories(folder);
  std::ofstream(folder / "objects.xml") << NestedNib(64);
  IBNibRef nib = nullptr;
  ASSERT_EQ(noErr, OxaToolkit::CreateNibReferenceFromFolder(folder.string(), &nib));
  WindowRef window = nullptr;
  EXPECT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("W"), &window));
  if (window) DisposeWindow(window);
  DisposeNibReference(nib);

  std::ofstream(folder / "objects.xml") << NestedNib(65);
  nib = reinterpret_cast<IBNibRef>(1);
  EXPECT_EQ(kIBCarbonRuntimeCantFindNibFile, OxaToolkit::CreateNibReferenceFromFolder(folder.string(), &nib));
  EXPECT_EQ(nullptr, nib);
  fs::remove_all(folder.parent_path());
}

// Builds a minimal bundle directory holding Test.nib under Contents/Resources and opens it by base
// name. The final `true` marks the URL as a directory. A name with no nib there gives
// kIBCarbonRuntimeCantFindNibFile.
TEST(NibBundle, NibIsFoundInTheBundlesResources) {
  fs::path bundle = UniqueTempPath("NibTest.bundle");
  fs::create_directories(bundle / "Contents" / "Resources");
  fs::copy(OXA_TEST_NIBS "/Test.nib", bundle / "Contents" / "Resources" / "Test.nib",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::string path = bundle.string();
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8 *>(path.data()),
                                                         static_cast<CFIndex>(path.size()), true);
  CFBundleRef cfBundle = CFBundleCreate(nullptr, url);
  ASSERT_NE(nullptr, cfBundle);
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  ASSERT_EQ(noErr, CreateNibReferenceWithCFBundle(cfBundle, CFSTR("Test"), &nib));
  EXPECT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("Window"), &window));
  DisposeWindow(window);
  DisposeNibReference(nib);
  EXPECT_EQ(kIBCarbonRuntimeCantFindNibFile, CreateNibReferenceWithCFBundle(cfBundle, CFSTR("Missing"), &nib));
  CFRelease(cfBundle);
  CFRelease(url);
  fs::remove_all(bundle.parent_path());
}

} // namespace
