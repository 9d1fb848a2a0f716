/*
 * Gestalt.h - answers questions about the running system.
 *
 * Only the system version is known: selector 'sysv' answers the emulated
 * version as binary-coded decimal, 0x1028 for 10.2.8.
 */
#ifndef OXA_PLATFORM_GESTALT_H
#define OXA_PLATFORM_GESTALT_H

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  gestaltSystemVersion = 0x73797376, /* 'sysv' */
  gestaltUndefSelectorErr = -5551
};

/*
 * 'Gestalt()' - answer a selector; gestaltUndefSelectorErr for any selector
 * other than gestaltSystemVersion, paramErr when response is NULL.
 */
OSErr Gestalt(OSType selector, SInt32 *response);

/*
 * The emulated system version, 0x1028 (10.2.8) unless changed. The
 * environment variable OXA_SYSTEM_VERSION ("10.1.5") sets it for a whole
 * process, such as a filter run; OxaSetSystemVersion sets it for the rest
 * of the process and takes precedence. An unreadable environment value is
 * ignored.
 */
void OxaSetSystemVersion(SInt32 version);

/*
 * 'OxaParseSystemVersion()' - turn "X.Y.Z" (or "X.Y") into 0xXYZ form, each
 * of Y and Z from 0 to 15 and X from 1 to 99; returns 0 when the text is not
 * such a version.
 */
SInt32 OxaParseSystemVersion(const char *text);

#ifdef __cplusplus
}
#endif

#endif
