// Every sound leaves as MIDI bytes through the MPU-401 interface in UART mode.
// Channels are 1..16; status bytes carry channel - 1. No running status.
#pragma once

#include <cstdint>

constexpr int kAllChannels = 99;  // allNotesOff's "every channel"

// Controller numbers.
constexpr int kControllerModulation = 0x01;
constexpr int kControllerVolume = 0x07;
constexpr int kControllerPan = 0x0A;
constexpr int kControllerSustain = 0x40;
constexpr int kControllerResetAll = 0x79;
constexpr int kControllerAllNotesOff = 0x7B;

void sendCommand(uint8_t command);
void sendByte(uint8_t byte);
// Adds the output transposition (not on channel 10); drops notes outside 0..127.
void sendNote(int channel, int note, int velocity);
// The number sendNote would send for `note` now, or -1 when it sends nothing.
int noteAsSent(int channel, int note);
// A number already transposed goes out as it is (a held key's note off must
// end the note that was sounded, whatever the transposition is now).
void sendSentNote(int channel, int number, int velocity);
void sendProgram(int channel, int patch);
// Controller message B0+k, controller, value.
void sendController(int channel, int controller, int value);
// which = kAllChannels (99) or a channel index 0..15 (channel - 1).
void allNotesOff(int which);
// Pitch bend E0+k with its two data bytes, low seven bits first.
void sendPitchBend(int channel, int low, int high);
// Channel pressure D0+k.
void sendChannelPressure(int channel, int value);
// Controller 7 value sent for a channel: volume x masterVolume / 100.
int scaledVolume(int channel);
void resyncChannels();
void initMidi();
