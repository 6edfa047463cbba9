// The copy of a loaded file that a save would destroy.

#include "files/original_copy.h"

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace {

constexpr int kMostCopies = 99;

struct LoadedFile {
  bool keep;  // the song does not hold it all
  FileIdentity identity;
};

LoadedFile loaded;

bool sameFile(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace

void rememberLoadedFile(const char* name, bool songHoldsItAll) {
  loaded.identity = fileIdentity(name);
  loaded.keep = !songHoldsItAll && loaded.identity.inode != 0;
}

void forgetLoadedFile() { loaded = LoadedFile{false, {0, 0}}; }

bool keepLoadedFileBeforeSave(const char* name) {
  // A file the program's own save replaced, or another file by now, is not
  // the file loaded.
  if (!loaded.keep || !sameFile(fileIdentity(name), loaded.identity)) return true;
  std::string copy = std::string(name) + "~";
  for (int n = 1; n <= kMostCopies; ++n) {
    int kept = fileKeepCopy(name, n == 1 ? copy.c_str() : (copy + std::to_string(n)).c_str());
    if (kept == 0) {
      loaded.keep = false;
      return true;
    }
    if (kept != EEXIST) return false;
  }
  return false;
}
