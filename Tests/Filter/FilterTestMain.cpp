// The filter reads and removes the fixed side file /tmp/destination.tmp;
// these tests must never run against the machine's real /tmp.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
  testing::InitGoogleTest(&argc, argv);
  char hostName[64] = "";
  gethostname(hostName, sizeof(hostName) - 1);
  if (strcmp(hostName, "printhost") != 0) {
    fprintf(stderr, "run these tests under Tests/Filter/private-tmp (private /tmp and host name)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
