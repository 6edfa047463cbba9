// A note held into a wait (a question, the file name field, a file message)
// and let go while it waits ends at once, whether it came from a key or
// from the MIDI input; so does the pedal. Struck again afterwards, the note
// sounds and ends once.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "control/transport_support.h"
#include "platform/sim/sim.h"
#include "support/fresh_machine.h"
#include "support/sim_program.h"

namespace {

using namespace transport_test;

constexpr uint8_t kF4 = 62, kF9 = 67, kEnter = 28;

enum class Wait { UndoQuestion, SaveQuestion, FileNameField, StepRecordQuestion, DeleteQuestion, FileMessage };

// Opens the wait at 420 and ends it at 500.
void scriptWait(Wait wait) {
  switch (wait) {
    case Wait::UndoQuestion:
      sim::tapKey(420, kF10);
      sim::typeChar(500, 'n');
      break;
    case Wait::SaveQuestion:
      sim::tapKey(420, kF4);
      sim::typeChar(500, 'n');
      break;
    case Wait::FileNameField:
      sim::click(420, 100, 66);
      sim::typeText(480, "ab");
      sim::tapKey(500, kEnter);
      break;
    case Wait::StepRecordQuestion:
      sim::click(420, 40, 262);
      sim::click(500, 248, 10);  // "no"
      break;
    case Wait::DeleteQuestion:
      sim::click(420, 360, 140);
      sim::typeChar(500, 'n');
      break;
    case Wait::FileMessage:
      sim::tapKey(420, kF9);
      sim::click(440, 430, 10);  // "yes": the file is not there
      sim::tapKey(500, kEsc);    // takes the message down
      break;
  }
}

enum class Held { Key, InputNote, Pedal };

struct WaitCase {
  const char* name;
  Wait wait;
  Held held;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class ReleaseDuringAWait : public ::testing::TestWithParam<WaitCase> {};

// The E key plays 50 (hex 32); the input note is 60 (hex 3C).
TEST_P(ReleaseDuringAWait, EndsTheNoteAtOnce) {
  const WaitCase& c = GetParam();
  testing_support::freshMachine();
  sim::tapKey(100, kF5);  // a take of W: something to undo, save and edit
  sim::tapKey(200, kW, 20);
  sim::tapKey(300, kEsc);
  std::string on, off;
  switch (c.held) {
    case Held::Key:
      sim::keyDown(400, kE);
      sim::keyUp(460, kE);
      sim::tapKey(600, kE, 10);
      on = "90 32 7F", off = "90 32 00";
      break;
    case Held::InputNote:
      sim::midiIn(400, 0x90, 60, 100);
      sim::midiIn(460, 0x80, 60, 0);
      sim::midiIn(600, 0x90, 60, 100);
      sim::midiIn(610, 0x80, 60, 0);
      on = "90 3C 64", off = "90 3C 00";
      break;
    case Held::Pedal:
      sim::midiIn(400, 0xB0, 64, 127);
      sim::midiIn(460, 0xB0, 64, 0);
      sim::midiIn(600, 0xB0, 64, 127);
      sim::midiIn(610, 0xB0, 64, 0);
      on = "B0 40 7F", off = "B0 40 00";
      break;
  }
  scriptWait(c.wait);
  ASSERT_EQ(runUntil(700, {"200", "no-such-song-here.mid"}), -1) << c.name;
  EXPECT_EQ(messageTicks(on), (std::vector<uint32_t>{400, 600})) << c.name;
  // The resyncs (at the start, after the take, after a load) send every
  // channel's sustain off; channel 16's marks them.
  const std::vector<uint32_t> resyncs = messageTicks("BF 40 00");
  std::vector<uint32_t> ends;
  for (uint32_t t : messageTicks(off))
    if (t >= 400 && std::find(resyncs.begin(), resyncs.end(), t) == resyncs.end()) ends.push_back(t);
  EXPECT_EQ(ends, (std::vector<uint32_t>{460, 610})) << c.name;
}

std::vector<WaitCase> allCases() {
  const struct {
    const char* name;
    Wait wait;
  } waits[] = {{"undo question", Wait::UndoQuestion},       {"save question", Wait::SaveQuestion},
               {"file name field", Wait::FileNameField},    {"step-rec question", Wait::StepRecordQuestion},
               {"delete question", Wait::DeleteQuestion},   {"file message", Wait::FileMessage}};
  const struct {
    const char* name;
    Held held;
  } helds[] = {{"key", Held::Key}, {"input note", Held::InputNote}, {"pedal", Held::Pedal}};
  static std::vector<std::string> names;
  names.reserve(std::size(waits) * std::size(helds));
  std::vector<WaitCase> cases;
  for (const auto& w : waits)
    for (const auto& h : helds) {
      names.push_back(std::string(w.name) + ", " + h.name);
      cases.push_back({names.back().c_str(), w.wait, h.held});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Waits, ReleaseDuringAWait, ::testing::ValuesIn(allCases()));

}  // namespace
