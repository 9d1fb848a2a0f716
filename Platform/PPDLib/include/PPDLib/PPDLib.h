/*
 * PPDLib.h - the compiled-PPD library: a printer's PPD, read once, asked
 * about its main keywords, their options, translations, groups and codes.
 *
 * A compiled PPD here is the PPD file parsed by libcups. Its main keywords are
 * the PPD's UI keywords (OpenUI/JCLOpenUI, in group order) followed by
 * "PaperDimension" and "ParamCustomPageSize" when the PPD has them. Indexes:
 * - Mindex counts main keywords from 1; 0 means "no such keyword".
 * - Oindex counts option keywords from 1 over the whole PPD: one index per
 *   distinct option keyword ("True" of every Boolean keyword shares one), so
 *   ppdGetOptionString needs no main keyword.
 * - Group indexes count the PPD's groups and subgroups from 1, in PPD order.
 * Texts come back as Str255 in the system encoding (Mac Roman): a character
 * that Mac Roman lacks becomes '?', and a text longer than 255 bytes is cut.
 *
 * Functions returning Boolean answer false for a NULL or closed context, an
 * index out of range or a NULL out pointer, and leave the output untouched.
 */
#ifndef OXA_PPDLIB_PPDLIB_H
#define OXA_PPDLIB_PPDLIB_H

#include <MacTypes.h>
#include <PrintCore/PMTicket.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaquePPDContext *PPDContext;
typedef SInt16 Mindex;
typedef SInt16 Oindex;

/* The printer info item that holds the PPD file's path (a CFString). */
#define kPPDCompiledPPDKey kPMCompiledPPDKey
/* The printer info item that says which installable options the printer has:
 * a CFDictionary of main keyword -> option keyword (CFStrings), e.g.
 * "Finisher" -> "NotInstalled". Keywords outside the PPD's InstallableOptions
 * group are ignored. Without the item the PPD's defaults hold (a CUPS queue
 * keeps its installed options as its PPD's defaults). */
#define kPPDInstalledOptionsKey "com.apple.print.PrinterInfo.PMInstalledOptions"

/* ppdGetUIKeyType: a UI keyword with at least one option (PickOne, Boolean,
 * PickMany, PaperDimension and ParamCustomPageSize alike); 0 otherwise. */
enum { kPPDUIKeyType = 1 };

/* ppdGetUIHeader's pickConstraint, as the PPD's OpenUI declares it. */
enum { kPPDPickBoolean = 0, kPPDPickOne = 1, kPPDPickMany = 2 };

/* Results of the open and of ppdGetInvocationString besides noErr, paramErr
 * (NULL argument, unknown index, a ticket item that is no string), fnfErr
 * (the PPD file cannot be opened) and memFullErr. */
enum {
  kPPDFormatErr = -30960,         /* the file is no PPD libcups can read, or too large to index */
  kPPDBufferTooSmallErr = -30961  /* the invocation does not fit the buffer (nothing is cut) */
};

typedef struct xUIHeader {
  SInt16 version;            /* 1 */
  Mindex mainKeyIndex;
  SInt16 mainKeyTranslation; /* 1 when the PPD translates the keyword */
  SInt16 groupKeyIndex;      /* 0 for PaperDimension and ParamCustomPageSize */
  SInt16 queryInvocation;    /* 1 when the PPD has a query ("*?Keyword") for it */
  Oindex defaultOption;      /* the default option's Oindex, 0 when none */
  SInt16 pickConstraint;     /* kPPDPickBoolean, kPPDPickOne or kPPDPickMany */
  SInt16 numOptions;
} xUIHeader;

typedef struct xUIOption {
  SInt16 version;            /* set to 1 by the caller */
  Oindex optionKeyIndex;
  SInt16 optionTranslation;  /* 1 when the PPD translates the option */
  Boolean forbidden;         /* the installed options exclude it */
  Boolean chosen;            /* it is the keyword's default, or for an installable
                                option the one the printer has */
  SInt16 invocation;         /* 1 when the option has PostScript code */
} xUIOption;

/* Opens the PPD whose path the printer info ticket's kPPDCompiledPPDKey item
 * holds, with the installed options applied as setInstallableOptions does
 * (the PPD's defaults when the ticket's item is unusable). On failure
 * *context is NULL and the status says why (the ticket call's status when
 * the item is missing). fileSpec, when not NULL, gets the PPD
 * file's name (its last path component, cut to 63 bytes) as the compiled
 * PPD's file; vRefNum and parID are 0. */
OSStatus ppdOpenCompiledPPDFromTicket(PMTicketRef printerInfo, PPDContext *context, FSSpec *fileSpec);
/* Closes the context (NULL: paramErr). fileSpec may be NULL. */
OSStatus ppdCloseCompiledPPDFromTicket(PPDContext context, FSSpec *fileSpec);
/* Marks the installed options from the printer info ticket (see
 * kPPDInstalledOptionsKey) and recomputes every option's forbidden flag.
 * An installed option naming an unknown choice is skipped. When the item is
 * no dictionary the PPD's defaults hold and the ticket call's status
 * (kPMUnknownDataType) is returned. */
OSStatus setInstallableOptions(PPDContext context, PMTicketRef printerInfo);

/* The main keyword's index; the keyword is compared exactly (letter case too). */
Mindex ppdGetMainIndex(PPDContext context, ConstStr255Param mainKeyword);
/* kPPDUIKeyType or 0. */
SInt16 ppdGetUIKeyType(PPDContext context, Mindex mainIndex);
/* The number of options (0 for an unknown index). */
SInt16 ppdCountUIOptions(PPDContext context, Mindex mainIndex);
Boolean ppdGetUIHeader(PPDContext context, Mindex mainIndex, xUIHeader *header);
/* The option at position (from 0, in PPD order; ParamCustomPageSize's options
 * are its parameters in their order number: Width, Height, ...). The
 * record's version must be 1. */
Boolean ppdGetIndUIOption(PPDContext context, Mindex mainIndex, SInt16 position, xUIOption *option);

Boolean ppdGetMainAlias(PPDContext context, Mindex mainIndex, Str255 alias);
Boolean ppdGetMainString(PPDContext context, Mindex mainIndex, Str255 keyword);
/* The translation of the option optionIndex of the main keyword mainIndex. */
Boolean ppdGetOptionAlias(PPDContext context, Mindex mainIndex, Oindex optionIndex, Str255 alias);
Boolean ppdGetOptionString(PPDContext context, Oindex optionIndex, Str255 keyword);
Boolean ppdGetGroupAlias(PPDContext context, SInt16 groupIndex, Str255 alias);

/* The option's invocation into buffer as a length byte and the bytes:
 * - for a UI keyword, its PostScript code;
 * - for "PaperDimension", width and height;
 * - for "ParamCustomPageSize", order, unit, minimum and maximum: the unit is
 *   1 for a length in points and 0 for another type (Orientation's int); a
 *   limit beyond the fixed-point range comes back as the range's end.
 * Numbers are 16.16 fixed point, 4 bytes each, big-endian: the whole points
 * of the first number are bytes 1-2. kPPDBufferTooSmallErr when the result
 * needs more than bufferSize bytes or more than 255 after the length byte;
 * paramErr when a paper's dimension does not fit 16.16 fixed point. */
OSStatus ppdGetInvocationString(PPDContext context, Mindex mainIndex, Oindex optionIndex, UInt8 *buffer,
                                UInt32 bufferSize);

#ifdef __cplusplus
}
#endif

#endif
