// CFBundleExecutable.cpp - loading a bundle's executable (a shared object)
// and finding its functions.

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFRef.h>

#include <dlfcn.h>

#include "CFBundleInternal.h"
#include "CFStringInternal.h"
#include "CFURLInternal.h"

// Loads a bundle's executable as a shared object with dlopen and looks symbols up in it.
// CFBundleLoadExecutable finds the file through CFBundleCopyExecutableURL, binds every symbol at
// once, keeps them local, and stores the handle in the bundle, so later calls return true at once.
// A missing CFBundleExecutable key or a dlopen failure is warned about and returns false. Symbol
// lookups load the executable on demand. Unloading is skipped while OxaCFPlugInHasInstances
// reports instances, and it clears the handle so a later load opens the file again.
Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
  OxaCFBundle *b = OxaCFBundleOf(bundle, "CFBundleLoadExecutable");
  if (b->executable) return true;
  CFRef<CFURLRef> url = CFRef<CFURLRef>::adopt(CFBundleCopyExecutableURL(bundle));
  if (!url) {
    OxaCFWarn("CFBundleLoadExecutable", b->path + ": the Info.plist names no CFBundleExecutable");
    return false;
  }
  std::string path = OxaCFURLPath(url.get(), "CFBundleLoadExecutable");
  b->executable = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (b->executable == nullptr) {
    const char *error = dlerror();
    OxaCFWarn("CFBundleLoadExecutable", error ? error : path + " cannot be loaded");
    return false;
  }
  return true;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
  return OxaCFBundleOf(bundle, "CFBundleIsExecutableLoaded")->executable != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle) {
  OxaCFBundle *b = OxaCFBundleOf(bundle, "CFBundleUnloadExecutable");
  if (b->executable == nullptr || OxaCFPlugInHasInstances(b)) return;
  dlclose(b->executable);
  b->executable = nullptr;
}

static void *Symbol(CFBundleRef bundle, CFStringRef name, const char *function) {
  OxaCFBundle *b = OxaCFBundleOf(bundle, function);
  if (name == nullptr || !CFBundleLoadExecutable(bundle)) return nullptr;
  return dlsym(b->executable, OxaCFStringUTF8(name, function).c_str());
}

void *CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  return Symbol(bundle, functionName, "CFBundleGetFunctionPointerForName");
}

void *CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
  return Symbol(bundle, symbolName, "CFBundleGetDataPointerForName");
}
