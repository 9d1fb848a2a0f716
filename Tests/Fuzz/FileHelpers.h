// FileHelpers.h - whole-file reads and directory listings, shared by the fuzz
// targets and the hardening tests.
#ifndef OXA_FILE_HELPERS_H
#define OXA_FILE_HELPERS_H

#include <string>
#include <vector>

namespace OxaTestFiles {

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string &path);
// The names in a directory, without "." and ".."; none when it cannot be read.
std::vector<std::string> ListDirectory(const std::string &path);

}  // namespace OxaTestFiles

#endif
