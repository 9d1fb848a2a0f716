#include "SearchKMP.h"

#include <gtest/gtest.h>

#include <string>

TEST(SearchKMP, FindsFirstOccurrence)
{
  struct Case {
    std::string text, model;
    bool found;
    long position;
  };
  const std::string longModel(300, 'a');  // longer than any fixed failure table
  const Case cases[] = {
    {"aaab", "aab", true, 1},
    {"abcabcabd", "abcabd", true, 3},
    {"abababab", "abab", true, 0},
    {"xyz", "xyz", true, 0},
    {"xy", "xyz", false, 0},
    {"", "a", false, 0},
    {"\n%%Page: 1 1", "\n%%Page: ", true, 0},
    {"ab\n%%EndFeature\n", "\n%%EndFeature", true, 2},
    {std::string(500, 'a') + "b", longModel + "b", true, 200},
    {std::string(299, 'a') + "b", longModel, false, 0},
    {std::string("a\xe9\xe9z", 4), std::string("\xe9z", 2), true, 2},  // bytes above 0x7F
  };
  for (const Case &c : cases) {
    long position = -99;
    EXPECT_EQ(SearchKMP(c.text.data(), static_cast<long>(c.text.size()), c.model.data(),
                        static_cast<long>(c.model.size()), &position),
              c.found)
      << c.model << " in " << c.text.substr(0, 40);
    if (c.found) {
      EXPECT_EQ(position, c.position) << c.model << " in " << c.text.substr(0, 40);
    }
  }
}

TEST(FindAllTheOccurrencesInBuffer, AppendsFileOffsetsOfNonOverlappingMatches)
{
  struct Case {
    std::string buffer, model;
    int32_t bufferOffset;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
    {"..ab..ab..ab", "ab", 1000, {1002, 1006, 1010}},
    {"aaaa", "aa", 0, {0, 2}},             // non-overlapping
    {"ab.ab", "ab", 0, {0, 3}},            // a match at the very end
    {"ab....ab", "ab", 0, {0, 6}},
    {"......", "ab", 7, {}},
    {"ab", "", 0, {}},                     // an empty model has no occurrences
  };
  for (const Case &c : cases) {
    std::vector<int32_t> offsets = {-5};  // appended to, never cleared
    FindAllTheOccurrencesInBuffer(c.buffer.data(), static_cast<long>(c.buffer.size()), c.model.data(),
                                  static_cast<long>(c.model.size()), c.bufferOffset, offsets);
    std::vector<int32_t> expected = {-5};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(offsets, expected) << c.model << " in " << c.buffer;
  }
}
