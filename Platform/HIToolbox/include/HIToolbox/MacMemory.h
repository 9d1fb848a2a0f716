/*
 * MacMemory.h - relocatable blocks (handles), as the data browser returns
 * its item lists in one. A handle is a pointer to a master pointer; the
 * block's data may move when it is resized, so reread *h after SetHandleSize.
 */
#ifndef OXA_HITOOLBOX_MACMEMORY_H
#define OXA_HITOOLBOX_MACMEMORY_H

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef long Size;

/* A new handle of byteCount zeroed bytes; NULL when memory is short. */
Handle NewHandle(Size byteCount);
/* Frees the handle and its data; NULL is ignored. */
void DisposeHandle(Handle h);
/* The data size in bytes; 0 for NULL. */
Size GetHandleSize(Handle h);
/* Resizes, keeping the first bytes; MemError() tells whether it worked. */
void SetHandleSize(Handle h, Size newSize);
/* The result of the last handle operation: noErr, memFullErr or nilHandleErr. */
OSErr MemError(void);
/* Locking is a no-op: blocks only move in SetHandleSize. */
void HLock(Handle h);
void HUnlock(Handle h);

enum { nilHandleErr = -109 };

#ifdef __cplusplus
}
#endif

#endif
