#ifndef OXA_PLATFORM_CORESERVICES_H
#define OXA_PLATFORM_CORESERVICES_H

#include <MacTypes.h>
#include <CoreServices/Gestalt.h>

#endif
