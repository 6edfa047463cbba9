#include <gtest/gtest.h>

#include "editing/edits.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/midi_input.h"
#include "editing_support.h"
#include "ui/graphics.h"

namespace {

using editing_test::Ev;
using editing_test::freshProgram;
using editing_test::screenText;
using editing_test::setSong;
using editing_test::song;

// Make codes; with the octave position -1 the W key plays 48.
constexpr uint8_t kW = 17, kE = 18, kR = 19, kEsc = 1, kAlt = 56, kSpace = 57;

// Scripts key events one tick apart from tick 5 on (after the answer 'y' at
// tick 1); a negative value is the release of its make code.
void script(std::initializer_list<int> keys, uint32_t from = 5) {
  uint32_t t = from;
  for (int k : keys) {
    if (k < 0) {
      sim::keyUp(t++, static_cast<uint8_t>(-k));
    } else {
      sim::keyDown(t++, static_cast<uint8_t>(k));
    }
  }
}

int runStepRecord(char reply = 'y') {
  sim::typeChar(1, reply);
  return stepRecord(state.dataIndex, state.stepTicks);
}

struct StepCase {
  const char* name;
  std::initializer_list<int> keys;
  const char* want;
};

TEST(StepRecord, EmptySong) {
  const StepCase cases[] = {
      {"notes and a step", {kW, -kW, kSpace, -kSpace, kE, -kE, kEsc}, "0:48/1 0:-48/1 18:50/1 18:-50/1"},
      {"chord in key order", {kW, kR, kE, kSpace, -kE, -kW, -kR, kEsc},
       "0:48/1 0:52/1 0:50/1 18:-50/1 18:-48/1 18:-52/1"},
      {"rest", {kW, kSpace, -kSpace, -kW, kSpace, -kSpace, kSpace, -kSpace, kE, kSpace, -kE, kEsc},
       "0:48/1 18:-48/1 54:50/1 72:-50/1"},
      {"a note held over three steps", {kW, kSpace, -kSpace, kSpace, -kSpace, kSpace, -kW, kEsc}, "0:48/1 54:-48/1"},
      {"held space advances one step", {kSpace, kSpace, kSpace, -kSpace, kW, kEsc}, "18:48/1"},
      {"storing off and on again", {kW, kAlt, -kW, kSpace, kE, -kE, -kAlt, kAlt, kR, kEsc},
       "0:48/1 18:52/1"},
      {"Esc with a key down", {kW, kSpace, kE, kEsc}, "0:48/1 18:50/1"},
      {"other keys do nothing", {30 + 1, 59, -59, kW, kEsc}, "0:48/1"},  // S has no note, F1
  };
  for (const StepCase& c : cases) {
    freshProgram();
    script(c.keys);
    ASSERT_EQ(runStepRecord(), 1) << c.name;
    EXPECT_EQ(song(), c.want) << c.name;
    EXPECT_EQ(songEvent(state.dataCount - 1).time, kEndTime) << c.name;
    EXPECT_EQ(state.undoCount, 1) << c.name;
  }
}

TEST(StepRecord, MergesIntoTheSongFromTheDataIndex) {
  freshProgram();
  state.currentChannel = 3;
  state.stepTicks = 50;
  setSong({{0, 70, 2}, {100, 71, 2}, {100, -70, 2}, {140, -71, 2}, {200, 72, 2}, {260, -72, 2}}, 300);
  state.dataIndex = 1;
  script({kW, kSpace, -kW, kSpace, kE, kSpace, -kE, kEsc});
  ASSERT_EQ(runStepRecord(), 1);
  EXPECT_EQ(song(),
            "0:70/2 100:71/2 100:-70/2 100:48/3 140:-71/2 150:-48/3 200:72/2 200:50/3 250:-50/3 "
            "260:-72/2");
  EXPECT_EQ(state.dataCount, 11);
  EXPECT_EQ(state.undoCount, 7);
  undoStep();
  EXPECT_EQ(song(), "0:70/2 100:71/2 100:-70/2 140:-71/2 200:72/2 260:-72/2");
}

TEST(StepRecord, SoundsTheNotesAndSwitchesTheMetronomeOff) {
  freshProgram();
  state.metronomeOn = 1;
  script({kAlt, kW, -kW, kEsc});
  sim::clearMidiLog();
  ASSERT_EQ(runStepRecord(), 1);
  EXPECT_EQ(song(), "");
  const std::vector<std::string> messages = sim::midiMessages();
  EXPECT_EQ(messages, (std::vector<std::string>{"90 30 7F", "90 30 00"}));
  EXPECT_EQ(state.metronomeOn.load(), 0);
}

TEST(StepRecord, BarCounterAfterSixteenSteps) {
  freshProgram();
  sim::typeChar(1, 'y');
  for (int i = 0; i < 16; ++i) sim::tapKey(5 + 4 * i, kSpace);
  sim::keyDown(80, kW);
  sim::keyDown(90, kEsc);
  sim::stopAt(85);
  EXPECT_THROW(stepRecord(0, 18), sim::Stopped);
  EXPECT_EQ(screenText(255, 260, 6, kRed), "  2:00");
  EXPECT_EQ(screenText(200, 260, 3, kYellow), "rec");

  freshProgram();
  sim::typeChar(1, 'y');
  for (int i = 0; i < 16; ++i) sim::tapKey(5 + 4 * i, kSpace);
  sim::keyDown(80, kW);
  sim::keyDown(90, kEsc);
  ASSERT_EQ(stepRecord(0, 18), 1);
  EXPECT_EQ(song(), "288:48/1");
  // The counter reads 1:00 again and the recording mark is gone.
  EXPECT_EQ(screenText(255, 260, 6, kRed), "  1:00");
  EXPECT_EQ(screenText(200, 260, 3, kYellow), "   ");
}

TEST(StepRecord, KeyEventsArrivingTogetherAreAllHandled) {
  freshProgram();
  sim::typeChar(1, 'y');
  // Press, release and a step in one tick: each byte differs from the one
  // handled before it.
  sim::keyDown(5, kW);
  sim::keyUp(5, kW);
  sim::keyDown(5, kSpace);
  sim::keyDown(6, kE);
  sim::keyUp(6, kE);
  sim::keyDown(6, kEsc);
  ASSERT_EQ(stepRecord(0, 18), 1);
  EXPECT_EQ(song(), "0:48/1 0:-48/1 18:50/1 18:-50/1");
}

TEST(StepRecord, EndsAtCapacityWithoutLosingAnything) {
  freshProgram(12);
  setSong({{0, 70, 2}, {1000, -70, 2}, {1100, 71, 2}, {1200, -71, 2}});
  // Room for 12 - 5 = 7 new events; the eighth ends the step recording.
  std::initializer_list<int> keys = {kW, -kW, kSpace, kE, -kE, kSpace, kR, -kR, kSpace,
                                     kW, -kW, kSpace, kE, -kE, kEsc};
  script(keys);
  ASSERT_EQ(runStepRecord(), 1);
  EXPECT_EQ(state.dataCount, 12);
  EXPECT_EQ(song(),
            "0:70/2 0:48/1 0:-48/1 18:50/1 18:-50/1 36:52/1 36:-52/1 54:48/1 1000:-70/2 1100:71/2 "
            "1200:-71/2");
  EXPECT_EQ(songEvent(11).time, kEndTime);
}

TEST(StepRecord, CopyStopsAtTheEndMarkerWhenTimesReachTheEndTime) {
  freshProgram();
  // A loaded song may hold times at or beyond the end marker's time.
  setSong({{10, 60, 1}, {4230000000u, 61, 1}});
  state.dataIndex = 1;
  script({kW, kEsc});
  ASSERT_EQ(runStepRecord(), 1);
  EXPECT_EQ(song(), "10:60/1 4230000000:61/1 4230000000:48/1");
  EXPECT_EQ(state.dataCount, 4);
}

TEST(StepRecord, ClosingTheWindowEndsItLikeEsc) {
  freshProgram();
  setSong({{10, 60, 1}, {20, -60, 1}});
  script({kW, kSpace});
  sim::requestQuit(20);
  ASSERT_EQ(runStepRecord(), 1);
  EXPECT_EQ(song(), "10:60/1 10:48/1 20:-60/1");
}

TEST(StepRecord, DecliningChangesNothing) {
  freshProgram();
  setSong({{10, 60, 1}, {20, -60, 1}}, 77);
  state.metronomeOn = 1;
  ASSERT_EQ(runStepRecord('n'), 0);
  EXPECT_EQ(song(), "10:60/1 20:-60/1");
  EXPECT_EQ(songEvent(2).time, 77u);
  EXPECT_EQ(state.undoCount, 0);
  EXPECT_EQ(state.metronomeOn.load(), 1);
}

// The question waits for the mouse and does not read the keys: the notes
// tapped meanwhile are neither sounded nor stored once step recording runs,
// and the key still down when "yes" is clicked is no new press.
TEST(StepRecord, KeysTappedWhileTheQuestionWaitsAreNotReplayed) {
  freshProgram();
  sim::tapKey(1, kW);
  sim::tapKey(4, kE);
  sim::keyDown(7, kR);
  sim::click(10, 430, 10);  // "yes"
  script({kW, -kW, kEsc}, 20);
  sim::clearMidiLog();
  ASSERT_EQ(stepRecord(0, 18), 1);
  EXPECT_EQ(song(), "0:48/1 0:-48/1");
  EXPECT_EQ(sim::midiMessages(), (std::vector<std::string>{"90 30 7F", "90 30 00"}));
}

TEST(StepRecord, ReleaseOfTheKeyThatAnsweredIsNotStored) {
  freshProgram();
  constexpr uint8_t kY = 0x15;
  // The y key types its character at its press and is let go while the
  // step recording already runs: its release has no press in the song.
  sim::keyDown(1, kY);
  sim::keyUp(8, kY);
  sim::keyDown(10, kW);
  sim::keyUp(12, kW);
  sim::keyDown(14, kEsc);
  sim::clearMidiLog();
  ASSERT_EQ(stepRecord(0, 18), 1);
  EXPECT_EQ(song(), "0:48/1 0:-48/1");
  // Its note never sounded: nothing is sent for it.
  const std::vector<std::string> messages = sim::midiMessages();
  EXPECT_EQ(messages, (std::vector<std::string>{"90 30 7F", "90 30 00"}));
}

// A key held since the ready state sounds there: let go during the question
// or during the step recording, it ends that note at once, and nothing of it
// is stored.
TEST(StepRecord, AKeyHeldSinceBeforeEndsItsNoteWhenReleased) {
  for (uint32_t release : {5u, 25u}) {
    freshProgram();
    pressKey(kE, kSoundOnly);  // sounding since the ready state
    sim::click(10, 430, 10);  // "yes"
    sim::keyUp(release, kE);
    script({kW, -kW, kEsc}, 30);
    sim::clearMidiLog();
    ASSERT_EQ(stepRecord(0, 18), 1);
    EXPECT_EQ(song(), "0:48/1 0:-48/1") << release;
    EXPECT_EQ(song_fixture::messageTicks("90 32 00"), std::vector<uint32_t>{release}) << release;
    EXPECT_EQ(heldKeyCount(), 0) << release;
  }
}

}  // namespace
