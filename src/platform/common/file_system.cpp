// The song files on the machine's file system, shared by the host and the
// simulated machine.
//
// A save goes to a temporary file of its own in the folder of the file
// (nameless where the file system allows, so that a killed save leaves
// nothing), given the old file's mode and group, written, put on the disk,
// and only then renamed over the old file; a new file is linked in under its
// name the same way, never over a file that appeared meanwhile. Where the
// folder takes no new file but the file itself may be written, the file is
// written in place instead: that is the one path on which a failed write
// damages the old file.
#include "platform/common/file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int kMostLinks = 40;  // the kernel's own limit on links in a name
constexpr int kMostAttempts = 3;  // a file that keeps appearing and going is refused
constexpr size_t kLongestTemporaryStem = 200;  // leaves room under NAME_MAX for ".<stem>.XXXXXX"
constexpr int kMostNameAttempts = 100;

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

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A hidden name beside `path` that is not there yet, as far as chance goes:
// ".<name>.<six letters>".
std::string hiddenNameBeside(const std::string& path) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned counter;
  std::string folder = folderOf(path);
  std::string name = folder + "." + path.substr(folder.size(), kLongestTemporaryStem) + ".";
  uint8_t random[6];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    uint64_t mixed = static_cast<uint64_t>(getpid()) * 2654435761u ^ static_cast<uint64_t>(time(nullptr)) ^ ++counter;
    for (uint8_t& r : random) r = static_cast<uint8_t>(mixed >>= 5);
  }
  for (uint8_t r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name;
}

// Where the new contents are written before they take the file's name.
// Nameless where the file system makes such a file (O_TMPFILE): a save that
// is killed then leaves nothing behind. Else a hidden file of its own beside
// the file, made new and exclusively, so that nothing created meanwhile is
// overwritten; a kill leaves that one behind.
struct Temporary {
  int fd = -1;
  std::string name;  // empty while nameless
};

// 0, or the error number of a folder that takes no new file.
int openTemporary(const std::string& path, mode_t mode, bool nameless, Temporary& t) {
  std::string folder = folderOf(path);
  t.name.clear();
  if (nameless) {
    t.fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (t.fd >= 0) return 0;
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT || errno == ENOTDIR) return errno;
    // Refused by the file system or the kernel (EOPNOTSUPP, EISDIR, EINVAL).
  }
  for (int attempt = 0; attempt < kMostNameAttempts; ++attempt) {
    t.name = hiddenNameBeside(path);
    t.fd = open(t.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (t.fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives the nameless temporary the name `name`, which must not be there: 0
// or the error number (EEXIST when it is there, kCannotLink when the system
// links no nameless file). The link through /proc needs no privilege;
// AT_EMPTY_PATH, for a system without /proc, needs CAP_DAC_READ_SEARCH.
constexpr int kCannotLink = -1;

int linkNameless(int fd, const std::string& name) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno == ENOENT ? kCannotLink : errno;
}

// Writes the contents and puts them on the disk. A named temporary is closed
// here, so that an error only the close reports ends the save before the
// file is placed; a nameless one stays open until it is linked in.
bool finishTemporary(Temporary& t, bool written) {
  bool ok = written && fsync(t.fd) == 0;
  if (t.name.empty()) return ok;
  ok = close(t.fd) == 0 && ok;
  t.fd = -1;
  return ok;
}

bool finishWriting(Temporary& t, const uint8_t* bytes, size_t size) {
  return finishTemporary(t, writeAll(t.fd, bytes, size));
}

// The written temporary becomes the file `path`, which is not there: 0,
// EEXIST when a file has appeared there since, another error number
// otherwise. Nothing is ever replaced.
int placeAsNewFile(const Temporary& t, const std::string& path) {
  if (t.name.empty()) return linkNameless(t.fd, path);
  if (renameat2(AT_FDCWD, t.name.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No RENAME_NOREPLACE here: a second name, then the first one taken away.
  if (link(t.name.c_str(), path.c_str()) != 0) return errno;
  unlink(t.name.c_str());
  return 0;
}

// The written temporary renamed over the file `path`; the nameless one gets a
// hidden name first, for the moment between the link and the rename.
int placeOverOldFile(Temporary& t, const std::string& path) {
  if (t.name.empty()) {
    int linked = EEXIST;
    for (int attempt = 0; attempt < kMostNameAttempts && linked == EEXIST; ++attempt) {
      std::string name = hiddenNameBeside(path);
      linked = linkNameless(t.fd, name);
      if (linked == 0) t.name = name;
    }
    if (linked != 0) return linked;
  }
  return rename(t.name.c_str(), path.c_str()) == 0 ? 0 : errno;
}

// The owner of `of` goes only where the user may give it (root); its group
// where the user belongs to it, else the user's own group stays.
void giveOwnerAndGroup(int fd, const struct stat& of) {
  if (fchown(fd, of.st_uid, of.st_gid) != 0) {
    int refused = fchown(fd, static_cast<uid_t>(-1), of.st_gid);
    (void)refused;
  }
}

// Closes the temporary and takes its name away, if it has one still.
void discard(Temporary& t, bool placed) {
  if (t.fd >= 0) close(t.fd);
  t.fd = -1;
  if (!placed && !t.name.empty()) unlink(t.name.c_str());
}

// A file that is not there yet, through a temporary with the mode any new
// file gets. 0 when saved, EEXIST when the file has appeared since, another
// error number otherwise.
int writeNewFile(const std::string& path, const uint8_t* bytes, size_t size) {
  int placed = kCannotLink;
  for (bool nameless = true; placed == kCannotLink; nameless = false) {
    Temporary t;
    int opened = openTemporary(path, 0666, nameless, t);
    if (opened != 0) return opened;
    placed = finishWriting(t, bytes, size) ? placeAsNewFile(t, path) : EIO;
    discard(t, placed == 0);
  }
  return placed == 0 || placed == EEXIST ? placed : EIO;
}

enum class Replaced { Yes, Failed, FolderTakesNoFile };

// The save through a temporary beside the old file, which stays whole unless
// the rename succeeds.
Replaced replaceThroughTemporary(const std::string& path, const struct stat& old, const uint8_t* bytes,
                                 size_t size) {
  bool ok = false;
  int placed = kCannotLink;
  for (bool nameless = true; placed == kCannotLink; nameless = false) {
    Temporary t;
    int opened = openTemporary(path, 0600, nameless, t);
    if (opened != 0) return opened == EACCES || opened == EPERM ? Replaced::FolderTakesNoFile : Replaced::Failed;
    giveOwnerAndGroup(t.fd, old);
    ok = fchmod(t.fd, old.st_mode & 07777) == 0 && finishWriting(t, bytes, size);
    placed = ok ? placeOverOldFile(t, path) : EIO;
    discard(t, placed == 0);
  }
  if (placed == 0) return Replaced::Yes;
  // A folder with the sticky bit lets the user make files but not replace
  // another user's file, though that file may be writable.
  return ok && (placed == EPERM || placed == EACCES) ? Replaced::FolderTakesNoFile : Replaced::Failed;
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

FileIdentity fileIdentity(const char* name) {
  struct stat st;
  if (stat(name, &st) != 0) return {0, 0};
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

namespace {

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error.
ssize_t readFully(int fd, uint8_t* bytes, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Opens a regular file for reading without waiting, as songs are opened.
int openRegular(const char* name, struct stat& st) {
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Whether the file `copyName` (never followed if a link) holds what the open
// file `fd` holds; `fd` is read from its start.
bool sameContents(int fd, const char* copyName) {
  struct stat st;
  if (lstat(copyName, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int other = open(copyName, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (other < 0) return false;
  bool same = lseek(fd, 0, SEEK_SET) == 0;
  std::vector<uint8_t> a(65536), b(65536);
  while (same) {
    ssize_t na = readFully(fd, a.data(), a.size());
    ssize_t nb = readFully(other, b.data(), b.size());
    same = na >= 0 && na == nb && std::memcmp(a.data(), b.data(), static_cast<size_t>(na)) == 0;
    if (na <= 0) break;
  }
  close(other);
  return same;
}


// The open file `fd`, from its start, copied to the new file `copy` with the
// mode and (where the user may give them) the owner and group `original`.
int copyToNewFile(int fd, const struct stat& original, const std::string& copy) {
  std::vector<uint8_t> block(65536);
  int placed = kCannotLink;
  for (bool nameless = true; placed == kCannotLink; nameless = false) {
    Temporary t;
    int opened = openTemporary(copy, 0600, nameless, t);
    if (opened != 0) return opened;
    giveOwnerAndGroup(t.fd, original);
    bool ok = fchmod(t.fd, original.st_mode & 07777) == 0 && lseek(fd, 0, SEEK_SET) == 0;
    for (ssize_t n = 1; ok && n > 0;) {
      n = readFully(fd, block.data(), block.size());
      ok = n >= 0 && writeAll(t.fd, block.data(), static_cast<size_t>(n));
    }
    placed = finishTemporary(t, ok) ? placeAsNewFile(t, copy) : EIO;
    discard(t, placed == 0);
  }
  return placed;
}

}  // namespace

int fileKeepCopy(const char* name, const char* copyName) {
  struct stat original;
  int fd = openRegular(name, original);
  if (fd < 0) return errno;
  int result;
  struct stat there;
  if (lstat(copyName, &there) == 0) {
    result = sameContents(fd, copyName) ? 0 : EEXIST;
  } else if (errno != ENOENT) {
    result = errno;
  } else {
    result = copyToNewFile(fd, original, copyName);
  }
  close(fd);
  return result;
}
