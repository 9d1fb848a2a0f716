// FuzzSupport.cpp - helpers shared by the fuzz targets.
#include "FuzzSupport.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace OxaFuzz {

// Aborts unless OXA_FUZZ_PRIVATE_TMP is set and /tmp is a tmpfs mount; both must hold, so a run
// with the variable set over a disk-backed /tmp still stops.
void RequirePrivateTmp()
{
  struct statfs info;
  const char *marker = getenv("OXA_FUZZ_PRIVATE_TMP");
  if (marker == nullptr || statfs("/tmp", &info) != 0 || info.f_type != TMPFS_MAGIC) {
    fprintf(stderr, "fuzz: run me through Tests/Fuzz/run, which gives me a private /tmp\n");
    abort();
  }
}

const std::string &ScratchDirectory()
{
  // Built once, on first call; every later call returns the same directory.
  static const std::string directory = [] {
    char name[] = "/tmp/oxafuzzXXXXXX";
    if (mkdtemp(name) == nullptr)
      Fail("cannot make a scratch directory in /tmp");
    return std::string(name);
  }();
  return directory;
}

bool WriteFile(const std::string &path, std::string_view bytes)
{
  FILE *file = fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  // The file is closed even after a short write, and a failed close also counts as failure, since
  // buffered bytes may be lost there.
  bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

std::vector<std::string_view> SplitInput(const uint8_t *data, size_t size, std::string_view separator, size_t count)
{
  std::string_view rest(reinterpret_cast<const char *>(data), size);
  std::vector<std::string_view> parts;
  // Stopping one short of count leaves later separators inside the last part: "a\nb\nc" with "\n"
  // and count 2 gives "a" and "b\nc".
  while (parts.size() + 1 < count) {
    size_t at = rest.find(separator);
    if (at == std::string_view::npos)
      break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + separator.size());
  }
  parts.push_back(rest);
  // Pads with empty views when the input held fewer separators, so parts[count - 1] can always be
  // read.
  parts.resize(count);
  return parts;
}

bool Strict()
{
  // The environment is read once and cached.
  static const bool strict = getenv("OXA_FUZZ_STRICT") != nullptr;
  return strict;
}

void Fail(const std::string &message)
{
  fprintf(stderr, "fuzz: %s\n", message.c_str());
  abort();
}

void Check(bool held, const char *what)
{
  if (!held)
    Fail(what);
}

}  // namespace OxaFuzz
