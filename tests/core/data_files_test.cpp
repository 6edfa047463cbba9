// The data files: where they are looked for, and a run without them or with
// a damaged glyph sheet ending before anything is sent or drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/fresh_machine.h"
#include "core/data_files.h"
#include "platform/common/vga.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "support/sim_program.h"
#include "ui/font.h"

using testing_support::runProgramUntilStopped;

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed afterwards. The machine's installed
// data directory points into it (an empty folder) and its executable lies in
// root/bin.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::freshMachine();
    assets = processDataDirectory();
    root = fs::temp_directory_path() / ("sontrix_data_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    restart();
  }

  // A fresh machine, with the installed data directory made empty.
  void restart() {
    testing_support::freshMachine();
    fs::remove_all(root / "installed");
    fs::create_directories(root / "installed");
    sim::setDataDirectory((root / "installed").string());
    sim::setExecutableDirectory((root / "bin").string());
  }
  void TearDown() override {
    testing_support::freshMachine();
    fs::remove_all(root);
  }

  // Every data file into folder, but `except`.
  void putDataFiles(const fs::path& folder, const std::string& except = "") {
    fs::create_directories(folder);
    for (const char* name : kDataFileNames)
      if (name != except) fs::copy_file(fs::path(assets) / name, folder / name);
  }

  void expectNothingSentOrDrawn() {
    EXPECT_EQ(sim::stdoutText(), "");
    EXPECT_TRUE(sim::midiLog().empty());
    EXPECT_EQ(sim::timerDivisor(), 65536u) << "the timer is not touched";
    EXPECT_NE(vga.mode, kVideoModeGraphics) << "the screen never opened";
  }

  std::string assets;
  fs::path root;
};

TEST_F(DataFiles, AreFoundBesideTheExecutable) {
  for (const fs::path& folder : {root / "bin", root / "share" / "sontrix"}) {
    putDataFiles(folder);
    font = BitmapFont{};
    sim::stopAt(20);
    EXPECT_EQ(runProgramUntilStopped(), -1) << folder << ": " << sim::stderrText();
    EXPECT_EQ(sim::stderrText(), "") << folder;
    int ink = 0;
    for (uint8_t cell : font.cells) ink += cell;
    EXPECT_GT(ink, 0) << folder << ": the glyph sheet was read from there";
    for (const char* name : kDataFileNames) fs::remove(folder / name);
    restart();
  }
}

TEST_F(DataFiles, AMissingOneIsNamedWithTheFoldersAndTheRunEnds) {
  for (const char* missing : kDataFileNames) {
    putDataFiles(root / "installed", missing);
    EXPECT_GT(runProgramUntilStopped(), 0) << missing;
    std::string said = sim::stderrText();
    EXPECT_NE(said.find(std::string("data file ") + missing + " not found"), std::string::npos) << said;
    for (const fs::path& folder : {root / "installed", root / "bin", root / "share" / "sontrix"})
      EXPECT_NE(said.find(folder.string()), std::string::npos) << folder << " in " << said;
    EXPECT_NE(said.find("the current folder"), std::string::npos) << said;
    expectNothingSentOrDrawn();
    restart();
  }
}

TEST_F(DataFiles, AGlyphSheetTooShortForTheFontEndsTheRun) {
  // The generated sheet is 80 x 53 pixels: the last cell's last pixel has its
  // colour byte at 1540 + 2 * (79 * 53 + 52) = 10018.
  struct Case {
    uintmax_t size;
    bool damaged;
  };
  const Case cases[] = {{0, true}, {1539, true}, {10018, true}, {10019, false}};
  for (const Case& c : cases) {
    putDataFiles(root / "installed");
    fs::path sheet = root / "installed" / "chars.pic";
    ASSERT_EQ(fs::file_size(sheet), 10020u);
    fs::resize_file(sheet, c.size);
    sim::stopAt(20);
    int status = runProgramUntilStopped();
    std::string said = sim::stderrText();
    if (c.damaged) {
      EXPECT_GT(status, 0) << c.size;
      EXPECT_NE(said.find("data file " + sheet.string() + " is damaged"), std::string::npos) << said;
      expectNothingSentOrDrawn();
    } else {
      EXPECT_EQ(status, -1) << c.size << ": " << said;
      EXPECT_EQ(said, "");
    }
    restart();
  }
}

}  // namespace
