// The summary: its lines and their indentation as the dialog shows them, the
// helpers that every tab's lines go through, and the tab control's placing
// in the dialog's user pane.

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>
#include <HIToolbox/HIToolbox.h>
#include <gtest/gtest.h>

#include "OptionsPaneTestSupport.h"
#include "PDECore.h"
#include "PDECustom.h"

namespace {

// Copies a CFString into a 1024-byte UTF-8 buffer. A null or non-string entry gives the marker
// text, so a wrong array entry fails the comparison instead of being read as a string.
std::string UTF8(CFTypeRef string)
{
  char text[1024] = "<not a string>";
  if (string != nullptr && CFGetTypeID(string) == CFStringGetTypeID())
    CFStringGetCString(static_cast<CFStringRef>(string), text, sizeof(text), kCFStringEncodingUTF8);
  return text;
}

// Returns a string the caller owns. Each use either adopts it into a CFRef or hands it to
// AppendValuesToSummaryArrays, which takes it over, so the fixture's live-object count balances.
CFStringRef MakeString(const std::string &text)
{
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

} // namespace

// Over usb the 4850 gets no destination tab, and the booklet group belongs to the 4860 alone, so
// only the two PPD groups appear and there is no Resolution line.
TEST(SummaryText, ListsTheOptionGroupsWithTheirChoicesIndented)
{
  PdehostSandbox box;
  PdehostResult r = box.Run({"--ppd", ModelPPD("4850"), "--connection", "usb", "--summary"},
                            "select staple 2\nselect jog 3\ntab 2\nselect halftone 3\ncheck edgetoedge on\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  // Group titles start at the line's edge, and each option sits one level down, indented by six
  // spaces.
  EXPECT_EQ(r.out, "Finishing Options:\n"
                   "      Staple: Top Left\n"
                   "      Hole Punch: None\n"
                   "      Output Tray: Upper Tray\n"
                   "      Offset Stacking: Between Copies\n"
                   "Paper and Quality:\n"
                   "      Media Type: Plain\n"
                   "      Print Quality: Normal\n"
                   "      Halftone: Detailed\n"
                   "      Edge-to-Edge Printing: On\n");
}

// With every tab: the booklet's lines under the first group, the destination's last, free texts cut to 25
// characters; before 10.2 neither.
TEST(SummaryText, PutsTheBookletAndDestinationLinesInTheirPlaces)
{
  PdehostSandbox box;
  // Selecting all before typing replaces the job name's existing text. The 26 typed characters
  // show as the first 22 plus three dots, 25 in all.
  PdehostResult r = box.Run({"--ppd", ModelPPD("4860"), "--connection", "lpd", "--summary"},
                            "select booklet.layout 2\ntab 4\nselectall dest.jobname\n"
                            "type dest.jobname \"Annual report 2026 draft B\"\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  // The booklet's lines sit two levels deep under the Finishing group, and the Email Notification
  // entries nest the same way under Destination.
  EXPECT_EQ(r.out, "Finishing Options:\n"
                   "      Staple: None\n"
                   "      Hole Punch: None\n"
                   "      Output Tray: Upper Tray\n"
                   "      Offset Stacking: Off\n"
                   "      Booklet:\n"
                   "            Layout: Left to right\n"
                   "            Maintain input size: Off\n"
                   "Paper and Quality:\n"
                   "      Media Type: Plain\n"
                   "      Resolution: 600 dpi\n"
                   "      Print Quality: Normal\n"
                   "      Halftone: Automatic\n"
                   "      Edge-to-Edge Printing: Off\n"
                   "Destination:\n"
                   "      Job name: Annual report 2026 dra...\n"
                   "      User name: tester\n"
                   "      Delivery: Print now\n"
                   "      PIN:\n"
                   "      Email Notification:\n"
                   "            Type: None\n"
                   "            Address:\n"
                   "            Message:\n");

  // This is the same model and connection on 10.1.5. The booklet and destination lines disappear,
  // while the PPD's own lines remain.
  r = box.Run({"--ppd", ModelPPD("4860"), "--connection", "lpd", "--system", "10.1.5", "--summary"});
  ASSERT_EQ(r.status, 0) << r.Describe();
  EXPECT_EQ(r.out.find("Booklet"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Destination"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      Edge-to-Edge Printing: Off\n"), std::string::npos) << r.out;
}

// Records the CoreFoundation live-object count before each test and expects the same count after
// it, so an extra retain left by the summary helpers fails TearDown.
class SummaryHelpers : public ::testing::Test {
 protected:
  void SetUp() override { liveObjects_ = OxaCFLiveObjectCount(); }
  void TearDown() override { EXPECT_EQ(OxaCFLiveObjectCount(), liveObjects_); }
  CFIndex liveObjects_ = 0;
};

// Each line goes into both arrays at once, the title indented by six spaces a level; the appender takes
// over the title and value it is given.
TEST_F(SummaryHelpers, AppendsTitleAndValueIndentedByLevel)
{
  // Both arrays retain their entries through kCFTypeArrayCallBacks. CFRef releases the arrays when
  // the test body ends, which is before TearDown counts the live objects.
  CFRef<CFMutableArrayRef> titles = CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFRef<CFMutableArrayRef> values = CFRef<CFMutableArrayRef>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  // A null value still adds a row, with an empty value string, as the first expected row shows.
  EXPECT_EQ(AppendValuesToSummaryArrays(MakeString("Destination"), 0, nullptr, titles.get(), values.get()), noErr);
  EXPECT_EQ(AppendValuesToSummaryArrays(MakeString("Job name"), 1, MakeString("Report"), titles.get(), values.get()),
            noErr);
  EXPECT_EQ(AppendValuesToSummaryArrays(MakeString("Type"), 2, MakeString("None"), titles.get(), values.get()), noErr);
  // A null title also adds a row, whose title is its indentation alone: six spaces at level one.
  EXPECT_EQ(AppendValuesToSummaryArrays(nullptr, 1, MakeString("no title"), titles.get(), values.get()), noErr);
  // A title too long for a line of 256 characters is cut to fit.
  EXPECT_EQ(AppendValuesToSummaryArrays(MakeString(std::string(300, 'x')), 2, nullptr, titles.get(), values.get()),
            noErr);

  // Five calls give five rows in each array, because every call appends one title and one value
  // together.
  ASSERT_EQ(CFArrayGetCount(titles.get()), 5);
  ASSERT_EQ(CFArrayGetCount(values.get()), 5);
  // The last row's title is checked separately below, so its entry here is null and the loop stops
  // at four.
  const char *expected[][2] = {{"Destination", ""},
                               {"      Job name", "Report"},
                               {"            Type", "None"},
                               {"      ", "no title"},
                               {nullptr, ""}};
  for (CFIndex i = 0; i < 4; i++) {
    EXPECT_EQ(UTF8(CFArrayGetValueAtIndex(titles.get(), i)), expected[i][0]);
    EXPECT_EQ(UTF8(CFArrayGetValueAtIndex(values.get(), i)), expected[i][1]);
  }
  // Level two means 12 spaces, so in a 256-character line the title keeps 244 of its 300
  // characters (12 + 244 = 256).
  EXPECT_EQ(UTF8(CFArrayGetValueAtIndex(titles.get(), 4)), std::string(12, ' ') + std::string(244, 'x'));
  EXPECT_EQ(UTF8(CFArrayGetValueAtIndex(values.get(), 4)), "");
}

TEST_F(SummaryHelpers, TruncatesFreeTextsLongerThan25Characters)
{
  const struct {
    std::string text, shown;
  } cases[] = {
      {"", ""},
      {"Quarterly report", "Quarterly report"},
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwxy"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuv..."},
      {"jane.doe@example.com, john.roe@example.com", "jane.doe@example.com, ..."},
  };
  for (const auto &c : cases) {
    CFRef<CFStringRef> text = CFRef<CFStringRef>::adopt(MakeString(c.text));
    // The helper returns a new string owned by the caller, which CFRef adopts so that it is
    // released.
    CFRef<CFStringRef> shown = CFRef<CFStringRef>::adopt(OxaCreateSummaryTruncatedText(text.get()));
    EXPECT_EQ(UTF8(shown.get()), c.shown) << c.text;
  }
  // A null text gives null back, not an empty string.
  EXPECT_EQ(OxaCreateSummaryTruncatedText(nullptr), nullptr);
}

// The nib's control lands in the user pane where it was in the nib window, centred when the pane is larger.
TEST(EmbedControl, CentresTheNibsControlInALargerUserPane)
{
  Rect nibContent, dialogContent, frame;
  SetRect(&nibContent, 0, 0, 400, 300);
  SetRect(&dialogContent, 100, 100, 700, 600);
  WindowRef nibWindow = nullptr, dialog = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &nibContent, &nibWindow), noErr);
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &dialogContent, &dialog), noErr);
  ControlRef tabs = nullptr, inner = nullptr, userPane = nullptr, embedded = nullptr;
  // The nib's tab control sits at 5,10 in its window. An inner control at 25,50 is embedded in it,
  // so the test can check that children move along with it.
  SetRect(&frame, 5, 10, 395, 290);
  ASSERT_EQ(CreateUserPaneControl(nibWindow, &frame, 0, &tabs), noErr);
  SetRect(&frame, 25, 50, 100, 70);
  ASSERT_EQ(CreateUserPaneControl(nibWindow, &frame, 0, &inner), noErr);
  ASSERT_EQ(EmbedControl(inner, tabs), noErr);
  // OxaEmbedControl looks the tab control up in the nib window by this ID.
  const ControlID id = {kOxaCreator, kOxaTabControlID};
  SetControlID(tabs, &id);
  // The control is hidden in the nib and must come out visible once embedded.
  SetControlVisibility(tabs, false, false);
  // 31 pixels wider and 10 taller than the nib's window.
  SetRect(&frame, 40, 126, 471, 436);
  ASSERT_EQ(CreateUserPaneControl(dialog, &frame, 0, &userPane), noErr);

  // The found control is moved into the user pane and returned through embedded.
  ASSERT_EQ(OxaEmbedControl(nibWindow, userPane, &id, &embedded), noErr);
  EXPECT_EQ(embedded, tabs);
  Rect bounds;
  GetControlBounds(tabs, &bounds);
  // Half of the 31 extra pixels is 15 after integer division. Adding the pane's left of 40 and the
  // control's own 5 in the nib gives 60.
  EXPECT_EQ(bounds.left, 40 + 15 + 5);
  // The top is centred the same way: the 10 extra pixels give 5 on each side, so 126 + 5 + 10 =
  // 141.
  EXPECT_EQ(bounds.top, 126 + 5 + 10);
  // Centring moves the control without resizing it, so the width stays 395 - 5 = 390.
  EXPECT_EQ(bounds.right - bounds.left, 390);
  GetControlBounds(inner, &bounds);
  // The embedded child moves by the same 55 pixels as the tab control, so its left of 25 becomes
  // 80.
  EXPECT_EQ(bounds.left, 40 + 15 + 25);
  ControlRef parent = nullptr;
  // The tab control is reparented into the user pane, no longer in the nib window.
  EXPECT_EQ(GetSuperControl(tabs, &parent), noErr);
  EXPECT_EQ(parent, userPane);
  EXPECT_TRUE(IsControlVisible(tabs));

  // A null user pane is refused with paramErr.
  EXPECT_EQ(OxaEmbedControl(nibWindow, nullptr, &id, &embedded), paramErr);
  const ControlID missing = {kOxaCreator, 1};
  // An ID that no control in the nib window carries makes the call fail and leaves embedded null.
  EXPECT_NE(OxaEmbedControl(nibWindow, userPane, &missing, &embedded), noErr);
  EXPECT_EQ(embedded, nullptr);
  DisposeWindow(nibWindow);
  DisposeWindow(dialog);
}
