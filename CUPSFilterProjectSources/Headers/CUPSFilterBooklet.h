/*
 * CUPSFilterBooklet.h - booklet imposition, and the media type and paper
 * size features the filter puts into a job's setup.
 *
 * Writers take the temporary copy and the scanner's offsets; an output name
 * appends to that file, no name writes to standard output.
 */
#ifndef CUPS_FILTER_BOOKLET_H
#define CUPS_FILTER_BOOKLET_H

#include "CUPSFilterMain.h"

/*
 * 'ReadPointsValue()' - a page size option read as a base-10 integer, its
 * fractional part dropped; kept within ±1000000 points so that doubling it
 * cannot overflow. Text that is not a number reads as 0.
 */
long ReadPointsValue(const char *text);

/*
 * 'CanCreateBooklet()' - whether the scanned job can be imposed: it needs at
 * least one page marker and a page size of positive width and height.
 */
bool CanCreateBooklet(const BookletPSStreamOffsets *offsets, const PDEUserSettings *userSettings);

int CreateBookletFromPSStream(const char *fileCopyPSStreamName, const char *fileBookletPSStreamName,
                              BookletPSStreamOffsets *offsets, PDEUserSettings *userSettings);
int CopyBodyOfStreamAndInsertPPDFeatures(FILE *fileCopyStream, FILE *fileBookletStream, int32_t currentOffset,
                                         int32_t offsetFirstPage, BookletPSStreamOffsets *offsets,
                                         PDEUserSettings *userSettings);
int SendThePagesInBookletOrder(FILE *fileCopyStream, FILE *fileBookletStream, BookletPSStreamOffsets *offsets,
                               PDEUserSettings *userSettings);
int InsertBookletPageInPSStream(FILE *fileCopyStream, FILE *fileBookletStream, BookletPSStreamOffsets *offsets,
                                int numberOfLogicalPagesInBooklet, int currentPageInBooklet, int pageIndexInBookletPage,
                                PDEUserSettings *userSettings);
int InsertTransformationString1(FILE *fileBookletStream, PDEUserSettings *userSettings);
int InsertTransformationString2(FILE *fileBookletStream, PDEUserSettings *userSettings);
int InsertTransformationString3(FILE *fileBookletStream, PDEUserSettings *userSettings);

/*
 * Feature writers: each writes the opening of a feature section and its
 * code, never the end marker; the caller closes the section with bytes of
 * the job.
 */
int InsertMediaTypeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings);
int InsertStandardMaintainPaperSizeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings);
int InsertCustomMaintainPaperSizeInBookletStream(FILE *fileBookletStream, PDEUserSettings *userSettings);

// 'InsertCustomMediaTypeInPSStream()' - the whole job with its media type feature replaced or added.
int InsertCustomMediaTypeInPSStream(const char *fileCopyPSStreamName, const char *fileOutputPSStreamName,
                                    BookletPSStreamOffsets *offsets, PDEUserSettings *userSettings);

#endif
