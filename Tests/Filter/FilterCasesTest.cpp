// Whole jobs compared byte for byte with reviewed golden files.
//
// One directory per case under cases/:
//   args             argv[1] on, one per line; a line ending in a backslash
//                    continues on the next (joined by a space); escapes \r \n
//                    \e \t \" \\ and \xHH; "@input.ps" names the case's input
//                    file as a path
//   input.ps         standard input (empty when missing)
//   side-file        written to /tmp/destination.tmp (mode 0777) first
//   env              NAME=VALUE lines for the filter's environment
//   expected.out, expected.err, expected.status
//
// OXA_REGENERATE_GOLDEN=1 rewrites the expected files from what the filter
// does now; review the difference by hand before committing it.

#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

using namespace filtertest;

namespace {

std::vector<std::string> CaseNames()
{
  std::vector<std::string> names;
  if (DIR *directory = opendir(FILTER_CASES_DIR)) {
    while (struct dirent *entry = readdir(directory))
      if (entry->d_name[0] != '.')
        names.push_back(entry->d_name);
    closedir(directory);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Unescape(const std::string &text)
{
  std::string result;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      result += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
    case 'r': result += '\r'; break;
    case 'n': result += '\n'; break;
    case 't': result += '\t'; break;
    case 'e': result += '\x1b'; break;
    case 'x':
      result += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
      break;
    default: result += c; break;
    }
  }
  return result;
}

std::vector<std::string> ReadLines(const std::string &path)
{
  std::vector<std::string> lines;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line))
    lines.push_back(line);
  return lines;
}

FilterProcess ReadCase(const std::string &directory)
{
  FilterProcess process;
  std::string pending;
  bool continued = false;
  for (const std::string &line : ReadLines(directory + "/args")) {
    bool continues = !line.empty() && line.back() == '\\' && (line.size() < 2 || line[line.size() - 2] != '\\');
    std::string part = continues ? line.substr(0, line.size() - 1) : line;
    pending = continued ? pending + " " + part : part;
    continued = continues;
    if (!continues)
      process.arguments.push_back(pending == "@input.ps" ? directory + "/input.ps" : Unescape(pending));
  }
  for (const std::string &line : ReadLines(directory + "/env"))
    if (!line.empty())
      process.environment.push_back(line);
  return process;
}

// Where two outputs first differ, with some bytes of context, escaped.
std::string FirstDifference(const std::string &expected, const std::string &actual)
{
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
    at++;
  auto context = [at](const std::string &text) {
    size_t from = at > 40 ? at - 40 : 0;
    std::string shown;
    for (char c : text.substr(from, 80)) {
      if (c == '\n')
        shown += "\\n";
      else if (c == '\r')
        shown += "\\r";
      else if (static_cast<unsigned char>(c) < 0x20)
        shown += "\\x" + std::to_string(static_cast<unsigned char>(c));
      else
        shown += c;
    }
    return shown;
  };
  std::ostringstream message;
  message << "first difference at offset " << at << " (expected " << expected.size() << " bytes, got "
          << actual.size() << ")\n  expected: ..." << context(expected) << "...\n  actual:   ..." << context(actual)
          << "...";
  return message.str();
}

class FilterCase : public testing::TestWithParam<std::string> {};

TEST_P(FilterCase, MatchesGoldenOutput)
{
  const std::string directory = std::string(FILTER_CASES_DIR) + "/" + GetParam();
  FilterProcess process = ReadCase(directory);
  if (FileExists(directory + "/side-file"))
    WriteSideFile(ReadFile(directory + "/side-file"));
  FilterRun run = RunFilter(process, ReadFile(directory + "/input.ps"));

  if (getenv("OXA_REGENERATE_GOLDEN") != nullptr) {
    WriteFile(directory + "/expected.out", run.out);
    WriteFile(directory + "/expected.err", run.err);
    WriteFile(directory + "/expected.status", std::to_string(run.status) + "\n");
    GTEST_SKIP() << "regenerated; review the difference";
  }
  const std::string expectedOut = ReadFile(directory + "/expected.out");
  const std::string expectedErr = ReadFile(directory + "/expected.err");
  ASSERT_TRUE(FileExists(directory + "/expected.status")) << "no golden files yet";
  EXPECT_EQ(std::to_string(run.status) + "\n", ReadFile(directory + "/expected.status"));
  EXPECT_TRUE(run.err == expectedErr) << "standard error: " << FirstDifference(expectedErr, run.err);
  EXPECT_TRUE(run.out == expectedOut) << "standard output: " << FirstDifference(expectedOut, run.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterCase, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
