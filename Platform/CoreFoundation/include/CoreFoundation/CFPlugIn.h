/*
 * CFPlugIn.h - plug-ins: bundles whose Info.plist names factory functions
 * and the types they make.
 *
 * Info.plist keys: CFPlugInFactories maps a factory UUID string to the name
 * of its function in the executable; CFPlugInTypes maps a type UUID string
 * to an array of the factory UUID strings that make that type. The factories
 * are registered while the plug-in exists. A factory function has the type
 * CFPlugInFactoryFunction and returns a new instance (for the COM-style
 * interfaces, an IUnknown whose count is 1). A factory with live instances
 * (CFPlugInAddInstanceForFactory) keeps its plug-in, and so its code, alive.
 */
#ifndef OXA_COREFOUNDATION_CFPLUGIN_H
#define OXA_COREFOUNDATION_CFPLUGIN_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <CoreFoundation/CFUUID.h>

CF_EXTERN_C_BEGIN

CF_EXPORT const CFStringRef kCFPlugInDynamicRegistrationKey;
CF_EXPORT const CFStringRef kCFPlugInDynamicRegisterFunctionKey;
CF_EXPORT const CFStringRef kCFPlugInUnloadFunctionKey;
CF_EXPORT const CFStringRef kCFPlugInFactoriesKey;
CF_EXPORT const CFStringRef kCFPlugInTypesKey;

typedef void *(*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

CF_EXPORT CFTypeID CFPlugInGetTypeID(void);
/* Opens the bundle at plugInURL and registers its factories and types;
 * the same object as CFBundleCreate for that directory. */
CF_EXPORT CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
CF_EXPORT CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);

/* The UUIDs of the factories registered for typeUUID (Create rule; empty when none). */
CF_EXPORT CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID);
CF_EXPORT CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn);
/* Loads the factory's code when needed and calls it with typeUUID; NULL when
 * the factory is unknown, not registered for that type, or its function cannot be found. */
CF_EXPORT void *CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

CF_EXPORT Boolean CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction func);
CF_EXPORT Boolean CFPlugInRegisterFactoryFunctionByName(CFUUIDRef factoryUUID, CFPlugInRef plugIn,
                                                        CFStringRef functionName);
CF_EXPORT Boolean CFPlugInUnregisterFactory(CFUUIDRef factoryUUID);
CF_EXPORT Boolean CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
CF_EXPORT Boolean CFPlugInUnregisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

/* Instance counting, called by a plug-in's instances when made and when freed. */
CF_EXPORT void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
CF_EXPORT void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);

CF_EXTERN_C_END

#include <CoreFoundation/CFPlugInCOM.h>

#endif
