/*
 * IBCarbonRuntime.h - windows from nib files in a bundle's resources.
 *
 * A nib "NAME" is the folder NAME.nib in the bundle's Resources holding
 * objects.xml; its format is described in Platform/HIToolbox/NIBFORMAT.md.
 */
#ifndef OXA_HITOOLBOX_IBCARBONRUNTIME_H
#define OXA_HITOOLBOX_IBCARBONRUNTIME_H

#include <MacTypes.h>
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFBundle.h>
#include <HIToolbox/CarbonEvents.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueIBNibRef *IBNibRef;

enum {
  kIBCarbonRuntimeCantFindNibFile = -10960,
  kIBCarbonRuntimeObjectNotOfRequestedType = -10961,
  kIBCarbonRuntimeCantFindObject = -10962
};

/* Reads and checks the whole nib; kIBCarbonRuntimeCantFindNibFile when the
   bundle has no such nib or its objects.xml cannot be read or is invalid. */
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName, IBNibRef *outNibRef);
/* A new hidden window built from the nib's window named inName. */
OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName, WindowRef *outWindow);
void DisposeNibReference(IBNibRef inNibRef);

#ifdef __cplusplus
}
#endif

#endif
