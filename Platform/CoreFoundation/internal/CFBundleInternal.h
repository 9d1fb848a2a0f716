// CFBundleInternal.h - the bundle object, shared by the bundle and plug-in
// sources.
#ifndef OXA_COREFOUNDATION_CFBUNDLEINTERNAL_H
#define OXA_COREFOUNDATION_CFBUNDLEINTERNAL_H

#include <CoreFoundation/CFBundle.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CFRuntime.h"

// One string table as read from its file: key to value.
using OxaCFStringTable = std::unordered_map<std::u16string, std::u16string>;

struct OxaCFBundle : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDBundle;
  OxaCFBundle(std::string path, std::string contentsPath, std::string resourcesPath, CFDictionaryRef info)
      : OxaCFRuntimeBase(kTypeID),
        path(std::move(path)),
        contentsPath(std::move(contentsPath)),
        resourcesPath(std::move(resourcesPath)),
        info(info) {}
  ~OxaCFBundle() override;
  std::string describe() const override { return "<CFBundle " + path + ">"; }

  const std::string path;           // the bundle directory
  const std::string contentsPath;   // path/Contents, or path for a flat bundle
  const std::string resourcesPath;  // contentsPath/Resources, or path for a flat bundle
  const CFDictionaryRef info;       // owned
  void *executable = nullptr;       // dlopen handle once loaded
  // String tables by file path; null when the file is missing or unreadable.
  std::map<std::string, std::shared_ptr<const OxaCFStringTable>> tables;
};

OxaCFBundle *OxaCFBundleOf(CFTypeRef cf, const char *function);

// The language folder names to try, best first, from the environment and the
// bundle's development region, ending with the English ones.
std::vector<std::string> OxaCFBundleLanguageFolders(const OxaCFBundle *bundle);

// Registers the factories and types that the bundle's Info.plist declares;
// called once when the bundle is made. Unregistered when it is freed.
void OxaCFPlugInRegisterBundle(OxaCFBundle *bundle);
void OxaCFPlugInUnregisterBundle(OxaCFBundle *bundle);
// True while factories of the bundle have live instances.
bool OxaCFPlugInHasInstances(const OxaCFBundle *bundle);
// True when the bundle declares factories.
bool OxaCFPlugInIsPlugIn(const OxaCFBundle *bundle);

#endif
