// The pane as a person sees it in pdehost: its tabs, the option menus and
// labels from the PPD, their layout, and the tab control's focus rules.

#include <HIToolbox/HIToolbox.h>
#include <gtest/gtest.h>

#include <fstream>

#include "OptionsPaneTestSupport.h"

namespace {

// The 4860's PPD with other translations of a group and a keyword, and without the Jog keyword when asked.
std::string WriteVariantPPD(PdehostSandbox &box, bool withJog)
{
  std::ifstream in(ModelPPD("4860"));
  std::ofstream out(box.File("variant.ppd"));
  std::string line;
  while (std::getline(in, line)) {
    if (!withJog && line.find("Jog") != std::string::npos)
      continue;
    if (line == "*OpenGroup: Finishing/Finishing Options")
      line = "*OpenGroup: Finishing/Finish";
    if (line == "*OpenUI *MediaType/Media Type: PickOne")
      line = "*OpenUI *MediaType/Paper Kind: PickOne";
    out << line << "\n";
  }
  return box.File("variant.ppd");
}

// The width of a text in the dialog's font.
short Width(const std::string &text)
{
  return TextWidth(text.data(), 0, static_cast<short>(text.size()));
}

} // namespace

// Which tabs exist: custom media types for four models from 10.2 on, the destination for network printers
// from 10.2 on; the destination tab is the third on the two models without custom media types.
TEST(OptionsPaneDialog, ShowsTheTabsOfTheModelSystemAndConnection)
{
  struct Case {
    const char *model, *system, *connection;
    std::vector<std::string> titles;
  } cases[] = {
      {"4860", "10.2.8", "lpd", {"Finishing Options", "Paper and Quality", "Custom Media Types", "Destination"}},
      {"4860", "10.2.8", "usb", {"Finishing Options", "Paper and Quality", "Custom Media Types"}},
      {"4860", "10.1.5", "lpd", {"Finishing Options", "Paper and Quality"}},
      {"4850", "10.2.8", "lpd", {"Finishing Options", "Paper and Quality", "Destination"}},
      {"4850", "10.2.8", "socket", {"Finishing Options", "Paper and Quality"}},
      {"4830", "10.1.5", "lpd", {"Finishing Options", "Paper and Quality"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.system + " " + c.connection);
    PdehostSandbox box;
    std::string script = "expect tabs items " + std::to_string(c.titles.size()) + "\n";
    for (size_t tab = 0; tab < c.titles.size(); tab++)
      script += "expect tabs title " + std::to_string(tab + 1) + " \"" + c.titles[tab] + "\"\n";
    PdehostResult r = box.Run({"--ppd", ModelPPD(c.model), "--system", c.system, "--connection", c.connection,
                               "--dump"},
                              script);
    EXPECT_EQ(r.status, 0) << r.Describe();
    // The booklet group is removed where the system has no booklet printing.
    bool booklet = std::string(c.model) == "4860" && std::string(c.system) == "10.2.8";
    EXPECT_EQ(r.out.find("\"booklet.group\"") != std::string::npos, booklet) << r.out;
  }
}

TEST(OptionsPaneDialog, FillsTheOptionControlsFromThePPD)
{
  PdehostSandbox box;
  // Staple and punch give one menu item to each portrait and landscape pair; their range counts every option.
  PdehostResult r = box.Run(
      {"--ppd", WriteVariantPPD(box, true)},
      "expect tabs title 1 \"Finish\"\n"
      "expect staple.label text \"Staple:\"\n"
      "expect staple items \"None\" \"Top Left\" \"Top Right\" \"Dual Left\" \"Dual Top\" \"Saddle Stitch\"\n"
      "expect staple min 1\nexpect staple max 11\n"
      "expect punch items \"None\" \"2 Holes Left\" \"2 Holes Top\" \"3 Holes Left\" \"4 Holes Left\"\n"
      "expect punch max 9\n"
      "expect outputbin items \"Upper Tray\" \"Lower Tray\" \"Face-Up Tray\" \"High-Capacity Stacker\" \"Mailbox\"\n"
      "expect mediatype.label text \"Paper Kind:\"\n"
      "expect mediatype max 8\n"
      "expect resolution items \"600 dpi\" \"1200 dpi\"\n"
      "expect edgetoedge text \"Edge-to-Edge Printing\"\n"
      "expect edgetoedge max 1\n");
  EXPECT_EQ(r.status, 0) << r.Describe();
}

// A keyword the PPD lacks stops its reading: that option and the later ones are hidden, left out of the
// summary and of the job, and the dialog still prints.
TEST(OptionsPaneDialog, HidesTheOptionsThePPDDoesNotOffer)
{
  PdehostSandbox box;
  PdehostResult r = box.Run({"--ppd", WriteVariantPPD(box, false), "--connection", "usb", "--summary",
                             "--options-out", box.File("options")},
                            "expect outputbin visible yes\nexpect jog visible no\nexpect jog.label visible no\n"
                            "select staple 3\n"
                            "tab 2\nexpect mediatype visible no\nexpect edgetoedge visible no\nprint\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  EXPECT_EQ(r.out, "      Staple: Top Right\n      Hole Punch: None\n      Output Tray: Upper Tray\n"
                   "      Booklet:\n            Layout: Off\n            Maintain input size: Off\n");
  auto options = ParseOptions(ReadFile(box.File("options")));
  EXPECT_EQ(options["StapleLocation"], "TopRightPortrait");
  EXPECT_EQ(options.count("Jog"), 0u);
  EXPECT_EQ(options.count("MediaType"), 0u);
}

// Rows 35 pixels apart from 20 right and 40 below the tab control's corner; each label as wide as its text
// and 15, its popup after it as wide as the widest option and 75; the check box 2 to the left.
TEST(OptionsPaneDialog, LaysOutTheRowsFromTheTextWidths)
{
  struct Case {
    const char *model, *system, *connection;
    short paneBottom;
    int outputModeRow;
  } cases[] = {
      {"4860", "10.2.8", "usb", 420, 2},
      {"4850", "10.2.8", "usb", 317, 1},
      {"4850", "10.2.8", "lpd", 420, 1},
      {"4860", "10.1.5", "lpd", 371, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.system + " " + c.connection);
    PdehostSandbox box;
    PdehostResult r = box.Run({"--ppd", ModelPPD(c.model), "--system", c.system, "--connection", c.connection,
                               "--dump"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    auto controls = ParseDump(r.out);
    const DumpedControl &pane = controls["dialog.userpane"];
    const DumpedControl &tabs = controls["tabs"];
    EXPECT_EQ(pane.bottom, c.paneBottom);
    // 10.1 insets the tab control by 10 all round, 10.2 by 5 at the sides.
    short side = std::string(c.system) == "10.1.5" ? 10 : 5;
    EXPECT_EQ(tabs.left, pane.left + side);
    EXPECT_EQ(tabs.right, pane.right - side);
    EXPECT_EQ(tabs.top, pane.top + 10);
    EXPECT_EQ(tabs.bottom, pane.bottom - 10);

    const short left = tabs.left + 20, top = tabs.top + 40;
    struct Row {
      const char *name, *label;
      int row;
      std::vector<std::string> options;
    } rows[] = {
        {"staple", "Staple", 0, {"Top Right (Landscape)", "Dual Left (Landscape)", "Saddle Stitch (Landscape)"}},
        {"jog", "Offset Stacking", 3, {"Off", "Between Jobs", "Between Copies"}},
        {"outputmode", "Print Quality", c.outputModeRow, {"Draft", "Normal", "Fine"}},
    };
    for (const Row &row : rows) {
      SCOPED_TRACE(row.name);
      const DumpedControl &label = controls[std::string(row.name) + ".label"];
      const DumpedControl &popup = controls[row.name];
      short widest = 0;
      for (const std::string &option : row.options)
        widest = std::max(widest, Width(option));
      EXPECT_EQ(label.left, left);
      EXPECT_EQ(label.top, top + 35 * row.row);
      EXPECT_EQ(label.right - label.left, Width(row.label) + 15);
      EXPECT_EQ(label.bottom - label.top, 20);
      EXPECT_EQ(popup.left, label.right);
      EXPECT_EQ(popup.top, label.top);
      EXPECT_EQ(popup.right - popup.left, widest + 75);
    }
    const DumpedControl &checkBox = controls["edgetoedge"];
    EXPECT_EQ(checkBox.left, left - 2);
    EXPECT_EQ(checkBox.top, top + 35 * (c.outputModeRow + 2));
    EXPECT_EQ(checkBox.right - checkBox.left, Width("Edge-to-Edge Printing") + 49);
  }
}

// Choosing a tab shows its pane alone and moves the focus into it, unless the focus is there already.
TEST(OptionsPaneDialog, SwitchesTabsAndMovesTheFocusIntoTheChosenPane)
{
  PdehostSandbox box;
  PdehostResult r = box.Run({"--ppd", ModelPPD("4860"), "--connection", "lpd"},
                            "expect staple focused yes\n"
                            "tab 2\n"
                            "expect staple visible no\nexpect booklet.layout visible no\n"
                            "expect mediatype visible yes\nexpect mediatype focused yes\n"
                            "focus halftone\ntab 2\nexpect halftone focused yes\n"
                            "tab 3\nexpect cmt.edit visible yes\nexpect cmt.edit focused yes\n"
                            "expect mediatype visible no\n"
                            "tab 4\nexpect dest.jobname focused yes\nexpect cmt.list visible no\n"
                            "tab 1\nexpect staple focused yes\nexpect dest.jobname visible no\n");
  EXPECT_EQ(r.status, 0) << r.Describe();

  // Without the custom media type tab the third tab is the destination's.
  r = box.Run({"--ppd", ModelPPD("4850"), "--connection", "lpd"},
              "tab 3\nexpect dest.jobname focused yes\nexpect staple visible no\n");
  EXPECT_EQ(r.status, 0) << r.Describe();
}
