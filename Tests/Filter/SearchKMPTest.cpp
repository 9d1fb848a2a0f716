/*
 * Tests SearchKMP and FindAllTheOccurrencesInBuffer on fixed cases and against std::string::find
 * on generated texts. SearchKMP returns whether the model occurs and writes the first match
 * position through its last argument. FindAllTheOccurrencesInBuffer appends each non-overlapping
 * match, shifted by the buffer's file offset, to a vector it does not clear. The third test passes
 * a KMPModel built from the model in place of the pointer and length.
 */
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
  // In the long-model cases, 200 'a's plus the 300-'a' model plus 'b' make 501 bytes, so the match
  // is at 200. A text of 299 'a's and a 'b' cannot hold 300 'a's.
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
    // Position starts at -99, so a found result that never wrote it fails the comparison; on not
    // found it goes unchecked.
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
    // The -5 entry must stay first, which shows that matches are appended after what the vector
    // already holds.
    std::vector<int32_t> offsets = {-5};  // appended to, never cleared
    FindAllTheOccurrencesInBuffer(c.buffer.data(), static_cast<long>(c.buffer.size()), c.model.data(),
                                  static_cast<long>(c.model.size()), c.bufferOffset, offsets);
    std::vector<int32_t> expected = {-5};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(offsets, expected) << c.model << " in " << c.buffer;
  }
}

TEST(SearchKMP, AgreesWithPlainSearchOnTextsMadeOfMarkerPieces)
{
  // Texts of near-misses of the scanner's markers, where a search must fall
  // back within a partial match or skip to the model's next first byte.
  const std::string pieces[] = {"\n", "%", "%%", "Page", ": ", "\n%%Page: ", "\n%%Pag", "x", "\n\n%", "Trailer"};
  const std::string models[] = {"\n%%Page: ", "\n%%Trailer", "%%", "\n", "PagePage", "x\nx"};
  // A fixed linear congruential seed makes each round's text the same on every run. The piece
  // count is taken from the seed before it advances, so it runs from 0 to 11.
  unsigned seed = 12345;
  for (int round = 0; round < 2000; round++) {
    std::string text;
    int count = static_cast<int>(seed % 12);
    for (int i = 0; i < count; i++) {
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 16) % std::size(pieces)];
    }
    for (const std::string &model : models) {
      size_t expected = text.find(model);
      long position = -99;
      bool found = SearchKMP(text.data(), static_cast<long>(text.size()), model.data(),
                             static_cast<long>(model.size()), &position);
      ASSERT_EQ(found, expected != std::string::npos) << "model " << model.size() << " in round " << round;
      if (found) {
        ASSERT_EQ(position, static_cast<long>(expected)) << "round " << round;
      }

      std::vector<int32_t> all;
      FindAllTheOccurrencesInBuffer(text.data(), static_cast<long>(text.size()), KMPModel(model.data(),
                                    static_cast<long>(model.size())), 100, all);
      std::vector<int32_t> plain;
      // Steps past each match by the model's length, the same non-overlap rule; the break only
      // ends the loop early once no second full copy could fit after the current match.
      for (size_t at = text.find(model); at != std::string::npos; at = text.find(model, at + model.size())) {
        plain.push_back(100 + static_cast<int32_t>(at));
        if (at + 2 * model.size() > text.size())
          break;
      }
      ASSERT_EQ(all, plain) << "round " << round;
    }
  }
}
