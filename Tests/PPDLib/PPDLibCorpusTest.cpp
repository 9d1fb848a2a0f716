// The compiled-PPD library over real printers' PPDs: every PPD installed
// under /usr/share/ppd and over two hundred PostScript PPDs of the
// openprinting-ppds driver. Each must open, answer every operation for every
// keyword and option, and take its installable options, without failure; the
// sanitizers watch for crashes and leaks.

#include <PPDLib/PPDLib.h>

#include "PPDModel.h"

#include <cups/ppd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // libcups's PPD API, for the reference verdict

namespace fs = std::filesystem;

namespace {

const char kDriver[] = "/usr/lib/cups/driver/openprinting-ppds";
// A few more than the two hundred PostScript PPDs asked for, as some may be no PostScript.
constexpr size_t kSample = 215;

std::string ReadFile(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Asks everything of one PPD; failures name the file.
void ExerciseEveryOperation(const std::string &path)
{
  SCOPED_TRACE(path);
  PPDContext context = nullptr;
  ASSERT_EQ(OxaPPDOpenFile(path.c_str(), &context), noErr);

  std::map<std::string, std::string> installed;
  Str255 text;
  UInt8 buffer[256];
  for (Mindex main = 1; ppdGetMainString(context, main, text); main++) {
    std::string keyword(reinterpret_cast<char *>(text + 1), text[0]);
    SCOPED_TRACE(keyword);
    EXPECT_FALSE(keyword.empty());
    EXPECT_EQ(ppdGetMainIndex(context, text), main) << "keywords are unique";
    EXPECT_TRUE(ppdGetMainAlias(context, main, text));
    xUIHeader header{};
    ASSERT_TRUE(ppdGetUIHeader(context, main, &header));
    SInt16 count = ppdCountUIOptions(context, main);
    EXPECT_EQ(header.numOptions, count);
    EXPECT_EQ(ppdGetUIKeyType(context, main), count > 0 ? kPPDUIKeyType : 0);
    if (header.groupKeyIndex != 0) {
      EXPECT_TRUE(ppdGetGroupAlias(context, header.groupKeyIndex, text));
    }
    const PPDMainKeyword *model = OxaPPDMain(context, main);
    ASSERT_NE(model, nullptr);

    bool defaultFound = header.defaultOption == 0;
    for (SInt16 position = 0; position < count; position++) {
      xUIOption option{};
      option.version = 1;
      ASSERT_TRUE(ppdGetIndUIOption(context, main, position, &option));
      defaultFound = defaultFound || option.optionKeyIndex == header.defaultOption;
      ASSERT_TRUE(ppdGetOptionString(context, option.optionKeyIndex, text));
      EXPECT_GT(text[0], 0);
      if (model->installable && position == count - 1)
        installed[keyword] = std::string(reinterpret_cast<char *>(text + 1), text[0]);
      EXPECT_TRUE(ppdGetOptionAlias(context, main, option.optionKeyIndex, text));
      OSStatus status = ppdGetInvocationString(context, main, option.optionKeyIndex, buffer, sizeof buffer);
      if (model->kind == PPDMainKind::UI) {
        EXPECT_TRUE(status == noErr || status == kPPDBufferTooSmallErr) << status;
      } else {
        EXPECT_EQ(status, noErr);
      }
    }
    EXPECT_TRUE(defaultFound) << "the default is one of the options";
  }
  // The other end of every installable option, and back to the defaults.
  OxaPPDMarkInstalledOptions(context, installed);
  OxaPPDMarkInstalledOptions(context, {});
  EXPECT_EQ(ppdCloseCompiledPPDFromTicket(context, nullptr), noErr);
}

// A private temporary directory, removed with its contents.
struct TempDir {
  TempDir()
  {
    std::string pattern = (fs::temp_directory_path() / "ppdlibcorpus.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
      path = pattern;
  }
  ~TempDir()
  {
    std::error_code ignored;
    if (!path.empty())
      fs::remove_all(path, ignored);
  }
  fs::path path;
};

}  // namespace

// Files that libcups cannot read (the package ships some empty ones) must be
// refused as such, not half read.
TEST(PPDLibCorpus, ReadsEveryInstalledPPD)
{
  int readable = 0;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator("/usr/share/ppd")) {
    if (!entry.is_regular_file())
      continue;
    ppd_file_t *reference = ppdOpenFile(entry.path().c_str());
    if (reference != nullptr) {
      ppdClose(reference);
      ExerciseEveryOperation(entry.path().string());
      readable++;
    } else {
      PPDContext context = nullptr;
      EXPECT_EQ(OxaPPDOpenFile(entry.path().c_str(), &context), kPPDFormatErr) << entry.path();
      EXPECT_EQ(context, nullptr);
    }
  }
  EXPECT_GT(readable, 0) << "no PPD under /usr/share/ppd";
}

TEST(PPDLibCorpus, ReadsTwoHundredOpenPrintingPostScriptPPDs)
{
  ASSERT_TRUE(fs::exists(kDriver)) << "the openprinting-ppds package is missing";
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());

  // A spread over all makers: their PPDs in turns, each maker's evenly spaced.
  std::string listing = (dir.path / "list").string();
  ASSERT_EQ(std::system((std::string(kDriver) + " list >" + listing).c_str()), 0);
  std::map<std::string, std::vector<std::string>> byMaker;
  std::ifstream list(listing);
  std::string line;
  while (std::getline(list, line)) {
    std::vector<size_t> quotes;
    for (size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1))
      quotes.push_back(at);
    if (quotes.size() < 4 || line.find('\'') != std::string::npos)
      continue;
    std::string maker = line.substr(quotes[2] + 1, quotes[3] - quotes[2] - 1);
    std::transform(maker.begin(), maker.end(), maker.begin(), ::tolower);
    byMaker[maker].push_back(line.substr(quotes[0] + 1, quotes[1] - quotes[0] - 1));
  }
  std::vector<std::string> uris;
  for (size_t turn = 0; uris.size() < kSample; turn++) {
    size_t before = uris.size();
    for (const auto &[maker, entries] : byMaker) {
      size_t stride = std::max<size_t>(1, entries.size() / 16);
      if (turn * stride < entries.size() && uris.size() < kSample)
        uris.push_back(entries[turn * stride]);
    }
    if (uris.size() == before)
      break;
  }
  ASSERT_EQ(uris.size(), kSample);

  // The driver unpacks its archive for every PPD; two at a time.
  std::atomic<size_t> next{0};
  std::atomic<int> fetchFailures{0};
  auto fetch = [&] {
    for (size_t i; (i = next++) < uris.size();) {
      std::string command = std::string(kDriver) + " cat '" + uris[i] + "' >" +
                            (dir.path / (std::to_string(i) + ".ppd")).string() + " 2>/dev/null";
      if (std::system(command.c_str()) != 0)
        fetchFailures++;
    }
  };
  std::thread first(fetch), second(fetch);
  first.join();
  second.join();
  EXPECT_EQ(fetchFailures, 0);

  int postScript = 0;
  for (size_t i = 0; i < uris.size(); i++) {
    fs::path file = dir.path / (std::to_string(i) + ".ppd");
    std::string text = ReadFile(file);
    if (text.rfind("*PPD-Adobe", 0) != 0 || text.find("\n*PSVersion") == std::string::npos)
      continue;
    SCOPED_TRACE(uris[i]);
    ExerciseEveryOperation(file.string());
    postScript++;
  }
  EXPECT_GE(postScript, 200);
}
