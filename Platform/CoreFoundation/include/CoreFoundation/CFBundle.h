/*
 * CFBundle.h - bundle directories: information, resources, localized
 * strings and executable code.
 *
 * A bundle is a directory holding Contents/Info.plist, Contents/Resources
 * (with <language>.lproj folders for localized resources) and its executable,
 * a shared object, at Contents/MacOS/<CFBundleExecutable>. A directory
 * without Contents is read as a flat bundle (Info.plist and resources at its
 * top). Creating a bundle for a directory already open as a bundle returns
 * that bundle, retained.
 *
 * The language is chosen from the environment (LC_ALL, then LC_MESSAGES,
 * then LANG): "de_DE.UTF-8" looks in de_DE.lproj, de.lproj, German.lproj,
 * then the bundle's development region, then en.lproj and English.lproj.
 */
#ifndef OXA_COREFOUNDATION_CFBUNDLE_H
#define OXA_COREFOUNDATION_CFBUNDLE_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

CF_EXTERN_C_BEGIN

typedef struct OxaCFBundle *CFBundleRef;
typedef struct OxaCFBundle *CFPlugInRef;

CF_EXPORT const CFStringRef kCFBundleInfoDictionaryVersionKey;
CF_EXPORT const CFStringRef kCFBundleExecutableKey;
CF_EXPORT const CFStringRef kCFBundleIdentifierKey;
CF_EXPORT const CFStringRef kCFBundleVersionKey;
CF_EXPORT const CFStringRef kCFBundleNameKey;
CF_EXPORT const CFStringRef kCFBundleDevelopmentRegionKey;

CF_EXPORT CFTypeID CFBundleGetTypeID(void);

/* NULL when bundleURL is not a directory or its Info.plist cannot be read
 * (a bundle without Info.plist has an empty information dictionary). */
CF_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
/* A bundle that this process has created and not yet freed (Get rule); NULL when none has the identifier. */
CF_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
/* The bundle of the running program's directory when it has one, else NULL (Get rule). */
CF_EXPORT CFBundleRef CFBundleGetMainBundle(void);

CF_EXPORT CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
/* The value of key in the information dictionary; NULL when missing (Get rule). */
CF_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CF_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CF_EXPORT CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle);

CF_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
/* The URL of resource "name.type" (type NULL or "": name as given) in
 * Resources/<subDirName>, looked up first among the resources that are not
 * localized, then in the .lproj folders in language order; NULL when none exists. */
CF_EXPORT CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                           CFStringRef subDirName);
/* The localizations the bundle has (names of its .lproj folders, without the extension). */
CF_EXPORT CFArrayRef CFBundleCopyBundleLocalizations(CFBundleRef bundle);

/* The string for key in table tableName ("Localizable" when NULL) of the
 * first language in order whose table holds the key. A missing key gives a
 * copy of value when it is non-empty, else of key (Create rule). Tables are
 * "key" = "value"; files in UTF-8 or UTF-16 with a byte order mark, with
 * comments and backslash escapes, or XML property lists. */
CF_EXPORT CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                                  CFStringRef tableName);

#define CFCopyLocalizedString(key, comment) \
  CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), NULL)
#define CFCopyLocalizedStringFromTableInBundle(key, tbl, bundle, comment) \
  CFBundleCopyLocalizedString((bundle), (key), (key), (tbl))

/* Opens the executable (dlopen); true when it is loaded. Failures are written
 * to standard error. Freeing the bundle leaves the executable loaded: code
 * from it may still be running (an instance's Release is its last call). */
CF_EXPORT Boolean CFBundleLoadExecutable(CFBundleRef bundle);
CF_EXPORT Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
/* Closes the executable unless plug-in instances made from it are alive. */
CF_EXPORT void CFBundleUnloadExecutable(CFBundleRef bundle);
/* The address of a function of the loaded executable, loading it first; NULL when missing. */
CF_EXPORT void *CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
CF_EXPORT void *CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);

/* The bundle as a plug-in, when its Info.plist declares factories (Get rule). */
CF_EXPORT CFPlugInRef CFBundleGetPlugIn(CFBundleRef bundle);

CF_EXTERN_C_END

#endif
