/*
 * SearchKMP.h - Knuth-Morris-Pratt search of a byte pattern in a buffer.
 *
 * Shared by the filter's PostScript scanner and the dialog extension's
 * connection test; it depends on nothing else of either.
 */
#ifndef SEARCH_KMP_H
#define SEARCH_KMP_H

#include <cstddef>
#include <cstdint>
#include <vector>

/*
 * 'SearchKMP()' - true when model occurs in string; position then holds the
 * index of the first occurrence. Any pattern length works: the failure table
 * is sized to the pattern. An empty model is found at position 0.
 */
bool SearchKMP(const char *string, long lengthString, const char *model, long lengthModel, long *position);

/*
 * 'FindAllTheOccurrencesInBuffer()' - append offsetBufferInFile + index of
 * every non-overlapping occurrence of model in the buffer to offsetsArray
 * (an empty model has none).
 * The search stops once no further whole occurrence can fit after a match.
 */
void FindAllTheOccurrencesInBuffer(const char *strBuffer, long bufferLength, const char *model, long modelLength,
                                   int32_t offsetBufferInFile, std::vector<int32_t> &offsetsArray);

#endif
