// The key that answers a prompt is typed on the instrument: its make code
// (and perhaps its release) reaches the data port along with the character.
// When the loop polls again, that key must not be played or recorded.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "control/transport_support.h"
#include "support/sim_program.h"
#include "support/fresh_machine.h"

namespace {

using namespace transport_test;
using testing_support::runProgramUntilStopped;

constexpr uint8_t kY = 21, kN = 49, kF4 = 62;
// With the octave position -1: Y plays 55 (hex 37), N plays 67 (hex 43).
const char* const kYOn = "90 37 7F";
const char* const kNOn = "90 43 7F";

enum class Ask { UndoKey, UndoButton, SaveKey, DeleteButton };

struct PromptCase {
  const char* name;
  Ask ask;
  uint8_t answerKey;  // types its character as well
  uint32_t holdTicks;  // 0: the release arrives with the make
  int dataCountAfter;  // the song after the answer
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

void scriptQuestion(Ask ask, uint32_t tick) {
  switch (ask) {
    case Ask::UndoKey: sim::tapKey(tick, kF10); break;
    case Ask::UndoButton: sim::click(tick, 360, 262); break;
    case Ask::SaveKey: sim::tapKey(tick, kF4); break;
    case Ask::DeleteButton: sim::click(tick, 360, 140); break;
  }
}

class PromptAnswer : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptAnswer, IsNeitherPlayedNorRecorded) {
  const PromptCase& c = GetParam();
  testing_support::freshMachine();
  // A take of W, stopped: dataCount 3, something to undo.
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW, 20);
  sim::tapKey(300, kEsc);
  scriptQuestion(c.ask, 400);
  sim::keyDown(420, c.answerKey);
  sim::keyUp(420 + c.holdTicks, c.answerKey);
  // The loop is alive afterwards: W still plays, and goes where the answer
  // key would have gone had it been taken as a note.
  sim::tapKey(600, kW, 10);
  sim::stopAt(700);
  ASSERT_EQ(runProgramUntilStopped(), -1);

  EXPECT_TRUE(messageTicks(kYOn).empty()) << c.name;
  EXPECT_TRUE(messageTicks(kNOn).empty()) << c.name;
  EXPECT_EQ(state.dataCount, c.dataCountAfter) << c.name;
  std::vector<uint32_t> w = messageTicks("90 30 7F");
  ASSERT_FALSE(w.empty()) << c.name;
  EXPECT_GE(w.back(), 600u) << c.name;
  const int live = state.dataCount;  // the ready state's live events start here
  EXPECT_EQ(songEvent(live).note, 48) << c.name << ": the answer key was recorded before W";
  EXPECT_EQ(songEvent(live + 1).note, 48 | 0x80) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, PromptAnswer,
    ::testing::Values(PromptCase{"F10 undo, y held", Ask::UndoKey, kY, 40, 1},
                      PromptCase{"F10 undo, y tapped", Ask::UndoKey, kY, 1, 1},
                      PromptCase{"F10 undo, y released with its make", Ask::UndoKey, kY, 0, 1},
                      PromptCase{"F10 undo, declined with n held", Ask::UndoKey, kN, 40, 3},
                      PromptCase{"undo button, y held", Ask::UndoButton, kY, 40, 1},
                      PromptCase{"F4 save, declined with n held", Ask::SaveKey, kN, 40, 3},
                      PromptCase{"delete button, declined with n held", Ask::DeleteButton, kN, 40, 3}));

// Keys pressed while a prompt waits for the mouse are not read by the
// program; afterwards the controller shows only the last byte, so none of them
// acts as a command or a note.
TEST(PromptAnsweredWithTheMouse, KeysTypedMeanwhileAreNotReplayed) {
  testing_support::freshMachine();
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW, 20);
  sim::tapKey(300, kEsc);
  sim::tapKey(400, kF10);             // "really undo? (y-n)"
  sim::tapKey(420, kF5, 5);           // record: must not start afterwards
  sim::tapKey(440, kW, 5);            // a note: must not sound afterwards
  sim::click(500, 260, 10);           // "no"
  sim::stopAt(700);
  ASSERT_EQ(runProgramUntilStopped(), -1);
  EXPECT_EQ(state.dataCount, 3) << "no recording was started by the queued F5";
  std::vector<uint32_t> w = messageTicks("90 30 7F");
  ASSERT_EQ(w.size(), 1u) << "only the recorded W sounded";
  EXPECT_LT(w[0], 300u);
}

}  // namespace

namespace {

// A key's press types its character, on the host as here: of T, Y and U
// tapped while step recording's question waits, Y answers it. Step recording
// then begins at Y's press: Y's release sends nothing, T was never played,
// and U is the first note, stored at the data index's time with its release.
// The click on "yes" afterwards finds no question.
TEST(StepRecordQuestion, AYTappedWhileItWaitsAnswersIt) {
  constexpr uint8_t kU = 22;
  testing_support::freshMachine();
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW, 20);
  sim::tapKey(300, kEsc);
  sim::click(400, 40, 262);  // " step-rec "
  sim::tapKey(420, kT, 22);
  sim::tapKey(464, kY, 22);
  sim::tapKey(508, kU, 22);
  sim::click(580, 430, 10);  // "yes"
  sim::tapKey(620, kEsc);
  sim::stopAt(700);
  ASSERT_EQ(runProgramUntilStopped(), -1);
  EXPECT_TRUE(messageTicks("90 35 7F").empty()) << "T was typed into the question";
  EXPECT_TRUE(messageTicks("90 37 00").empty()) << "Y's release ends nothing";
  EXPECT_TRUE(messageTicks(kYOn).empty());
  EXPECT_EQ(messageTicks("90 39 7F"), std::vector<uint32_t>{508});
  EXPECT_EQ(messageTicks("90 39 00"), std::vector<uint32_t>{530});
  EXPECT_EQ(song(), "100:48/1 100:57/1 100:-57/1 120:-48/1");
}

}  // namespace
