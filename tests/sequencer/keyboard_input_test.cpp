#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "sequencer/keyboard_input.h"
#include "control/transport.h"
#include "control/transport_support.h"
#include "support/fresh_machine.h"
#include "support/sim_program.h"

namespace {

using namespace transport_test;

// The transport's write index as the tests hand it to the keyboard.
int writeIndex;

void press(int code) { writeIndex += pressKey(code, writeIndex); }
void release(int code) { writeIndex += releaseKey(code, writeIndex); }

void readyForKeys() {
  freshProgram();
  enterReady();
  writeIndex = 0;
  state.dataCount = 0;
  sim::clearMidiLog();
}

TEST(ScanNoteTable, NotesAtBothEndsOfTheRanges) {
  freshProgram();
  struct Case {
    int scanCode, octave, keyTransposition, note;
  } cases[] = {
      {17, -1, 0, 48},    // W
      {45, -1, 0, 60},    // X
      {41, -3, -11, 9},   // grave accent, lowest note of all
      {43, 1, 11, 111},   // backslash, highest note of all
      {2, -1, 0, 46},     // 1: first scan code of the table
      {53, -1, 0, 74},    // slash: last scan code of the table
      {28, 0, 0, 79},     // Enter
  };
  for (const Case& c : cases) {
    state.octavePosition = static_cast<int16_t>(c.octave);
    state.keyTransposition = static_cast<int16_t>(c.keyTransposition);
    EXPECT_EQ(noteForScanCode(c.scanCode), c.note) << c.scanCode;
  }
  state.octavePosition = -1;
  state.keyTransposition = 0;
  for (int code : {0, 1, 3, 6, 10, 13, 29, 31, 34, 38, 42, 54, 56, 59, 68, 127})
    EXPECT_EQ(noteForScanCode(code), kNoNote) << code;
}

TEST(KeyboardInput, KeysWithoutANoteSendRecordAndMarkNothing) {
  readyForKeys();
  for (int code : {31, 34, 38, 3, 6, 10, 13, 29, 42, 1, 59}) {
    press(code);
    release(code + 128);
  }
  EXPECT_TRUE(sim::midiLog().empty());
  EXPECT_EQ(writeIndex, 0);
  EXPECT_EQ(lastNoteKey(), 0);
}

TEST(KeyboardInput, PressAndReleaseSendAndRecordAtTheWriteIndex) {
  readyForKeys();
  setEventTime(0, 7);
  press(kW);
  setEventTime(1, 9);
  release(kW + 128);
  EXPECT_EQ(sim::midiMessages(), (std::vector<std::string>{"90 30 7F", "90 30 00"}));
  state.dataCount = 3;
  writeEndMarker(2, 9);
  EXPECT_EQ(song(), "7:48/1 9:-48/1");
  EXPECT_EQ(lastNoteKey(), 0);
}

TEST(KeyboardInput, TheThirtyFirstKeySoundsAndRecordsNothing) {
  readyForKeys();
  // Thirty distinct note keys are fewer than the table holds; a key pressed
  // again while held takes another entry.
  for (int i = 0; i < kHeldKeyCount; ++i) press(kW);
  EXPECT_EQ(writeIndex, 30);
  size_t before = sim::midiLog().size();
  press(kE);
  EXPECT_EQ(sim::midiLog().size(), before);
  EXPECT_EQ(writeIndex, 30);
}

TEST(KeyboardInput, TheSameKeyTwiceTakesTwoEntriesAndOneReleaseEndsBoth) {
  readyForKeys();
  press(kW);
  press(kE);
  press(kW);  // lastKey had moved on to E
  setEventTime(3, 55);
  release(kW + 128);
  EXPECT_EQ(writeIndex, 5);
  EXPECT_EQ(songEvent(3).note, 48 | 0x80);
  EXPECT_EQ(songEvent(4).note, 48 | 0x80);
  EXPECT_EQ(songEvent(4).time, 55u) << "both releases carry the time of the one key event";
  EXPECT_EQ(messageTicks("90 30 00").size(), 2u);
}

// A release ends the note its press started: the note off goes out on the
// press's channel with the number that was sent, and the stored release
// carries the press's channel, whatever changed while the key was down.
TEST(KeyboardInput, ReleaseEndsTheNoteThePressStarted) {
  struct Case {
    const char* name;
    void (*change)();
    int channel, transposition;  // at the press
    const char* on;
    const char* off;
  } cases[] = {
      {"channel up", [] { state.currentChannel = 2; }, 1, 0, "90 30 7F", "90 30 00"},
      {"channel down to the drums", [] { state.currentChannel = 10; }, 11, 4, "9A 34 7F", "9A 34 00"},
      {"output transposition", [] { state.transposition = 7; }, 1, 0, "90 30 7F", "90 30 00"},
      {"from the drums to channel 1", [] { state.currentChannel = 1; }, 10, 3, "99 30 7F", "99 30 00"},
      {"key transposition and octave", [] { state.keyTransposition = -5, state.octavePosition = 1; }, 3, 2,
       "92 32 7F", "92 32 00"},
  };
  for (const Case& c : cases) {
    readyForKeys();
    state.currentChannel = static_cast<int16_t>(c.channel);
    state.transposition = static_cast<int16_t>(c.transposition);
    press(kW);
    c.change();
    release(kW + 128);
    EXPECT_EQ(sim::midiMessages(), (std::vector<std::string>{c.on, c.off})) << c.name;
    EXPECT_EQ(songEvent(1).note, 48 | 0x80) << c.name << ": the stored note is the one pressed, untransposed";
    EXPECT_EQ(songEvent(1).channel, c.channel) << c.name;
    EXPECT_EQ(songEvent(0).channel, c.channel) << c.name;
  }
}

// A press the transposition pushes out of 0..127 sends nothing, and neither
// does its release, even when the transposition would now let it through.
TEST(KeyboardInput, ANotePushedOutOfRangeSendsNoNoteOff) {
  readyForKeys();
  state.transposition = 100;
  press(kW);  // 48 + 100
  state.transposition = 0;
  release(kW + 128);
  EXPECT_TRUE(sim::midiLog().empty());
  EXPECT_EQ(writeIndex, 2) << "both are still recorded";
}

// The whole program: W held while PgUp, Ins or the transposition button
// acts, in the ready state, a take and play+record. The note off matches the
// note on, and a recorded release stands on the press's channel.
TEST(KeyboardInput, AHeldNoteEndsWhereItBeganInEveryState) {
  struct Case {
    const char* name;
    uint8_t startKey;  // 0 ready, F5 record, F6 play+record (on a song of one note far away)
    void (*change)(uint32_t tick);
    const char* want;  // the song afterwards; empty in the ready state
  } cases[] = {
      {"PgUp, ready", 0, [](uint32_t t) { sim::tapKey(t, kPgUp); }, ""},
      {"transposition up, ready", 0, [](uint32_t t) { sim::click(t, 540, 338); }, ""},
      {"PgUp, record", kF5, [](uint32_t t) { sim::tapKey(t, kPgUp); }, "100:48/1 160:-48/1"},
      {"Ins, record", kF5, [](uint32_t t) { sim::tapKey(t, 82); }, "100:48/1 160:-48/1"},
      {"PgUp, play+record", kF6, [](uint32_t t) { sim::tapKey(t, kPgUp); },
       "100:48/1 160:-48/1 5000:60/3 5100:-60/3"},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    if (c.startKey == kF6) {
      // A song of one note on channel 3, recorded at 5000: F5, PgUp twice,
      // the note, Esc, PgDn twice.
      sim::tapKey(10, kF5);
      sim::tapKey(20, kPgUp);
      sim::tapKey(30, kPgUp);
      sim::tapKey(5010, 45, 100);  // X: note 60
      sim::tapKey(5200, kEsc);
      sim::tapKey(5300, 81);
      sim::tapKey(5310, 81);
    }
    const uint32_t base = c.startKey == kF6 ? 5400 : 0;
    if (c.startKey) sim::tapKey(base + 100, c.startKey);
    sim::keyDown(base + 200, kW);
    c.change(base + 220);
    sim::keyUp(base + 260, kW);
    sim::tapKey(base + 300, kEsc);
    sim::stopAt(base + 400);
    ASSERT_EQ(testing_support::runProgramUntilStopped(), -1) << c.name;
    EXPECT_EQ(messageTicks("90 30 7F"), std::vector<uint32_t>{base + 200}) << c.name;
    EXPECT_EQ(messageTicks("90 30 00"), std::vector<uint32_t>{base + 260}) << c.name;
    if (c.startKey) {
      EXPECT_EQ(song(), c.want) << c.name;
    }
  }
}

TEST(KeyboardInput, NeverWritesTheLastIndexOfTheStore) {
  readyForKeys();
  writeIndex = state.capacity - 2;
  press(kW);
  press(kE);
  EXPECT_EQ(writeIndex, state.capacity - 1);
  EXPECT_EQ(songEvent(state.capacity - 1).note, 0);
  EXPECT_EQ(messageTicks("90 32 7F").size(), 1u) << "the note still sounds";
}

TEST(KeyboardInput, ScanCode128IsNeitherPressNorRelease) {
  readyForKeys();
  release(128);
  press(128);
  EXPECT_TRUE(sim::midiLog().empty());
  EXPECT_EQ(writeIndex, 0);
}

}  // namespace
