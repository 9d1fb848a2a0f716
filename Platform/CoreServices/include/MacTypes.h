/*
 * MacTypes.h - the basic scalar types and result codes of the platform.
 *
 * Sizes are those of the platform's C API: SInt32 is 32 bits on every
 * machine, Boolean is one byte, Str255 is a length byte and 255 bytes.
 */
#ifndef OXA_PLATFORM_MACTYPES_H
#define OXA_PLATFORM_MACTYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;

typedef unsigned char Boolean;
typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint32_t OSType;
typedef uint32_t FourCharCode;
typedef uint32_t UniChar32;
typedef uint16_t UniChar;
typedef uint32_t UTF32Char;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;

typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char Str15[16];
typedef unsigned char *StringPtr;
typedef const unsigned char *ConstStringPtr;
typedef const unsigned char *ConstStr255Param;

typedef char *Ptr;
typedef Ptr *Handle;

/* Where a file is: volume, parent directory and file name. */
typedef struct FSSpec {
  SInt16 vRefNum;
  SInt32 parID;
  Str63 name;
} FSSpec;
typedef FSSpec *FSSpecPtr;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

enum {
  noErr = 0,
  paramErr = -50,
  memFullErr = -108,
  fnfErr = -43,
  ioErr = -36
};

#ifdef __cplusplus
}
#endif

#endif
