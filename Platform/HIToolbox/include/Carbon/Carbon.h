/*
 * Carbon.h - the Carbon subset that the print dialog and its extensions use:
 * Core Services, Core Foundation and the headless HIToolbox.
 */
#ifndef OXA_CARBON_CARBON_H
#define OXA_CARBON_CARBON_H

#include <CoreServices/CoreServices.h>
#include <CoreFoundation/CoreFoundation.h>
#include <HIToolbox/HIToolbox.h>

#endif
