// PPDTicket.cpp - the compiled PPD of a printer info ticket: opening it from
// the ticket's PPD path, applying the printer's installed options, closing.
#include "PPDModel.h"

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/CFRef.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

// The UTF-8 text of a CFString; false when it is none.
bool GetUTF8(CFTypeRef value, std::string &out)
{
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
    return false;
  CFStringRef string = static_cast<CFStringRef>(value);
  CFIndex length = CFStringGetLength(string);
  CFIndex size = 0;
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &size);
  out.assign(static_cast<size_t>(size), '\0');
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                   reinterpret_cast<UInt8 *>(out.data()), size, &size);
  out.resize(static_cast<size_t>(size));
  return true;
}

// The installed options that the printer info ticket names: its item is
// optional, so a missing one is no failure and leaves the map empty.
OSStatus GetInstalledOptions(PMTicketRef printerInfo, std::map<std::string, std::string> &installed)
{
  CFDictionaryRef options = nullptr;
  OSStatus status = PMTicketGetCFDictionary(printerInfo, kPMTopLevel, kPMTopLevel, CFSTR(kPPDInstalledOptionsKey),
                                            &options);
  if (status == kPMKeyNotFound)
    return noErr;
  if (status != noErr)
    return status;
  CFIndex count = CFDictionaryGetCount(options);
  std::vector<const void *> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(options, keys.data(), values.data());
  for (CFIndex i = 0; i < count; i++) {
    std::string keyword, choice;
    if (GetUTF8(keys[i], keyword) && GetUTF8(values[i], choice))
      installed[keyword] = choice;
  }
  return noErr;
}

}  // namespace

OSStatus ppdOpenCompiledPPDFromTicket(PMTicketRef printerInfo, PPDContext *context, FSSpec *fileSpec)
{
  if (context == nullptr)
    return paramErr;
  *context = nullptr;
  try {
    CFTypeRef item = nullptr;
    OSStatus status = PMTicketGetItem(printerInfo, kPMTopLevel, kPMTopLevel, CFSTR(kPPDCompiledPPDKey), &item);
    std::string path;
    if (status == noErr && !GetUTF8(item, path))
      status = paramErr;
    PPDContext opened = nullptr;
    if (status == noErr)
      status = OxaPPDOpenFile(path.c_str(), &opened);
    if (status != noErr)
      return status;
    // An unusable installed-options item leaves the PPD's defaults in force;
    // setInstallableOptions reports it to a caller that asks.
    setInstallableOptions(opened, printerInfo);
    if (fileSpec != nullptr) {
      std::string name = path.substr(path.find_last_of('/') + 1).substr(0, 63);
      fileSpec->vRefNum = 0;
      fileSpec->parID = 0;
      fileSpec->name[0] = static_cast<unsigned char>(name.size());
      std::copy(name.begin(), name.end(), fileSpec->name + 1);
    }
    *context = opened;
    return noErr;
  } catch (const std::bad_alloc &) {
    return memFullErr;
  }
}

OSStatus ppdCloseCompiledPPDFromTicket(PPDContext context, FSSpec *)
{
  if (context == nullptr)
    return paramErr;
  delete context;
  return noErr;
}

OSStatus setInstallableOptions(PPDContext context, PMTicketRef printerInfo)
{
  if (context == nullptr)
    return paramErr;
  try {
    std::map<std::string, std::string> installed;
    OSStatus status = GetInstalledOptions(printerInfo, installed);
    OxaPPDMarkInstalledOptions(context, installed);  // none on failure: the PPD's defaults
    return status;
  } catch (const std::bad_alloc &) {
    return memFullErr;
  }
}
