// Checks the plug-in's two nibs as the plug-in and the print dialog host use
// them: the plug-in finds the tab control by its ID and every other control by
// its position (tab N, its content, the control's place from 1), the host and
// the tests by name. A control out of place would be a different control to
// the plug-in, so each tab's content is compared whole, counts included.

#include <Carbon/Carbon.h>
#include <HIToolbox/OxaToolkit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ResourcesBundle.h"

namespace {

namespace fs = std::filesystem;
using OxaToolkit::ControlKind;

// A control's place inside a tab's content: positions from 1, a second one for
// the controls inside a group box.
struct Placed {
  // Positions count from 1 within their container; {9, 2} is the second control inside the group
  // box that sits ninth in the tab's content.
  std::vector<UInt16> path;
  ControlKind kind;
  // Must be unique in the window: ExpectContents checks that a lookup by this name returns the
  // very control found by position.
  const char *name;
};
using Contents = std::vector<Placed>;

const Contents kFinishing = {
    {{1}, ControlKind::StaticText, "staple.label"},    {{2}, ControlKind::PopupButton, "staple"},
    {{3}, ControlKind::StaticText, "punch.label"},     {{4}, ControlKind::PopupButton, "punch"},
    {{5}, ControlKind::StaticText, "outputbin.label"}, {{6}, ControlKind::PopupButton, "outputbin"},
    {{7}, ControlKind::StaticText, "jog.label"},       {{8}, ControlKind::PopupButton, "jog"},
};

// Positions continue from 9, so this list fits only after the eight controls of kFinishing, as
// Joined places it for the 4860 nib.
const Contents kBookletGroup = {
    {{9}, ControlKind::GroupBox, "booklet.group"},
    {{9, 1}, ControlKind::StaticText, "booklet.layout.label"},
    {{9, 2}, ControlKind::PopupButton, "booklet.layout"},
    {{9, 3}, ControlKind::CheckBox, "booklet.maintain"},
};

// The two quality lists differ only by the resolution pair; dropping it moves output mode from 5–6
// to 3–4 and edge-to-edge from 9 to 7, which is why each model has its own list.
const Contents kQualityWithResolution = {
    {{1}, ControlKind::StaticText, "mediatype.label"},  {{2}, ControlKind::PopupButton, "mediatype"},
    {{3}, ControlKind::StaticText, "resolution.label"}, {{4}, ControlKind::PopupButton, "resolution"},
    {{5}, ControlKind::StaticText, "outputmode.label"}, {{6}, ControlKind::PopupButton, "outputmode"},
    {{7}, ControlKind::StaticText, "halftone.label"},   {{8}, ControlKind::PopupButton, "halftone"},
    {{9}, ControlKind::CheckBox, "edgetoedge"},
};

const Contents kQualityWithoutResolution = {
    {{1}, ControlKind::StaticText, "mediatype.label"},  {{2}, ControlKind::PopupButton, "mediatype"},
    {{3}, ControlKind::StaticText, "outputmode.label"}, {{4}, ControlKind::PopupButton, "outputmode"},
    {{5}, ControlKind::StaticText, "halftone.label"},   {{6}, ControlKind::PopupButton, "halftone"},
    {{7}, ControlKind::CheckBox, "edgetoedge"},
};

const Contents kCustomMediaTypes = {
    {{1}, ControlKind::StaticText, "cmt.edit.label"}, {{2}, ControlKind::EditText, "cmt.edit"},
    {{3}, ControlKind::DataBrowser, "cmt.list"},      {{4}, ControlKind::PushButton, "cmt.add"},
    {{5}, ControlKind::PushButton, "cmt.modify"},     {{6}, ControlKind::PushButton, "cmt.remove"},
};

// Twelve direct controls, the eleventh a group box holding seven more; ExpectContents checks both
// counts.
const Contents kDestination = {
    {{1}, ControlKind::StaticText, "dest.jobname.label"},
    {{2}, ControlKind::EditText, "dest.jobname"},
    {{3}, ControlKind::StaticText, "dest.username.label"},
    {{4}, ControlKind::PopupButton, "dest.username"},
    {{5}, ControlKind::PushButton, "dest.username.add"},
    {{6}, ControlKind::StaticText, "dest.delivery.label"},
    {{7}, ControlKind::PopupButton, "dest.delivery"},
    {{8}, ControlKind::StaticText, "dest.pin.label"},
    {{9}, ControlKind::EditText, "dest.pin"},
    {{10}, ControlKind::StaticText, "dest.pin.range"},
    {{11}, ControlKind::GroupBox, "mail.group"},
    {{11, 1}, ControlKind::StaticText, "mail.type.label"},
    {{11, 2}, ControlKind::PopupButton, "mail.type"},
    {{11, 3}, ControlKind::StaticText, "mail.address.label"},
    {{11, 4}, ControlKind::PopupButton, "mail.address"},
    {{11, 5}, ControlKind::PushButton, "mail.address.add"},
    {{11, 6}, ControlKind::StaticText, "mail.message.label"},
    {{11, 7}, ControlKind::EditText, "mail.message"},
    {{12}, ControlKind::PushButton, "dest.defaults"},
};

// first is taken by value, so the shared constant lists are copied and never changed.
Contents Joined(Contents first, const Contents &second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct NibCase {
  const char *nib;
  std::vector<Contents> tabs;  // tab 1 first
};

// The number of Contents entries is the expected tab count: four for the 4860 nib, three for the
// 4850.
const NibCase kNibs[] = {
    {"PDEPrint_4860", {Joined(kFinishing, kBookletGroup), kQualityWithResolution, kCustomMediaTypes, kDestination}},
    {"PDEPrint_4850", {kFinishing, kQualityWithoutResolution, kDestination}},
};

// Found by gtest through argument lookup, so failure messages show the nib name instead of the
// struct's bytes.
void PrintTo(const NibCase &nibCase, std::ostream *out) { *out << nibCase.nib; }

// A window made from a nib of the plug-in's bundle, disposed of with its nib.
class NibWindow {
 public:
  // Each step runs only if the one before succeeded; both statuses start at fnfErr, so a bundle
  // that cannot be opened reports an error rather than noErr.
  NibWindow(const char *nib, const char *window) {
    bundle_ = OpenResourcesBundle();
    if (!bundle_) return;
    nibStatus_ = CreateNibReferenceWithCFBundle(bundle_.get(), MakeString(nib).get(), &nib_);
    if (nibStatus_ == noErr) windowStatus_ = CreateWindowFromNib(nib_, MakeString(window).get(), &window_);
  }
  // The null checks let a partly built object be destroyed; the window goes before the nib
  // reference it came from.
  ~NibWindow() {
    if (window_ != nullptr) DisposeWindow(window_);
    if (nib_ != nullptr) DisposeNibReference(nib_);
  }
  NibWindow(const NibWindow &) = delete;
  NibWindow &operator=(const NibWindow &) = delete;

  WindowRef window() const { return window_; }
  OSStatus nibStatus() const { return nibStatus_; }
  OSStatus windowStatus() const { return windowStatus_; }

 private:
  CFRef<CFBundleRef> bundle_;
  IBNibRef nib_ = nullptr;
  WindowRef window_ = nullptr;
  OSStatus nibStatus_ = fnfErr;
  OSStatus windowStatus_ = fnfErr;
};

// The control at path below top, as the plug-in fetches it; nullptr when a step fails.
ControlRef At(ControlRef top, const std::vector<UInt16> &path) {
  // An empty path returns top itself, which is how the content's own sub-controls are counted; a
  // null control or a failing step yields nullptr.
  ControlRef control = top;
  for (UInt16 position : path) {
    ControlRef next = nullptr;
    if (control == nullptr || GetIndexedSubControl(control, position, &next) != noErr) return nullptr;
    control = next;
  }
  return control;
}

UInt16 SubControlCount(ControlRef control) {
  UInt16 count = 0;
  // A failing count reads as zero, so an unreachable container shows up as a count mismatch.
  return CountSubControls(control, &count) == noErr ? count : 0;
}

std::string Describe(const std::vector<UInt16> &path) {
  std::string text;
  // {11, 4} becomes "11.4"; an empty path gives "".
  for (UInt16 position : path) text += (text.empty() ? "" : ".") + std::to_string(position);
  return text;
}

// Checks that content holds exactly the controls listed, each at its place.
void ExpectContents(WindowRef window, ControlRef content, const Contents &expected, const std::string &where) {
  for (const Placed &placed : expected) {
    SCOPED_TRACE(where + ", position " + Describe(placed.path) + " (" + placed.name + ")");
    ControlRef control = At(content, placed.path);
    // ASSERT leaves only ExpectContents, so the remaining positions and tabs are still checked.
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(OxaToolkit::KindName(OxaToolkit::KindOf(control)), OxaToolkit::KindName(placed.kind));
    EXPECT_EQ(OxaToolkit::ControlName(control), placed.name);
    EXPECT_EQ(OxaToolkit::FindControlByName(window, placed.name), control) << "the name is used twice";
  }
  // The content itself and each group box hold nothing beyond the list.
  std::vector<std::vector<UInt16>> containers = {{}};
  // Containers are the content, as the empty path, plus each listed group box.
  for (const Placed &placed : expected)
    if (placed.kind == ControlKind::GroupBox) containers.push_back(placed.path);
  for (const std::vector<UInt16> &container : containers) {
    size_t listed = 0;
    for (const Placed &placed : expected) {
      // Dropping the last position gives the parent: {11, 4} has parent {11}, {3} has parent {}.
      // For kDestination this counts 12 under the content and 7 under {11}.
      std::vector<UInt16> parent(placed.path.begin(), placed.path.end() - 1);
      if (parent == container) listed++;
    }
    // Comparing with the real sub-control count catches an extra control that no list entry names.
    EXPECT_EQ(SubControlCount(At(content, container)), listed)
        << where << ", sub-controls of " << (container.empty() ? "the content" : Describe(container));
  }
}

class PaneNib : public ::testing::TestWithParam<NibCase> {};

TEST_P(PaneNib, TabsHoldTheirControlsAtThePositionsThePlugInFetches) {
  const NibCase &nibCase = GetParam();
  NibWindow pane(nibCase.nib, "PDEPrint");
  // Checking the nib before the window tells a missing nib apart from a nib lacking the window.
  ASSERT_EQ(pane.nibStatus(), noErr) << nibCase.nib << " cannot be opened from the bundle";
  ASSERT_EQ(pane.windowStatus(), noErr) << nibCase.nib << " has no window PDEPrint";

  const ControlID tabsID = {0x50524458 /* 'PRDX' */, 4001};
  ControlRef tabs = nullptr;
  // The tab control is the only one fetched by ID; everything else is reached by position below
  // it.
  ASSERT_EQ(GetControlByID(pane.window(), &tabsID, &tabs), noErr);
  EXPECT_EQ(OxaToolkit::KindOf(tabs), ControlKind::Tabs);
  EXPECT_EQ(OxaToolkit::ControlName(tabs), "tabs");
  // Tab count is checked three ways (titles, maximum, sub-controls), and value 1 means the first
  // tab shows when the pane opens.
  EXPECT_EQ(OxaToolkit::TabTitles(tabs).size(), nibCase.tabs.size());
  EXPECT_EQ(GetControlMaximum(tabs), static_cast<SInt16>(nibCase.tabs.size()));
  EXPECT_EQ(GetControlValue(tabs), 1);
  ASSERT_EQ(SubControlCount(tabs), nibCase.tabs.size()) << "one item per tab";

  // Tabs count from 1 like control positions, so the list index is tab - 1.
  for (UInt16 tab = 1; tab <= nibCase.tabs.size(); tab++) {
    ControlRef item = At(tabs, {tab});
    // Each tab item must hold a single content control; the listed controls sit inside it at
    // At(item, {1}).
    ASSERT_EQ(SubControlCount(item), 1) << "tab " << tab << ": the item holds only its content";
    ExpectContents(pane.window(), At(item, {1}), nibCase.tabs[tab - 1],
                   std::string(nibCase.nib) + " tab " + std::to_string(tab));
  }
}

// Each instance is suffixed with its nib name, such as PDEPrint_4860.
INSTANTIATE_TEST_SUITE_P(BothModels, PaneNib, ::testing::ValuesIn(kNibs),
                         [](const ::testing::TestParamInfo<NibCase> &info) { return std::string(info.param.nib); });

TEST(AddWindowNib, HoldsTheEntryFieldItsLabelAndOKAsDefaultButtonBeforeCancel) {
  // The add window is the window named "Window" in the 4860 nib, and its controls sit directly
  // under the root control.
  NibWindow add("PDEPrint_4860", "Window");
  ASSERT_EQ(add.windowStatus(), noErr);
  ControlRef root = nullptr;
  ASSERT_EQ(GetRootControl(add.window(), &root), noErr);
  const Contents expected = {
      {{1}, ControlKind::EditText, "addwin.edit"},
      {{2}, ControlKind::StaticText, "addwin.label"},
      {{3}, ControlKind::PushButton, "addwin.ok"},
      {{4}, ControlKind::PushButton, "addwin.cancel"},
  };
  ExpectContents(add.window(), root, expected, "add window");
  ControlRef defaultButton = nullptr;
  EXPECT_EQ(GetWindowDefaultButton(add.window(), &defaultButton), noErr);
  // Position 3 is addwin.ok in the list above, so this ties the default button to OK.
  EXPECT_EQ(defaultButton, At(root, {3}));
}

std::string ReadFile(const fs::path &path) {
  // A missing file reads as an empty string, which the check against empty output relies on.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

TEST(PaneNibs, GeneratorReproducesTheCommittedNibs) {
  // The process ID keeps parallel test runs apart.
  fs::path dir = fs::temp_directory_path() / ("PDEResourcesTest." + std::to_string(getpid()));
  fs::create_directories(dir);
  // Adjacent literal concatenation requires OXA_PDE_RESOURCES to be a string literal; stderr is
  // merged so the generator's messages reach the test log.
  std::string command = "python3 " OXA_PDE_RESOURCES "/generate " + dir.string() + " 2>&1";
  // std::system returns 0 only when the command ran and exited with status 0.
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  for (const char *nib : {"PDEPrint_4860.nib", "PDEPrint_4850.nib"}) {
    fs::path generated = dir / nib / "objects.xml";
    fs::path committed = fs::path(OXA_PDE_RESOURCES) / nib / "objects.xml";
    EXPECT_FALSE(ReadFile(generated).empty()) << generated;
    // Only objects.xml is compared, byte for byte.
    EXPECT_EQ(ReadFile(generated), ReadFile(committed)) << committed << " differs from its generator";
  }
  // EXPECT failures do not return, so the directory is removed even when the nibs differ.
  fs::remove_all(dir);
}

}  // namespace
