/*
 * PdehostTest.cpp - pdehost as people run it: its arguments and exit
 * status, and whole dialogs with the real DeptPrinterPDE bundle, under a
 * fake user database whose home directory is private to the test.
 */
#include "PdehostSandbox.h"
#include "PrivateCups.h"

#include <cairo/cairo.h>
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

std::string PPD(const std::string &model) { return std::string(OXA_PPD_DIR "/Oxa") + model + ".ppd"; }

bool BundleBuilt() { return Exists(OXA_PDE_BUNDLE "/Contents/MacOS/DeptPrinterPDE"); }

#define SKIP_WITHOUT_BUNDLE() \
  if (!BundleBuilt()) GTEST_SKIP() << "DeptPrinterPDE.plugin is not built yet at " OXA_PDE_BUNDLE

} // namespace

TEST(Pdehost, RefusesUnusableArgumentsWithExitStatus2) {
  PdehostSandbox box;
  const std::string ppd = PPD("4860");
  struct Case {
    std::vector<std::string> args;
    const char *message;
  } cases[] = {
      {{}, "no printer: give --ppd FILE"},
      {{"--ppd", box.File("none.ppd")}, "cannot read the PPD"},
      {{"--ppd", box.File("passwd"), "--bundle", OXA_PPD_DIR}, "not a readable PPD"},
      {{"--ppd", ppd, "--connection", "serial"}, "--connection is lpd, socket, ipp or usb"},
      {{"--ppd", ppd, "--system", "ten"}, "--system takes a version"},
      {{"--ppd", ppd, "--orientation", "5"}, "--orientation is 1, 2, 3 or 4"},
      {{"--ppd", ppd, "--destination", "fax"}, "--destination is printer or file"},
      {{"--ppd", ppd, "--submit", ppd}, "--submit needs --cups"},
      {{"--cups"}, "--cups needs --queue"},
      {{"--ppd", ppd, "--queue", "my queue", "--bundle", OXA_PPD_DIR}, "cannot be a queue name"},
      {{"--ppd", ppd, "--render", ""}, "--render needs a value that is not empty"},
      {{"--ppd", ppd, "--ticket"}, "--ticket needs a value"},
      {{"--ppd", ppd, "--frobnicate"}, "unknown argument --frobnicate"},
      {{"--ppd", ppd, "--bundle", box.File("none.plugin")}, "is not a directory"},
      {{"--ppd", ppd, "--bundle", OXA_PPD_DIR}, "no factory for print dialog extensions"},
  };
  for (const Case &c : cases) {
    PdehostResult r = box.Run(c.args);
    EXPECT_EQ(r.status, 2) << c.message << "\n" << r.Describe();
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.Describe();
  }
}

TEST(Pdehost, RefusesABadScriptBeforeOpeningTheDialog) {
  PdehostSandbox box;
  PdehostResult r = box.Run({"--ppd", PPD("4860"), "--bundle", OXA_PPD_DIR}, "expect window \"Print\"\nclick\n");
  EXPECT_EQ(r.status, 2) << r.Describe();
  EXPECT_NE(r.err.find("line 2: expected a control name"), std::string::npos) << r.Describe();
}

TEST(Pdehost, HelpSaysHowToUseIt) {
  PdehostSandbox box;
  PdehostResult r = box.Run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char *part : {"Usage: pdehost", "--options-out FILE", "expect C value|min|max N", "Exit status"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

struct Printer {
  const char *model;
  bool bookletAndMediaTypes;
};
const Printer kPrinters[] = {{"4810", true}, {"4820", true}, {"4830", false},
                             {"4840", true}, {"4850", false}, {"4860", true}};

/* Each printer as a network (LPD) and as a local (USB) printer, on 10.1 and
   10.2: the extension finds what it needs in the dialog (the printer popup on
   10.1, the queue's device on 10.2, the paper), is opened and closed with
   the pane menu, and leaves nothing behind. */
TEST(Pdehost, DrivesTheExtensionLifeCycleForEveryPrinter) {
  SKIP_WITHOUT_BUNDLE();
  for (const Printer &p : kPrinters) {
    for (const char *system : {"10.1.5", "10.2.8"}) {
      for (const char *connection : {"lpd", "usb"}) {
        SCOPED_TRACE(std::string(p.model) + " " + system + " " + connection);
        PdehostSandbox box;
        PdehostResult r = box.Run({"--ppd", PPD(p.model), "--system", system, "--connection", connection},
                                  "select dialog.panes 1\nselect dialog.panes 2\ncancel\n", true);
        size_t at = 0;
        for (const char *step : {"OxaPrologue (0)", "OxaInitialize (0)", "OxaOpen (", "OxaClose (0)", "OxaOpen (",
                                 "OxaClose (0)", "OxaTerminate (0)", "OxaPMRelease (0)", "OxaIUnknownRelease (0)"}) {
          at = r.out.find(step, at);
          ASSERT_NE(at, std::string::npos) << step << " missing or out of order\n" << r.Describe();
        }
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.Describe();
        EXPECT_EQ(r.status, 0) << r.Describe();
      }
    }
  }
}

/* A model the extension does not support: it does not initialize, the dialog
   goes on without its pane, and the run fails. */
TEST(Pdehost, AnUnsupportedPrinterGetsNoPane) {
  SKIP_WITHOUT_BUNDLE();
  PdehostSandbox box;
  PdehostResult r = box.Run({"--ppd", PPD("4860"), "--model", "Oxa 9999", "--queue", "Other"},
                            "expect dialog.panes items \"Copies & Pages\"\nexpect window \"Print\"\ncancel\n", true);
  EXPECT_EQ(r.status, 1) << r.Describe();
  EXPECT_NE(r.err.find("the dialog extension's Initialize failed (status 1)"), std::string::npos) << r.Describe();
  EXPECT_EQ(r.err.find("line "), std::string::npos) << r.Describe();
  EXPECT_NE(r.out.find("OxaTerminate (0)"), std::string::npos) << r.Describe();
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.Describe();
}

/* The tabs: booklet and custom media types only for four models, the
   destination only for network printers, and neither before 10.2. */
TEST(Pdehost, ShowsTheTabsOfThePrinterAndSystem) {
  SKIP_WITHOUT_BUNDLE();
  for (const Printer &p : kPrinters) {
    for (const char *system : {"10.1.5", "10.2.8"}) {
      for (const char *connection : {"lpd", "usb"}) {
        SCOPED_TRACE(std::string(p.model) + " " + system + " " + connection);
        bool ten2 = std::string(system) == "10.2.8";
        int tabs = 2 + (ten2 && p.bookletAndMediaTypes ? 1 : 0) + (ten2 && std::string(connection) == "lpd" ? 1 : 0);
        PdehostSandbox box;
        PdehostResult r = box.Run({"--ppd", PPD(p.model), "--system", system, "--connection", connection},
                                  "expect tabs visible yes\n"
                                  "expect tabs items " + std::to_string(tabs) + "\n"
                                  "select dialog.panes 1\n"
                                  "expect tabs visible no\n"
                                  "select dialog.panes 2\n"
                                  "expect tabs visible yes\n");
        EXPECT_EQ(r.status, 0) << r.Describe();
      }
    }
  }
}

/* A picture of each tab of each printer: the window's size, the same for
   every tab, not blank, and each tab drawn differently. After the script
   closed the dialog there is nothing to draw, and the run fails. */
TEST(Pdehost, RendersEveryTabOfEveryPrinter) {
  SKIP_WITHOUT_BUNDLE();
  for (const Printer &p : kPrinters) {
    int tabs = p.bookletAndMediaTypes ? 4 : 3;
    int width = 0, height = 0;
    std::vector<std::string> pictures;
    for (int tab = 1; tab <= tabs; ++tab) {
      SCOPED_TRACE(std::string(p.model) + " tab " + std::to_string(tab));
      PdehostSandbox box;
      PdehostResult r =
          box.Run({"--ppd", PPD(p.model), "--render", box.File("pane.png")}, "tab " + std::to_string(tab) + "\n");
      ASSERT_EQ(r.status, 0) << r.Describe();
      cairo_surface_t *image = cairo_image_surface_create_from_png(box.File("pane.png").c_str());
      ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
      cairo_surface_flush(image);
      int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
      if (tab == 1) {
        width = w;
        height = h;
      }
      EXPECT_EQ(w, width);
      EXPECT_EQ(h, height);
      EXPECT_GE(w, 400);
      EXPECT_GE(h, 245);
      const unsigned char *data = cairo_image_surface_get_data(image);
      int stride = cairo_image_surface_get_stride(image);
      uint32_t background;
      memcpy(&background, data, sizeof background);
      long drawn = 0;
      std::string pixels;
      for (int y = 0; y < h; ++y) {
        pixels.append(reinterpret_cast<const char *>(data + y * stride), 4 * w);
        for (int x = 0; x < w; ++x) {
          uint32_t pixel;
          memcpy(&pixel, data + y * stride + 4 * x, sizeof pixel);
          drawn += pixel != background;
        }
      }
      EXPECT_GT(drawn, static_cast<long>(w) * h / 20) << "the picture is nearly blank";
      for (const std::string &other : pictures) EXPECT_NE(pixels, other) << "two tabs drawn alike";
      pictures.push_back(pixels);
      cairo_surface_destroy(image);
    }
  }
  PdehostSandbox box;
  PdehostResult r =
      box.Run({"--ppd", PPD("4860"), "--connection", "usb", "--render", box.File("pane.png")}, "cancel\n");
  EXPECT_EQ(r.status, 1) << r.Describe();
  EXPECT_NE(r.err.find("the script closed the dialog"), std::string::npos) << r.Describe();
  EXPECT_FALSE(Exists(box.File("pane.png")));
}

/* After the script: the summary the dialog would show, and the pane's controls. */
TEST(Pdehost, WritesTheSummaryAndThePanesControls) {
  SKIP_WITHOUT_BUNDLE();
  PdehostSandbox box;
  PdehostResult r =
      box.Run({"--ppd", PPD("4860"), "--connection", "usb", "--summary", "--dump"}, "tab 1\nselect staple 2\n");
  EXPECT_EQ(r.status, 0) << r.Describe();
  const std::string summaryEnd = r.out.substr(0, r.out.find("userpane \"dialog.userpane\""));
  EXPECT_NE(summaryEnd.find("Staple: Top Left\n"), std::string::npos) << r.Describe();
  EXPECT_NE(r.out.find("\n  tabs \"tabs\""), std::string::npos) << r.Describe();
  EXPECT_NE(r.out.find("popup \"staple\" value=2"), std::string::npos) << r.Describe();
}

TEST(Pdehost, ReportsAFailedExpectWithItsLineAndExitStatus1) {
  SKIP_WITHOUT_BUNDLE();
  PdehostSandbox box;
  PdehostResult r = box.Run({"--ppd", PPD("4860")}, "expect window \"Print\"\n\nexpect dialog.panes value 1\n");
  EXPECT_EQ(r.status, 1) << r.Describe();
  EXPECT_NE(r.err.find("line 3: expect dialog.panes value 1: it is 2"), std::string::npos) << r.Describe();
  EXPECT_EQ(r.err.find("line 1:"), std::string::npos) << r.Describe();
}

/* The extension's Print hook finds the dialog's Print button: on Print (and
   only then) the stored settings turn collation off for the job. */
TEST(Pdehost, PrintWritesTheOptionsTheExtensionStored) {
  SKIP_WITHOUT_BUNDLE();
  PdehostSandbox box;
  const std::string options = box.File("options");
  PdehostResult r = box.Run({"--ppd", PPD("4860"), "--connection", "usb", "--options-out", options}, "print\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  std::string text = ReadFile(options);
  cups_option_t *parsed = nullptr;
  int count = cupsParseOptions(text.c_str(), 0, &parsed);
  EXPECT_STREQ(cupsGetOption("com.apple.print.PrintSettings.PMCopyCollate..b.", count, parsed), "FALSE") << text;
  EXPECT_STREQ(cupsGetOption("StapleLocation", count, parsed), "None") << text;
  cupsFreeOptions(count, parsed);

  r = box.Run({"--ppd", PPD("4860"), "--connection", "usb", "--options-out", box.File("preview-options")}, "preview\n");
  EXPECT_EQ(r.status, 0) << r.Describe();
  EXPECT_FALSE(Exists(box.File("preview-options")));
}

/* What the user chose comes back in the next dialog through the ticket file. */
TEST(Pdehost, KeepsTheTicketBetweenRuns) {
  SKIP_WITHOUT_BUNDLE();
  PdehostSandbox box;
  const std::string ticket = box.File("settings.ticket");
  PdehostResult r = box.Run({"--ppd", PPD("4860"), "--connection", "usb", "--ticket", ticket},
                            "expect staple value 1\nselect staple 2\nprint\n");
  ASSERT_EQ(r.status, 0) << r.Describe();
  ASSERT_TRUE(Exists(ticket));
  r = box.Run({"--ppd", PPD("4860"), "--connection", "usb", "--ticket", ticket}, "expect staple value 2\ncancel\n");
  EXPECT_EQ(r.status, 0) << r.Describe();
  r = box.Run({"--ppd", PPD("4860"), "--connection", "usb"}, "expect staple value 1\n");
  EXPECT_EQ(r.status, 0) << r.Describe();
}

/* With a CUPS server: the queue's PPD and device come from the server, and
   Print submits the job with the options the dialog made, which reach the
   printer's filter. */
TEST(Pdehost, SubmitsTheJobToTheCupsQueueWithTheDialogsOptions) {
  SKIP_WITHOUT_BUNDLE();
  PrivateCups cups;
  std::string why;
  if (!cups.Start(why)) GTEST_SKIP() << why;
  ASSERT_TRUE(cups.AddQueue("Oxa_4860", PPD("4860"), why)) << why;
  PdehostSandbox box;
  const std::string job = box.File("job.ps");
  std::ofstream(job) << "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
                        "/Helvetica findfont 24 scalefont setfont 72 720 moveto (Hello) show showpage\n%%EOF\n";
  const std::string options = box.File("options");
  /* Print on a network printer leaves the extension's side file for the filter. */
  const char *sideFile = "/tmp/destination.tmp";
  const bool sideFileBefore = Exists(sideFile);
  PdehostResult r = box.Run({"--cups", "--queue", "Oxa_4860", "--submit", job, "--options-out", options}, "print\n",
                            true, cups.server());
  EXPECT_NE(r.out.find("OxaInitialize (0)"), std::string::npos) << r.Describe();
  EXPECT_NE(r.out.find("request id is Oxa_4860-"), std::string::npos) << r.Describe();
  EXPECT_EQ(r.status, 0) << r.Describe();
  std::string written = ReadFile(options);
  ASSERT_FALSE(written.empty()) << r.Describe();
  std::string received = cups.WaitForFilterOptions(20);
  cups_option_t *parsed = nullptr;
  int count = cupsParseOptions(received.c_str(), 0, &parsed);
  EXPECT_STREQ(cupsGetOption("com.apple.print.PrintSettings.PMDestinationType..n.", count, parsed), "1") << received;
  EXPECT_NE(cupsGetOption("com.apple.print.PrintSettings.PMCopyCollate..b.", count, parsed), nullptr) << received;
  cupsFreeOptions(count, parsed);
  if (!sideFileBefore) remove(sideFile);
}

TEST(Pdehost, RefusesAQueueTheCupsServerDoesNotHave) {
  SKIP_WITHOUT_BUNDLE();
  PrivateCups cups;
  std::string why;
  if (!cups.Start(why)) GTEST_SKIP() << why;
  PdehostSandbox box;
  PdehostResult r = box.Run({"--cups", "--queue", "Nowhere"}, "", false, cups.server());
  EXPECT_EQ(r.status, 2) << r.Describe();
  EXPECT_NE(r.err.find("the CUPS server has no PPD for the queue Nowhere"), std::string::npos) << r.Describe();
}
