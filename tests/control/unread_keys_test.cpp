// Keys typed while the program waits on something other than the scan codes
// (the " pause " button held, the exit gesture, the file name field, a file
// message) were not read. Afterwards the loop finds what the controller
// shows after such a wait, the last byte alone: a key tapped meanwhile does
// nothing, a key still down at the end of the wait may be a key event then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fresh_machine.h"
#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "control/transport_support.h"
#include "support/sim_program.h"

namespace {

using namespace transport_test;
using testing_support::runProgramUntilStopped;

constexpr uint8_t kAlt = 56, kPadPlus = 78, kDown = 80, kF9 = 67, kA = 30, kEnter = 28;
// The " pause " button, held from `from` to `to`.
void holdPause(uint32_t from, uint32_t to) {
  sim::mouseMove(from, 40, 228);
  sim::mouseButtons(from, 1);
  sim::mouseButtons(to, 0);
}

// Nothing of the message line is left: the message was taken down.
bool messageShown() {
  for (int y = 23; y <= 30; ++y)
    for (int x = 80; x <= 600; ++x)
      if (sim::pixel(x, y) == 1) return true;
  return false;
}

// --- " pause " held in play -------------------------------------------------

// Play starts at 600: W at 610, its release at 640, E at 670. The button is
// held from 620 to 820, so E falls due at 870.
TEST(PauseButtonInPlay, KeysTappedDuringTheHoldDoNothing) {
  struct Case {
    const char* name;
    uint8_t key;
  } cases[] = {{"Esc", kEsc}, {"F8", kF8}, {"Alt", kAlt}, {"keypad +", kPadPlus}, {"Down", kDown}};
  for (const Case& c : cases) {
    testing_support::freshMachine();
    scriptTakeOfWAndE();
    sim::tapKey(600, kF7);
    holdPause(620, 820);
    sim::tapKey(700, c.key, 10);
    ASSERT_EQ(runUntil(1000), -1) << c.name;
    EXPECT_EQ(messageTicks(kEOn), (std::vector<uint32_t>{260, 870})) << c.name << ": play went on";
    EXPECT_EQ(state.channel.sustain[0], 0) << c.name;
    EXPECT_EQ(state.channel.patch[0], 1) << c.name;
    EXPECT_EQ(state.channel.volume[0], 127) << c.name;
    EXPECT_EQ(state.dataIndex, 0) << c.name;
  }
}

TEST(PauseButtonInPlay, EscStillDownAtTheReleaseStops) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(600, kF7);
  holdPause(620, 820);
  sim::keyDown(700, kEsc);
  sim::keyUp(900, kEsc);
  ASSERT_EQ(runUntil(1000), -1);
  EXPECT_EQ(messageTicks(kEOn).size(), 1u) << "stopped before E";
  EXPECT_EQ(lampColour(), 2);
}

// --- " pause " held in play+record ------------------------------------------

// F6 at 500 starts the clock at 0; the button holds it at 20 from 520 to
// 720; the old song's W then falls due at 800.
TEST(PauseButtonInPlayRecord, ANoteKeyStillDownAtTheReleaseSoundsAndIsRecorded) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(500, kF6);
  holdPause(520, 720);
  sim::tapKey(540, kEsc, 5);  // tapped: nothing
  sim::tapKey(560, kR, 5);    // tapped: nothing
  sim::keyDown(600, kT);      // still down at the release
  sim::keyUp(750, kT);
  sim::tapKey(900, kEsc);
  ASSERT_EQ(runUntil(1000), -1);
  std::vector<uint32_t> t = messageTicks("90 35 7F");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_GE(t[0], 720u);
  EXPECT_LE(t[0], 722u) << "sounds at the release";
  EXPECT_TRUE(messageTicks("90 34 7F").empty()) << "R was tapped during the hold";
  EXPECT_EQ(messageTicks(kWOn).size(), 2u) << "the take was not stopped by the tapped Esc";
  // T from the release of the button on, its release 30 ticks after that
  // (the clock stood at 20 until 720).
  const uint32_t pressed = t[0] - 720 + 20;
  EXPECT_EQ(song(), std::to_string(pressed) + ":53/1 " + std::to_string(pressed + 750 - t[0]) +
                        ":-53/1 100:48/1 130:-48/1 160:50/1 190:-50/1");
}

// W held since before the hold, released and pressed again during it: the
// release ends the note at once, the new press sounds at the release.
TEST(PauseButtonInPlayRecord, AKeyPressedAgainDuringTheHoldSoundsAgain) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(500, kF6);
  sim::keyDown(510, kT);
  holdPause(520, 720);
  sim::keyUp(560, kT);
  sim::keyDown(600, kT);
  sim::keyUp(760, kT);
  sim::tapKey(900, kEsc);
  ASSERT_EQ(runUntil(1000), -1);
  std::vector<uint32_t> on = messageTicks("90 35 7F"), off = messageTicks("90 35 00");
  ASSERT_EQ(on.size(), 2u);
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[0], 560u);
  EXPECT_GE(on[1], 720u);
  EXPECT_EQ(off[1], 760u);
}

// --- the exit gesture ---------------------------------------------------------

// Left pressed on "-exit-" at 612 and released at 630 without the right
// button: the keys tapped meanwhile are gone.
TEST(ExitGestureNotCompleted, KeysTappedMeanwhileDoNothing) {
  struct Case {
    const char* name;
    uint8_t startKey;  // what runs when the gesture comes: F7 play, 0 ready
    uint8_t tapped;
  } cases[] = {{"Esc in play", kF7, kEsc}, {"F8 in play", kF7, kF8}, {"F5 in the ready state", 0, kF5},
               {"a note in the ready state", 0, kW}};
  for (const Case& c : cases) {
    testing_support::freshMachine();
    scriptTakeOfWAndE();
    if (c.startKey) sim::tapKey(600, c.startKey);
    sim::mouseMove(612, 20, 8);
    sim::mouseButtons(612, 1);
    sim::tapKey(616, c.tapped, 4);
    sim::mouseButtons(630, 0);
    ASSERT_EQ(runUntil(1000), -1) << c.name;
    EXPECT_EQ(state.dataCount, 5) << c.name << ": no recording started";
    EXPECT_EQ(messageTicks(kWOn).size(), c.startKey ? 2u : 1u) << c.name;
    EXPECT_EQ(messageTicks(kEOn).size(), c.startKey ? 2u : 1u) << c.name << ": play went on";
    if (c.startKey) {
      EXPECT_EQ(messageTicks(kWOff).back(), 640u) << c.name;
    }
  }
}

// --- the file name field ----------------------------------------------------

TEST(FileNameField, TheKeysTypedIntoItDoNotPlay) {
  struct Case {
    const char* name;
    uint8_t lastKey;  // the key of the last character, still down when the entry ends
    int lastChar;
    int stray;        // the note it would play, as hex text
  } cases[] = {
      {"ended by Enter", kEnter, 13, 0x43},
      {"ended by the fortieth character", kA, 'a', 0x3A},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    sim::click(100, 100, 66);
    const char* typed = c.lastChar == 13 ? "song" : "abcdefghijklmnopqrstuvwxyzabcdefghijklm";
    sim::typeText(110, typed);
    sim::keyDown(160, c.lastKey);
    sim::keyUp(200, c.lastKey);
    sim::tapKey(300, kW);  // the loop goes on
    ASSERT_EQ(runUntil(400), -1) << c.name;
    char stray[16];
    std::snprintf(stray, sizeof stray, "90 %02X 7F", c.stray);
    EXPECT_TRUE(messageTicks(stray).empty()) << c.name;
    EXPECT_EQ(messageTicks(kWOn), std::vector<uint32_t>{300}) << c.name;
    EXPECT_EQ(std::string(state.fileName).size(), c.lastChar == 13 ? 8u : 44u) << c.name;
  }
}

// --- a file message ------------------------------------------------------------

// F9 asks; Esc is tapped while the question waits, then "yes" is clicked;
// the file is not there. The tapped Esc must not take the message down.
TEST(FileMessage, AnEscTypedBeforeItDoesNotTakeItDown) {
  testing_support::freshMachine();
  sim::tapKey(100, kF9);
  sim::tapKey(120, kEsc, 4);
  sim::click(150, 430, 10);  // "yes"
  sim::tapKey(300, kW);      // while the message shows: not a note
  ASSERT_EQ(runUntil(400, {"200", "no-such-song-here.mid"}), -1);
  EXPECT_TRUE(messageShown());
  EXPECT_TRUE(messageTicks(kWOn).empty());
}

TEST(FileMessage, EscPressedWhileItShowsTakesItDown) {
  testing_support::freshMachine();
  sim::tapKey(100, kF9);
  sim::click(150, 430, 10);  // "yes"
  sim::tapKey(300, kEsc, 4);
  sim::tapKey(350, kW);
  ASSERT_EQ(runUntil(400, {"200", "no-such-song-here.mid"}), -1);
  EXPECT_FALSE(messageShown());
  EXPECT_EQ(messageTicks(kWOn).size(), 1u);
}

}  // namespace
