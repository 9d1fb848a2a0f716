// Print writes the destination side file at its fixed path in /tmp: these
// tests run in a mount namespace of their own with a private tmpfs there.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("none", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
    fprintf(stderr, "PDEOptionsPaneTest: cannot make a private /tmp (%s); run as root\n", strerror(errno));
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
