// The compiled-PPD library on the project's PPDs and on a small fixture:
// every operation, forbidden choices, the binary paper values, failures.

#include <PPDLib/PPDLib.h>
#include <PrintCore/OxaPrintTickets.h>
#include <CoreFoundation/OxaCFTesting.h>

#include "PPDModel.h"

#include <cups/ppd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // libcups's PPD API, for cross-checks

namespace fs = std::filesystem;

namespace {

// Exercises the compiled-PPD library end to end: each test builds a printer info ticket with
// PrinterInfo, opens the PPD it names through Compiled, then queries main keywords, options,
// headers, aliases and invocation strings by index. Main indexes from ppdGetMainIndex feed the
// per-keyword calls, and option indexes from ppdGetIndUIOption feed the string, alias and
// invocation calls, so every lookup rests on a successful open. Answers are cross-checked against
// libcups's own parse of the same files, against fixed paper sizes, and against edited copies of
// the fixture. Failure paths check the status codes and that a failed open leaves no context.
const std::string kPPDDir = OXA_PPD_DIR;
const std::string kFixture = std::string(OXA_FIXTURE_DIR) + "/test.ppd";

// Builds a model's PPD path inside kPPDDir; for example, model "4860" gives kPPDDir +
// "/Oxa4860.ppd".
std::string ModelPPD(const std::string &model) { return kPPDDir + "/Oxa" + model + ".ppd"; }

using PString = std::array<unsigned char, 256>;

// Packs text into a Pascal string: byte 0 holds the length, the text follows, and the rest of the
// 256 bytes stay zero. "Punch" gives {5,'P','u','n','c','h',0,...}. The length fits in one byte,
// so callers pass only short keywords.
PString P(const std::string &text)
{
  PString out{};
  out[0] = static_cast<unsigned char>(text.size());
  std::copy(text.begin(), text.end(), out.begin() + 1);
  return out;
}

// Reverses P: reads the length from byte 0 and returns that many bytes after it, with no
// terminating zero needed.
std::string Text(const unsigned char *pascal) { return std::string(reinterpret_cast<const char *>(pascal + 1), pascal[0]); }

// A printer info ticket naming a PPD path, with installed options when given.
class PrinterInfo {
 public:
  // Creates the ticket, then sets the printer info only for a non-empty path, so an empty path
  // yields a ticket with no compiled PPD item. Installed options become a dictionary of CFStrings
  // stored under kPPDInstalledOptionsKey. Failures are recorded with EXPECT so that construction
  // still completes.
  explicit PrinterInfo(const std::string &ppdPath, const std::map<std::string, std::string> &installed = {})
  {
    EXPECT_EQ(PMTicketCreate(kCFAllocatorDefault, CFSTR(kPMPrinterInfoTicket), &ticket_), noErr);
    if (!ppdPath.empty()) {
      EXPECT_EQ(OxaSetPrinterInfo(ticket_, "Oxa 4860", "Oxa_4860", ppdPath.c_str()), noErr);
    }
    if (!installed.empty()) {
      CFMutableDictionaryRef options = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks);
      for (const auto &[keyword, choice] : installed) {
        CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, keyword.c_str(), kCFStringEncodingUTF8);
        CFStringRef value = CFStringCreateWithCString(kCFAllocatorDefault, choice.c_str(), kCFStringEncodingUTF8);
        // The dictionary retains key and value through its CF type callbacks, so the local
        // references are released right after.
        CFDictionarySetValue(options, key, value);
        CFRelease(key);
        CFRelease(value);
      }
      EXPECT_EQ(PMTicketSetCFDictionary(ticket_, CFSTR(kPMPrintingManagerClientID), CFSTR(kPPDInstalledOptionsKey),
                                        options, true),
                noErr);
      CFRelease(options);
    }
  }
  ~PrinterInfo() { PMTicketRelease(ticket_); }
  PMTicketRef get() const { return ticket_; }

 private:
  // Owned ticket, released when the PrinterInfo goes out of scope.
  PMTicketRef ticket_ = 0;
};

// A compiled PPD opened from a printer info ticket, closed at the end.
class Compiled {
 public:
  // Opens the compiled PPD named by the ticket and keeps the status for the tests. A failed open
  // is expected to set context_ to null.
  explicit Compiled(const PrinterInfo &info)
  {
    status_ = ppdOpenCompiledPPDFromTicket(info.get(), &context_, &spec_);
  }
  // Closes only a context the open left non-null. The tests also check that get() is null after a
  // failed open, which shows whether the open cleared the sentinel.
  ~Compiled()
  {
    if (context_ != nullptr) {
      EXPECT_EQ(ppdCloseCompiledPPDFromTicket(context_, &spec_), noErr);
    }
  }
  PPDContext get() const { return context_; }
  OSStatus status() const { return status_; }
  const FSSpec &spec() const { return spec_; }

  // Looks up a main keyword by its exact Pascal string. The result is 0 when the keyword is
  // absent, as the refusal tests show.
  Mindex Main(const std::string &keyword) const { return ppdGetMainIndex(context_, P(keyword).data()); }

  // The option keywords of a main keyword, in position order.
  std::vector<std::string> OptionStrings(Mindex main) const
  {
    std::vector<std::string> names;
    // Walks positions 0 to ppdCountUIOptions - 1. For each position it takes the option's index
    // and then the keyword that index names.
    for (SInt16 i = 0; i < ppdCountUIOptions(context_, main); i++) {
      xUIOption option{};
      // Only version 1 is accepted; version 2 is refused in RefusesUnusableIndexesAndArguments.
      option.version = 1;
      EXPECT_TRUE(ppdGetIndUIOption(context_, main, i, &option));
      Str255 name;
      EXPECT_TRUE(ppdGetOptionString(context_, option.optionKeyIndex, name));
      names.push_back(Text(name));
    }
    return names;
  }

  // Returns the option at a position, with version set to 1. A refused position is reported with
  // its number and leaves the option zeroed.
  xUIOption Option(Mindex main, SInt16 position) const
  {
    xUIOption option{};
    option.version = 1;
    EXPECT_TRUE(ppdGetIndUIOption(context_, main, position, &option)) << position;
    return option;
  }

  // Matches keywords in position order, then fetches the option at the matching position for its
  // index. An unknown keyword records a failure and returns 0, which ppdGetOptionString and
  // ppdGetInvocationString both refuse.
  Oindex OptionIndex(Mindex main, const std::string &keyword) const
  {
    std::vector<std::string> names = OptionStrings(main);
    for (size_t i = 0; i < names.size(); i++)
      if (names[i] == keyword)
        return Option(main, static_cast<SInt16>(i)).optionKeyIndex;
    ADD_FAILURE() << "no option " << keyword;
    return 0;
  }

  // Returns the invocation with its length byte included, so a code "abc" comes back as "\x03abc".
  // When a failure status is expected, the buffer is not read and the result is empty. The
  // 256-byte buffer holds at most a 255-byte code plus its length byte.
  std::string Invocation(Mindex main, Oindex option, OSStatus expected = noErr) const
  {
    UInt8 buffer[256];
    EXPECT_EQ(ppdGetInvocationString(context_, main, option, buffer, sizeof buffer), expected);
    return expected == noErr ? std::string(reinterpret_cast<char *>(buffer), buffer[0] + 1) : "";
  }

 private:
  PPDContext context_ = reinterpret_cast<PPDContext>(1);  // must be cleared by the open
  FSSpec spec_{};
  // Starts at 1, a status no test expects, so an open that never set it fails every status check.
  OSStatus status_ = 1;
};

// The whole points of the number-th 16.16 value in an invocation.
int WholePoints(const std::string &value, int number)
{
  // Each 16.16 value takes four bytes after the length byte, so the number-th one starts at 1 + 4
  // * number. Its first two bytes, read big-endian, are the integer part; for example, number 2
  // reads bytes 9 and 10. The fraction bytes are ignored.
  size_t at = 1 + 4 * number;
  return (static_cast<unsigned char>(value[at]) << 8) | static_cast<unsigned char>(value[at + 1]);
}

// Builds a string from byte values so that expected invocations containing zero bytes can be
// written out. Each int is narrowed to a char.
std::string Bytes(std::initializer_list<int> bytes)
{
  std::string out;
  for (int b : bytes)
    out.push_back(static_cast<char>(b));
  return out;
}

}  // namespace

TEST(PPDLib, OpensTheCompiledPPDThatThePrinterInfoTicketNames)
{
  // Counts live CF objects before and after the scoped open and close, so any object the library
  // or the ticket helpers leave unreleased shows up as a difference.
  CFIndex liveBefore = OxaCFLiveObjectCount();
  {
    PrinterInfo info(ModelPPD("4860"));
    Compiled ppd(info);
    ASSERT_EQ(ppd.status(), noErr);
    ASSERT_NE(ppd.get(), nullptr);
    // The FSSpec carries only the file name as a Pascal string, without its directory.
    EXPECT_EQ(Text(ppd.spec().name), "Oxa4860.ppd");
    EXPECT_NE(ppd.Main("StapleLocation"), 0);
  }
  EXPECT_EQ(OxaCFLiveObjectCount(), liveBefore) << "objects left behind by open and close";
}

TEST(PPDLib, OpenReportsWhyAndLeavesNoContext)
{
  // A text file that exists but does not parse, for the kPPDFormatErr case.
  fs::path notPPD = fs::temp_directory_path() / "ppdlibtest-not-a-ppd.txt";
  std::ofstream(notPPD) << "This is no PPD.\n";
  struct Case {
    const char *what;
    std::string path;  // empty: the ticket has no compiled PPD item
    OSStatus status;
  };
  // The three cases test, in turn, a missing ticket item, a failed file lookup and a failed parse.
  // Each one must also leave the context null.
  const Case cases[] = {
    {"no compiled PPD item", "", kPMKeyNotFound},
    {"missing file", "/nonexistent/Oxa4860.ppd", fnfErr},
    {"not a PPD", notPPD.string(), kPPDFormatErr},
  };
  for (const Case &c : cases) {
    PrinterInfo info(c.path);
    Compiled ppd(info);
    EXPECT_EQ(ppd.status(), c.status) << c.what;
    EXPECT_EQ(ppd.get(), nullptr) << c.what;
  }
  fs::remove(notPPD);

  // An item that is no string, a dead ticket and no out pointer.
  PrinterInfo info("");
  // Stores a CFNumber where the PPD path string belongs, so the open meets an item of the wrong
  // type and must answer paramErr.
  SInt32 value = 42;
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
  ASSERT_EQ(PMTicketSetItem(info.get(), CFSTR(kPMPrintingManagerClientID), CFSTR(kPMCompiledPPDKey), number, false),
            noErr);
  CFRelease(number);
  EXPECT_EQ(Compiled(info).status(), paramErr);
  PPDContext context = nullptr;
  // A null ticket gives kPMInvalidTicket and must leave the caller's context at null.
  EXPECT_EQ(ppdOpenCompiledPPDFromTicket(0, &context, nullptr), kPMInvalidTicket);
  EXPECT_EQ(context, nullptr);
  // A null context pointer on open, and a null context on close, are both refused with paramErr.
  EXPECT_EQ(ppdOpenCompiledPPDFromTicket(info.get(), nullptr, nullptr), paramErr);
  EXPECT_EQ(ppdCloseCompiledPPDFromTicket(nullptr, nullptr), paramErr);
}

// Every UI keyword of every model, checked against libcups's own reading.
TEST(PPDLib, AnswersEveryKeywordOfTheModelsAsTheirPPDsSayIt)
{
  // For each model, libcups parses the same file, and every option of every group is compared with
  // the compiled answers. The comparison covers keyword, translation, choice count, pick type,
  // default, group text, and each choice's keyword, translation, flags and code.
  for (const char *model : {"4810", "4820", "4830", "4840", "4850", "4860"}) {
    SCOPED_TRACE(model);
    PrinterInfo info(ModelPPD(model));
    Compiled ppd(info);
    ASSERT_EQ(ppd.status(), noErr);
    ppd_file_t *reference = ppdOpenFile(ModelPPD(model).c_str());
    ASSERT_NE(reference, nullptr);
    for (int g = 0; g < reference->num_groups; g++) {
      const ppd_group_t &group = reference->groups[g];
      for (int o = 0; o < group.num_options; o++) {
        const ppd_option_t &option = group.options[o];
        SCOPED_TRACE(option.keyword);
        Mindex main = ppd.Main(option.keyword);
        ASSERT_NE(main, 0);
        EXPECT_EQ(ppdGetUIKeyType(ppd.get(), main), kPPDUIKeyType);
        EXPECT_EQ(ppdCountUIOptions(ppd.get(), main), option.num_choices);
        Str255 text;
        ASSERT_TRUE(ppdGetMainString(ppd.get(), main, text));
        EXPECT_EQ(Text(text), option.keyword);
        ASSERT_TRUE(ppdGetMainAlias(ppd.get(), main, text));
        EXPECT_EQ(Text(text), option.text);
        xUIHeader header{};
        ASSERT_TRUE(ppdGetUIHeader(ppd.get(), main, &header));
        EXPECT_EQ(header.mainKeyIndex, main);
        EXPECT_EQ(header.numOptions, option.num_choices);
        // Every non-boolean option must report PickOne, so a PickMany option in a model PPD would
        // fail here.
        EXPECT_EQ(header.pickConstraint, option.ui == PPD_UI_BOOLEAN ? kPPDPickBoolean : kPPDPickOne);
        ASSERT_TRUE(ppdGetOptionString(ppd.get(), header.defaultOption, text));
        EXPECT_EQ(Text(text), option.defchoice);
        ASSERT_TRUE(ppdGetGroupAlias(ppd.get(), header.groupKeyIndex, text));
        EXPECT_EQ(Text(text), group.text);
        for (int c = 0; c < option.num_choices; c++) {
          xUIOption entry = ppd.Option(main, static_cast<SInt16>(c));
          ASSERT_TRUE(ppdGetOptionString(ppd.get(), entry.optionKeyIndex, text));
          EXPECT_EQ(Text(text), option.choices[c].choice);
          ASSERT_TRUE(ppdGetOptionAlias(ppd.get(), main, entry.optionKeyIndex, text));
          EXPECT_EQ(Text(text), option.choices[c].text);
          // The ticket carries no installed options, so the models' default Finisher state must
          // leave every choice allowed.
          EXPECT_FALSE(entry.forbidden) << option.choices[c].choice;
          // chosen is set on the PPD's default choice and on no other choice.
          EXPECT_EQ(entry.chosen != 0, std::string(option.choices[c].choice) == option.defchoice);
          // Custom is skipped. Every other invocation must equal the choice's code with its length
          // as one byte in front.
          if (std::string(option.choices[c].choice) != "Custom") {
            EXPECT_EQ(ppd.Invocation(main, entry.optionKeyIndex),
                      std::string(1, static_cast<char>(std::strlen(option.choices[c].code))) + option.choices[c].code);
          }
        }
      }
    }
    ppdClose(reference);
    // The compiled PPD must lack Resolution exactly for 4830 and 4850, the models whose files have
    // none.
    bool hasResolution = std::string(model) != "4830" && std::string(model) != "4850";
    EXPECT_EQ(ppd.Main("Resolution") != 0, hasResolution);
    // The two tabs' titles come from the groups of these keywords.
    for (auto [keyword, title] : {std::pair{"StapleLocation", "Finishing Options"}, std::pair{"MediaType", "Paper and Quality"}}) {
      xUIHeader header{};
      Str255 text;
      ASSERT_TRUE(ppdGetUIHeader(ppd.get(), ppd.Main(keyword), &header));
      ASSERT_TRUE(ppdGetGroupAlias(ppd.get(), header.groupKeyIndex, text));
      EXPECT_EQ(Text(text), title);
    }
  }
}

TEST(PPDLib, GivesPaperDimensionsAndTheCustomRangeInWholePoints)
{
  PrinterInfo info(ModelPPD("4860"));
  Compiled ppd(info);
  ASSERT_EQ(ppd.status(), noErr);

  // PaperDimension is read as a UI keyword with binary invocations: a length byte of 8, then width
  // and height as two 16.16 values.
  Mindex papers = ppd.Main("PaperDimension");
  ASSERT_NE(papers, 0);
  EXPECT_EQ(ppdGetUIKeyType(ppd.get(), papers), kPPDUIKeyType);
  struct Paper { const char *name; int width, height; };
  // Listed in the PPD's order, so entry i is compared with position i; only the whole points are
  // checked.
  const Paper expected[] = {{"A3", 842, 1191}, {"A4", 595, 842}, {"A5", 420, 595}, {"B4", 729, 1032},
                            {"B5", 516, 729}, {"Letter", 612, 792}, {"Legal", 612, 1008},
                            {"elevenbyseventeen", 792, 1224}, {"210x340", 595, 964}};
  ASSERT_EQ(ppd.OptionStrings(papers).size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); i++) {
    SCOPED_TRACE(expected[i].name);
    xUIOption option = ppd.Option(papers, static_cast<SInt16>(i));
    Str255 name;
    ASSERT_TRUE(ppdGetOptionString(ppd.get(), option.optionKeyIndex, name));
    EXPECT_EQ(Text(name), expected[i].name);
    std::string value = ppd.Invocation(papers, option.optionKeyIndex);
    // Nine bytes: the length byte plus two 4-byte values.
    ASSERT_EQ(value.size(), 9u);
    EXPECT_EQ(value[0], 8);
    EXPECT_EQ(WholePoints(value, 0), expected[i].width);
    EXPECT_EQ(WholePoints(value, 1), expected[i].height);
  }
  xUIHeader header{};
  Str255 text;
  ASSERT_TRUE(ppdGetUIHeader(ppd.get(), papers, &header));
  ASSERT_TRUE(ppdGetOptionString(ppd.get(), header.defaultOption, text));
  EXPECT_EQ(Text(text), "A4");
  // PaperDimension belongs to no group, so its group index is 0, the index ppdGetGroupAlias
  // refuses.
  EXPECT_EQ(header.groupKeyIndex, 0);

  // ParamCustomPageSize exposes its five parameters as options. Each one has a 17-byte invocation:
  // a length byte and four 16.16 values.
  Mindex custom = ppd.Main("ParamCustomPageSize");
  ASSERT_NE(custom, 0);
  EXPECT_EQ(ppdGetUIKeyType(ppd.get(), custom), kPPDUIKeyType);
  EXPECT_EQ(ppd.OptionStrings(custom),
            (std::vector<std::string>{"Width", "Height", "WidthOffset", "HeightOffset", "Orientation"}));
  std::string width = ppd.Invocation(custom, ppd.Option(custom, 0).optionKeyIndex);
  std::string height = ppd.Invocation(custom, ppd.Option(custom, 1).optionKeyIndex);
  ASSERT_EQ(width.size(), 17u);
  // Width's four values follow its ParamCustomPageSize line: parameter order 1, a unit code, then
  // the range 288 to 864. Height's range below is 420 to 1296.
  EXPECT_EQ(WholePoints(width, 0), 1);
  EXPECT_EQ(WholePoints(width, 1), 1);  // points
  EXPECT_EQ(WholePoints(width, 2), 288);
  EXPECT_EQ(WholePoints(width, 3), 864);
  ASSERT_EQ(height.size(), 17u);
  EXPECT_EQ(WholePoints(height, 2), 420);
  EXPECT_EQ(WholePoints(height, 3), 1296);
}

TEST(PPDLib, InstalledOptionsDecideWhichChoicesAreForbidden)
{
  // Which options of a keyword come back forbidden, by option keyword.
  auto forbidden = [](const Compiled &ppd, const char *keyword) {
    // Pairs OptionStrings with Option by position, since both walk the same order, and keeps the
    // keywords marked forbidden.
    std::vector<std::string> names;
    Mindex main = ppd.Main(keyword);
    std::vector<std::string> options = ppd.OptionStrings(main);
    for (size_t i = 0; i < options.size(); i++)
      if (ppd.Option(main, static_cast<SInt16>(i)).forbidden)
        names.push_back(options[i]);
    return names;
  };

  // With Finisher set to NotInstalled, every staple and punch choice except the first must be
  // forbidden, and MediaType must be left alone.
  PrinterInfo without(ModelPPD("4810"), {{"Finisher", "NotInstalled"}});
  Compiled ppd(without);
  ASSERT_EQ(ppd.status(), noErr);
  EXPECT_EQ(forbidden(ppd, "StapleLocation"),
            (std::vector<std::string>{"TopLeftPortrait", "TopLeftLandscape", "TopRightPortrait", "TopRightLandscape",
                                      "DualLeftPortrait", "DualLeftLandscape"}));
  EXPECT_EQ(forbidden(ppd, "Punch"), (std::vector<std::string>{"TwoHoleLeftPortrait", "TwoHoleLeftLandscape",
                                                               "TwoHoleTopPortrait", "TwoHoleTopLandscape"}));
  EXPECT_TRUE(forbidden(ppd, "MediaType").empty());
  // The installed choice also becomes the chosen one of Finisher; position 0 is NotInstalled.
  Mindex finisher = ppd.Main("Finisher");
  EXPECT_TRUE(ppd.Option(finisher, 0).chosen);  // NotInstalled
  EXPECT_FALSE(ppd.Option(finisher, 1).chosen);

  // Applying another printer's options replaces the earlier ones; keywords
  // outside InstallableOptions and unknown choices change nothing.
  PrinterInfo with(ModelPPD("4810"), {{"MediaType", "Thick"}, {"Punch", "TwoHoleTopPortrait"}});
  // The new ticket names no Finisher, so Finisher returns to its default at position 1 and the
  // staple and punch constraints lift. MediaType keeps its default despite the Thick entry.
  EXPECT_EQ(setInstallableOptions(ppd.get(), with.get()), noErr);
  EXPECT_TRUE(forbidden(ppd, "StapleLocation").empty());
  EXPECT_TRUE(forbidden(ppd, "Punch").empty());
  EXPECT_TRUE(ppd.Option(ppd.Main("MediaType"), 0).chosen);  // Plain, the default
  EXPECT_TRUE(ppd.Option(finisher, 1).chosen);

  // An unknown Finisher choice is ignored, so the default holds and nothing is forbidden.
  PrinterInfo bogus(ModelPPD("4810"), {{"Finisher", "Bogus"}});
  EXPECT_EQ(setInstallableOptions(ppd.get(), bogus.get()), noErr);
  EXPECT_TRUE(forbidden(ppd, "StapleLocation").empty());

  // Without the ticket item the PPD's defaults hold: the fixture's third tray is absent.
  PrinterInfo fixture(kFixture);
  Compiled test(fixture);
  ASSERT_EQ(test.status(), noErr);
  EXPECT_EQ(forbidden(test, "InputSlot"), std::vector<std::string>{"Tray3"});
  // Re-applying options on the already-open context with Tray3 set to True frees the slot without
  // reopening.
  PrinterInfo tray(kFixture, {{"Tray3", "True"}});
  EXPECT_EQ(setInstallableOptions(test.get(), tray.get()), noErr);
  EXPECT_TRUE(forbidden(test, "InputSlot").empty());
  // A null context is refused with paramErr.
  EXPECT_EQ(setInstallableOptions(nullptr, tray.get()), paramErr);

  // An item that is no dictionary: the open still works, with the defaults.
  PrinterInfo unusable(kFixture);
  // A plain string where the dictionary belongs makes setInstallableOptions report
  // kPMUnknownDataType. The earlier Tray3=True is then dropped, so the PPD defaults forbid Tray3
  // again.
  ASSERT_EQ(PMTicketSetItem(unusable.get(), CFSTR(kPMPrintingManagerClientID), CFSTR(kPPDInstalledOptionsKey),
                            CFSTR("Tray3=True"), false),
            noErr);
  EXPECT_EQ(setInstallableOptions(test.get(), unusable.get()), kPMUnknownDataType);
  EXPECT_EQ(forbidden(test, "InputSlot"), std::vector<std::string>{"Tray3"});
  Compiled reopened(unusable);
  EXPECT_EQ(reopened.status(), noErr);
  EXPECT_EQ(forbidden(reopened, "InputSlot"), std::vector<std::string>{"Tray3"});
}

TEST(PPDLib, TranslationsComeInTheSystemEncoding)
{
  // Translations come back in Mac Roman with '?' for each character it lacks, as the fixture's
  // French group and choice texts show.
  PrinterInfo info(kFixture);
  Compiled ppd(info);
  ASSERT_EQ(ppd.status(), noErr);
  Str255 text;
  Mindex pageSize = ppd.Main("PageSize");
  xUIHeader header{};
  ASSERT_TRUE(ppdGetUIHeader(ppd.get(), pageSize, &header));
  ASSERT_TRUE(ppdGetGroupAlias(ppd.get(), header.groupKeyIndex, text));
  EXPECT_EQ(Text(text), "Papier ? ? \x8E") << "Mac Roman has e acute but neither one half nor the times sign";
  ASSERT_TRUE(ppdGetOptionAlias(ppd.get(), pageSize, ppd.OptionIndex(pageSize, "Legal"), text));
  EXPECT_EQ(Text(text), "L\x8Egal");
  ASSERT_TRUE(ppdGetMainAlias(ppd.get(), ppd.Main("Toner"), text));
  EXPECT_EQ(Text(text), "\x83" "conomie d'encre");

  // The conversion itself: long texts are cut at 255 bytes, and text that is
  // not UTF-8 (from an encoding libcups does not know) is read as ISO Latin-1.
  Str255 out;
  // 300 'a's followed by a two-byte character: the cut at 255 bytes falls inside the run of 'a's,
  // so the trailing character is dropped entirely.
  EXPECT_TRUE(OxaPPDCopyText(std::string(300, 'a') + "\xC3\xA9", out));
  EXPECT_EQ(Text(out), std::string(255, 'a'));
  // A three-byte UTF-8 sequence becomes a single Mac Roman byte.
  EXPECT_TRUE(OxaPPDCopyText("\xE2\x82\xAC 5", out));
  EXPECT_EQ(Text(out), "\xDB 5");  // the euro sign
  // 0xE9 followed by a space is no valid UTF-8 sequence, so the text is taken as Latin-1 and each
  // byte is mapped on its own.
  EXPECT_TRUE(OxaPPDCopyText("L\xE9gal \xFE", out));
  EXPECT_EQ(Text(out), "L\x8Egal ?") << "Latin-1 e acute is in Mac Roman, the thorn is not";
}

TEST(PPDLib, TextsOfAnEncodingLibcupsDoesNotKnowAreReadAsLatin1)
{
  // libcups passes such a PPD's 8-bit translations on as they are, not as UTF-8.
  std::string path = ::testing::TempDir() + "/ppdlib-latin-" + std::to_string(getpid()) + ".ppd";
  // The PPD declares ISOLatin0 and writes its translations as raw 8-bit bytes in the group, the
  // keyword and the choice. The file name carries the process id so that concurrent runs do not
  // collide.
  std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                         "*LanguageVersion: French\n*LanguageEncoding: ISOLatin0\n*PCFileName: \"LATIN.PPD\"\n"
                         "*Manufacturer: \"Oxa\"\n*Product: \"(Latin)\"\n*ModelName: \"Oxa Latin\"\n"
                         "*ShortNickName: \"Oxa Latin\"\n*NickName: \"Oxa Latin\"\n*PSVersion: \"(3010.000) 0\"\n"
                         "*OpenGroup: General/G\xE9n\xE9ral\n"
                         "*OpenUI *MediaType/Type de m\xE9" "dia: PickOne\n*DefaultMediaType: Plain\n"
                         "*MediaType Plain/Ordinaire \xFE: \"\"\n*CloseUI: *MediaType\n*CloseGroup: General\n";
  PrinterInfo info(path);
  Compiled ppd(info);
  ASSERT_EQ(ppd.status(), noErr);
  Mindex mediaType = ppd.Main("MediaType");
  ASSERT_NE(mediaType, 0);
  Str255 text;
  ASSERT_TRUE(ppdGetMainAlias(ppd.get(), mediaType, text));
  EXPECT_EQ(Text(text), "Type de m\x8E" "dia");
  ASSERT_TRUE(ppdGetOptionAlias(ppd.get(), mediaType, ppd.OptionIndex(mediaType, "Plain"), text));
  EXPECT_EQ(Text(text), "Ordinaire ?") << "Mac Roman has no thorn";
  xUIHeader header{};
  ASSERT_TRUE(ppdGetUIHeader(ppd.get(), mediaType, &header));
  ASSERT_TRUE(ppdGetGroupAlias(ppd.get(), header.groupKeyIndex, text));
  EXPECT_EQ(Text(text), "G\x8En\x8Eral");
  std::remove(path.c_str());
}

TEST(PPDLib, OptionIndexesAreSharedByKeywordAndTranslatedPerMainKeyword)
{
  PrinterInfo info(kFixture);
  Compiled ppd(info);
  ASSERT_EQ(ppd.status(), noErr);
  // The three keywords share the choice keyword True.
  Mindex toner = ppd.Main("Toner"), finish = ppd.Main("Finish"), tray3 = ppd.Main("Tray3");
  // There is one Oindex per option keyword across the PPD: True resolves to the same index under
  // Toner, Finish and Tray3. Each main keyword still gives its own translation for it.
  Oindex yes = ppd.OptionIndex(toner, "True");
  EXPECT_EQ(ppd.OptionIndex(finish, "True"), yes);
  EXPECT_EQ(ppd.OptionIndex(tray3, "True"), yes);
  Str255 text;
  for (auto [main, alias] : {std::pair{toner, "Oui"}, std::pair{finish, "Vrai"}, std::pair{tray3, "Pr\x8Esent"}}) {
    ASSERT_TRUE(ppdGetOptionAlias(ppd.get(), main, yes, text));
    EXPECT_EQ(Text(text), alias);
  }
  // An option index of another keyword is no option of this one.
  EXPECT_FALSE(ppdGetOptionAlias(ppd.get(), toner, ppd.OptionIndex(finish, "Fold"), text));
}

TEST(PPDLib, HeadersDescribePickManyBooleanAndQueries)
{
  PrinterInfo info(kFixture);
  Compiled ppd(info);
  ASSERT_EQ(ppd.status(), noErr);
  xUIHeader header{};

  // Finish is PickMany. optionTranslation flags whether a choice has a translation: 0 for Fold and
  // 1 for the choice after it.
  ASSERT_TRUE(ppdGetUIHeader(ppd.get(), ppd.Main("Finish"), &header));
  EXPECT_EQ(header.pickConstraint, kPPDPickMany);
  EXPECT_EQ(ppdGetUIKeyType(ppd.get(), ppd.Main("Finish")), kPPDUIKeyType);
  EXPECT_EQ(ppd.Option(ppd.Main("Finish"), 0).optionTranslation, 0);  // "Fold" has none
  EXPECT_EQ(ppd.Option(ppd.Main("Finish"), 1).optionTranslation, 1);

  ASSERT_TRUE(ppdGetUIHeader(ppd.get(), ppd.Main("Toner"), &header));
  EXPECT_EQ(header.pickConstraint, kPPDPickBoolean);
  // mainKeyTranslation and queryInvocation are flags. Toner has a translated name and no query,
  // while InputSlot has a query.
  EXPECT_EQ(header.mainKeyTranslation, 1);
  EXPECT_EQ(header.queryInvocation, 0);

  ASSERT_TRUE(ppdGetUIHeader(ppd.get(), ppd.Main("InputSlot"), &header));
  EXPECT_EQ(header.queryInvocation, 1);
}

TEST(PPDLib, InvocationsComeWholeOrNotAtAll)
{
  PrinterInfo info(kFixture);
  Compiled ppd(info);
  ASSERT_EQ(ppd.status(), noErr);
  Mindex slot = ppd.Main("InputSlot"), toner = ppd.Main("Toner");

  std::string code = "<< /MediaPosition 0 >> setpagedevice";
  EXPECT_EQ(ppd.Invocation(slot, ppd.OptionIndex(slot, "Tray1")), std::string(1, char(code.size())) + code);
  UInt8 buffer[256];
  // The buffer size counts the length byte, so a code of n bytes needs n + 1. Exactly code.size()
  // is one short and fails outright; code.size() + 1 succeeds.
  EXPECT_EQ(ppdGetInvocationString(ppd.get(), slot, ppd.OptionIndex(slot, "Tray1"), buffer, code.size()),
            kPPDBufferTooSmallErr);
  EXPECT_EQ(ppdGetInvocationString(ppd.get(), slot, ppd.OptionIndex(slot, "Tray1"), buffer, code.size() + 1), noErr);
  // Toner True's code cannot fit a Pascal string, so it is refused rather than cut, and Invocation
  // returns an empty string.
  ppd.Invocation(toner, ppd.OptionIndex(toner, "True"), kPPDBufferTooSmallErr);  // over 255 bytes
  // An empty code comes back as a single zero length byte.
  EXPECT_EQ(ppd.Invocation(toner, ppd.OptionIndex(toner, "False")), std::string(1, '\0'));

  // Fractions keep their 16 bits; parameters come in their order, Width and Height first.
  Mindex papers = ppd.Main("PaperDimension");
  // The fixture's PaperDimension lists Legal, A4 and Odd, a size whose dimensions have fractions.
  // Odd's invocation keeps those fraction bytes instead of rounding.
  EXPECT_EQ(ppd.OptionStrings(papers), (std::vector<std::string>{"Legal", "A4", "Odd"}));
  EXPECT_EQ(ppd.Invocation(papers, ppd.OptionIndex(papers, "Odd")),
            Bytes({8, 0x02, 0x53, 0x80, 0x00, 0x03, 0x49, 0xC0, 0x00}));
  Mindex custom = ppd.Main("ParamCustomPageSize");
  EXPECT_EQ(ppd.OptionStrings(custom),
            (std::vector<std::string>{"Width", "Height", "WidthOffset", "HeightOffset", "Orientation"}));
  // Each parameter's invocation is 16 bytes of four 16.16 values, the first being the parameter's
  // order.
  EXPECT_EQ(ppd.Invocation(custom, ppd.OptionIndex(custom, "Height")),
            Bytes({16, 0, 2, 0, 0, 0, 1, 0, 0, 0x01, 0x68, 0x80, 0x00, 0x05, 0x78, 0, 0}));
  EXPECT_EQ(ppd.Invocation(custom, ppd.OptionIndex(custom, "Orientation")),
            Bytes({16, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}));
  // A 16-byte buffer is one short of the 17 bytes that the length byte and four values need.
  EXPECT_EQ(ppdGetInvocationString(ppd.get(), custom, ppd.OptionIndex(custom, "Width"), buffer, 16),
            kPPDBufferTooSmallErr);

  std::string fixed;
  // 32768.0 is past the largest integer part a 16.16 value holds, so it is refused. -1.5 is
  // encoded in two's complement after a length byte of 4.
  EXPECT_FALSE(OxaPPDEncodeFixed({32768.0}, fixed));
  EXPECT_TRUE(OxaPPDEncodeFixed({-1.5}, fixed));
  EXPECT_EQ(fixed, Bytes({4, 0xFF, 0xFE, 0x80, 0x00}));
}

TEST(PPDLib, RefusesUnusableIndexesAndArguments)
{
  PrinterInfo info(ModelPPD("4860"));
  Compiled ppd(info);
  ASSERT_EQ(ppd.status(), noErr);
  PPDContext context = ppd.get();
  Mindex staple = ppd.Main("StapleLocation");
  Mindex count = 0;
  // Main indexes are probed upward from 1. count ends on the last index answering kPPDUIKeyType,
  // which makes count + 1 just out of range.
  while (ppdGetUIKeyType(context, static_cast<Mindex>(count + 1)) == kPPDUIKeyType)
    count++;
  ASSERT_GT(count, 10);
  Str255 text;
  xUIHeader header{};

  // Keyword lookups must match exactly: a different letter case or a prefix finds nothing.
  EXPECT_EQ(ppd.Main("stapleLocation"), 0);  // keywords are compared exactly
  EXPECT_EQ(ppd.Main("Staple"), 0);
  EXPECT_EQ(ppdGetMainIndex(nullptr, P("StapleLocation").data()), 0);
  EXPECT_EQ(ppdGetMainIndex(context, nullptr), 0);
  // Zero, negative and one-past-the-end indexes must each give zero counts and false lookups.
  for (Mindex bad : {Mindex(0), Mindex(-1), Mindex(count + 1)}) {
    EXPECT_EQ(ppdGetUIKeyType(context, bad), 0);
    EXPECT_EQ(ppdCountUIOptions(context, bad), 0);
    EXPECT_FALSE(ppdGetUIHeader(context, bad, &header));
    EXPECT_FALSE(ppdGetMainAlias(context, bad, text));
    EXPECT_FALSE(ppdGetMainString(context, bad, text));
  }
  xUIOption option{};
  option.version = 1;
  EXPECT_FALSE(ppdGetIndUIOption(context, staple, -1, &option));
  // Positions run from 0 to the count minus 1, so both -1 and the count are refused.
  EXPECT_FALSE(ppdGetIndUIOption(context, staple, ppdCountUIOptions(context, staple), &option));
  option.version = 2;
  EXPECT_FALSE(ppdGetIndUIOption(context, staple, 0, &option));
  EXPECT_FALSE(ppdGetIndUIOption(context, staple, 0, nullptr));
  EXPECT_FALSE(ppdGetUIHeader(context, staple, nullptr));
  EXPECT_FALSE(ppdGetMainAlias(context, staple, nullptr));
  // Option and group indexes are refused at 0, and a group index far past the PPD's groups is
  // refused too.
  EXPECT_FALSE(ppdGetOptionString(context, 0, text));
  EXPECT_FALSE(ppdGetOptionString(nullptr, 1, text));
  EXPECT_FALSE(ppdGetGroupAlias(context, 0, text));
  EXPECT_FALSE(ppdGetGroupAlias(context, 1000, text));
  UInt8 buffer[256];
  // ppdGetInvocationString reports bad arguments with the status paramErr instead of a boolean.
  EXPECT_EQ(ppdGetInvocationString(context, staple, 0, buffer, sizeof buffer), paramErr);
  EXPECT_EQ(ppdGetInvocationString(context, staple, ppd.Option(staple, 0).optionKeyIndex, nullptr, 256), paramErr);
  EXPECT_EQ(ppdGetInvocationString(nullptr, staple, 1, buffer, sizeof buffer), paramErr);
}

// A custom size needs its Width and Height lines, and papers their dimensions;
// a roll printer's length is kept as the largest limit the value holds.
TEST(PPDLib, LeavesOutPaperKeywordsThePPDCannotFill)
{
  // Reads the fixture whole. For each case it writes a copy with lines dropped by prefix and new
  // lines appended, then checks which paper keywords the compiled PPD still offers.
  std::ifstream in(kFixture, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string fixture = whole.str();

  struct Case {
    const char *what;
    std::vector<std::string> linesRemoved;  // by prefix
    std::string linesAdded;
    bool hasPapers, hasCustom;
  };
  // A Height line with a non-numeric maximum counts as unusable, so ParamCustomPageSize is left
  // out while PaperDimension stays. Removing the dimension and imageable area lines drops the
  // papers but keeps the custom range.
  const Case cases[] = {
    {"no Width parameter", {"*ParamCustomPageSize Width:"}, "", true, false},
    {"malformed Height parameter", {"*ParamCustomPageSize Height:"},
     "*ParamCustomPageSize Height: 2 points 360 wide\n", true, false},
    {"no PaperDimension", {"*PaperDimension", "*ImageableArea", "*DefaultPaperDimension", "*DefaultImageableArea"},
     "", false, true},
    {"roll length", {"*ParamCustomPageSize Height:"}, "*ParamCustomPageSize Height: 2 points 360 129600\n", true, true},
  };
  fs::path path = fs::temp_directory_path() / "ppdlibtest-variant.ppd";
  for (const Case &c : cases) {
    std::stringstream lines(fixture);
    std::string line, variant;
    while (std::getline(lines, line)) {
      bool drop = false;
      for (const std::string &prefix : c.linesRemoved)
        drop = drop || line.rfind(prefix, 0) == 0;
      if (!drop)
        variant += line + "\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << variant << c.linesAdded;
    PrinterInfo info(path.string());
    Compiled ppd(info);
    ASSERT_EQ(ppd.status(), noErr) << c.what;
    EXPECT_EQ(ppd.Main("PaperDimension") != 0, c.hasPapers) << c.what;
    Mindex custom = ppd.Main("ParamCustomPageSize");
    EXPECT_EQ(custom != 0, c.hasCustom) << c.what;
    // PageSize must stay whichever paper keywords are left out.
    EXPECT_NE(ppd.Main("PageSize"), 0) << c.what;
    if (std::string(c.what) == "roll length") {
      std::string height = ppd.Invocation(custom, ppd.OptionIndex(custom, "Height"));
      // The roll length 129600 exceeds what 16.16 holds, so the fourth value, at bytes 13 to 16,
      // is the largest positive 32-bit value.
      EXPECT_EQ(height.substr(13), Bytes({0x7F, 0xFF, 0xFF, 0xFF}));
    }
  }
  fs::remove(path);
}
