/*
 * JobTest.cpp - the options file that Print writes: it replaces what is at
 * its path, never writes through a link, and names the path it could not write.
 */
#include <PrintDialogHost/Job.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using PrintDialogHost::ReplaceFile;

namespace {

std::string Read(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(OptionsFile, ReplacesALinkRatherThanWritingThroughIt) {
  const char *tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/jobtest-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string target = dir + "/precious", link = dir + "/options";
  std::ofstream(target) << "keep me\n";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

  std::string error;
  ASSERT_TRUE(ReplaceFile(link, "a=1 b=2\n", error)) << error;
  EXPECT_EQ(Read(target), "keep me\n");
  EXPECT_EQ(Read(link), "a=1 b=2\n");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  EXPECT_FALSE(ReplaceFile(dir + "/missing/options", "a=1\n", error));
  EXPECT_NE(error.find(dir + "/missing/options"), std::string::npos) << error;
  std::system(("rm -rf '" + dir + "'").c_str());
}
