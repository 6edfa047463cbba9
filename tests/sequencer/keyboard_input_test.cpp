#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "sequencer/keyboard_input.h"
#include "control/transport.h"
#include "control/transport_support.h"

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
  store.times[0] = 7;
  press(kW);
  store.times[1] = 9;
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
  store.times[3] = 55;
  release(kW + 128);
  EXPECT_EQ(writeIndex, 5);
  EXPECT_EQ(store.notes[3], 48 | 0x80);
  EXPECT_EQ(store.notes[4], 48 | 0x80);
  EXPECT_EQ(store.times[4], 55u) << "both releases carry the time of the one key event";
  EXPECT_EQ(messageTicks("90 30 00").size(), 2u);
}

TEST(KeyboardInput, ChannelChangeBetweenPressAndRelease) {
  readyForKeys();
  press(kW);
  state.currentChannel = 2;
  state.octavePosition = 0;  // the released note is the one pressed
  release(kW + 128);
  EXPECT_EQ(sim::midiMessages(), (std::vector<std::string>{"90 30 7F", "91 30 00"}));
  EXPECT_EQ(store.channels[1], 2);
  EXPECT_EQ(store.notes[1], 48 | 0x80);
}

TEST(KeyboardInput, NeverWritesTheLastIndexOfTheStore) {
  readyForKeys();
  writeIndex = state.capacity - 2;
  press(kW);
  press(kE);
  EXPECT_EQ(writeIndex, state.capacity - 1);
  EXPECT_EQ(store.notes[state.capacity - 1], 0);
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
