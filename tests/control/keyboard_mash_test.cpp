// Mashing the keyboard: many presses and releases of many keys, several
// arriving between two polls of the loop. None may be lost: every note that
// sounded is ended, and the take holds every press and every release.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "sequencer/keyboard_input.h"
#include "control/transport_support.h"
#include "support/sim_program.h"
#include "support/fresh_machine.h"

namespace {

using namespace transport_test;
using testing_support::runProgramUntilStopped;

// Note keys of both manuals (every one plays a note).
const uint8_t kNoteKeys[] = {2,  4,  5,  7,  8,  11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                             27, 28, 30, 32, 33, 35, 36, 37, 39, 40, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                             52, 53};

TEST(KeyboardMash, NoPressOrReleaseIsLostInATake) {
  for (unsigned seed : {1u, 2u, 3u}) {
    testing_support::freshMachine();
    std::mt19937 random(seed);
    std::set<uint8_t> down;
    int presses = 0;
    sim::tapKey(50, kF5);
    uint32_t tick = 100;
    for (int i = 0; i < 600; ++i) {
      // Up to four bytes in one tick: the loop sees them one poll apart.
      if (random() % 4 == 0) ++tick;
      uint8_t key = kNoteKeys[random() % sizeof kNoteKeys];
      if (down.count(key)) {
        sim::keyUp(tick, key);
        down.erase(key);
      } else if (down.size() < 10) {
        sim::keyDown(tick, key);
        down.insert(key);
        ++presses;
      }
    }
    for (uint8_t key : down) sim::keyUp(++tick, key);
    sim::tapKey(tick + 20, kEsc);
    sim::stopAt(tick + 100);
    ASSERT_EQ(runProgramUntilStopped(), -1);

    // The take: as many releases as presses, each release after its press.
    std::map<int, int> sounding;
    int recordedPresses = 0;
    for (int i = 0; i + 1 < state.dataCount; ++i) {
      int note = songEvent(i).note & 0x7F;
      if (songEvent(i).note & kReleaseBit) {
        EXPECT_GT(sounding[note], 0) << "seed " << seed << ": release without press at " << i;
        --sounding[note];
      } else {
        ++sounding[note];
        ++recordedPresses;
      }
    }
    EXPECT_GT(presses, 100) << "seed " << seed;
    EXPECT_EQ(recordedPresses, presses) << "seed " << seed;
    for (auto [note, count] : sounding) EXPECT_EQ(count, 0) << "seed " << seed << ": note " << note;

    // The MIDI: every Note On ended before the stop's resync.
    std::map<int, int> on;
    const auto& log = sim::midiLog();
    for (size_t i = 0; i + 2 < log.size(); ++i)
      if (log[i].byte == 0x90) on[log[i + 1].byte] += log[i + 2].byte ? 1 : -1;
    for (auto [note, count] : on) EXPECT_EQ(count, 0) << "seed " << seed << ": note " << note << " left sounding";
  }
}

}  // namespace
