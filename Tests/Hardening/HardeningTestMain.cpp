// The hardening tests put links, pipes and directories in place of the
// filter's side file, whose path in /tmp is fixed: they run only under
// Tests/private-tmp, never against the machine's real /tmp.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
  testing::InitGoogleTest(&argc, argv);
  if (getenv("OXA_PRIVATE_TMP") == nullptr) {
    fprintf(stderr, "HardeningTest: run it under Tests/private-tmp (a private /tmp); it needs root\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
