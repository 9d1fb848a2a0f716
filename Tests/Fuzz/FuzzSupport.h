// FuzzSupport.h - what the fuzz targets share: a private scratch directory,
// whole-file reads and writes, and the split of one input into parts.
#ifndef OXA_FUZZ_SUPPORT_H
#define OXA_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FileHelpers.h"

namespace OxaFuzz {

// Stops the process unless /tmp is a private tmpfs (Tests/Fuzz/run mounts
// one in a mount namespace of its own): the filter's side file has a fixed
// path there, and a fuzz run must never touch a real job's.
void RequirePrivateTmp();

// A directory of this process's own under /tmp, made on first use.
const std::string &ScratchDirectory();

// False when the file cannot be written whole.
bool WriteFile(const std::string &path, std::string_view bytes);
using OxaTestFiles::ListDirectory;
using OxaTestFiles::ReadFile;

// The input cut at each separator into at most count parts; missing parts
// are empty, and the last part keeps any further separators.
std::vector<std::string_view> SplitInput(const uint8_t *data, size_t size, std::string_view separator, size_t count);

// True when the run replays known faults (Tests/Fuzz/run --known): the
// targets then drop the allowances they make for faults known and reported
// but not yet mended, so each such fault shows until it is.
bool Strict();

// Stops the process with a message on standard error: libFuzzer then keeps
// the input as a crash. For properties the code under test must hold.
[[noreturn]] void Fail(const std::string &message);
// Fails with what unless held.
void Check(bool held, const char *what);

}  // namespace OxaFuzz

#endif
