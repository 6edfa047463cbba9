// The two manuals on two channels (F11), run as the whole program on the
// simulated machine: which channel W (upper) and X (lower) play on, keys
// held across F11, the message line, and a split take saved and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "control/transport_support.h"
#include "core/program_state.h"
#include "files/midi_file.h"
#include "platform/common/vga.h"
#include "platform/sim/sim.h"
#include "sequencer/manuals.h"
#include "support/fresh_machine.h"
#include "support/message_line_pixels.h"
#include "support/sim_program.h"
#include "ui/message_line.h"

namespace {

using namespace transport_test;
using testing_support::messageLine;
using testing_support::messageLineShowing;
using testing_support::runProgramUntilStopped;

constexpr uint8_t kX = 45, kF11 = 87, kPgDn = 81;

class Manuals : public ::testing::Test {
 protected:
  // Each test starts on a fresh machine. Tests that run the program several times call
  // freshMachine again themselves, since a script and its log belong to one run.
  void SetUp() override { testing_support::freshMachine(); }

  // A failed ASSERT here leaves only this helper, so the calling test goes on to its own checks.
  void runTo(uint32_t tick) { ASSERT_EQ(runUntil(tick), -1); }
};

// F11 at 100 finds channel 1 current and ties the lower manual to it; PgUp then moves only the
// current channel, to 2. The low digit of a status byte counts from 0, so 91 is channel 2.
TEST_F(Manuals, WAndXAfterF11AndAChannelChange) {
  sim::tapKey(100, kF11);
  sim::tapKey(110, kPgUp);
  sim::tapKey(200, kW);
  sim::tapKey(300, kX);
  sim::midiIn(350, 0x90, 72, 100);
  sim::midiIn(360, 0x80, 72, 0);
  sim::tapKey(400, kF11);
  sim::tapKey(500, kX);
  runTo(600);
  // The whole list of ticks is compared, so a note sent a second time would fail as well as a
  // missing one.
  EXPECT_EQ(messageTicks("91 30 7F"), (std::vector<uint32_t>{200})) << "W: the upper manual follows to 2";
  EXPECT_EQ(messageTicks("90 3C 7F"), (std::vector<uint32_t>{300})) << "X: the lower manual stays on 1";
  EXPECT_EQ(messageTicks("91 48 64"), (std::vector<uint32_t>{350})) << "the input follows the current channel";
  EXPECT_EQ(messageTicks("91 3C 7F"), (std::vector<uint32_t>{500})) << "joined: X on the current channel";
  // 0 stands for joined manuals; while split, the value is the channel counted from 1.
  EXPECT_EQ(lowerManualChannel(), 0);
}

TEST_F(Manuals, TheMessageLineSaysItForTenSeconds) {
  sim::tapKey(100, kF11);
  sim::tapKey(105, kPgUp);
  sim::stopAt(200);
  ASSERT_EQ(runProgramUntilStopped(), -1);
  std::vector<uint8_t> shown = messageLine();
  EXPECT_EQ(shown, messageLineShowing("lower manual: channel 1"));

  // Ten seconds on: gone, while the program went on polling.
  testing_support::freshMachine();
  sim::tapKey(100, kF11);
  // Ten seconds are 1460 ticks, counted from the F11 at 100.
  sim::stopAt(100 + 1460);
  ASSERT_EQ(runProgramUntilStopped(), -1);
  EXPECT_EQ(messageLine(), messageLineShowing(""));
  // Guards the comparison with an empty line: the earlier pixels must differ from it.
  EXPECT_NE(shown, messageLine());

  // The second F11 joins; a third splits again at the channel current then.
  testing_support::freshMachine();
  sim::tapKey(100, kF11);
  sim::tapKey(110, kPgUp);
  sim::tapKey(120, kF11);
  sim::stopAt(200);
  ASSERT_EQ(runProgramUntilStopped(), -1);
  EXPECT_EQ(messageLine(), messageLineShowing("manuals joined"));
  testing_support::freshMachine();
  sim::tapKey(100, kF11);
  sim::tapKey(110, kPgUp);
  sim::tapKey(120, kF11);
  sim::tapKey(130, kF11);
  sim::stopAt(200);
  ASSERT_EQ(runProgramUntilStopped(), -1);
  // Channel 2 is current at the third F11, so the first split's channel 1 is not remembered.
  EXPECT_EQ(messageLine(), messageLineShowing("lower manual: channel 2"));
  EXPECT_EQ(lowerManualChannel(), 2);
}

TEST_F(Manuals, AKeyHeldAcrossF11EndsOnTheChannelItSoundsOn) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keysBeforePress;  // each 10 ticks apart from tick 20
    uint8_t key;
    std::vector<uint8_t> keysWhileHeld;    // each 10 ticks apart from tick 150
    const char* on;
    const char* off;
    const char* take;
  } cases[] = {
      {"joined, then split and the channel changed", {}, kX, {kF11, kPgUp}, "90 3C 7F", "90 3C 00",
       "100:60/1 200:-60/1"},
      {"lower manual split off, then joined", {kF11, kPgUp}, kX, {kF11}, "90 3C 7F", "90 3C 00",
       "100:60/1 200:-60/1"},
      {"upper manual split off, then joined and back to 1", {kF11, kPgUp}, kW, {kF11, kPgDn}, "91 30 7F",
       "91 30 00", "100:48/2 200:-48/2"},
  };
  // The tick is raised before each tap: the first keys fall at 30 and 40, those during the hold at
  // 260 and 270, before the release at 300. The take counts from F5 at 100, so press and release
  // are stored at 100 and 200.
  for (const Case& c : cases) {
    testing_support::freshMachine();
    uint32_t t = 20;
    for (uint8_t k : c.keysBeforePress) sim::tapKey(t += 10, k);
    sim::tapKey(100, kF5);
    sim::keyDown(200, c.key);
    t = 250;
    for (uint8_t k : c.keysWhileHeld) sim::tapKey(t += 10, k);
    sim::keyUp(300, c.key);
    sim::tapKey(400, kEsc);
    runTo(500);
    EXPECT_EQ(messageTicks(c.on), (std::vector<uint32_t>{200})) << c.name;
    EXPECT_EQ(messageTicks(c.off), (std::vector<uint32_t>{300})) << c.name;
    EXPECT_EQ(song(), c.take) << c.name;
  }
}

TEST_F(Manuals, ASplitTakePlaysBackAndIsSavedAndReadBackOnTwoChannels) {
  sim::tapKey(50, kF11);
  sim::tapKey(60, kPgUp);
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW, 30);
  sim::tapKey(210, kX, 50);
  sim::midiIn(220, 0x90, 72, 100);
  sim::midiIn(240, 0x80, 72, 0);
  sim::tapKey(400, kEsc);
  sim::tapKey(500, kF7);
  runTo(800);
  const std::string take = "100:48/2 110:60/1 120:72/2 130:-48/2 140:-72/2 160:-60/1";
  EXPECT_EQ(song(), take);
  // Playback begins 10 ticks after F7 at 500, whatever the silence before the first event: clock
  // 100 sounds at 510, 110 at 520 and 120 at 530.
  EXPECT_EQ(messageTicks("91 30 7F"), (std::vector<uint32_t>{200, 510}));
  EXPECT_EQ(messageTicks("90 3C 7F"), (std::vector<uint32_t>{210, 520}));
  EXPECT_EQ(messageTicks("91 48 7F"), (std::vector<uint32_t>{530})) << "stored notes play as typed ones";

  // The process id keeps test processes running at the same time in one directory off each other's
  // file.
  const std::string name = "manuals_test_split_" + std::to_string(getpid()) + ".mid";
  EXPECT_EQ(writeMidiFile(name.c_str()), 1);
  song_fixture::freshProgram(200);
  EXPECT_EQ(readMidiFile(name.c_str()), kFileLoaded);
  // The EXPECTs above do not end the test, so the file is removed even when saving or reading
  // failed.
  std::remove(name.c_str());
  EXPECT_EQ(song(), take);
}

}  // namespace
