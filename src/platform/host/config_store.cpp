/*
 * Connects the set-up text to the disk: reading hands the file's content to readConfigText and
 * reports its problems, saving writes configText's result after making the folders above the file.
 */
#include "platform/host/config_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

bool makeFolders(const std::string& path) {
  // The search starts at 1 to pass the leading slash. For "/a/b/c" it makes "/a" and "/a/b" but
  // not "c", the file itself; a folder that exists is accepted.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::vector<ConfigLine> readConfigFile(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream in(path);
  // Any file that cannot be opened counts as an empty set-up, without a message.
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> problems;
  std::vector<ConfigLine> lines = readConfigText(text.str(), problems);
  for (const std::string& p : problems) hostWriteError(path + ", " + p + " (skipped)");
  return lines;
}

bool saveConfigFile(const std::string& path, const std::vector<std::string>& arguments, std::string& error) {
  if (path.empty()) {
    error = "cannot save the set-up: neither XDG_CONFIG_HOME nor HOME is set";
    return false;
  }
  const std::string text = configText(arguments);
  errno = 0;
  const bool ok = makeFolders(path) &&
                  fileReplaceContents(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // EIO stands in when the failure left errno at 0.
  if (!ok) error = "cannot save the set-up in " + path + ": " + std::strerror(errno ? errno : EIO);
  return ok;
}
