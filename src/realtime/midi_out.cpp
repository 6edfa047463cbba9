/*
 * Turns notes, controllers and other channel messages into bytes for the MIDI port. Message
 * functions build a status byte and hand it and the data to sendByte, which waits for the port,
 * writes, then reads once. noteAsSent applies the transposition, so a caller can keep its result
 * and later end that same note through sendSentNote. initMidi sends the mode command first, then
 * resyncChannels replays the settings held in state.
 */
#include "realtime/midi_out.h"

#include "core/program_state.h"
#include "platform/platform.h"

namespace {

// The interface answers within microseconds; a port that never gets ready
// (nothing at that address) must not stop the program, so the waits give up.
constexpr int kStatusPollLimit = 100000;

void waitUntilReady() {
  for (int i = 0; i < kStatusPollLimit; ++i)
    if (!(midiReadStatusPort(state.midiStatusPort) & kMidiStatusNotReady)) return;
}

// The mask keeps the channel in the low four bits: base 0x90 with channel 10 gives 0x99.
uint8_t statusByte(int base, int channel) { return static_cast<uint8_t>(base + ((channel - 1) & 15)); }

}  // namespace

void sendCommand(uint8_t command) {
  waitUntilReady();
  midiWriteStatusPort(state.midiStatusPort, command);
  // Drains whatever the interface returns after the command, so no reply stays queued; bounded
  // like the waits.
  for (int i = 0; i < kStatusPollLimit; ++i) {
    if (midiReadStatusPort(state.midiStatusPort) & kMidiStatusNoInput) return;
    midiReadDataPort(state.midiDataPort);
  }
}

void sendByte(uint8_t byte) {
  waitUntilReady();
  midiWriteDataPort(state.midiDataPort, byte);
  midiReadDataPort(state.midiDataPort);
}

int noteAsSent(int channel, int note) {
  if (channel != kDrumChannel) note += state.transposition;
  return note < 0 || note > 127 ? -1 : note;
}

// The range test also swallows the -1 of noteAsSent, so a note that never sounded gets no note off
// either.
void sendSentNote(int channel, int number, int velocity) {
  if (number < 0 || number > 127) return;
  sendByte(statusByte(0x90, channel));
  sendByte(static_cast<uint8_t>(number));
  sendByte(static_cast<uint8_t>(velocity));
}

void sendNote(int channel, int note, int velocity) { sendSentNote(channel, noteAsSent(channel, note), velocity); }

void sendProgram(int channel, int patch) {
  sendByte(statusByte(0xC0, channel));
  // Drum patches are numbered from 129, the others from 1: both 129 on the drum channel and 1
  // elsewhere go out as 0.
  sendByte(static_cast<uint8_t>(channel == kDrumChannel ? patch - 129 : patch - 1));
}

void sendController(int channel, int controller, int value) {
  sendByte(statusByte(0xB0, channel));
  sendByte(static_cast<uint8_t>(controller));
  sendByte(static_cast<uint8_t>(value));
}

void allNotesOff(int which) {
  if (which == kAllChannels) {
    for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerAllNotesOff, 0);
  } else {
    sendController((which & 15) + 1, kControllerAllNotesOff, 0);
  }
}

void sendPitchBend(int channel, int low, int high) {
  sendByte(statusByte(0xE0, channel));
  sendByte(static_cast<uint8_t>(low & 0x7F));
  sendByte(static_cast<uint8_t>(high & 0x7F));
}

void sendChannelPressure(int channel, int value) {
  sendByte(statusByte(0xD0, channel));
  sendByte(static_cast<uint8_t>(value & 0x7F));
}

int scaledVolume(int channel) {
  // Multiplies before dividing, so the fraction is lost only once: 127 at master 50 gives 63.
  return static_cast<int16_t>(state.channel.volume[channel - 1] * state.masterVolume / 100);
}

void resyncChannels() {
  for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerAllNotesOff, 0);
  for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerResetAll, 0);
  // Lifts the pedal before the stored values go out; the stored pedal state follows after the
  // volume.
  for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerSustain, 0);
  for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerModulation, state.channel.modulation[ch - 1]);
  for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerVolume, scaledVolume(ch));
  for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerSustain, state.channel.sustain[ch - 1]);
  for (int ch = 1; ch <= kChannelCount; ++ch) sendProgram(ch, state.channel.patch[ch - 1]);
}

void initMidi() {
  sendCommand(0x3F);
  for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerPan, 0x40);
  for (int ch = 1; ch <= kChannelCount; ++ch) {
    sendByte(statusByte(0xE0, ch));
    sendByte(0x00);
    // Low 0x00 and high 0x40 make 64 x 128 = 8192, the centre of the bend range.
    sendByte(0x40);
  }
  // Must precede resyncChannels, which sends these values.
  for (int k = 0; k < kChannelCount; ++k) {
    state.channel.modulation[k] = 0;
    state.channel.volume[k] = 127;
    state.channel.sustain[k] = 0;
  }
  resyncChannels();
}
