// The song files on the user's file system: a save keeps links, modes, other
// people's files and the old song; a load never waits for a writer.
//
// The cases about permissions run in a child process as an ordinary user when
// the tests run as root, since root may write any file. Every child has an
// alarm, so a save or load that hangs fails its case instead of the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>

#include "files/midi_file.h"
#include "files_test_support.h"
#include "folder_test.h"
#include "platform/platform.h"

using namespace files_test;

namespace {

constexpr uid_t kOrdinaryUser = 65534;   // nobody
constexpr gid_t kOrdinaryGroup = 65534;  // nogroup
constexpr unsigned kHangSeconds = 10;
const Bytes kOldSong(800, 0x55);

bool runAsRoot() { return geteuid() == 0; }

// A folder of the test's own in the working directory, removed afterwards.
class SongFiles : public FolderTest {
 protected:
  void SetUp() override {
    char name[] = "files_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    freshStore();
    setSong({{1, 60, 1}, {40, 60 | 0x80, 1}, {41, 64, 3}});
    ASSERT_EQ(writeMidiFile(at("plain.mid").c_str()), 1);
    saved = readFileBytes(at("plain.mid"));
    ASSERT_GT(saved.size(), 14u);
    std::remove(at("plain.mid").c_str());
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) chmod(entry.path().c_str(), 0700);
    chmod(folder.c_str(), 0700);
    std::filesystem::remove_all(folder, ignored);
  }

  Bytes saved;  // what a save of the test's song writes
};

std::string linkText(const std::string& path) {
  char text[4096];
  ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? "" : std::string(text, static_cast<size_t>(n));
}

// Runs `body` in a child process inside `folder`, as an ordinary user when
// `asUser` (already one unless the tests run as root). Its exit status, or
// 1000 + the signal that ended it.
int inChild(const std::string& folder, bool asUser, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kHangSeconds);
    if (chdir(folder.c_str()) != 0) _exit(100);
    if (asUser && runAsRoot() &&
        (setgroups(0, nullptr) != 0 || setgid(kOrdinaryGroup) != 0 || setuid(kOrdinaryUser) != 0))
      _exit(101);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
}

int saveAs(const char* name) { return writeMidiFile(name); }

// From here on the kernel refuses this process every nameless file
// (O_TMPFILE), as a file system without them does.
bool refuseNamelessFiles() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),  // the flags' low word
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The two ways a save writes: nameless temporaries, and the hidden named
// ones of a file system that has none.
const struct Way {
  const char* what;
  bool nameless;
} kWays[] = {{"nameless", true}, {"named", false}};

int saveAs(const char* name, const Way& way) {
  if (!way.nameless && !refuseNamelessFiles()) return 103;
  return saveAs(name);
}

TEST_F(SongFiles, SaveWritesThroughLinksToTheFileTheyName) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    std::string target;                                       // the file the song goes to
    bool targetThere;
  };
  const Case cases[] = {
      {"a link", {{"song.mid", "target.mid"}}, "target.mid", true},
      {"a link to a link", {{"song.mid", "middle.mid"}, {"middle.mid", "sub/target.mid"}}, "sub/target.mid", true},
      {"a link to nothing yet", {{"song.mid", "target.mid"}}, "target.mid", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directories(folder + "/sub"));
    if (c.targetThere) {
      ASSERT_TRUE(writeFileBytes(at(c.target), kOldSong));
    }
    std::set<std::string> before{"sub", c.target.substr(0, c.target.find('/'))};
    for (const auto& link : c.links) {
      ASSERT_EQ(symlink(link.second.c_str(), at(link.first).c_str()), 0);
      before.insert(link.first);
    }
    EXPECT_EQ(writeMidiFile(at("song.mid").c_str()), 1) << c.what;
    for (const auto& link : c.links) EXPECT_EQ(linkText(at(link.first)), link.second) << c.what;
    EXPECT_EQ(readFileBytes(at(c.target)), saved) << c.what;
    EXPECT_EQ(names(), before) << c.what;
  }
}

TEST_F(SongFiles, SaveKeepsTheModeAndOwnershipOfTheOldFile) {
  for (mode_t mode : {0600, 0640, 0755}) {
    std::string song = at("song.mid");
    ASSERT_TRUE(writeFileBytes(song, kOldSong));
    ASSERT_EQ(chmod(song.c_str(), mode), 0);
    // Root may give the file to anyone; another user keeps his own.
    if (runAsRoot()) {
      ASSERT_EQ(chown(song.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    }
    struct stat before, after;
    ASSERT_EQ(stat(song.c_str(), &before), 0);
    EXPECT_EQ(writeMidiFile(song.c_str()), 1);
    ASSERT_EQ(stat(song.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(readFileBytes(song), saved);
    EXPECT_EQ(names(), std::set<std::string>{"song.mid"});
  }
}

// A file that happens to bear the name the save once took for its temporary
// stays as it is, and so does the file it points to when it is a link.
TEST_F(SongFiles, SaveLeavesAFileOfTheOldTemporaryNameAlone) {
  for (bool link : {false, true}) {
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::string song = at("song.mid");
    ASSERT_TRUE(writeFileBytes(song, kOldSong));
    ASSERT_TRUE(writeFileBytes(at("other.mid"), Bytes(40, 0x22)));
    if (link) {
      ASSERT_EQ(symlink("other.mid", at("song.mid.tmp").c_str()), 0);
    } else {
      ASSERT_TRUE(writeFileBytes(at("song.mid.tmp"), Bytes(30, 0x11)));
    }
    EXPECT_EQ(writeMidiFile(song.c_str()), 1) << link;
    EXPECT_EQ(readFileBytes(song), saved) << link;
    EXPECT_EQ(linkText(at("song.mid.tmp")), link ? "other.mid" : "") << link;
    EXPECT_EQ(readFileBytes(at("song.mid.tmp")), link ? Bytes(40, 0x22) : Bytes(30, 0x11)) << link;
    EXPECT_EQ(readFileBytes(at("other.mid")), Bytes(40, 0x22)) << link;
    EXPECT_EQ(names(), (std::set<std::string>{"song.mid", "song.mid.tmp", "other.mid"})) << link;
  }
}

// What an in-place write could not write is refused, though the folder
// would take a new file, and stays as it was; no temporary is left.
TEST_F(SongFiles, SaveRefusesWhatTheUserMayNotWrite) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool regular;
  };
  const Case cases[] = {
      {"a read-only file",
       [](const std::string& p) {
         ASSERT_TRUE(writeFileBytes(p, kOldSong));
         ASSERT_EQ(chmod(p.c_str(), 0444), 0);
       },
       true},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }, false},
      {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0777), 0); }, false},
  };
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  for (const Case& c : cases) {
    std::string song = at("song.mid");
    std::filesystem::remove_all(song);
    c.make(song);
    EXPECT_EQ(inChild(folder, true, [] { return saveAs("song.mid"); }), 0) << c.what;
    if (c.regular) {
      EXPECT_EQ(readFileBytes(song), kOldSong) << c.what;
    }
    EXPECT_EQ(std::filesystem::is_regular_file(song), c.regular) << c.what;
    EXPECT_EQ(names(), std::set<std::string>{"song.mid"}) << c.what;
  }
}

// A shared folder of songs: the user may write the file but not make one
// beside it (or, with the sticky bit, not replace another user's file).
TEST_F(SongFiles, SaveWritesInPlaceWhereTheFolderTakesNoNewFile) {
  struct Case {
    const char* what;
    mode_t folderMode;
    bool onlyAsRoot;  // the file must belong to another user
  };
  const Case cases[] = {{"a read-only folder", 0555, false}, {"a sticky folder", 01777, true}};
  for (const Case& c : cases) {
    if (c.onlyAsRoot && !runAsRoot()) continue;
    std::string song = at("song.mid");
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    ASSERT_TRUE(writeFileBytes(song, Bytes(20000, 0x55)));
    ASSERT_EQ(chmod(song.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    struct stat before, after;
    ASSERT_EQ(stat(song.c_str(), &before), 0);
    EXPECT_EQ(inChild(folder, true, [] { return saveAs("song.mid"); }), 1) << c.what;
    ASSERT_EQ(stat(song.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(readFileBytes(song), saved) << c.what;
    EXPECT_EQ(names(), std::set<std::string>{"song.mid"}) << c.what;
  }
}

// The process set-up of the machine ignores the signal of the file-size
// limit: the save fails, the program goes on, and through a temporary file
// the old song stays whole.
TEST_F(SongFiles, FileSizeLimitEndsTheSaveWithoutEndingTheProgram) {
  struct Case {
    const char* what;
    mode_t folderMode;
    bool oldStaysWhole;
  };
  const Case cases[] = {{"through a temporary file", 0777, true}, {"in place", 0555, false}};
  for (const Case& c : cases) {
    std::string song = at("song.mid");
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    ASSERT_TRUE(writeFileBytes(song, kOldSong));
    ASSERT_EQ(chmod(song.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    int result = inChild(folder, true, [] {
      std::signal(SIGXFSZ, SIG_DFL);
      freshStore();  // the machine's set-up
      std::vector<Event> events;
      for (int i = 0; i < 600; ++i) events.push_back({static_cast<uint32_t>(i), 60, 1});
      setSong(events);
      struct rlimit small = {1000, 1000};
      if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 102;
      return saveAs("song.mid");
    });
    EXPECT_EQ(result, 0) << c.what;
    if (c.oldStaysWhole) {
      EXPECT_EQ(readFileBytes(song), kOldSong) << c.what;
    }
    EXPECT_EQ(names(), std::set<std::string>{"song.mid"}) << c.what;
  }
}

// Either way of writing keeps every rule of the save and leaves nothing
// beside the song: a new file (the first save) gets the mode any new file
// gets, an old one keeps its mode and is replaced, a link stays, and a folder
// that takes no new file has its song written in place.
TEST_F(SongFiles, SaveKeepsItsRulesWithAndWithoutNamelessTemporaries) {
  struct Case {
    const char* what;
    std::function<void()> make;
    mode_t folderMode;
    std::string target;  // the file that gets the song
    mode_t mode;         // what it has after the save
    bool inPlace;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {"a new file", [] {}, 0777, "song.mid", 0640, false, {"song.mid"}},
      {"an old file",
       [this] {
         ASSERT_TRUE(writeFileBytes(at("song.mid"), kOldSong));
         ASSERT_EQ(chmod(at("song.mid").c_str(), 0606), 0);
       },
       0777, "song.mid", 0606, false, {"song.mid"}},
      {"a link to nothing yet", [this] { ASSERT_EQ(symlink("target.mid", at("song.mid").c_str()), 0); }, 0777,
       "target.mid", 0640, false, {"song.mid", "target.mid"}},
      {"an old file in a read-only folder",
       [this] {
         ASSERT_TRUE(writeFileBytes(at("song.mid"), kOldSong));
         ASSERT_EQ(chmod(at("song.mid").c_str(), 0666), 0);
       },
       0555, "song.mid", 0666, true, {"song.mid"}},
  };
  for (const Way& way : kWays) {
    for (const Case& c : cases) {
      std::filesystem::remove_all(folder);
      ASSERT_TRUE(std::filesystem::create_directory(folder));
      c.make();
      ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
      struct stat before = {}, after = {};
      stat(at(c.target).c_str(), &before);
      int result = inChild(folder, true, [&way] {
        umask(027);
        return saveAs("song.mid", way);
      });
      EXPECT_EQ(result, 1) << way.what << ", " << c.what;
      ASSERT_EQ(stat(at(c.target).c_str(), &after), 0) << way.what << ", " << c.what;
      EXPECT_EQ(after.st_mode & 07777, c.mode) << way.what << ", " << c.what;
      if (before.st_ino != 0) {
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << way.what << ", " << c.what;
      }
      EXPECT_EQ(readFileBytes(at(c.target)), saved) << way.what << ", " << c.what;
      EXPECT_EQ(names(), c.names) << way.what << ", " << c.what;
      ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    }
  }
}

// A save killed at any moment of its write: the song's name holds the old
// file or the whole new one, never a part (the first save of a song
// included). With nameless temporaries nothing else is left; with named ones
// the hidden temporary may stay. Each kill is meant for the first 2 ms of a
// save of 4 MB, while it writes; on a loaded machine the sleep before it may
// stretch past the write, and between linking the written file in and the
// rename over an old file, some microseconds, a kill leaves the whole new
// song under its hidden name.
TEST_F(SongFiles, AKilledSaveLeavesTheSongWholeAndNamelessTemporariesLeaveNothing) {
  const Bytes contents(size_t{4} << 20, 0x33);
  uint32_t seed = 777;
  int probe = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  bool namelessHere = probe >= 0;
  if (probe >= 0) close(probe);
  for (const Way& way : kWays) {
    if (way.nameless && !namelessHere) {
      std::printf("the file system of %s makes no nameless files: only the named way is tried\n", folder.c_str());
      continue;
    }
    for (bool first : {true, false}) {
      int leftBehind = 0;
      for (int round = 0; round < 40; ++round) {
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        if (!first) {
          ASSERT_TRUE(writeFileBytes(at("song.mid"), kOldSong));
        }
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        std::string song = at("song.mid");
        pid_t pid = fork();
        if (pid == 0) {
          alarm(kHangSeconds);
          if (!way.nameless && !refuseNamelessFiles()) _exit(103);
          char go = 1;
          if (write(ready[1], &go, 1) != 1) _exit(104);
          _exit(fileReplaceContents(song.c_str(), contents.data(), contents.size()) ? 1 : 0);
        }
        ASSERT_GT(pid, 0);
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        seed = seed * 1103515245u + 12345u;
        usleep((seed >> 16) % 2000);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::set<std::string> found = names();
        bool songThere = found.erase("song.mid") == 1;
        leftBehind += !found.empty();
        std::string what = std::string(way.what) + (first ? ", first save" : ", old file");
        if (way.nameless && !first && found.size() == 1) {
          // No kill can be kept out of the step from the link to the rename.
          const std::string& name = *found.begin();
          EXPECT_EQ(name.rfind(".song.mid.", 0), 0u) << what << ": " << name;
          EXPECT_TRUE(readFileBytes(at(name)) == contents) << what << ": " << name << " is not the whole song";
          EXPECT_TRUE(readFileBytes(song) == kOldSong) << what << ": the old song is renamed over only after";
        } else if (way.nameless) {
          EXPECT_EQ(found, std::set<std::string>{}) << what;
        }
        if (songThere) {
          Bytes now = readFileBytes(song);
          EXPECT_TRUE(now == contents || (!first && now == kOldSong)) << what << ": " << now.size() << " bytes";
        } else {
          EXPECT_TRUE(first) << what;
        }
      }
      std::printf("%s, %s: a temporary left behind by %d of 40 kills\n", way.what, first ? "first save" : "old file",
                  leftBehind);
    }
  }
}

// Anything but a regular file named as the song is "not found", at once:
// nothing waits for a writer that never comes, or reads without end.
TEST_F(SongFiles, LoadRefusesWhatIsNotARegularFileAtOnce) {
  ASSERT_EQ(mkfifo(at("fifo.mid").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo(at("written_fifo.mid").c_str(), 0666), 0);
  ASSERT_EQ(mkdir(at("folder.mid").c_str(), 0777), 0);
  // A writer that holds its FIFO open and writes nothing.
  int reader = open(at("written_fifo.mid").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int writer = open(at("written_fifo.mid").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  close(reader);
  const char* names[] = {"fifo.mid", "written_fifo.mid", "folder.mid", "/dev/zero"};
  for (const char* name : names) {
    EXPECT_EQ(inChild(folder, false, [name] { return readMidiFile(name); }), kFileCannotOpen) << name;
  }
  close(writer);
}

}  // namespace
