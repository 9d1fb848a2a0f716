// The plug-in's source Resources folder opened as a bundle, as the plug-in
// opens its own bundle, for the resource tests.
#ifndef OXA_TESTS_PDERESOURCES_RESOURCESBUNDLE_H
#define OXA_TESTS_PDERESOURCES_RESOURCESBUNDLE_H

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/CFRef.h>

#include <string>

// A bundle of the directory at path (Create rule through the owner); empty when it cannot be opened.
inline CFRef<CFBundleRef> OpenBundle(const std::string &path) {
  CFRef<CFURLRef> url = CFRef<CFURLRef>::adopt(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8 *>(path.data()), static_cast<CFIndex>(path.size()), true));
  return CFRef<CFBundleRef>::adopt(url ? CFBundleCreate(nullptr, url.get()) : nullptr);
}

inline CFRef<CFBundleRef> OpenResourcesBundle() { return OpenBundle(OXA_PDE_RESOURCES); }

inline CFRef<CFStringRef> MakeString(const std::string &utf8) {
  return CFRef<CFStringRef>::adopt(CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8));
}

// The UTF-8 text of a string; "<null>" for none.
inline std::string UTF8(CFStringRef string) {
  if (string == nullptr) return "<null>";
  char buffer[4096];
  return CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<unconvertible>";
}

#endif
