/*
 * ExtensionPlugIn.h - a print dialog extension loaded from its bundle the way
 * the system dialog loads one: the plug-in's factory for the dialog extension
 * type, then QueryInterface for the dialog extension interface. The dialog
 * calls the extension only through the table it gets.
 */
#ifndef OXA_PRINTDIALOGHOST_EXTENSIONPLUGIN_H
#define OXA_PRINTDIALOGHOST_EXTENSIONPLUGIN_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <string>

namespace PrintDialogHost {

class ExtensionPlugIn {
 public:
  ExtensionPlugIn() = default;
  ExtensionPlugIn(const ExtensionPlugIn &) = delete;
  ExtensionPlugIn &operator=(const ExtensionPlugIn &) = delete;
  ~ExtensionPlugIn() { Unload(); }

  /* Opens the bundle directory and gets the extension's interface; false,
     with error set to a sentence for the user, when any step fails. */
  bool Load(const std::string &bundleDirectory, std::string &error);
  /* Releases the interface, the factory's object and the plug-in, in that
     order, so the code stays loaded until nothing of it is in use. */
  void Unload();

  bool loaded() const { return extension_ != nullptr; }
  const PlugInIntfVTable &table() const { return *extension_->vtable; }
  /* The object itself, as the header's operations take it. */
  PMPlugInHeaderInterface *header() const { return reinterpret_cast<PMPlugInHeaderInterface *>(extension_); }

 private:
  CFPlugInRef plugIn_ = nullptr;
  IUnknownVTbl **unknown_ = nullptr;
  PlugInIntf *extension_ = nullptr;
};

} // namespace PrintDialogHost

#endif
