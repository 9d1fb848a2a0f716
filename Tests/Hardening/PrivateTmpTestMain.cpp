// The main of the test programs that write, replace or remove the filter's
// side file, whose path in /tmp is fixed (the hardening tests put links,
// pipes and directories in its place; Print in the options pane writes it):
// they run only under Tests/private-tmp, never against the machine's /tmp.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
  testing::InitGoogleTest(&argc, argv);
  if (getenv("OXA_PRIVATE_TMP") == nullptr) {
    const char *slash = strrchr(argv[0], '/');
    fprintf(stderr, "%s: run it under Tests/private-tmp (a private /tmp); it needs root\n",
            slash != nullptr ? slash + 1 : argv[0]);
    return 1;
  }
  return RUN_ALL_TESTS();
}
