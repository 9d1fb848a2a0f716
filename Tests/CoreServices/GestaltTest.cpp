/*
 * Tests the Gestalt emulation: how version text is packed into a number, which source
 * gestaltSystemVersion is answered from, and which calls are refused.
 */
#include <CoreServices/Gestalt.h>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Gestalt, ReadsVersionTexts)
{
  struct Case { const char *text; SInt32 version; };
  // The last two parts take one hex digit each, so "10.1.15" gives 0x101F and "10.2.16" gives 0.
  // Texts that are short, trailing, signed or not numeric also give 0.
  const Case cases[] = {
    {"10.2.8", 0x1028}, {"10.1", 0x1010}, {"10.1.15", 0x101F}, {"10.3.0", 0x1030}, {"9.2.2", 0x0922},
    {"10.2.16", 0}, {"10", 0}, {"10.2.", 0}, {"x.2", 0}, {"10.2.8 ", 0}, {"-1.2", 0}, {"", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(OxaParseSystemVersion(c.text), c.version) << c.text;
  EXPECT_EQ(OxaParseSystemVersion(nullptr), 0);
}

TEST(Gestalt, AnswersEmulatedVersionFromEnvironmentThenSetter)
{
  SInt32 version = 0;
  unsetenv("OXA_SYSTEM_VERSION");
  ASSERT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
  EXPECT_EQ(version, 0x1028);

  setenv("OXA_SYSTEM_VERSION", "10.1.5", 1);
  ASSERT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
  EXPECT_EQ(version, 0x1015);

  setenv("OXA_SYSTEM_VERSION", "garbage", 1);
  ASSERT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
  // Unreadable text falls back to the default 0x1028, not to 0.
  EXPECT_EQ(version, 0x1028);

  OxaSetSystemVersion(0x1030);
  ASSERT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
  EXPECT_EQ(version, 0x1030);
  OxaSetSystemVersion(0);
  unsetenv("OXA_SYSTEM_VERSION");
}

TEST(Gestalt, RefusesOtherSelectorsAndNullResponse)
{
  SInt32 version = 7;
  EXPECT_EQ(Gestalt(0x71756434 /* 'qd4' */, &version), gestaltUndefSelectorErr);
  // An unknown selector leaves the response untouched.
  EXPECT_EQ(version, 7);
  EXPECT_EQ(Gestalt(gestaltSystemVersion, nullptr), paramErr);
}
