/*
 * Checks the bytes that notes, program changes, resynchronisation and start-up send to the MIDI
 * interface. Each test first resets the shared program state, then calls the sender and reads the
 * simulator's log, either as bytes or grouped into messages. The log grows until it is cleared, so
 * a test that checks several calls apart clears it between them.
 */
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "realtime/midi_out.h"
#include "support/fresh_machine.h"

namespace {

void freshState() {
  testing_support::freshMachine();
  state.midiDataPort = 0x330;
  state.midiStatusPort = 0x331;
  state.masterVolume = 100;
  // Patches count from 1, and the tenth entry, the drum channel's, from 129.
  static const int16_t patches[16] = {1, 9, 17, 25, 33, 41, 49, 57, 65, 129, 73, 81, 89, 97, 105, 113};
  for (int k = 0; k < 16; ++k) state.channel.patch[k] = patches[k];
}

struct NoteCase {
  int channel, note, velocity, transposition;
  const char* bytes;
};

// The drum note 36 stays 0x24 despite the transposition of 12. Elsewhere the sum must lie in 0 to
// 127: 120 - 12 = 108 goes out as 0x6C, while 132 and -7 send nothing.
TEST(MidiOut, SendNoteAppliesTranspositionExceptOnDrums) {
  const NoteCase cases[] = {
      {10, 36, 127, 12, "99 24 7F"}, {1, 120, 127, 12, ""},     {1, 120, 127, -12, "90 6C 7F"},
      {1, 5, 0, -12, ""},            {16, 60, 0, 0, "9F 3C 00"}, {3, 127, 127, 0, "92 7F 7F"},
  };
  for (const NoteCase& c : cases) {
    freshState();
    state.transposition = static_cast<int16_t>(c.transposition);
    sendNote(c.channel, c.note, c.velocity);
    EXPECT_EQ(sim::midiHex(), c.bytes) << c.channel << " " << c.note;
  }
}

TEST(MidiOut, ProgramAndAllNotesOff) {
  freshState();
  // On channel 10 the program is the patch less 129, so 192 gives 0x3F; on other channels it is
  // the patch less 1.
  sendProgram(10, 129);
  sendProgram(10, 192);
  sendProgram(3, 128);
  EXPECT_EQ(sim::midiHex(), "C9 00 C9 3F C2 7F");
  sim::clearMidiLog();
  // 99 stands for all sixteen channels, 16 x 3 = 48 bytes. A single channel counts from 0 here, so
  // 3 gives B3, whereas sendNote counts from 1.
  allNotesOff(99);
  EXPECT_EQ(sim::midiLog().size(), 48u);
  EXPECT_EQ(sim::midiMessages().back(), "BF 7B 00");
  sim::clearMidiLog();
  allNotesOff(3);
  EXPECT_EQ(sim::midiHex(), "B3 7B 00");
}

TEST(MidiOut, ResyncSendsSevenPassesOf320Bytes) {
  freshState();
  for (int k = 0; k < 16; ++k) {
    state.channel.volume[k] = 127;
    state.channel.modulation[k] = static_cast<int16_t>(k);
    state.channel.sustain[k] = k == 2 ? 127 : 0;
  }
  state.masterVolume = 50;
  resyncChannels();
  auto messages = sim::midiMessages();
  // Six passes of three-byte messages and one of two-byte program changes: 16 x (6 x 3 + 2) = 320.
  // Message 16 x pass + channel finds any one of them.
  ASSERT_EQ(sim::midiLog().size(), 320u);
  ASSERT_EQ(messages.size(), 112u);
  EXPECT_EQ(messages[0], "B0 7B 00");
  EXPECT_EQ(messages[16], "B0 79 00");
  EXPECT_EQ(messages[32], "B0 40 00");
  EXPECT_EQ(messages[48 + 5], "B5 01 05");
  EXPECT_EQ(messages[64], "B0 07 3F") << "127 x 50 / 100 = 63";
  EXPECT_EQ(messages[80 + 2], "B2 40 7F");
  EXPECT_EQ(messages[96 + 9], "C9 00");
  EXPECT_EQ(messages[111], "CF 70");
}

TEST(MidiOut, InitMidiPutsTheInterfaceInUartModeAndSetsDefaults) {
  freshState();
  state.channel.volume[4] = 3;
  initMidi();
  auto messages = sim::midiMessages();
  ASSERT_EQ(messages.size(), 1u + 16 + 16 + 112);
  EXPECT_EQ(messages[0], "cmd 3F");
  EXPECT_EQ(messages[1], "B0 0A 40");
  EXPECT_EQ(messages[16], "BF 0A 40");
  EXPECT_EQ(messages[17], "E0 00 40");
  EXPECT_EQ(messages[32], "EF 00 40");
  EXPECT_EQ(messages[33], "B0 7B 00");
  // The 3 set before the call is gone: initialising restores full volume before the resync sends
  // it.
  EXPECT_EQ(state.channel.volume[4], 127);
  EXPECT_EQ(sim::midiLog().size(), 1u + 48 + 48 + 320);
}

TEST(MidiOut, TheStatusWaitsEndWhenNoInterfaceAnswers) {
  // FF: never ready (an empty bus); 00: ready but a received byte always
  // waiting, so the drain after a command would never see bit 7 set.
  for (uint8_t status : {uint8_t{0xFF}, uint8_t{0x00}}) {
    freshState();
    sim::setMidiStatus(status);
    // Both calls must return and still write their byte, or a machine without an interface would
    // hang here.
    sendCommand(0x3F);
    sendByte(0x90);
    EXPECT_EQ(sim::midiMessages(), (std::vector<std::string>{"cmd 3F", "90"})) << int(status);
  }
}

}  // namespace
