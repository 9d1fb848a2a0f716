// The emulated system version that Gestalt answers.

#include <CoreServices/Gestalt.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Gestalt answers only the system-version selector. The value is the OxaSetSystemVersion override
// when it is nonzero; otherwise it is OXA_SYSTEM_VERSION, read and parsed anew on each call;
// otherwise it is this default.
constexpr SInt32 kDefaultSystemVersion = 0x1028;

// 0 while no setter has run; the environment then decides.
std::atomic<SInt32> systemVersionOverride{0};

// Requiring a digit first stops strtol from skipping spaces or accepting a sign. On overflow
// strtol gives LONG_MAX, which fails the max check.
bool parseNumber(const char *&cursor, long max, long &out)
{
  if (*cursor < '0' || *cursor > '9')
    return false;
  char *end = nullptr;
  out = std::strtol(cursor, &end, 10);
  cursor = end;
  return out <= max;
}

SInt32 currentSystemVersion()
{
  // Storing 0 through OxaSetSystemVersion hands the choice back to the environment.
  if (SInt32 version = systemVersionOverride.load())
    return version;
  if (const char *text = std::getenv("OXA_SYSTEM_VERSION"))
    if (SInt32 version = OxaParseSystemVersion(text))
      return version;
  return kDefaultSystemVersion;
}

}  // namespace

extern "C" SInt32 OxaParseSystemVersion(const char *text)
{
  if (text == nullptr)
    return 0;
  const char *cursor = text;
  long major = 0, minor = 0, bugfix = 0;
  if (!parseNumber(cursor, 99, major) || major < 1 || *cursor++ != '.' || !parseNumber(cursor, 15, minor))
    return 0;
  if (*cursor == '.') {
    ++cursor;
    if (!parseNumber(cursor, 15, bugfix))
      return 0;
  }
  if (*cursor != '\0')
    return 0;
  // Binary-coded decimal for the major number, one hex digit each for the rest.
  SInt32 majorBCD = static_cast<SInt32>(((major / 10) << 4) | (major % 10));
  // Example: "10.4.11" gives a major BCD of 0x10, shifted to 0x1000, plus 0x40 plus 0xB, which is
  // 0x104B; "10.2" gives 0x1020.
  return static_cast<SInt32>((majorBCD << 8) | (minor << 4) | bugfix);
}

extern "C" void OxaSetSystemVersion(SInt32 version)
{
  systemVersionOverride.store(version);
}

extern "C" OSErr Gestalt(OSType selector, SInt32 *response)
{
  if (response == nullptr)
    return paramErr;
  if (selector != gestaltSystemVersion)
    return gestaltUndefSelectorErr;
  *response = currentSystemVersion();
  return noErr;
}
