// A loaded file the song does not hold whole is kept as NAME~ by the first
// save over it; a file SONTRIX wrote and the song holds is simply replaced.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "files/midi_file.h"
#include "files_test_support.h"
#include "folder_test.h"

using namespace files_test;

namespace {

class OriginalCopy : public FolderTest {
 protected:
  void SetUp() override {
    char name[] = "copy_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    ASSERT_EQ(chmod(name, 0755), 0);
    freshStore();
  }
  void TearDown() override {
    chmod(folder.c_str(), 0755);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The fixture as song.mid in the folder, loaded.
  Bytes loadFixture(const char* fixture, int code) {
    Bytes original = readFileBytes(testData(fixture));
    EXPECT_FALSE(original.empty()) << fixture;
    EXPECT_TRUE(writeFileBytes(at("song.mid"), original));
    EXPECT_EQ(readMidiFile(at("song.mid").c_str()), code) << fixture;
    return original;
  }
};

TEST_F(OriginalCopy, TheFirstSaveKeepsAFileTheSongDoesNotHoldWhole) {
  struct Case {
    const char* fixture;
    int code;
    bool kept;
  };
  const Case cases[] = {
      {"keep_sontrix.mid", kFileLoaded, false},              // SONTRIX wrote it, the song holds it all
      {"keep_sontrix_other_names.mid", kFileLoaded, false},  // the track names come from the patch list
      {"keep_lyrics.mid", kFileLoaded, true},
      {"keep_pitch_bend.mid", kFileLoaded, true},
      {"keep_velocity.mid", kFileLoaded, true},
      {"keep_eighteen_tracks.mid", kFileLoaded, true},
      {"keep_karaoke.mid", kFileLoaded, true},    // another program's file
      {"midi_format0.mid", kFileLoaded, true},
      {"midi_format2.mid", kFileNotLoadable, true},  // refused: the old song would go over it
      {"midi_truncated.mid", kFileDamaged, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    Bytes original = loadFixture(c.fixture, c.code);
    // Something to save even where the load was refused.
    if (state.dataCount <= 1) setSong({{3, 70, 2}, {9, 70 | 0x80, 2}});
    ASSERT_EQ(chmod(at("song.mid").c_str(), 0640), 0);
    EXPECT_EQ(writeMidiFile(at("song.mid").c_str()), 1) << c.fixture;
    if (c.kept) {
      EXPECT_EQ(names(), (std::set<std::string>{"song.mid", "song.mid~"})) << c.fixture;
      EXPECT_EQ(readFileBytes(at("song.mid~")), original) << c.fixture;
      struct stat st;
      ASSERT_EQ(stat(at("song.mid~").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u) << c.fixture;
    } else {
      EXPECT_EQ(names(), std::set<std::string>{"song.mid"}) << c.fixture;
    }
    // Only the first save: the file saved is the program's own.
    Bytes saved = readFileBytes(at("song.mid"));
    EXPECT_NE(saved, original) << c.fixture;
    setSong({{1, 50, 1}});
    EXPECT_EQ(writeMidiFile(at("song.mid").c_str()), 1) << c.fixture;
    EXPECT_EQ(names().count("song.mid~2"), 0u) << c.fixture;
    if (c.kept) {
      EXPECT_EQ(readFileBytes(at("song.mid~")), original) << c.fixture;
    }
  }
}

// A file the writer made of the song loads as one the song holds whole, and
// then loses nothing when saved again.
TEST_F(OriginalCopy, AFileTheWriterMadeIsTheSongsOwn) {
  setSong({{0, 60, 1}, {0, 61, 10}, {200, 60 | 0x80, 1}, {70000, 61 | 0x80, 10}, {70001, 12, 16}});
  state.channel.patch[3] = 77;
  state.channel.volume[3] = 20;
  state.channel.sustain[3] = 127;
  ASSERT_EQ(writeMidiFile(at("song.mid").c_str()), 1);
  Bytes original = readFileBytes(at("song.mid"));
  EXPECT_TRUE(songWouldBeSavedAs(original.data(), original.size()));
  freshStore();
  ASSERT_EQ(readMidiFile(at("song.mid").c_str()), kFileLoaded);
  EXPECT_TRUE(songWouldBeSavedAs(original.data(), original.size()));
  ASSERT_EQ(writeMidiFile(at("song.mid").c_str()), 1);
  EXPECT_EQ(names(), std::set<std::string>{"song.mid"});
  EXPECT_EQ(readFileBytes(at("song.mid")), original);
  // One byte more, or a velocity changed, and it is not.
  Bytes longer = original;
  longer.push_back(0);
  EXPECT_FALSE(songWouldBeSavedAs(longer.data(), longer.size()));
  Bytes changed = original;
  changed[changed.size() - 5] = 100;
  EXPECT_FALSE(songWouldBeSavedAs(changed.data(), changed.size()));
  EXPECT_FALSE(songWouldBeSavedAs(original.data(), original.size() - 1));
}

// NAME~ is never replaced nor written through: a copy with the same contents
// is the copy; anything else there sends the copy to NAME~2 and on.
TEST_F(OriginalCopy, AnExistingCopyNameIsNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const Bytes& original)> make;
    std::set<std::string> names;
    const char* copy;  // where the original is then
  };
  const Case cases[] = {
      {"the same copy", [this](const Bytes& o) { ASSERT_TRUE(writeFileBytes(at("song.mid~"), o)); },
       {"song.mid", "song.mid~"}, "song.mid~"},
      {"another file",
       [this](const Bytes&) { ASSERT_TRUE(writeFileBytes(at("song.mid~"), Bytes(10, 0x44))); },
       {"song.mid", "song.mid~", "song.mid~2"}, "song.mid~2"},
      {"another file and the next name",
       [this](const Bytes&) {
         ASSERT_TRUE(writeFileBytes(at("song.mid~"), Bytes(10, 0x44)));
         ASSERT_TRUE(writeFileBytes(at("song.mid~2"), Bytes(10, 0x45)));
       },
       {"song.mid", "song.mid~", "song.mid~2", "song.mid~3"}, "song.mid~3"},
      {"a link to the same contents",
       [this](const Bytes& o) {
         ASSERT_TRUE(writeFileBytes(at("other.mid"), o));
         ASSERT_EQ(symlink("other.mid", at("song.mid~").c_str()), 0);
       },
       {"song.mid", "song.mid~", "other.mid", "song.mid~2"}, "song.mid~2"},
      {"a link to nothing",
       [this](const Bytes&) { ASSERT_EQ(symlink("nothing.mid", at("song.mid~").c_str()), 0); },
       {"song.mid", "song.mid~", "song.mid~2"}, "song.mid~2"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    Bytes before = readFileBytes(testData("keep_karaoke.mid"));
    c.make(before);
    std::string linkTarget = std::filesystem::is_symlink(at("song.mid~"))
                                 ? std::filesystem::read_symlink(at("song.mid~")).string()
                                 : "";
    Bytes tilde = readFileBytes(at("song.mid~"));
    Bytes original = loadFixture("keep_karaoke.mid", kFileLoaded);
    EXPECT_EQ(writeMidiFile(at("song.mid").c_str()), 1) << c.what;
    EXPECT_EQ(names(), c.names) << c.what;
    EXPECT_EQ(readFileBytes(at(c.copy)), original) << c.what;
    EXPECT_EQ(readFileBytes(at("song.mid~")), tilde) << c.what;
    if (!linkTarget.empty()) {
      EXPECT_EQ(std::filesystem::read_symlink(at("song.mid~")).string(), linkTarget) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(at("nothing.mid"))) << c.what;
  }
}

// Where the copy cannot be kept, the save does not go on: the file stays.
// A save under another name, or over a file replaced since the load, keeps
// nothing.
TEST_F(OriginalCopy, NoSaveOverTheFileWithoutItsCopy) {
  Bytes original = loadFixture("keep_karaoke.mid", kFileLoaded);
  ASSERT_EQ(chmod(at("song.mid").c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  // Root writes any folder: the save runs as an ordinary user then.
  std::string song = at("song.mid");
  pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(101);
    _exit(writeMidiFile(song.c_str()));
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readFileBytes(at("song.mid")), original);
  EXPECT_EQ(names(), std::set<std::string>{"song.mid"});
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);

  EXPECT_EQ(writeMidiFile(at("other.mid").c_str()), 1);
  EXPECT_EQ(names(), (std::set<std::string>{"song.mid", "other.mid"}));

  ASSERT_TRUE(writeFileBytes(at("new.mid"), original));
  std::filesystem::rename(at("new.mid"), at("song.mid"));
  EXPECT_EQ(writeMidiFile(at("song.mid").c_str()), 1);
  EXPECT_EQ(names(), (std::set<std::string>{"song.mid", "other.mid"}));
}

}  // namespace
