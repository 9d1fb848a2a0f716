// CFBundle.cpp - bundles: opening a bundle directory, its information
// dictionary, and the process's table of open bundles.

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFPropertyList.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CFURLAccess.h>

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "CFBundleInternal.h"
#include "CFStringInternal.h"
#include "CFURLInternal.h"

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleDevelopmentRegionKey = CFSTR("CFBundleDevelopmentRegion");

namespace {

// Open bundles by directory; a bundle leaves the table when it is freed.
std::recursive_mutex sBundlesLock;
// The map is allocated with new and never deleted, so it is never destroyed at exit and stays
// usable from bundle destructors that run late.
std::map<std::string, OxaCFBundle *> &OpenBundles() {
  static auto *bundles = new std::map<std::string, OxaCFBundle *>;
  return *bundles;
}

// stat follows symbolic links, so a link to a directory counts; any stat failure gives false.
bool IsDirectory(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The information dictionary: Info.plist read as an immutable property list,
// an empty dictionary when there is none, NULL when it is damaged.
CFDictionaryRef ReadInfo(const std::string &path) {
  // A missing Info.plist gives an empty dictionary, so a bundle without one still opens. Any other
  // read failure gives NULL, and CFBundleCreate then refuses the bundle.
  CFRef<CFURLRef> url = CFRef<CFURLRef>::adopt(OxaCFURLCreateWithPath(path, false));
  CFRef<CFDataRef> data;
  SInt32 error = 0;
  if (!url || !CFURLCreateDataAndPropertiesFromResource(nullptr, url.get(), data.out(), nullptr, nullptr, &error)) {
    if (error == kCFURLResourceNotFoundError) {
      return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                &kCFTypeDictionaryValueCallBacks);
    }
    OxaCFWarn("CFBundleCreate", path + " cannot be read");
    return nullptr;
  }
  CFRef<CFStringRef> message;
  CFRef<CFPropertyListRef> plist = CFRef<CFPropertyListRef>::adopt(
      CFPropertyListCreateFromXMLData(nullptr, data.get(), kCFPropertyListImmutable, message.out()));
  if (!plist || CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) {
    OxaCFWarn("CFBundleCreate", path + " is not a property list dictionary" +
                                    (message ? ": " + OxaCFStringUTF8(message.get(), "CFBundleCreate") : ""));
    return nullptr;
  }
  // leak hands the property list's reference to the caller, which becomes the bundle's info and is
  // released in its destructor.
  return static_cast<CFDictionaryRef>(plist.leak());
}

}  // namespace

OxaCFBundle *OxaCFBundleOf(CFTypeRef cf, const char *function) { return OxaCFCast<OxaCFBundle>(cf, function); }

OxaCFBundle::~OxaCFBundle() {
  {
    std::lock_guard<std::recursive_mutex> guard(sBundlesLock);
    auto found = OpenBundles().find(path);
    // The entry is erased only when it still points to this bundle, so freeing a bundle never
    // drops another bundle's entry for the same path.
    if (found != OpenBundles().end() && found->second == this) OpenBundles().erase(found);
  }
  OxaCFPlugInUnregisterBundle(this);
  // The executable stays loaded: code from it may still be running (an
  // instance's Release, which removes the last instance, runs in it).
  CFRelease(info);
}

CFTypeID CFBundleGetTypeID(void) { return OxaCFBundle::kTypeID; }

// The lock is held through the whole lookup and creation, so two threads opening the same path get
// one bundle. The table itself holds no reference; the caller's reference is the first.
CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  if (bundleURL == nullptr) return nullptr;
  std::string path = OxaCFURLPath(bundleURL, "CFBundleCreate");
  std::lock_guard<std::recursive_mutex> guard(sBundlesLock);
  auto found = OpenBundles().find(path);
  if (found != OpenBundles().end()) return static_cast<CFBundleRef>(const_cast<void *>(CFRetain(found->second)));
  if (!IsDirectory(path)) return nullptr;
  // Example: /x/App.app with a Contents folder gives contents /x/App.app/Contents and resources
  // /x/App.app/Contents/Resources; a flat /x/Plugin uses /x/Plugin for all three.
  std::string contents = IsDirectory(path + "/Contents") ? path + "/Contents" : path;
  std::string resources = contents == path ? path : contents + "/Resources";
  CFDictionaryRef info = ReadInfo(contents + "/Info.plist");
  if (info == nullptr) return nullptr;
  auto *bundle = new OxaCFBundle(path, contents, resources, info);
  OpenBundles()[path] = bundle;
  OxaCFPlugInRegisterBundle(bundle);
  return bundle;
}

// Linear search over the open bundles; the result is not retained, and the first match in path
// order wins when identifiers repeat.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  if (bundleID == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(sBundlesLock);
  for (auto &[path, bundle] : OpenBundles()) {
    CFStringRef identifier = CFBundleGetIdentifier(bundle);
    if (identifier && CFEqual(identifier, bundleID)) return bundle;
  }
  return nullptr;
}

CFBundleRef CFBundleGetMainBundle(void) {
  static CFBundleRef mainBundle = [] {
    std::vector<char> exe(4096);
    // readlink does not append a terminator, so the length n is used and one byte is left spare.
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return static_cast<CFBundleRef>(nullptr);
    std::string directory(exe.data(), n);
    // Example: /opt/App.app/Contents/MacOS/app gives /opt/App.app/Contents/MacOS, trimmed below to
    // /opt/App.app; /usr/bin/tool gives /usr/bin.
    directory = directory.substr(0, directory.rfind('/'));
    const std::string inBundle = "/Contents/MacOS";
    // The length test keeps a directory that is exactly "/Contents/MacOS" from being trimmed to an
    // empty path.
    if (directory.size() > inBundle.size() && directory.ends_with(inBundle)) {
      directory.resize(directory.size() - inBundle.size());
    }
    CFRef<CFURLRef> url = CFRef<CFURLRef>::adopt(OxaCFURLCreateWithPath(directory, true));
    // The reference from CFBundleCreate is never released, so the main bundle stays in the open
    // table.
    return url ? CFBundleCreate(nullptr, url.get()) : nullptr;  // kept for the whole process
  }();
  return mainBundle;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  return OxaCFBundleOf(bundle, "CFBundleGetInfoDictionary")->info;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  OxaCFBundle *b = OxaCFBundleOf(bundle, "CFBundleGetValueForInfoDictionaryKey");
  // A NULL key gives NULL instead of a dictionary lookup; the value is not retained.
  return key ? CFDictionaryGetValue(b->info, key) : nullptr;
}

// A string value of the information dictionary, NULL when missing or not a string.
static CFStringRef InfoString(CFBundleRef bundle, CFStringRef key, const char *function) {
  CFTypeRef value = CFDictionaryGetValue(OxaCFBundleOf(bundle, function)->info, key);
  return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  return InfoString(bundle, kCFBundleIdentifierKey, "CFBundleGetIdentifier");
}

CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle) {
  return InfoString(bundle, kCFBundleDevelopmentRegionKey, "CFBundleGetDevelopmentRegion");
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  return OxaCFURLCreateWithPath(OxaCFBundleOf(bundle, "CFBundleCopyBundleURL")->path, true);
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  return OxaCFURLCreateWithPath(OxaCFBundleOf(bundle, "CFBundleCopyResourcesDirectoryURL")->resourcesPath, true);
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  OxaCFBundle *b = OxaCFBundleOf(bundle, "CFBundleCopyExecutableURL");
  CFStringRef name = InfoString(bundle, kCFBundleExecutableKey, "CFBundleCopyExecutableURL");
  if (name == nullptr) return nullptr;
  // Example: executable "app" in /x/App.app gives /x/App.app/Contents/MacOS/app; in a flat
  // /x/Plugin, /x/Plugin/app.
  std::string directory = b->contentsPath == b->path ? b->path : b->contentsPath + "/MacOS";
  return OxaCFURLCreateWithPath(directory + "/" + OxaCFStringUTF8(name, "CFBundleCopyExecutableURL"), false);
}
