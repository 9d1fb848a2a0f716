/*
 * ExtensionPlugIn.cpp - loading a print dialog extension through CFPlugIn.
 */
#include <PrintDialogHost/ExtensionPlugIn.h>

#include <CoreFoundation/CFRef.h>


namespace PrintDialogHost {

// Unload runs first, so a second Load releases the previous plug-in. Every later failure calls
// Unload again, leaving the object empty and error holding the reason.
bool ExtensionPlugIn::Load(const std::string &bundleDirectory, std::string &error) {
  Unload();
  CFRef<CFURLRef> url = CFRef<CFURLRef>::adopt(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8 *>(bundleDirectory.c_str()),
      static_cast<CFIndex>(bundleDirectory.size()), true));
  // A null url leaves plugIn_ null from Unload, so it falls into the same error as a non-bundle.
  if (url) plugIn_ = CFPlugInCreate(nullptr, url.get());
  if (plugIn_ == nullptr) {
    error = bundleDirectory + " is not a bundle (no directory, or its Info.plist cannot be read)";
    return false;
  }
  CFRef<CFUUIDRef> type = CFRef<CFUUIDRef>::adopt(CFUUIDCreateFromString(nullptr, CFSTR(kPMPDETypeIDStr)));
  CFRef<CFArrayRef> factories =
      CFRef<CFArrayRef>::adopt(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type.get(), plugIn_));
  if (!factories || CFArrayGetCount(factories.get()) == 0) {
    error = bundleDirectory + " has no factory for print dialog extensions in its Info.plist";
    Unload();
    return false;
  }
  // Only the first matching factory is used. The factory UUID is borrowed from the array, which
  // stays alive until the function returns.
  CFUUIDRef factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories.get(), 0));
  unknown_ = static_cast<IUnknownVTbl **>(CFPlugInInstanceCreate(nullptr, factory, type.get()));
  if (unknown_ == nullptr) {
    error = bundleDirectory + ": the extension's factory made no object";
    Unload();
    return false;
  }
  CFRef<CFUUIDRef> interfaceID =
      CFRef<CFUUIDRef>::adopt(CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr)));
  void *object = nullptr;
  // QueryInterface hands back its own reference to the interface. That is why Unload releases both
  // extension_ and unknown_.
  HRESULT result = (*unknown_)->QueryInterface(unknown_, CFUUIDGetUUIDBytes(interfaceID.get()), &object);
  if (result != S_OK || object == nullptr) {
    error = bundleDirectory + ": the extension does not offer the dialog extension interface";
    Unload();
    return false;
  }
  extension_ = static_cast<PlugInIntf *>(object);
  return true;
}

// Release runs in reverse order of Load: first the interface, then the IUnknown, and the plug-in
// last. Each pointer is nulled so Unload can run any number of times.
void ExtensionPlugIn::Unload() {
  if (extension_ != nullptr) {
    /* The header's Release clears the pointer it is given. */
    auto *header = reinterpret_cast<PMPlugInHeaderInterface *>(extension_);
    extension_->vtable->plugInHeader.Release(&header);
    extension_ = nullptr;
  }
  if (unknown_ != nullptr) {
    (*unknown_)->Release(unknown_);
    unknown_ = nullptr;
  }
  if (plugIn_ != nullptr) {
    CFRelease(plugIn_);
    plugIn_ = nullptr;
  }
}

} // namespace PrintDialogHost
