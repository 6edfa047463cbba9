// Undo that goes back take by take and edit by edit, and redo on F12, run as
// the whole program or through the ready state's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/command_map.h"
#include "control/transport.h"
#include "control/transport_support.h"
#include "editing/edits.h"
#include "sequencer/undo_history.h"
#include "support/fresh_machine.h"
#include "ui/graphics.h"
#include "ui/message_line.h"

namespace {

using namespace transport_test;

constexpr uint8_t kF12 = 88, kY = 21;

// The song's notes without their times: "48/1 -48/1".
std::string notes() {
  std::string text, all = song();
  size_t at = 0;
  while ((at = all.find(':', at)) != std::string::npos) {
    size_t end = all.find(' ', at);
    if (!text.empty()) text += ' ';
    text += all.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    at = end;
  }
  return text;
}

// A key that asks, answered with the y key (which sounds nothing).
void askedKey(uint32_t tick, uint8_t key) {
  sim::tapKey(tick, key);
  sim::keyDown(tick + 10, kY);
  sim::typeChar(tick + 10, 'y');
  sim::keyUp(tick + 20, kY);
}

// A take of one tapped key from F5 at `tick` to Esc.
void take(uint32_t tick, uint8_t key) {
  sim::tapKey(tick, kF5);
  sim::tapKey(tick + 30, key, 10);
  sim::tapKey(tick + 80, kEsc);
}

TEST(UndoHistory, TakesAreUndoneOneByOneAndRedone) {
  struct Case {
    const char* name;
    int steps;             // the set-up's undo
    std::vector<uint8_t> keys;  // after three takes of W, E and R: F10 or F12, each answered y
    const char* song;      // notes of the song at the end
  } cases[] = {
      {"one undo", 100, {kF10}, "50/1 -50/1"},
      {"three undos leave the empty song", 100, {kF10, kF10, kF10}, ""},
      {"a fourth undo has nothing left", 100, {kF10, kF10, kF10, kF10}, ""},
      {"redo brings back the first take", 100, {kF10, kF10, kF10, kF12}, "48/1 -48/1"},
      {"redo twice", 100, {kF10, kF10, kF10, kF12, kF12}, "50/1 -50/1"},
      {"redo with nothing undone", 100, {kF12}, "52/1 -52/1"},
      {"one step: the second undo does nothing", 1, {kF10, kF10}, "50/1 -50/1"},
      {"one step: redo after the undo", 1, {kF10, kF12}, "52/1 -52/1"},
      {"two steps", 2, {kF10, kF10, kF10}, "48/1 -48/1"},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    setUndoSteps(c.steps);
    take(100, kW);
    take(300, kE);
    take(500, kR);
    uint32_t t = 700;
    for (uint8_t key : c.keys) {
      askedKey(t, key);
      t += 100;
    }
    runUntil(t + 100);
    EXPECT_EQ(notes(), c.song) << c.name;
    EXPECT_EQ(state.dataCount, std::string(c.song).empty() ? 1 : 3) << c.name;
  }
}

// Where the message line's text is inked.
std::vector<bool> messageLine() {
  std::vector<bool> ink;
  for (int y = 23; y <= 30; ++y)
    for (int x = 80; x <= 600; ++x) ink.push_back(sim::pixel(x, y) == kBlue);
  return ink;
}

// The message line while a question waits, on the start screen.
std::vector<bool> asking(const char* question) {
  freshProgram();
  sim::stopAt(sim::now() + 5);
  EXPECT_THROW(askYesNo(question), sim::Stopped);
  return messageLine();
}

// The question is asked before anything changes; n keeps the song.
TEST(UndoHistory, RedoAsksFirstAsUndoDoes) {
  const std::vector<bool> redoQuestion = asking("really redo? (y-n)");
  ASSERT_NE(redoQuestion, asking("really undo? (y-n)"));
  for (char answer : {'n', 'y'}) {
    testing_support::freshMachine();
    take(100, kW);
    askedKey(300, kF10);
    sim::tapKey(400, kF12);
    sim::typeChar(420, answer);
    runUntil(410);
    EXPECT_EQ(messageLine(), redoQuestion) << answer;
    EXPECT_EQ(notes(), "") << "nothing is redone before the answer";
    testing_support::freshMachine();
    take(100, kW);
    askedKey(300, kF10);
    sim::tapKey(400, kF12);
    sim::typeChar(420, answer);
    runUntil(500);
    EXPECT_EQ(notes(), answer == 'y' ? "48/1 -48/1" : "") << answer;
  }
}

TEST(UndoHistory, ANewTakeAfterAnUndoLeavesNothingToRedo) {
  testing_support::freshMachine();
  take(100, kW);
  take(300, kE);
  askedKey(500, kF10);
  take(600, kT);
  askedKey(800, kF12);
  runUntil(900);
  EXPECT_EQ(notes(), "53/1 -53/1");
  EXPECT_FALSE(canRedo());
}

// An edit through the ready state's keys: its question, then F10 and F12.
TEST(UndoHistory, EditsAreUndoneAndRedone) {
  const int16_t all[kChannelCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  struct Case {
    const char* name;
    int (*edit)(const int16_t* mask);
    const char* edited;
  } cases[] = {
      {"transposition", [](const int16_t* m) { return transposeEvents(0, 5, 0, 0, m); },
       "0:65/1 10:-65/1 20:67/2 40:-67/2"},
      {"speed change", [](const int16_t*) { return changeSpeed(0, 50, 0, 0); },
       "0:60/1 20:-60/1 40:62/2 80:-62/2"},
  };
  for (const Case& c : cases) {
    freshProgram();
    setSong({{0, 60, 1}, {10, -60, 1}, {20, 62, 2}, {40, -62, 2}}, 50);
    const std::string original = song();
    sim::typeChar(sim::now() + 1, 'y');
    ASSERT_EQ(c.edit(all), 1) << c.name;
    EXPECT_EQ(song(), c.edited) << c.name;
    for (int round = 0; round < 2; ++round) {
      sim::typeChar(sim::now() + 1, 'y');
      enterReady();
      EXPECT_EQ(readyKeyEvent(kF10), Next::Ready) << c.name;
      EXPECT_EQ(song(), original) << c.name;
      sim::typeChar(sim::now() + 1, 'y');
      enterReady();
      EXPECT_EQ(readyKeyEvent(kF12), Next::Ready) << c.name;
      EXPECT_EQ(song(), c.edited) << c.name;
    }
  }
}

// The history keeps its steps within its memory: at the largest song the
// default number of steps fits, and more drop the oldest.
TEST(UndoHistory, StepsAreBoundedByNumberAndMemory) {
  freshProgram(kMaxCapacity);
  std::vector<Ev> events;
  for (int i = 0; i < kMaxCapacity - 1; ++i) events.push_back({static_cast<uint32_t>(i), 60, 1});
  setSong(events);
  setUndoSteps(kMostUndoSteps);
  const size_t step = size_t{kMaxCapacity} * sizeof(SongEvent);
  for (int k = 0; k < kDefaultUndoSteps; ++k) recordUndoStep();
  EXPECT_EQ(undoHistoryBytes(), kDefaultUndoSteps * step) << "a hundred steps of the largest song fit";
  for (int k = 0; k < 200; ++k) recordUndoStep();
  EXPECT_LE(undoHistoryBytes(), kUndoHistoryBytes);
  EXPECT_GT(undoHistoryBytes() + step, kUndoHistoryBytes) << "only what does not fit is dropped";
  setUndoSteps(3);
  EXPECT_EQ(undoHistoryBytes(), 3 * step);
  int undone = 0;
  while (canUndo()) {
    undoStep();
    ++undone;
  }
  EXPECT_EQ(undone, 3);
}

}  // namespace
