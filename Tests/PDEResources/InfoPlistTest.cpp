// Checks the bundle's Info.plist as the print dialog and the plug-in's own
// factory read it: the dialog finds the factory registered for the print
// dialog extension type; the factory looks its type up in CFPlugInTypes by
// the type's string form and takes the first factory listed there.

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PMPrintingDialogExtensions.h>

#include <gtest/gtest.h>

#include "ResourcesBundle.h"

namespace {

CFDictionaryRef InfoDictionaryValue(CFBundleRef bundle, const char *key) {
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, MakeString(key).get());
  return value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value)
                                                                            : nullptr;
}

TEST(InfoPlist, NamesTheBundleByThePaneKindAndItsExecutable) {
  CFRef<CFBundleRef> bundle = OpenResourcesBundle();
  ASSERT_TRUE(bundle);
  EXPECT_EQ(UTF8(CFBundleGetIdentifier(bundle.get())), "com.Oxa.DeptPrinter.PDE.PRDX");
  // The plug-in finds its own bundle this way.
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.Oxa.DeptPrinter.PDE.PRDX")), bundle.get());
  CFTypeRef executable = CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleExecutableKey);
  ASSERT_NE(executable, nullptr);
  ASSERT_EQ(CFGetTypeID(executable), CFStringGetTypeID());
  EXPECT_EQ(UTF8(static_cast<CFStringRef>(executable)), "DeptPrinterPDE");
}

TEST(InfoPlist, RegistersOneFactoryForThePrintDialogExtensionType) {
  CFRef<CFBundleRef> bundle = OpenResourcesBundle();
  ASSERT_TRUE(bundle);
  CFRef<CFUUIDRef> type = CFRef<CFUUIDRef>::adopt(CFUUIDCreateFromString(nullptr, CFSTR(kPMPDETypeIDStr)));
  ASSERT_TRUE(type);

  // What the dialog asks the plug-in registry.
  CFRef<CFArrayRef> registered =
      CFRef<CFArrayRef>::adopt(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type.get(), bundle.get()));
  ASSERT_TRUE(registered);
  ASSERT_EQ(CFArrayGetCount(registered.get()), 1);
  auto registeredFactory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(registered.get(), 0));

  // What the factory function does with the type it is given: an exact key match on the string form.
  CFDictionaryRef types = InfoDictionaryValue(bundle.get(), "CFPlugInTypes");
  ASSERT_NE(types, nullptr);
  CFRef<CFStringRef> typeString = CFRef<CFStringRef>::adopt(CFUUIDCreateString(nullptr, type.get()));
  auto factories = static_cast<CFArrayRef>(CFDictionaryGetValue(types, typeString.get()));
  ASSERT_NE(factories, nullptr) << "CFPlugInTypes has no key " << UTF8(typeString.get());
  ASSERT_EQ(CFGetTypeID(factories), CFArrayGetTypeID());
  ASSERT_EQ(CFArrayGetCount(factories), 1);
  auto factoryString = static_cast<CFStringRef>(CFArrayGetValueAtIndex(factories, 0));
  CFRef<CFUUIDRef> factory = CFRef<CFUUIDRef>::adopt(CFUUIDCreateFromString(nullptr, factoryString));
  ASSERT_TRUE(factory);
  EXPECT_TRUE(CFEqual(factory.get(), registeredFactory));

  CFDictionaryRef functions = InfoDictionaryValue(bundle.get(), "CFPlugInFactories");
  ASSERT_NE(functions, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(functions), 1);
  auto function = static_cast<CFStringRef>(CFDictionaryGetValue(functions, factoryString));
  EXPECT_EQ(UTF8(function), "OxaDeptPrinterPlugInFactory");
}

}  // namespace
