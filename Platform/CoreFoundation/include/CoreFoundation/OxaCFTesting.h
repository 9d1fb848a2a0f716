/*
 * OxaCFTesting.h - counts for tests: how many Core Foundation objects are
 * alive, so a test can check that an entry point gave back what it made.
 * Constant objects (CFSTR strings, the Booleans, constant UUIDs) are not counted.
 */
#ifndef OXA_COREFOUNDATION_OXACFTESTING_H
#define OXA_COREFOUNDATION_OXACFTESTING_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFUUID.h>

CF_EXTERN_C_BEGIN

/* Live objects of every type. */
CF_EXPORT CFIndex OxaCFLiveObjectCount(void);
/* Live objects of one type (a ...GetTypeID() value). */
CF_EXPORT CFIndex OxaCFLiveObjectCountForType(CFTypeID typeID);
/* Instances counted for a factory by CFPlugInAddInstanceForFactory, 0 for an unknown factory. */
CF_EXPORT CFIndex OxaCFPlugInInstanceCount(CFUUIDRef factoryID);

CF_EXTERN_C_END

#endif
