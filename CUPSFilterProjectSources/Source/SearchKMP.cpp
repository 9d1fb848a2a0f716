// Knuth-Morris-Pratt search with the optimised failure table.

#include "SearchKMP.h"

bool SearchKMP(const char *string, long lengthString, const char *model, long lengthModel, long *position)
{
  if (lengthModel <= 0) {
    *position = 0;
    return true;
  }

  // failure[i]: where to resume in the model after a mismatch at i; -1
  // means move on in the text. Entries that would lead to the same
  // mismatching byte again are skipped ahead of time.
  std::vector<long> failure(static_cast<size_t>(lengthModel));
  long i = 0;
  long j = -1;
  failure[0] = -1;
  while (i < lengthModel - 1) {
    while (j >= 0 && model[i] != model[j])
      j = failure[j];
    i++;
    j++;
    failure[i] = (model[i] == model[j]) ? failure[j] : j;
  }

  i = 0;
  j = 0;
  while (j < lengthModel && i < lengthString) {
    while (j >= 0 && string[i] != model[j])
      j = failure[j];
    i++;
    j++;
  }

  *position = i - lengthModel;
  return j == lengthModel;
}

void FindAllTheOccurrencesInBuffer(const char *strBuffer, long bufferLength, const char *model, long modelLength,
                                   int32_t offsetBufferInFile, std::vector<int32_t> &offsetsArray)
{
  if (modelLength <= 0)
    return;
  long start = 0;
  long found = 0;
  while (start < bufferLength && SearchKMP(strBuffer + start, bufferLength - start, model, modelLength, &found)) {
    long index = start + found;
    offsetsArray.push_back(offsetBufferInFile + static_cast<int32_t>(index));
    if (index + 2 * modelLength > bufferLength)
      break;
    start = index + modelLength;
  }
}
