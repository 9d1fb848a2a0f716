// Checks the six models' PPD files: that CUPS accepts them, that they hold
// what the plug-in and the filter read, and that what CUPS writes from them
// into a job's setup is in the order the filter's booklet writer expects and
// is PostScript that Ghostscript runs.

#include <cups/cups.h>
#include <cups/ppd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Every ppd* function is deprecated in libcups 2.4 but is the PPD API there is.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace fs = std::filesystem;

namespace {

// Checks the six model PPDs with libcups and command-line tools. The generator script must
// reproduce the files, cupstestppd must pass them, and libcups's parse must show the expected
// keywords, choices, groups, sizes and constraints. cupsfilter output must also order the setup
// features as required and run under Ghostscript. kModels drives every per-model loop with each
// model's expected counts and limits. OpenPPD, RunCommand and TempDir are shared by the tests; PPD
// closes its file and TempDir deletes its tree when they go out of scope.
struct Model {
  const char *name;     // "4810"
  bool hasResolution;
  int staplePositions;  // portrait/landscape pairs after "None"
  int punchPositions;
  int outputBins;
  // The largest custom width and length in points, compared with libcups's custom_max and with the
  // raw Width parameter line.
  int maxCustomWidth;
  int maxCustomLength;
};

// Two families: 4810 to 4840 have three staple pairs, two punch pairs, three bins and an 842 by
// 1224 custom limit; 4850 and 4860 have five, four, five and 864 by 1296. 4830 and 4850 lack
// Resolution.
const Model kModels[] = {
  {"4810", true, 3, 2, 3, 842, 1224},  {"4820", true, 3, 2, 3, 842, 1224},
  {"4830", false, 3, 2, 3, 842, 1224}, {"4840", true, 3, 2, 3, 842, 1224},
  {"4850", false, 5, 4, 5, 864, 1296}, {"4860", true, 5, 4, 5, 864, 1296},
};

std::string PPDPath(const Model &model)
{
  return std::string(OXA_PPD_DIR) + "/Oxa" + model.name + ".ppd";
}

// Deleter that makes PPD close its file through ppdClose when the pointer goes out of scope.
struct PPDCloser {
  void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};
using PPD = std::unique_ptr<ppd_file_t, PPDCloser>;

// On failure, returns a null PPD and records the path with libcups's last error; callers then
// ASSERT on null.
PPD OpenPPD(const Model &model)
{
  PPD ppd(ppdOpenFile(PPDPath(model).c_str()));
  EXPECT_NE(ppd, nullptr) << PPDPath(model) << ": " << ppdErrorString(ppdLastError(nullptr));
  return ppd;
}

struct CommandResult {
  int status;  // exit status, -1 when the command did not exit normally
  std::string output;
};

// Runs a shell command and collects its standard output.
CommandResult RunCommand(const std::string &command)
{
  // status stays -1 when popen fails or the command does not exit normally; otherwise it holds
  // WEXITSTATUS. Output is read to end of file before pclose waits for the command.
  CommandResult result{-1, ""};
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, count);
  int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

// A private temporary directory, removed with its contents.
class TempDir {
public:
  TempDir()
  {
    std::string pattern = (fs::temp_directory_path() / "ppdstest.XXXXXX").string();
    // mkdtemp replaces XXXXXX in place, so the pattern becomes the created path. On failure path_
    // stays empty, which the tests assert against.
    if (mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
  }
  ~TempDir()
  {
    // Removal errors go to the error_code overload, so the destructor does not throw.
    std::error_code ignored;
    if (!path_.empty())
      fs::remove_all(path_, ignored);
  }
  const fs::path &path() const { return path_; }

private:
  fs::path path_;
};

std::string ReadFile(const fs::path &path)
{
  // Reads the whole file in binary. A missing file gives an empty string, so a comparison against
  // it fails rather than throws.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ChoiceNames(const ppd_option_t *option)
{
  std::vector<std::string> names;
  for (int i = 0; i < option->num_choices; i++)
    names.push_back(option->choices[i].choice);
  return names;
}

// The keywords of the "%%BeginFeature: *Keyword Choice" sections inside the setup.
std::vector<std::string> SetupFeatures(const std::string &job)
{
  std::vector<std::string> features;
  // Collects features only between %%BeginSetup and %%EndSetup; with no setup section nothing is
  // collected. The keyword ends at the next space, so "*Duplex DuplexTumble" gives "Duplex".
  size_t setup = job.find("\n%%BeginSetup");
  size_t end = job.find("\n%%EndSetup");
  const std::string marker = "\n%%BeginFeature: *";
  for (size_t at = job.find(marker, setup); setup != std::string::npos && at < end;
       at = job.find(marker, at + 1)) {
    size_t start = at + marker.size();
    features.push_back(job.substr(start, job.find(' ', start) - start));
  }
  return features;
}

// A two-page DSC job whose empty setup the CUPS filters fill with features. Each page shows a word
// that the Ghostscript check looks for.
const char kJob[] =
  "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n%%BeginProlog\n%%EndProlog\n"
  "%%BeginSetup\n%%EndSetup\n"
  "%%Page: 1 1\n/Times-Roman findfont 20 scalefont setfont 72 700 moveto (First) show showpage\n"
  "%%Page: 2 2\n/Times-Roman findfont 20 scalefont setfont 72 700 moveto (Second) show showpage\n"
  "%%Trailer\n%%EOF\n";

}  // namespace

TEST(PPDs, GeneratorReproducesTheCommittedFiles)
{
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // Runs the generator into a fresh directory and demands byte-identical files, so editing a
  // committed PPD without changing the generator fails here.
  CommandResult run = RunCommand("python3 " OXA_PPD_DIR "/generate " + dir.path().string() + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const Model &model : kModels) {
    std::string name = std::string("Oxa") + model.name + ".ppd";
    EXPECT_EQ(ReadFile(dir.path() / name), ReadFile(PPDPath(model))) << name << " differs from its generator";
  }
}

TEST(PPDs, PassCupstestppdWithTheFilterPresent)
{
  // cupstestppd looks for the *cupsFilter program under its root: give it one.
  TempDir root;
  ASSERT_FALSE(root.path().empty());
  fs::path filters = root.path() / "usr/lib/cups/filter";
  fs::create_directories(filters);
  // A stub shell script that exits 0, made executable with mode 0755, is enough for the filter
  // check.
  std::ofstream(filters / "deptfilter") << "#!/bin/sh\nexit 0\n";
  fs::permissions(filters / "deptfilter", fs::perms(0755));

  for (const Model &model : kModels) {
    // -W all turns every warning into a failure, so the status must be 0 and no FAIL may appear.
    CommandResult run = RunCommand("cupstestppd -W all -R " + root.path().string() + " " + PPDPath(model) + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(": PASS"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << run.output;
  }
}

TEST(PPDs, NameTheModelAndTheFilter)
{
  for (const Model &model : kModels) {
    PPD ppd = OpenPPD(model);
    ASSERT_NE(ppd, nullptr);
    EXPECT_STREQ(ppd->modelname, (std::string("Oxa ") + model.name).c_str());
    EXPECT_STREQ(ppd->manufacturer, "Oxa");
    ASSERT_EQ(ppd->num_filters, 1);
    // The single filter line maps CUPS PostScript, at cost 0, to deptfilter.
    EXPECT_STREQ(ppd->filters[0], "application/vnd.cups-postscript 0 deptfilter");
  }
}

TEST(PPDs, OfferTheMainKeywordsWithTheirDefaults)
{
  struct Keyword {
    const char *keyword;
    ppd_ui_t ui;
    const char *defaultChoice;
    std::vector<std::string> leadingChoices;  // the list starts with these
  };
  // Only the leading choices are fixed, since models may append more; bin counts are checked
  // separately against kModels.
  const Keyword keywords[] = {
    {"StapleLocation", PPD_UI_PICKONE, "None", {"None"}},
    {"Punch", PPD_UI_PICKONE, "None", {"None"}},
    {"OutputBin", PPD_UI_PICKONE, "Upper", {"Upper", "Lower", "FaceUp"}},
    {"Jog", PPD_UI_PICKONE, "None", {"None", "EndOfJob", "EndOfSet"}},
    {"OxaCollate", PPD_UI_BOOLEAN, "False", {"False", "True"}},
    {"MediaType", PPD_UI_PICKONE, "Plain", {"Plain", "Recycled", "Thick"}},
    {"OutputMode", PPD_UI_PICKONE, "Normal", {"Draft", "Normal", "Fine"}},
    {"HalfTone", PPD_UI_PICKONE, "Auto", {"Auto", "Smooth", "Detail"}},
    {"EdgeToEdge", PPD_UI_BOOLEAN, "False", {"False", "True"}},
    {"Duplex", PPD_UI_PICKONE, "None", {"None", "DuplexNoTumble", "DuplexTumble"}},
    {"PageSize", PPD_UI_PICKONE, "A4", {"A3", "A4"}},
    {"Finisher", PPD_UI_PICKONE, "Installed", {"NotInstalled", "Installed"}},
  };
  for (const Model &model : kModels) {
    PPD ppd = OpenPPD(model);
    ASSERT_NE(ppd, nullptr);
    for (const Keyword &k : keywords) {
      SCOPED_TRACE(std::string(model.name) + " " + k.keyword);
      ppd_option_t *option = ppdFindOption(ppd.get(), k.keyword);
      ASSERT_NE(option, nullptr);
      EXPECT_STREQ(option->keyword, k.keyword);  // the exact letter case the plug-in asks for
      EXPECT_EQ(option->ui, k.ui);
      EXPECT_STREQ(option->defchoice, k.defaultChoice);
      std::vector<std::string> names = ChoiceNames(option);
      ASSERT_GE(names.size(), k.leadingChoices.size());
      EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + k.leadingChoices.size()), k.leadingChoices);
      // A translation equal to the keyword would mean the PPD gives none.
      EXPECT_STRNE(option->text, option->keyword) << "no translation";
    }
    EXPECT_EQ(ppdFindOption(ppd.get(), "OutputBin")->num_choices, model.outputBins);
    EXPECT_GE(ppdFindOption(ppd.get(), "MediaType")->num_choices, 4);
    EXPECT_STREQ(ppdFindChoice(ppdFindOption(ppd.get(), "MediaType"), "Plain")->text, "Plain");

    ppd_option_t *resolution = ppdFindOption(ppd.get(), "Resolution");
    EXPECT_EQ(resolution != nullptr, model.hasResolution) << model.name;
    if (resolution != nullptr) {
      EXPECT_EQ(ChoiceNames(resolution), (std::vector<std::string>{"600dpi", "1200dpi"}));
      EXPECT_STREQ(resolution->defchoice, "600dpi");
    }
  }
}

TEST(PPDs, ListStapleAndPunchAsNoneThenPortraitLandscapePairs)
{
  for (const Model &model : kModels) {
    PPD ppd = OpenPPD(model);
    ASSERT_NE(ppd, nullptr);
    for (auto [keyword, pairs] : {std::pair{"StapleLocation", model.staplePositions},
                                  std::pair{"Punch", model.punchPositions}}) {
      SCOPED_TRACE(std::string(model.name) + " " + keyword);
      ppd_option_t *option = ppdFindOption(ppd.get(), keyword);
      ASSERT_NE(option, nullptr);
      // None plus a portrait and a landscape choice per position; for example, five staple pairs
      // give 11 choices.
      ASSERT_EQ(option->num_choices, 1 + 2 * pairs);
      EXPECT_STREQ(option->choices[0].choice, "None");
      for (int i = 1; i < option->num_choices; i += 2) {
        std::string portrait = option->choices[i].choice;
        std::string landscape = option->choices[i + 1].choice;
        ASSERT_TRUE(portrait.ends_with("Portrait")) << portrait;
        // The landscape name is the portrait name with its 8-letter Portrait suffix replaced.
        EXPECT_EQ(landscape, portrait.substr(0, portrait.size() - 8) + "Landscape");
      }
    }
  }
}

TEST(PPDs, TranslateTheTwoOptionGroups)
{
  for (const Model &model : kModels) {
    PPD ppd = OpenPPD(model);
    ASSERT_NE(ppd, nullptr);
    for (auto [keyword, group, text] : {std::tuple{"StapleLocation", "Finishing", "Finishing Options"},
                                        std::tuple{"MediaType", "Quality", "Paper and Quality"},
                                        std::tuple{"Finisher", "InstallableOptions", "Installable Options"}}) {
      SCOPED_TRACE(std::string(model.name) + " " + keyword);
      const ppd_group_t *found = nullptr;
      // Scans the groups until the first one holding the keyword is found.
      for (int g = 0; g < ppd->num_groups && found == nullptr; g++)
        for (int o = 0; o < ppd->groups[g].num_options; o++)
          if (std::string(ppd->groups[g].options[o].keyword) == keyword)
            found = &ppd->groups[g];
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found->name, group);
      EXPECT_STREQ(found->text, text);
    }
  }
}

TEST(PPDs, HoldTheBookletSheetSizesAndACustomRange)
{
  struct Size { const char *name; float width, length; };
  const Size sizes[] = {
    {"A3", 842, 1191}, {"A4", 595, 842}, {"A5", 420, 595}, {"B4", 729, 1032}, {"B5", 516, 729},
    {"Letter", 612, 792}, {"elevenbyseventeen", 792, 1224}, {"210x340", 595, 964},
  };
  for (const Model &model : kModels) {
    PPD ppd = OpenPPD(model);
    ASSERT_NE(ppd, nullptr);
    for (const Size &s : sizes) {
      SCOPED_TRACE(std::string(model.name) + " " + s.name);
      ppd_size_t *size = ppdPageSize(ppd.get(), s.name);
      ASSERT_NE(size, nullptr);
      EXPECT_EQ(size->width, s.width);
      EXPECT_EQ(size->length, s.length);
      // Every size has a 12-point imageable margin on the left and at the top.
      EXPECT_EQ(size->left, 12);  // the ImageableArea is there for every size
      EXPECT_EQ(size->top, s.length - 12);
      EXPECT_NE(ppdFindChoice(ppdFindOption(ppd.get(), "PageRegion"), s.name), nullptr);
    }
    // Index 0 of custom_min and custom_max is the width and index 1 the length.
    EXPECT_TRUE(ppd->variable_sizes);
    EXPECT_EQ(ppd->custom_min[0], 288);
    EXPECT_EQ(ppd->custom_max[0], model.maxCustomWidth);
    EXPECT_EQ(ppd->custom_min[1], 420);
    EXPECT_EQ(ppd->custom_max[1], model.maxCustomLength);
    ppd_attr_t *width = ppdFindAttr(ppd.get(), "ParamCustomPageSize", "Width");
    ASSERT_NE(width, nullptr);
    // The raw Width line reads: order 1, unit, minimum, maximum.
    EXPECT_EQ(std::string(width->value), "1 points 288 " + std::to_string(model.maxCustomWidth));
  }
}

TEST(PPDs, ForbidStapleAndPunchWithoutTheFinisher)
{
  for (const Model &model : kModels) {
    PPD ppd = OpenPPD(model);
    ASSERT_NE(ppd, nullptr);
    // Marks the defaults first, so nothing conflicts at the start. Each pass then marks one
    // Finisher choice and checks every staple and punch choice against it.
    ppdMarkDefaults(ppd.get());
    EXPECT_EQ(ppdConflicts(ppd.get()), 0) << "the defaults conflict";
    for (const char *installed : {"Installed", "NotInstalled"}) {
      ppdMarkOption(ppd.get(), "Finisher", installed);
      bool forbidding = std::string(installed) == "NotInstalled";
      for (const char *keyword : {"StapleLocation", "Punch"}) {
        ppd_option_t *option = ppdFindOption(ppd.get(), keyword);
        ASSERT_NE(option, nullptr);
        for (int i = 0; i < option->num_choices; i++) {
          const char *choice = option->choices[i].choice;
          bool expected = forbidding && std::string(choice) != "None";
          // With NotInstalled marked, every choice except None must conflict; with Installed, none
          // may.
          EXPECT_EQ(ppdInstallableConflict(ppd.get(), keyword, choice) != 0, expected)
            << model.name << " " << installed << " " << keyword << " " << choice;
        }
      }
      // Other options stay free.
      EXPECT_EQ(ppdInstallableConflict(ppd.get(), "MediaType", "Thick"), 0);
    }
  }
}

TEST(PPDs, SetupHoldsAnotherFeatureFirstThenDuplexAndMediaTypeBeforePageSize)
{
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() / "job.ps") << kJob;
  // CUPS's own pstops writes the features; the options replace some defaults.
  for (const char *options : {"", "-o Duplex=DuplexTumble -o MediaType=Thick -o PageSize=Letter -o StapleLocation=TopLeftPortrait"}) {
    for (const Model &model : kModels) {
      SCOPED_TRACE(std::string(model.name) + " " + options);
      fs::path out = dir.path() / (std::string("out") + model.name + ".ps");
      CommandResult run = RunCommand("/usr/sbin/cupsfilter -p " + PPDPath(model) + " -m application/vnd.cups-postscript " + options +
                              " " + (dir.path() / "job.ps").string() + " 2>/dev/null >" + out.string());
      ASSERT_EQ(run.status, 0);
      std::string job = ReadFile(out);
      std::vector<std::string> features = SetupFeatures(job);
      auto position = [&](const std::string &keyword) {
        return std::find(features.begin(), features.end(), keyword) - features.begin();
      };
      // position yields features.size() for a missing keyword, so a missing one sorts last.
      // Requiring 0 < position also means some other feature must come first.
      ASSERT_GE(features.size(), 2u);
      for (const char *keyword : {"Duplex", "MediaType", "PageSize"})
        EXPECT_LT(0, position(keyword)) << keyword << " is not in the setup after another feature";
      EXPECT_LT(position("Duplex"), position("PageSize"));
      EXPECT_LT(position("MediaType"), position("PageSize"));
      EXPECT_LT(position("PageSize"), position("StapleLocation"));
      if (*options != '\0') {
        // With the overrides set, the exact DuplexTumble invocation and the Letter feature header
        // must appear.
        EXPECT_NE(job.find("%%BeginFeature: *Duplex DuplexTumble\n<< /Duplex true /Tumble true >> setpagedevice\n"),
                  std::string::npos);
        EXPECT_NE(job.find("%%BeginFeature: *PageSize Letter\n"), std::string::npos);
      }

      // What a printer would print: Ghostscript runs the job with all its features.
      CommandResult text = RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " + out.string() +
                               " 2>&1");
      EXPECT_EQ(text.status, 0) << text.output;
      EXPECT_NE(text.output.find("First"), std::string::npos) << text.output;
      EXPECT_NE(text.output.find("Second"), std::string::npos) << text.output;
      EXPECT_EQ(text.output.find("Error"), std::string::npos) << text.output;
    }
  }
}

TEST(PPDs, GhostscriptRunsEveryChoiceAndTheCustomSize)
{
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  for (const Model &model : kModels) {
    PPD ppd = OpenPPD(model);
    ASSERT_NE(ppd, nullptr);
    // Each invocation runs in its own stopped context; a failing one prints its name.
    std::string program = "%!PS\n";
    int count = 0;
    for (int g = 0; g < ppd->num_groups; g++)
      for (int o = 0; o < ppd->groups[g].num_options; o++) {
        const ppd_option_t &option = ppd->groups[g].options[o];
        for (int c = 0; c < option.num_choices; c++) {
          const ppd_choice_t &choice = option.choices[c];
          if (std::string(choice.choice) == "Custom")
            continue;  // libcups's custom size entry: run below with its parameters
          std::string code = choice.code != nullptr ? choice.code : "";
          ASSERT_EQ(code.find('%'), std::string::npos) << option.keyword << " " << choice.choice;
          program += "{ " + code + "\n} stopped { (FAILED " + option.keyword + " " +
                     choice.choice + ") = } if\n";
          count++;
        }
      }
    ppd_coption_t *custom = ppdFindCustomOption(ppd.get(), "PageSize");
    ASSERT_NE(custom, nullptr);
    ppd_attr_t *code = ppdFindAttr(ppd.get(), "CustomPageSize", "True");
    ASSERT_NE(code, nullptr);
    // The CustomPageSize code takes width, height, two offsets and orientation from the stack, so
    // 500 1000 0 0 0 asks for 500 by 1000. The last line reads that size back from the page
    // device.
    program += std::string("{ 500 1000 0 0 0 ") + code->value + "\n} stopped { (FAILED custom) = } if\n"
               "currentpagedevice /PageSize get aload pop exch (custom ) print == ==\n";
    fs::path file = dir.path() / (std::string("choices") + model.name + ".ps");
    std::ofstream(file) << program;
    // The nullpage device renders nothing, so the output holds only what the program prints.
    CommandResult run = RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + file.string() + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "custom 500\n1000\n") << model.name;
    // More than 40 choices must have run, so a walk over empty or missing groups cannot pass.
    EXPECT_GT(count, 40);
  }
}
