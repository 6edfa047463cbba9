// Keypad 5 (de-roll) and keypad * (quantize) in the ready state, on a chord
// typed rolled: each asks first, works on the song, F10 undoes it and F12
// redoes it.
#include <gtest/gtest.h>

#include "control/transport_support.h"
#include "editing/edits.h"
#include "support/fresh_machine.h"

namespace {

using namespace transport_test;

constexpr uint8_t kKeypad5 = 76, kKeypadStar = 55, kF12 = 88;
const char* const kRolled = "100:48/1 101:50/1 102:52/1 200:-48/1 200:-50/1 200:-52/1";

// W, E and R struck one tick apart and released together at 300, recorded
// between F5 at 100 and Esc at 400.
void scriptRolledChord() {
  sim::tapKey(100, kF5);
  sim::keyDown(200, kW);
  sim::keyDown(201, kE);
  sim::keyDown(202, kR);
  sim::keyUp(300, kW);
  sim::keyUp(300, kE);
  sim::keyUp(300, kR);
  sim::tapKey(400, kEsc);
}

TEST(TidyKeys, AskThenEditF10UndoesAndF12Redoes) {
  struct Case {
    const char* name;
    uint8_t key;
    char answer;
    const char* want;
  } cases[] = {
      {"de-roll", kKeypad5, 'y', "100:48/1 100:50/1 100:52/1 200:-48/1 200:-50/1 200:-52/1"},
      {"quantize to 18 ticks", kKeypadStar, 'y', "108:48/1 108:50/1 108:52/1 206:-52/1 207:-50/1 208:-48/1"},
      {"de-roll declined", kKeypad5, 'n', kRolled},
      {"quantize declined", kKeypadStar, 'n', kRolled},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    scriptRolledChord();
    sim::tapKey(500, c.key);
    sim::typeChar(505, c.answer);
    ASSERT_EQ(runUntil(600), -1) << c.name;
    EXPECT_EQ(song(), c.want) << c.name;
    EXPECT_EQ(lampColour(), 2) << c.name;
    if (c.answer == 'n') continue;
    // F10 undoes it, F12 redoes it; each asks first.
    for (bool redo : {false, true}) {
      testing_support::freshMachine();
      scriptRolledChord();
      sim::tapKey(500, c.key);
      sim::typeChar(505, 'y');
      sim::tapKey(600, kF10);
      sim::typeChar(605, 'y');
      if (redo) {
        sim::tapKey(700, kF12);
        sim::typeChar(705, 'y');
      }
      ASSERT_EQ(runUntil(800), -1) << c.name;
      EXPECT_EQ(song(), redo ? c.want : kRolled) << c.name << (redo ? ": redone" : ": undone");
    }
  }
}

TEST(TidyKeys, TheSetUpWindowDecides) {
  testing_support::freshMachine();
  setDerollWindow(10);  // 1.456 ticks: R, two ticks after W, stays
  scriptRolledChord();
  sim::tapKey(500, kKeypad5);
  sim::typeChar(505, 'y');
  ASSERT_EQ(runUntil(600), -1);
  EXPECT_EQ(song(), "100:48/1 100:50/1 102:52/1 200:-48/1 200:-50/1 200:-52/1");
}

}  // namespace
