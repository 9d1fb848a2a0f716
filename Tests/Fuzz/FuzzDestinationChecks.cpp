// Fuzzes the destination pane's checks of what the user types: the allowed
// characters, e-mail addresses and address lists, and the PIN's digits. The
// input is the typed text.
//
// Beyond not reading or writing out of bounds: the character check points
// at the first forbidden byte or measures the text; a list is valid or not
// whether or not it is rewritten; a rewritten list is trimmed, its addresses
// joined by single spaces, and rewriting it again changes nothing; a PIN
// keeps only its digits, in order.
#include "FuzzSupport.h"

#include "PDEDestination.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

bool IsForbidden(char c)
{
  return static_cast<signed char>(c) <= 31 || c == '"';
}

void CheckCharacters(const std::string &text)
{
  std::string copy = text;
  short result = IsValidChars(copy.data(), false);
  if (copy != text)
    OxaFuzz::Fail("the character check changed the text without being asked to");
  size_t forbidden = 0;
  while (forbidden < text.size() && !IsForbidden(text[forbidden]))
    forbidden++;
  if (text.size() > SHRT_MAX)
    return;
  short expected = forbidden < text.size() ? static_cast<short>(-static_cast<int>(forbidden) - 1)
                                           : static_cast<short>(text.size());
  if (result != expected)
    OxaFuzz::Fail("the character check answered " + std::to_string(result) + " for " + std::to_string(expected));
}

void CheckAddressList(const std::string &entry)
{
  // Leading spaces count towards the first address's 64 characters when the
  // entry is checked as it is, but are trimmed first when it is rewritten (as
  // the checks are specified): the two are compared without them.
  const std::string text = entry.substr(std::min(entry.find_first_not_of(' '), entry.size()));
  std::string kept = text, rewritten = text;
  short asIs = IsValidAddresses(kept.data(), false);
  short changed = IsValidAddresses(rewritten.data(), true);
  rewritten.resize(strlen(rewritten.c_str()));
  if ((asIs > 0) != (changed > 0))
    OxaFuzz::Fail("a list is valid or not depending on whether it is rewritten");
  if (changed <= 0)
    return;
  if (static_cast<size_t>(changed) != rewritten.size())
    OxaFuzz::Fail("a rewritten list's length is not the one answered");
  if (rewritten.front() == ' ' || rewritten.back() == ' ' || rewritten.find("  ") != std::string::npos ||
      rewritten.find(',') != std::string::npos)
    OxaFuzz::Fail("a rewritten list is not trimmed and joined by single spaces: " + rewritten);
  std::string again = rewritten;
  if (IsValidAddresses(again.data(), true) != changed || strcmp(again.c_str(), rewritten.c_str()) != 0)
    OxaFuzz::Fail("rewriting a rewritten list changed it");
}

void CheckPIN(const std::string &text)
{
  Str255 pin;
  size_t length = std::min<size_t>(text.size(), 255);
  pin[0] = static_cast<UInt8>(length);
  memcpy(pin + 1, text.data(), length);
  RemoveNonNumericCharacters(pin);
  std::string digits;
  for (size_t i = 0; i < length; i++)
    if (text[i] >= '0' && text[i] <= '9')
      digits += text[i];
  if (std::string(reinterpret_cast<const char *>(pin + 1), pin[0]) != digits)
    OxaFuzz::Fail("the PIN did not keep exactly its digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  // The fields hand over C strings: the text ends at its first zero byte.
  std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
  CheckCharacters(text);
  CheckAddressList(text);
  CheckPIN(text);
  return 0;
}
