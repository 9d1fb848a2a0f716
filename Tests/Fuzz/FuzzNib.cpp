// Fuzzes the nib reader (objects.xml of a NAME.nib folder) and the building
// of windows from what it read. Windows are asked for by the names the
// plug-in and the tests use.
//
// A nib either fails to open with a reason, or opens and builds windows that
// can be walked and disposed of, leaving no window behind.
#include <Carbon/Carbon.h>
#include <HIToolbox/OxaToolkit.h>

#include <sys/stat.h>

#include "FuzzSupport.h"

namespace {

std::string nibPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  OxaFuzz::RequirePrivateTmp();
  nibPath = OxaFuzz::ScratchDirectory() + "/Fuzz.nib";
  mkdir(nibPath.c_str(), 0700);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (!OxaFuzz::WriteFile(nibPath + "/objects.xml", std::string_view(reinterpret_cast<const char *>(data), size)))
    OxaFuzz::Fail("cannot write the nib");
  size_t windowsBefore = OxaToolkit::WindowCount();
  IBNibRef nib = nullptr;
  OSStatus status = OxaToolkit::CreateNibReferenceFromFolder(nibPath, &nib);
  if (status != noErr) {
    if (nib != nullptr)
      OxaFuzz::Fail("a nib that failed to open was handed out");
    return 0;
  }
  for (CFStringRef name : {CFSTR("PDEPrint"), CFSTR("Window"), CFSTR("W")}) {
    WindowRef window = nullptr;
    if (CreateWindowFromNib(nib, name, &window) != noErr) {
      if (window != nullptr)
        OxaFuzz::Fail("a window that failed to build was handed out");
      continue;
    }
    (void)OxaToolkit::DumpWindow(window);
    DisposeWindow(window);
  }
  DisposeNibReference(nib);
  if (OxaToolkit::WindowCount() != windowsBefore)
    OxaFuzz::Fail("windows were left behind");
  return 0;
}
