// FileHelpers.cpp - whole-file reads and directory listings.
#include "FileHelpers.h"

#include <dirent.h>

#include <fstream>
#include <sstream>

namespace OxaTestFiles {

// Reads a whole file in binary mode into a string, which is empty when the file cannot be opened.
// Lists a directory's entry names without "." and "..", giving none when opendir fails, in
// whatever order readdir returns them.
std::string ReadFile(const std::string &path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

std::vector<std::string> ListDirectory(const std::string &path)
{
  std::vector<std::string> names;
  if (DIR *directory = opendir(path.c_str())) {
    while (dirent *entry = readdir(directory)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    closedir(directory);
  }
  return names;
}

}  // namespace OxaTestFiles
