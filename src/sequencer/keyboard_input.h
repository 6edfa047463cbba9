// The typing keyboard as instrument: scan codes of set 1 mapped to notes on
// two overlapping manuals, the table of keys held down, and the live press and
// release handling of the ready, record and play+record states.
#pragma once

#include <cstdint>

#include "platform/platform.h"  // the scan codes

constexpr int kNoNote = 130;  // the key plays no note
constexpr int kHeldKeyCount = 30;
constexpr int kFirstNoteScanCode = 2;
constexpr int kLastNoteScanCode = 53;
constexpr int kReleaseOffset = 128;  // a release code is the make code + 128

// The keyboard controller's data port (scan code set 1).
uint8_t readScanCode();
// The note a make code plays with the current octave and key transposition,
// or kNoNote.
int noteForScanCode(int scanCode);
// Map and send (velocity 127 / 0) on a channel; return the note or kNoNote.
int keyNoteOn(int scanCode, int channel);
int keyNoteOff(int scanCode, int channel);
// Live press (code below 128) and release (code above 128). The events go to
// the working copy from `writeIndex` on, whose time the caller has already
// written there. Neither writes at the store's last index, which stays free
// for the end marker. Both return the number of events stored.
int pressKey(int scanCode, int writeIndex);
int releaseKey(int scanCode, int writeIndex);
// True when a release code would end a note that is held.
bool releasesHeldKey(int scanCode);
void clearHeldKeys();
// Keys sounding now.
int heldKeyCount();
// The last note key pressed and not released; 0 = none.
int lastNoteKey();
void forgetLastKey();
// No key held, no last key: the keyboard as at the start.
void resetKeyboard();
