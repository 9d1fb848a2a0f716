// A nib is a file among the bundle's resources: a damaged or hostile one must
// fail to open with a message (or open), never take the print dialog down.
#include "HardeningSupport.h"

#include <HIToolbox/OxaToolkit.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Hardening {
namespace {

// Known fault, reported: the nib reader recurses once per nesting level
// without a limit, and some thousands of levels exhaust the stack. Enable
// this test once the reader bounds the depth.
TEST(HostileNib, DISABLED_DeeplyNestedControlsDoNotExhaustTheStack)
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
  EXPECT_TRUE(status == noErr || status == kIBCarbonRuntimeCantFindNibFile) << status;
  if (reference != nullptr)
    DisposeNibReference(reference);
}

}  // namespace
}  // namespace Hardening
