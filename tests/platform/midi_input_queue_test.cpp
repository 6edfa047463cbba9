// The queue between the MIDI input's reading thread and the logic's polls.
#include "platform/common/midi_input_queue.h"

#include <gtest/gtest.h>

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

}  // namespace
