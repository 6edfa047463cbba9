// The typing keyboard as instrument: scan codes of set 1 mapped to notes on
// two overlapping manuals, the table of keys held down, and the live press and
// release handling of the ready, record and play+record states.
#pragma once

#include <cstdint>

constexpr int kNoNote = 130;  // the key plays no note
constexpr int kHeldKeyCount = 30;
constexpr int kFirstNoteScanCode = 2;
constexpr int kLastNoteScanCode = 53;
constexpr int kReleaseOffset = 128;  // a release code is the make code + 128

// The release ends the note the press started: on the press's channel, with
// the number that went out, whatever the channel or transposition is now.
struct HeldKey {
  int16_t scanCode;  // make code of the key; 0 = free entry
  int16_t note;      // note number of the press, as stored in the song
  int16_t channel;   // channel of the press
  int16_t sentNote;  // number sent at the press (transposed); -1 = nothing went out
};

struct KeyboardInput {
  HeldKey heldKeys[kHeldKeyCount];  // keys sounding now
  int16_t lastKey;                  // last note key pressed and not released; 0 = none
};

extern KeyboardInput keyboard;

// Semitone offset from the manual's C for scan codes 2..53, or kNoNote.
extern const int16_t scanNoteTable[kLastNoteScanCode - kFirstNoteScanCode + 1];

// The keyboard controller's data port (scan code set 1).
uint8_t readScanCode();
// The note a make code plays with the current octave and key transposition,
// or kNoNote.
int noteForScanCode(int scanCode);
// Map and send (velocity 127 / 0) on a channel; return the note or kNoNote.
int keyNoteOn(int scanCode, int channel);
int keyNoteOff(int scanCode, int channel);
// Live press (code below 128) and release (code above 128) at the transport's
// write index, whose time the caller has already written. Neither writes at
// the store's last index, which stays free for the end marker.
void pressKey(int scanCode);
void releaseKey(int scanCode);
// True when a release code would end a note that is held.
bool releasesHeldKey(int scanCode);
void clearHeldKeys();
