#include "core/data_files.h"

#include <string>

#include "platform/platform.h"

FILE* openDataFile(const char* name, const char* mode) {
  if (FILE* f = std::fopen(name, mode)) return f;
  const char* dir = processDataDirectory();
  if (!dir || !*dir) return nullptr;
  std::string path = std::string(dir) + "/" + name;
  return std::fopen(path.c_str(), mode);
}
