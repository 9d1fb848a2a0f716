// Print writes the destination side file at its fixed path in /tmp: these
// tests run only under Tests/private-tmp, never against the machine's /tmp.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
  testing::InitGoogleTest(&argc, argv);
  if (getenv("OXA_PRIVATE_TMP") == nullptr) {
    fprintf(stderr, "PDEOptionsPaneTest: run it under Tests/private-tmp (a private /tmp); it needs root\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
