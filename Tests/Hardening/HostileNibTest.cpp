// A nib is a file among the bundle's resources: a damaged or hostile one must
// fail to open with a message (or open), never take the print dialog down.
#include "ChildProcess.h"
#include "HardeningSupport.h"

#include <HIToolbox/OxaToolkit.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Hardening {
namespace {

// The reader recurses once per nesting level: a hostile depth must be refused
// before it exhausts the stack.
TEST(HostileNib, DeeplyNestedControlsDoNotExhaustTheStack)
{
  const int depth = 100000;
  std::string nib = "<nib><window name=\"W\" frame=\"0 0 10 10\">";
  for (int level = 0; level < depth; level++)
    nib += "<control kind=\"userpane\" frame=\"0 0 1 1\">";
  for (int level = 0; level < depth; level++)
    nib += "</control>";
  nib += "</window></nib>";
  std::string folder = MakeTemporaryDirectory() + "/Deep.nib";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  WriteFile(folder + "/objects.xml", nib);

  IBNibRef reference = nullptr;
  OSStatus status = OxaToolkit::CreateNibReferenceFromFolder(folder, &reference);
  EXPECT_EQ(status, kIBCarbonRuntimeCantFindNibFile);
  if (reference != nullptr)
    DisposeNibReference(reference);
}

// A pipe where the nib's objects file belongs is no nib, and must not hold
// the dialog up until some writer comes.
TEST(HostileNib, PipeInPlaceOfTheObjectsFileIsRefusedWithoutBlocking)
{
  std::string folder = MakeTemporaryDirectory() + "/Pipe.nib";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((folder + "/objects.xml").c_str(), 0600), 0);
  ChildRun run = RunInChildWithinFiveSeconds([&] {
    IBNibRef reference = nullptr;
    return OxaToolkit::CreateNibReferenceFromFolder(folder, &reference) == kIBCarbonRuntimeCantFindNibFile &&
                   reference == nullptr
             ? 0
             : 1;
  });
  EXPECT_TRUE(run.endedInTime) << "reading the nib blocked on the pipe";
  EXPECT_EQ(run.exitStatus, 0) << "a pipe was read as a nib";
}

}  // namespace
}  // namespace Hardening
