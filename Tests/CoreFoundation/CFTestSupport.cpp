/*
 * Makes a unique directory under /tmp with mkdtemp and deletes it recursively on destruction. If
 * creation fails, the test is marked failed and the destructor removes nothing, since the path
 * stays empty.
 */
#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TemporaryDirectory::TemporaryDirectory() {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/oxa-cf-XXXXXX";
  if (mkdtemp(pattern) != nullptr)
    path = pattern;
  else
    ADD_FAILURE() << "cannot make a temporary directory in /tmp";
}

TemporaryDirectory::~TemporaryDirectory() {
  if (!path.empty()) std::filesystem::remove_all(path);
}
