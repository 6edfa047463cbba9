// The queue between the MIDI input's reading thread and the logic's polls.
#include "platform/common/midi_input_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MidiInputQueue, KeepsOrderAndTurnsVelocityZeroIntoNoteOff) {
  MidiInputQueue queue{};
  midiQueuePush(queue, {0x93, 60, 100}, 0);
  midiQueuePush(queue, {0x93, 60, 0}, 1);
  midiQueuePush(queue, {0xE0, 0, 0x50}, 2);
  MidiInputMessage m;
  ASSERT_TRUE(midiQueuePop(queue, 2, 10, &m));
  EXPECT_EQ(m.status, 0x93);
  ASSERT_TRUE(midiQueuePop(queue, 2, 10, &m));
  EXPECT_EQ(m.status, 0x83) << "a Note On of velocity 0 is a Note Off";
  EXPECT_EQ(m.data1, 60);
  ASSERT_TRUE(midiQueuePop(queue, 2, 10, &m));
  EXPECT_EQ(m.status, 0xE0);
  EXPECT_FALSE(midiQueuePop(queue, 2, 10, &m));
}

TEST(MidiInputQueue, AStaleNoteOnIsDroppedButNotItsNoteOff) {
  MidiInputQueue queue{};
  midiQueuePush(queue, {0x90, 60, 100}, 100);
  midiQueuePush(queue, {0x80, 60, 0}, 105);
  midiQueuePush(queue, {0x90, 62, 100}, 111);
  MidiInputMessage m;
  ASSERT_TRUE(midiQueuePop(queue, 111, 10, &m));
  EXPECT_EQ(m.status, 0x80) << "the Note On waited 11, more than 10";
  ASSERT_TRUE(midiQueuePop(queue, 111, 10, &m));
  EXPECT_EQ(m.data1, 62) << "waited 0";
  EXPECT_TRUE(midiQueueEmpty(queue));
}

TEST(MidiInputQueue, AFullQueueDropsTheNewest) {
  MidiInputQueue queue{};
  for (int i = 0; i < kMidiInputQueueSize + 3; ++i)
    midiQueuePush(queue, {0xB0, 64, static_cast<uint8_t>(i & 0x7F)}, 0);
  EXPECT_EQ(queue.dropped, 3u);
  MidiInputMessage m;
  int n = 0, last = -1;
  while (midiQueuePop(queue, 0, 10, &m)) last = m.data2, ++n;
  EXPECT_EQ(n, kMidiInputQueueSize);
  EXPECT_EQ(last, (kMidiInputQueueSize - 1) & 0x7F);
}

// A full queue still takes what ends notes: the Note Off of a held note and
// the focus loss push out the oldest message that ends nothing, in order.
TEST(MidiInputQueue, AFullQueueKeepsWhatEndsNotes) {
  MidiInputQueue queue{};
  midiQueuePush(queue, {0x80, 50, 0}, 0);  // an older Note Off stays too
  for (int i = 1; i < kMidiInputQueueSize; ++i) midiQueuePush(queue, {0xD0, static_cast<uint8_t>(i & 0x7F), 0}, 0);
  midiQueuePush(queue, {0x90, 60, 0}, 0);  // Note On of velocity 0
  midiQueuePush(queue, {kMidiInputLost, 0, 0}, 0);
  midiQueuePush(queue, {0xD0, 5, 0}, 0);  // pressure: the newest is dropped
  EXPECT_EQ(queue.dropped, 3u);
  MidiInputMessage m;
  std::vector<int> statuses;
  int pressures = 0, firstPressure = -1;
  while (midiQueuePop(queue, 0, 10, &m)) {
    if (m.status == 0xD0) {
      if (firstPressure < 0) firstPressure = m.data1;
      ++pressures;
    } else {
      statuses.push_back(m.status);
    }
  }
  EXPECT_EQ(statuses, (std::vector<int>{0x80, 0x80, kMidiInputLost}));
  EXPECT_EQ(pressures, kMidiInputQueueSize - 3);
  EXPECT_EQ(firstPressure, 3) << "the two oldest pressures made room";
}

}  // namespace
