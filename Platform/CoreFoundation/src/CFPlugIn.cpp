// CFPlugIn.cpp - plug-ins: the process's table of factories, the types they
// make, and the count of live instances per factory.

#include <CoreFoundation/CFPlugIn.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/OxaCFTesting.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "CFBundleInternal.h"
#include "CFStringInternal.h"

// Info.plist keys; of these, this file reads only kCFPlugInFactoriesKey and kCFPlugInTypesKey.
const CFStringRef kCFPlugInDynamicRegistrationKey = CFSTR("CFPlugInDynamicRegistration");
const CFStringRef kCFPlugInDynamicRegisterFunctionKey = CFSTR("CFPlugInDynamicRegisterFunction");
const CFStringRef kCFPlugInUnloadFunctionKey = CFSTR("CFPlugInUnloadFunction");
const CFStringRef kCFPlugInFactoriesKey = CFSTR("CFPlugInFactories");
const CFStringRef kCFPlugInTypesKey = CFSTR("CFPlugInTypes");

namespace {

using UUIDKey = std::array<UInt8, 16>;

// One registered factory. While it has instances it holds a reference to its
// plug-in, so that the plug-in (and the code of those instances) outlives
// whoever created it.
struct Factory {
  OxaCFBundle *plugIn = nullptr;  // the bundle that declared it; null for a function registered directly
  std::string functionName;       // looked up in the plug-in's executable on first use
  // Resolved from functionName and cached by CFPlugInInstanceCreate, or set directly by
  // CFPlugInRegisterFactoryFunction.
  CFPlugInFactoryFunction function = nullptr;
  // The type UUIDs this factory can make; CFPlugInInstanceCreate refuses any other.
  std::set<UUIDKey> types;
  // Live instances, counted by the add and remove instance calls; the plug-in is retained while
  // this is above 0.
  CFIndex instances = 0;
};

// Recursive, so a thread already holding the lock may take it again.
std::recursive_mutex sLock;
std::map<UUIDKey, Factory> &Factories() {
  // Allocated and never deleted, so the table outlives static destruction and stays usable from
  // code that runs at exit.
  static auto *factories = new std::map<UUIDKey, Factory>;
  return *factories;
}

UUIDKey KeyOf(CFUUIDRef uuid) {
  CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
  UUIDKey key;
  // The 16 UUID bytes in an array give a key that std::map and std::set can order.
  std::memcpy(key.data(), &bytes, 16);
  return key;
}

CFUUIDRef UUIDOf(const UUIDKey &key) {
  CFUUIDBytes bytes;
  std::memcpy(&bytes, key.data(), 16);
  // Returns a new UUID that the caller owns.
  return CFUUIDCreateFromUUIDBytes(nullptr, bytes);
}

// The UUID that a string of Info.plist names; false when it is none.
bool ParseUUID(CFTypeRef string, UUIDKey &key) {
  if (string == nullptr || CFGetTypeID(string) != CFStringGetTypeID()) return false;
  // adopt takes over the created reference, so the UUID is released on every return; an unparsable
  // string gives null and false.
  CFRef<CFUUIDRef> uuid = CFRef<CFUUIDRef>::adopt(CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(string)));
  if (!uuid) return false;
  key = KeyOf(uuid.get());
  return true;
}

CFDictionaryRef InfoDictionary(const OxaCFBundle *bundle, CFStringRef key) {
  // A value under key that is not a dictionary counts as absent.
  CFTypeRef value = CFDictionaryGetValue(bundle->info, key);
  return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

void Entries(CFDictionaryRef dictionary, std::vector<const void *> &keys, std::vector<const void *> &values) {
  CFIndex count = CFDictionaryGetCount(dictionary);
  keys.resize(count);
  values.resize(count);
  // Both vectors get borrowed pointers in the dictionary's order, valid only while the dictionary
  // holds them.
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
}

CFArrayRef FindFactories(CFUUIDRef typeUUID, const OxaCFBundle *plugIn) {
  // The caller owns the returned array, which is empty when typeUUID is null or no factory
  // matches.
  CFMutableArrayRef found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (typeUUID != nullptr) {
    UUIDKey type = KeyOf(typeUUID);
    std::lock_guard<std::recursive_mutex> guard(sLock);
    for (auto &[key, factory] : Factories()) {
      // A null plugIn matches factories of every plug-in, including ones registered directly with
      // a function.
      if (factory.types.count(type) && (plugIn == nullptr || factory.plugIn == plugIn)) {
        CFRef<CFUUIDRef> uuid = CFRef<CFUUIDRef>::adopt(UUIDOf(key));
        CFArrayAppendValue(found, uuid.get());
      }
    }
  }
  return found;
}

}  // namespace

// A bundle is a plug-in exactly when its Info.plist has a CFPlugInFactories dictionary, even an
// empty one.
bool OxaCFPlugInIsPlugIn(const OxaCFBundle *bundle) { return InfoDictionary(bundle, kCFPlugInFactoriesKey) != nullptr; }

void OxaCFPlugInRegisterBundle(OxaCFBundle *bundle) {
  CFDictionaryRef factories = InfoDictionary(bundle, kCFPlugInFactoriesKey);
  if (factories == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(sLock);
  std::vector<const void *> keys, values;
  Entries(factories, keys, values);
  for (size_t i = 0; i < keys.size(); i++) {
    UUIDKey key;
    // Bad entries are warned about and skipped, so one malformed entry does not stop the rest from
    // registering.
    if (!ParseUUID(keys[i], key) || CFGetTypeID(values[i]) != CFStringGetTypeID()) {
      OxaCFWarn("CFPlugInCreate", bundle->path + ": a CFPlugInFactories entry is not a UUID and a function name");
      continue;
    }
    // The first registration of a UUID wins, whether it came from another bundle or from a direct
    // function registration.
    if (Factories().count(key)) {
      OxaCFWarn("CFPlugInCreate", bundle->path + ": a factory of that UUID is already registered");
      continue;
    }
    Factory &factory = Factories()[key];
    factory.plugIn = bundle;
    // Only the name is stored; the function is looked up on first use in CFPlugInInstanceCreate.
    factory.functionName = OxaCFStringUTF8(static_cast<CFStringRef>(values[i]), "CFPlugInCreate");
  }
  CFDictionaryRef types = InfoDictionary(bundle, kCFPlugInTypesKey);
  if (types == nullptr) return;
  // Reuses the vectors; Entries resizes them to the new count.
  Entries(types, keys, values);
  for (size_t i = 0; i < keys.size(); i++) {
    UUIDKey type;
    if (!ParseUUID(keys[i], type) || CFGetTypeID(values[i]) != CFArrayGetTypeID()) {
      OxaCFWarn("CFPlugInCreate", bundle->path + ": a CFPlugInTypes entry is not a UUID and an array");
      continue;
    }
    auto factoryIDs = static_cast<CFArrayRef>(values[i]);
    for (CFIndex k = 0, n = CFArrayGetCount(factoryIDs); k < n; k++) {
      UUIDKey key;
      auto found = ParseUUID(CFArrayGetValueAtIndex(factoryIDs, k), key) ? Factories().find(key) : Factories().end();
      // A type attaches only to factories this bundle registered itself; unknown or other bundles'
      // factory UUIDs are ignored without a warning.
      if (found != Factories().end() && found->second.plugIn == bundle) found->second.types.insert(type);
    }
  }
}

void OxaCFPlugInUnregisterBundle(OxaCFBundle *bundle) {
  std::lock_guard<std::recursive_mutex> guard(sLock);
  // Removes every factory of the bundle, also ones added by CFPlugInRegisterFactoryFunctionByName.
  std::erase_if(Factories(), [bundle](const auto &entry) { return entry.second.plugIn == bundle; });
}

bool OxaCFPlugInHasInstances(const OxaCFBundle *bundle) {
  std::lock_guard<std::recursive_mutex> guard(sLock);
  for (auto &[key, factory] : Factories()) {
    if (factory.plugIn == bundle && factory.instances > 0) return true;
  }
  return false;
}

// Plug-ins are bundles and share the bundle type ID.
CFTypeID CFPlugInGetTypeID(void) { return CFBundleGetTypeID(); }

CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL) { return CFBundleCreate(allocator, plugInURL); }

CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) {
  // Only checks that plugIn is a bundle, then returns the same reference.
  OxaCFBundleOf(plugIn, "CFPlugInGetBundle");
  return plugIn;
}

CFPlugInRef CFBundleGetPlugIn(CFBundleRef bundle) {
  // Null for a bundle without a CFPlugInFactories dictionary.
  return OxaCFPlugInIsPlugIn(OxaCFBundleOf(bundle, "CFBundleGetPlugIn")) ? bundle : nullptr;
}

CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID) { return FindFactories(typeUUID, nullptr); }

CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn) {
  return FindFactories(typeUUID, OxaCFBundleOf(plugIn, "CFPlugInFindFactoriesForPlugInTypeInPlugIn"));
}

void *CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  if (factoryUUID == nullptr || typeUUID == nullptr) return nullptr;
  CFPlugInFactoryFunction function = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(sLock);
    auto found = Factories().find(KeyOf(factoryUUID));
    // Null when the factory is unknown or was not registered for typeUUID.
    if (found == Factories().end() || !found->second.types.count(KeyOf(typeUUID))) return nullptr;
    Factory &factory = found->second;
    // Resolved once and cached; when the lookup fails the function stays null, so each later call
    // repeats the lookup and the warning.
    if (factory.function == nullptr && factory.plugIn != nullptr) {
      CFRef<CFStringRef> name = CFRef<CFStringRef>::adopt(OxaCFStringCreateUTF8(factory.functionName));
      factory.function = name ? reinterpret_cast<CFPlugInFactoryFunction>(
                                    CFBundleGetFunctionPointerForName(factory.plugIn, name.get()))
                              : nullptr;
      if (factory.function == nullptr) {
        OxaCFWarn("CFPlugInInstanceCreate", factory.plugIn->path + ": no factory function \"" +
                                                factory.functionName + "\" in the executable");
      }
    }
    function = factory.function;
  }
  // Called without the lock: the factory registers its instance, and may do more.
  return function ? function(allocator, typeUUID) : nullptr;
}

Boolean CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction func) {
  if (factoryUUID == nullptr || func == nullptr) return false;
  std::lock_guard<std::recursive_mutex> guard(sLock);
  // operator[] creates the factory when the UUID is new, with no plug-in and no types; an existing
  // factory keeps its plug-in, types and count and only gets the new function.
  Factory &factory = Factories()[KeyOf(factoryUUID)];
  factory.function = func;
  return true;
}

Boolean CFPlugInRegisterFactoryFunctionByName(CFUUIDRef factoryUUID, CFPlugInRef plugIn, CFStringRef functionName) {
  if (factoryUUID == nullptr || functionName == nullptr) return false;
  OxaCFBundle *bundle = OxaCFBundleOf(plugIn, "CFPlugInRegisterFactoryFunctionByName");
  std::lock_guard<std::recursive_mutex> guard(sLock);
  Factory &factory = Factories()[KeyOf(factoryUUID)];
  // While instances are live, moving the factory to another plug-in is refused, because the last
  // instance releases whichever plug-in the factory names then.
  if (factory.instances > 0 && factory.plugIn != bundle) return false;
  factory.plugIn = bundle;
  factory.functionName = OxaCFStringUTF8(functionName, "CFPlugInRegisterFactoryFunctionByName");
  // Clears the cached function so the new name is looked up on next use.
  factory.function = nullptr;
  return true;
}

Boolean CFPlugInUnregisterFactory(CFUUIDRef factoryUUID) {
  if (factoryUUID == nullptr) return false;
  std::lock_guard<std::recursive_mutex> guard(sLock);
  auto found = Factories().find(KeyOf(factoryUUID));
  // A factory with live instances stays: they still count against it.
  if (found == Factories().end() || found->second.instances > 0) return false;
  Factories().erase(found);
  return true;
}

Boolean CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  if (factoryUUID == nullptr || typeUUID == nullptr) return false;
  std::lock_guard<std::recursive_mutex> guard(sLock);
  auto found = Factories().find(KeyOf(factoryUUID));
  if (found == Factories().end()) return false;
  // A type already in the set stays once, and true is still returned.
  found->second.types.insert(KeyOf(typeUUID));
  return true;
}

Boolean CFPlugInUnregisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  if (factoryUUID == nullptr || typeUUID == nullptr) return false;
  std::lock_guard<std::recursive_mutex> guard(sLock);
  auto found = Factories().find(KeyOf(factoryUUID));
  // False when the factory is unknown or did not have the type.
  return found != Factories().end() && found->second.types.erase(KeyOf(typeUUID)) > 0;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
  if (factoryID == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(sLock);
  auto found = Factories().find(KeyOf(factoryID));
  if (found == Factories().end()) {
    OxaCFWarn("CFPlugInAddInstanceForFactory", "no factory is registered for that UUID");
    return;
  }
  // Only the first instance retains the plug-in; a directly registered function has no plug-in to
  // retain.
  if (found->second.instances++ == 0 && found->second.plugIn) CFRetain(found->second.plugIn);
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
  if (factoryID == nullptr) return;
  OxaCFBundle *release = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(sLock);
    auto found = Factories().find(KeyOf(factoryID));
    if (found == Factories().end() || found->second.instances == 0) {
      OxaCFWarn("CFPlugInRemoveInstanceForFactory", "the factory has no instance to remove");
      return;
    }
    // Only the last instance releases the plug-in, balancing the retain made for the first.
    if (--found->second.instances == 0) release = found->second.plugIn;
  }
  // Released outside the lock: freeing the plug-in unregisters its factories.
  if (release) CFRelease(release);
}

CFIndex OxaCFPlugInInstanceCount(CFUUIDRef factoryID) {
  if (factoryID == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> guard(sLock);
  auto found = Factories().find(KeyOf(factoryID));
  // An unknown factory counts as 0 instances.
  return found == Factories().end() ? 0 : found->second.instances;
}
