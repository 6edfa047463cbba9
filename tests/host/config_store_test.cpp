/*
 * Reads and saves set-up files in a real folder, where the name may stand for something other than
 * a plain file. Each test gets a fresh folder from the fixture, puts files, links or FIFOs in it,
 * and compares what readConfigFile or saveConfigFile reports. Reading hands back the good lines
 * and adds its complaints to a list, while saving returns success and fills one error text.
 */
#include "platform/host/config_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class ConfigStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array. The name is
    // relative, so the folder appears in the working directory.
    char name[] = "config_store_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = std::string(name);
  }
  void TearDown() override {
    // rm removes symbolic links themselves and does not follow them, so the devices the tests link
    // to are not touched.
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string at(const char* name) const { return folder + "/" + name; }
  // A file that cannot be opened gives an empty string.
  static std::string contents(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string folder;
};

// Whatever stands at the name, the start goes on at once: a file that is
// there but cannot be read is named, a missing one is an empty set-up.
TEST_F(ConfigStore, WhatIsNoFileIsNamedAndNotRead) {
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a reader
  // that did not check the kind of file would hang here. The link "loop" names itself.
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(at("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink("loop", at("loop").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", at("zero").c_str()), 0);
  ASSERT_EQ(symlink("/dev/urandom", at("urandom").c_str()), 0);
  struct Case {
    const char* name;
    const char* why;  // "" when nothing is said
  } cases[] = {
      {"missing", ""},       {"fifo", "a FIFO"}, {"folder", "a folder"}, {"loop", "a loop of symbolic links"},
      {"zero", "not a regular file"}, {"urandom", "not a regular file"},
  };
  for (const Case& c : cases) {
    Strings problems;
    EXPECT_TRUE(readConfigFile(at(c.name), problems).empty()) << c.name;
    if (!*c.why) {
      EXPECT_TRUE(problems.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.name;
    EXPECT_EQ(problems[0], "the set-up file " + at(c.name) + " is not read: " + c.why);
  }
}

// What readConfigFile says of `path`, read as a user who may not read it:
// root reads every file, so root asks in a child that has become nobody.
std::string problemOfUnreadable(const std::string& path) {
  // The text in brackets matches no expected message, so a file that was read, or refused without
  // a word, shows up in the failed comparison.
  auto said = [&path] {
    Strings problems;
    std::vector<ConfigLine> lines = readConfigFile(path, problems);
    return lines.empty() && problems.size() == 1 ? problems[0] : std::string("(read or silent)");
  };
  if (geteuid() != 0) return said();
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "(no pipe)";
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // The group has to change first: once the user is nobody, the process may no longer change its
    // group.
    std::string text = setgid(65534) == 0 && setuid(65534) == 0 ? said() : "(cannot become nobody)";
    ssize_t written = write(pipeEnds[1], text.data(), text.size());
    // _exit skips the exit handlers and the buffered output copied from the parent, which would
    // otherwise run or be written twice.
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  // While the parent holds a writing end open, its read never sees the end of the pipe and the
  // loop below would not finish.
  close(pipeEnds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return text;
}

TEST_F(ConfigStore, AFileThatMayNotBeReadIsNamed) {
  { std::ofstream(at("closed")) << "scale = 2\n"; }
  ASSERT_EQ(chmod(at("closed").c_str(), 0), 0);
  // mkdtemp makes the folder for its owner only. Opened to others, it lets nobody reach the file,
  // so the refusal comes from the file's own mode.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  std::string said = problemOfUnreadable(at("closed"));
  EXPECT_EQ(said, "the set-up file " + at("closed") + " is not read: Permission denied");
}

TEST_F(ConfigStore, AFileOverOneMegabyteIsReadInItsFirstWholeLines) {
  // The text is 13 bytes over the bound: 12 before the filler, kMostConfigBytes - 14 of filler and
  // 15 after it. The bound falls just behind the "o" of "output", and that stump must be dropped
  // without a bad line message of its own.
  std::string text = "scale = 2\n# " + std::string(kMostConfigBytes - 14, '#') + "\noutput = none\n";
  ASSERT_GT(text.size(), kMostConfigBytes);
  { std::ofstream(at("big")) << text; }
  Strings problems;
  std::vector<ConfigLine> lines = readConfigFile(at("big"), problems);
  ASSERT_EQ(lines.size(), 1u) << "the line across the bound is not read";
  EXPECT_EQ(lines[0].key, "scale");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("larger than 1 MB"), std::string::npos) << problems[0];
  // At the bound itself the whole file is read.
  text.resize(kMostConfigBytes - 15);
  // These 15 characters bring the shortened text to exactly kMostConfigBytes.
  text += "\noutput = none\n";
  ASSERT_EQ(text.size(), kMostConfigBytes);
  { std::ofstream(at("big")) << text; }
  problems.clear();
  EXPECT_EQ(readConfigFile(at("big"), problems).size(), 2u);
  EXPECT_TRUE(problems.empty());
}

TEST_F(ConfigStore, BadLinesAreNamedWithTheFile) {
  { std::ofstream(at("conf")) << "scale = 2\nvolume = 3\n"; }
  Strings problems;
  EXPECT_EQ(readConfigFile(at("conf"), problems).size(), 1u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].compare(0, at("conf").size() + 9, at("conf") + ", line 2:"), 0) << problems[0];
}

// --save-config through a name that is no file says why and leaves it.
TEST_F(ConfigStore, ASaveThroughWhatIsNoFileLeavesIt) {
  ASSERT_EQ(symlink("loop", at("loop").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", at("null").c_str()), 0);
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  const Strings args = {"sontrix", "--scale", "2"};
  struct Case {
    const char* name;
    const char* why;
    bool isLink;
  } cases[] = {{"loop", "a loop of symbolic links", true}, {"null", "not a regular file", true},
               {"fifo", "a FIFO", false}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(saveConfigFile(at(c.name), args, error)) << c.name;
    EXPECT_EQ(error, "cannot save the set-up in " + at(c.name) + ": " + c.why + "; it is left as it was");
    struct stat st;
    // lstat looks at the name itself, so a link replaced by a plain file would be noticed.
    ASSERT_EQ(lstat(at(c.name).c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.isLink) << c.name;
  }
  struct stat null;
  // stat follows to the device: a save that put a new file in the place of the link's target would
  // have replaced /dev/null, which root may do.
  ASSERT_EQ(stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  // A link to a file that is not there yet makes that file.
  ASSERT_EQ(symlink("made.conf", at("ahead").c_str()), 0);
  std::string error;
  EXPECT_TRUE(saveConfigFile(at("ahead"), args, error)) << error;
  // The link's target is relative and belongs to the link's folder, so the new file must appear
  // beside the link.
  EXPECT_NE(contents(at("made.conf")).find("scale = 2\n"), std::string::npos);
}

}  // namespace
