// Knuth-Morris-Pratt search with the optimised failure table.

#include "SearchKMP.h"

#include <cstring>

KMPModel::KMPModel(const char *model, long lengthModel)
  : model(model), length(lengthModel > 0 ? lengthModel : 0), failure(static_cast<size_t>(length))
{
  if (length == 0)
    return;
  // failure[i]: where to resume in the model after a mismatch at i; -1
  // means move on in the text. Entries that would lead to the same
  // mismatching byte again are skipped ahead of time.
  long i = 0;
  long j = -1;
  failure[0] = -1;
  while (i < length - 1) {
    while (j >= 0 && model[i] != model[j])
      j = failure[j];
    i++;
    j++;
    failure[i] = (model[i] == model[j]) ? failure[j] : j;
  }
}

bool SearchKMP(const char *string, long lengthString, const KMPModel &model, long *position)
{
  const char *const pattern = model.model;
  const long lengthModel = model.length;
  if (lengthModel == 0) {
    *position = 0;
    return true;
  }

  long i = 0;
  long j = 0;
  while (j < lengthModel && i < lengthString) {
    // At the model's start nothing matches before the next byte equal to its
    // first: the scanner's markers begin with a newline, so most of a block
    // is passed over here.
    if (j == 0) {
      const void *next = memchr(string + i, pattern[0], static_cast<size_t>(lengthString - i));
      if (next == nullptr) {
        i = lengthString;
        break;
      }
      i = static_cast<const char *>(next) - string;
    }
    while (j >= 0 && string[i] != pattern[j])
      j = model.failure[j];
    i++;
    j++;
  }

  *position = i - lengthModel;
  return j == lengthModel;
}

bool SearchKMP(const char *string, long lengthString, const char *model, long lengthModel, long *position)
{
  return SearchKMP(string, lengthString, KMPModel(model, lengthModel), position);
}

void FindAllTheOccurrencesInBuffer(const char *strBuffer, long bufferLength, const KMPModel &model,
                                   int32_t offsetBufferInFile, std::vector<int32_t> &offsetsArray)
{
  if (model.length == 0)
    return;
  long start = 0;
  long found = 0;
  while (start < bufferLength && SearchKMP(strBuffer + start, bufferLength - start, model, &found)) {
    long index = start + found;
    offsetsArray.push_back(offsetBufferInFile + static_cast<int32_t>(index));
    if (index + 2 * model.length > bufferLength)
      break;
    start = index + model.length;
  }
}

void FindAllTheOccurrencesInBuffer(const char *strBuffer, long bufferLength, const char *model, long modelLength,
                                   int32_t offsetBufferInFile, std::vector<int32_t> &offsetsArray)
{
  FindAllTheOccurrencesInBuffer(strBuffer, bufferLength, KMPModel(model, modelLength), offsetBufferInFile,
                                offsetsArray);
}
