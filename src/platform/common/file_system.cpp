// The song files on the machine's file system, shared by the host and the
// simulated machine.
//
// A save goes to a temporary file of its own in the folder of the file, made
// new and exclusively (so no file of the user's is ever touched through it),
// given the old file's mode and group, written, put on the disk, and only then
// renamed over the old file. Where the folder takes no new file but the file
// itself may be written, the file is written in place instead: that is the
// one path on which a failed write damages the old file.
#include "platform/common/file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

constexpr int kMostLinks = 40;  // the kernel's own limit on links in a name
constexpr int kMostAttempts = 3;  // a file that keeps appearing and going is refused
constexpr size_t kLongestTemporaryStem = 200;  // leaves room under NAME_MAX for ".<stem>.XXXXXX"

// The file a save goes to: `name` with the symbolic links at its end followed,
// so that the link stays and the file it names gets the song. A link to
// nothing names the file to be created.
bool resolveLinks(const char* name, std::string& path) {
  path = name;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return false;
    std::string next(target, static_cast<size_t>(n));
    if (next[0] != '/') {
      size_t slash = path.rfind('/');
      next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
    }
    path = next;
  }
  return false;
}

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes, syncs and closes; true when all three succeeded.
bool writeSyncClose(int fd, const uint8_t* bytes, size_t size) {
  bool ok = writeAll(fd, bytes, size) && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

// A file that is not there yet: made exclusively, so that nothing created
// meanwhile is overwritten, with the mode any new file gets; removed again
// when the save fails. 0 when saved, EEXIST when the file has appeared since,
// another error number otherwise.
int writeNewFile(const std::string& path, const uint8_t* bytes, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return errno;
  if (writeSyncClose(fd, bytes, size)) return 0;
  unlink(path.c_str());
  return EIO;
}

enum class Replaced { Yes, Failed, FolderTakesNoFile };

// The save through a temporary file beside the old one, which stays whole
// unless the rename succeeds.
Replaced replaceThroughTemporary(const std::string& path, const struct stat& old, const uint8_t* bytes,
                                 size_t size) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string stem = path.substr(folder.size(), kLongestTemporaryStem);
  std::string temporary = folder + "." + stem + ".XXXXXX";
  int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return errno == EACCES || errno == EPERM ? Replaced::FolderTakesNoFile : Replaced::Failed;

  // The owner goes only where the user may give it (root); the group where
  // the user belongs to it.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    int refused = fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // else the user's own group
    (void)refused;
  }
  bool ok = fchmod(fd, old.st_mode & 07777) == 0;
  if (!ok) close(fd);
  ok = ok && writeSyncClose(fd, bytes, size);
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return Replaced::Yes;
  // A folder with the sticky bit lets the user make files but not replace
  // another user's file, though that file may be writable.
  bool folderRefuses = ok && (errno == EPERM || errno == EACCES);
  unlink(temporary.c_str());
  return folderRefuses ? Replaced::FolderTakesNoFile : Replaced::Failed;
}

// The old file emptied and written again from its start, through the open
// descriptor; closes it.
bool writeInPlace(int fd, const uint8_t* bytes, size_t size) {
  bool ok = writeAll(fd, bytes, size) && ftruncate(fd, static_cast<off_t>(size)) == 0 && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

}  // namespace

void fileSystemStartUp() { signal(SIGXFSZ, SIG_IGN); }

std::FILE* fileOpenForReading(const char* name) {
  // Without O_NONBLOCK a FIFO would hold the open until a writer came.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

bool fileReplaceContents(const char* name, const uint8_t* bytes, size_t size) {
  std::string path;
  int fd = -1;
  // A file made by someone else between the two opens is replaced as any
  // existing file is.
  for (int attempt = 0; attempt < kMostAttempts && fd < 0; ++attempt) {
    if (!resolveLinks(name, path)) return false;
    // Opening the old file for writing asks the system itself whether the
    // user may write it (permissions, a read-only file system); the
    // descriptor is also the one an in-place write uses. O_NOFOLLOW: a link
    // put there since the links were followed is refused, never written
    // through.
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) break;
    if (errno != ENOENT) return false;
    int made = writeNewFile(path, bytes, size);
    if (made != EEXIST) return made == 0;
  }
  if (fd < 0) return false;
  struct stat old;
  if (fstat(fd, &old) != 0 || !S_ISREG(old.st_mode)) {
    close(fd);
    return false;
  }
  Replaced replaced = replaceThroughTemporary(path, old, bytes, size);
  if (replaced == Replaced::FolderTakesNoFile) return writeInPlace(fd, bytes, size);
  close(fd);
  return replaced == Replaced::Yes;
}
