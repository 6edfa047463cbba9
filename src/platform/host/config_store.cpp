/*
 * Moves the set-up between the disk and the text functions readConfigText and configText. Reading
 * returns the lines it could get and puts each trouble into words beside them, so a bad file still
 * leaves a usable result. Saving runs in steps, folders, then the kind of file, then the
 * replacement, and the first reason found skips the steps after it.
 */
#include "platform/host/config_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

// Makes each prefix that ends before a slash, so the file name itself is not made; the search
// starts at 1 to pass the root's slash. On false, errno still tells why.
bool makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Why what stands at `path` is no file to read or write; "" for a regular
// file or nothing at all.
std::string whyNotAFile(const std::string& path) {
  struct stat st;
  // stat follows links: a link to a regular file passes as one, and a link to nothing counts as
  // nothing there.
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return "";
    return errno == ELOOP ? "a loop of symbolic links" : std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (!S_ISREG(st.st_mode)) return S_ISFIFO(st.st_mode) ? "a FIFO" : "not a regular file";
  return "";
}

}  // namespace

std::vector<ConfigLine> readConfigFile(const std::string& path, std::vector<std::string>& problems) {
  if (path.empty()) return {};
  // As songs are opened: a FIFO or a device in its place must not hold the start.
  std::FILE* f = fileOpenForReading(path.c_str());
  if (!f) {
    // Saved at once, since the stat in whyNotAFile may overwrite errno.
    int opened = errno;
    std::string why = whyNotAFile(path);
    // A regular file without read permission gets no reason from whyNotAFile; the saved error then
    // supplies it.
    if (why.empty() && opened != ENOENT && opened != ENOTDIR && access(path.c_str(), F_OK) == 0)
      why = std::strerror(opened);
    if (!why.empty()) problems.push_back("the set-up file " + path + " is not read: " + why);
    return {};
  }
  // The one byte beyond the limit tells a file of exactly 1 MB from a larger one.
  std::string text(kMostConfigBytes + 1, '\0');
  size_t got = std::fread(&text[0], 1, text.size(), f);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    problems.push_back("the set-up file " + path + " is not read: " + std::strerror(EIO));
    return {};
  }
  text.resize(got);
  if (got > kMostConfigBytes) {
    // Whole lines only: a line cut in two would be read as another.
    size_t end = text.rfind('\n', kMostConfigBytes - 1);
    // Without a newline in the first 1 MB no whole line exists, and nothing is kept.
    text.resize(end == std::string::npos ? 0 : end + 1);
    problems.push_back("the set-up file " + path + " is larger than 1 MB: only the lines of its first 1 MB are read");
  }
  std::vector<std::string> bad;
  std::vector<ConfigLine> lines = readConfigText(text, bad);
  for (const std::string& p : bad) problems.push_back(path + ", " + p + " (skipped)");
  return lines;
}

bool saveConfigFile(const std::string& path, const std::vector<std::string>& arguments, std::string& error) {
  if (path.empty()) {
    error = "cannot save the set-up: neither XDG_CONFIG_HOME nor HOME is set";
    return false;
  }
  const std::string text = configText(arguments);
  std::string why;
  if (!makeFolders(path)) why = std::strerror(errno);
  if (why.empty()) why = whyNotAFile(path);
  if (why.empty()) {
    // Cleared so that a failure that sets no errno is told as EIO, not with a stale reason.
    errno = 0;
    if (!fileReplaceContents(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size()))
      why = std::strerror(errno ? errno : EIO);
  }
  if (!why.empty()) error = "cannot save the set-up in " + path + ": " + why + "; it is left as it was";
  return why.empty();
}
