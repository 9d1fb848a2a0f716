// No source of the filter, the plug-in, the platform layer or the host opens
// a temporary file by a fixed name: in a world-writable directory anyone can
// put a link there first. The one fixed path is the side file, which is part
// of the contract between the dialog and the filter; it is spelled once, in
// the shared header, and every source that uses it opens it without
// following a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct SourceFile {
  std::string path;  // relative to the checkout
  std::string text;
};

std::vector<SourceFile> Sources()
{
  std::vector<SourceFile> sources;
  for (const char *area : {"CUPSFilterProjectSources", "PDEProjectSources", "Platform", "PrintDialogHost"}) {
    fs::path root = fs::path(OXA_SOURCE_DIR) / area;
    if (!fs::exists(root))
      continue;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root)) {
      std::string extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".c"))
        continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << file.rdbuf();
      sources.push_back({fs::relative(entry.path(), OXA_SOURCE_DIR).string(), text.str()});
    }
  }
  return sources;
}

// Whether text calls function: its name, not part of a longer word, then "(".
bool Calls(const std::string &text, const std::string &function)
{
  for (size_t at = text.find(function); at != std::string::npos; at = text.find(function, at + 1)) {
    bool wordStart = at == 0 || !(isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
    size_t next = text.find_first_not_of(" \t", at + function.size());
    if (wordStart && next != std::string::npos && text[next] == '(')
      return true;
  }
  return false;
}

TEST(FixedTemporaryNames, NoSourceOpensATemporaryFileByAFixedName)
{
  std::vector<SourceFile> sources = Sources();
  ASSERT_FALSE(sources.empty());
  for (const SourceFile &source : sources) {
    // A string literal naming a file in /tmp, other than a mkstemp template.
    for (size_t at = source.text.find("\"/tmp/"); at != std::string::npos; at = source.text.find("\"/tmp/", at + 1)) {
      std::string literal = source.text.substr(at, source.text.find('"', at + 1) + 1 - at);
      if (literal == "\"/tmp/destination.tmp\"" && source.path == "PDEProjectSources/Headers/PDESyncCUPSFilterConstants.h")
        continue;
      if (literal.size() > 7 && literal.compare(literal.size() - 7, 7, "XXXXXX\"") == 0)
        continue;
      ADD_FAILURE() << source.path << " names the fixed temporary file " << literal;
    }
    // Calls that make a name another process can take first.
    for (const char *unsafe : {"tmpnam", "tempnam", "mktemp"})
      EXPECT_FALSE(Calls(source.text, unsafe)) << source.path << " calls " << unsafe;
  }
}

TEST(FixedTemporaryNames, SideFileIsOpenedOnlyWithoutFollowingLinks)
{
  size_t users = 0;
  const std::regex openedByStandardIO(R"re(\bf(re)?open\s*\(\s*kPDEDestinationFilePath)re");
  for (const SourceFile &source : Sources()) {
    if (source.text.find("kPDEDestinationFilePath") == std::string::npos ||
        source.path == "PDEProjectSources/Headers/PDESyncCUPSFilterConstants.h")
      continue;
    users++;
    // fopen cannot refuse a link; open with O_NOFOLLOW can.
    EXPECT_FALSE(std::regex_search(source.text, openedByStandardIO)) << source.path;
    EXPECT_NE(source.text.find("O_NOFOLLOW"), std::string::npos) << source.path << " uses the side file's path";
  }
  EXPECT_GE(users, 1u) << "the filter reads the side file";
}

}  // namespace
