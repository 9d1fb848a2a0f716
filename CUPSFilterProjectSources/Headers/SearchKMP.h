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
 * A model with its failure table, built once and searched for many times
 * (the scanner looks for the same few markers in every block of a job).
 * The model's bytes are borrowed and must outlive it.
 */
struct KMPModel {
  KMPModel(const char *model, long lengthModel);

  const char *model;
  long length;
  std::vector<long> failure;  // sized to the model
};

/*
 * 'SearchKMP()' - true when model occurs in string; position then holds the
 * index of the first occurrence. Any pattern length works: the failure table
 * is sized to the pattern. An empty model is found at position 0.
 */
bool SearchKMP(const char *string, long lengthString, const char *model, long lengthModel, long *position);
bool SearchKMP(const char *string, long lengthString, const KMPModel &model, long *position);

/*
 * 'FindAllTheOccurrencesInBuffer()' - append offsetBufferInFile + index of
 * every non-overlapping occurrence of model in the buffer to offsetsArray
 * (an empty model has none).
 * The search stops once no further whole occurrence can fit after a match.
 */
void FindAllTheOccurrencesInBuffer(const char *strBuffer, long bufferLength, const char *model, long modelLength,
                                   int32_t offsetBufferInFile, std::vector<int32_t> &offsetsArray);
void FindAllTheOccurrencesInBuffer(const char *strBuffer, long bufferLength, const KMPModel &model,
                                   int32_t offsetBufferInFile, std::vector<int32_t> &offsetsArray);

#endif
