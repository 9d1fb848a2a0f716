// Helpers shared by the Core Foundation tests.
#ifndef CF_TEST_SUPPORT_H
#define CF_TEST_SUPPORT_H

#include <filesystem>

// A private directory under /tmp, removed with what it holds.
struct TemporaryDirectory {
  std::filesystem::path path;
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory &) = delete;
  TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;
};

#endif
