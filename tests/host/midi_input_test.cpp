// The MIDI input's pieces free of RtMidi: the --input option and the queue
// between the reading thread and the logic's polls.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/midi_input_queue.h"
#include "platform/host/options.h"

namespace {

// Puts a program name in front, because the parser takes an argv whose first entry is not an
// option. The count is read after the insertion, so it includes that name.
HostOptions parse(std::vector<const char*> args) {
  args.insert(args.begin(), "sontrix");
  return parseHostOptions(static_cast<int>(args.size()), args.data());
}

TEST(MidiInputOptions, Inputs) {
  struct Case {
    const char* text;
    bool ok;
    MidiInputKind kind;
    const char* argument;
  } cases[] = {
      {"virtual", true, MidiInputKind::Virtual, ""},
      {"none", true, MidiInputKind::Discard, ""},
      {"port:Keystation", true, MidiInputKind::Port, "Keystation"},
      {"port:2", true, MidiInputKind::Port, "2"},
      {"port:", false, MidiInputKind::Virtual, ""},
      {"synth", false, MidiInputKind::Virtual, ""},
      {"", false, MidiInputKind::Virtual, ""},
  };
  // In the refused rows the kind and argument are only fillers: the loop moves on before comparing
  // them, so they say nothing about what a failed parse leaves in the spec.
  for (const Case& c : cases) {
    MidiInputSpec spec{MidiInputKind::Virtual, ""};
    ASSERT_EQ(parseInputSpec(c.text, spec), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(spec.kind, c.kind) << c.text;
    EXPECT_EQ(spec.argument, c.argument) << c.text;
  }
}

TEST(MidiInputOptions, SeveralInputsInOrderAndBothListNames) {
  // Mixes the two spellings, the value as the next word and the value after an equals sign, to
  // show that both append to one list in command line order.
  HostOptions o = parse({"--input", "port:A", "--input=port:B", "--list-ports"});
  ASSERT_TRUE(o.error.empty()) << o.error;
  ASSERT_EQ(o.inputs.size(), 2u);
  EXPECT_EQ(o.inputs[0].argument, "A");
  EXPECT_EQ(o.inputs[1].argument, "B");
  EXPECT_TRUE(o.listOutputs);
  EXPECT_TRUE(parse({"--list-outputs"}).listOutputs) << "the old name still works";
  EXPECT_TRUE(parse({}).inputs.empty()) << "the virtual input then";
  EXPECT_FALSE(parse({"--input"}).error.empty());
  EXPECT_FALSE(parse({"--input", "alsa"}).error.empty());
}

// Shared by the queue tests below. Each clears it first, so none depends on what an earlier one
// left behind.
MidiInputQueue queue;

TEST(MidiInputQueue, KeepsOrderAndTurnsVelocityZeroIntoNoteOff) {
  midiQueueClear(queue);
  midiQueuePush(queue, {0x93, 60, 100}, 0);
  midiQueuePush(queue, {0x93, 60, 0}, 1);
  midiQueuePush(queue, {0xE0, 0, 0x50}, 2);
  MidiInputMessage m;
  // The arguments after the queue are the time now and the longest wait a Note On may have. The
  // oldest message has waited 2 of 10, so nothing is stale and only order and conversion are
  // tested. The conversion keeps the channel: 93 with velocity 0 comes out as 83.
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
  midiQueueClear(queue);
  midiQueuePush(queue, {0x90, 60, 100}, 100);
  midiQueuePush(queue, {0x80, 60, 0}, 105);
  midiQueuePush(queue, {0x90, 62, 100}, 111);
  MidiInputMessage m;
  // One pop both discards the stale Note On and returns the message behind it, so the caller never
  // sees a gap. Dropping the Note Off as well could leave a note sounding.
  ASSERT_TRUE(midiQueuePop(queue, 111, 10, &m));
  EXPECT_EQ(m.status, 0x80) << "the Note On waited 11, more than 10";
  ASSERT_TRUE(midiQueuePop(queue, 111, 10, &m));
  EXPECT_EQ(m.data1, 62) << "waited 0";
  EXPECT_TRUE(midiQueueEmpty(queue));
}

TEST(MidiInputQueue, AFullQueueDropsTheNewest) {
  midiQueueClear(queue);
  // Zeroed here as well as clearing the queue, since the exact count of 3 below needs a known
  // start.
  queue.dropped = 0;
  // The loop number travels in the second data byte, cut to seven bits as MIDI data must be. The
  // last value popped then tells which end was dropped: losing the oldest instead would end on the
  // number of the final push.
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
