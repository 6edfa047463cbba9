#include "sequencer/keyboard_input.h"

#include <cstring>

#include "core/program_state.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "sequencer/event_store.h"
#include "sequencer/manuals.h"
#include "sequencer/velocity.h"
#include "ui/keyboard_display.h"

namespace {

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

KeyboardInput keyboard;

constexpr int16_t N = kNoNote;

}  // namespace

// Semitone offset from the manual's C for scan codes 2..53, or kNoNote.
// Offset 0 is the C of the W key; the digit row and the middle letter row
// hold the black keys of the two manuals.
const int16_t scanNoteTable[] = {
    -2, N,  1,  3,  N,  6,  8,  10, N,  13, 15, N,  18,  //  2..14: 1 2 3 4 5 6 7 8 9 0 - = Backspace
    -3, -1, 0,  2,  4,  5,  7,  9,  11, 12, 14, 16, 17,  // 15..27: Tab Q W E R T Y U I O P [ ]
    19, N,  10, N,  13, 15, N,  18, 20, 22, N,  25, 27,  // 28..40: Enter Ctrl A S D F G H J K L ; '
    -4, N,  28, 11, 12, 14, 16, 17, 19, 21, 23, 24, 26,  // 41..53: ` Shift \ Z X C V B N M , . /
};
static_assert(sizeof scanNoteTable / sizeof scanNoteTable[0] == kLastNoteScanCode - kFirstNoteScanCode + 1,
              "one entry per note scan code");

uint8_t readScanCode() { return keyboardReadDataPort(); }

int noteForScanCode(int scanCode) {
  if (scanCode < kFirstNoteScanCode || scanCode > kLastNoteScanCode) return kNoNote;
  int offset = scanNoteTable[scanCode - kFirstNoteScanCode];
  if (offset == kNoNote) return kNoNote;
  return offset + 12 * state.octavePosition + 60 + state.keyTransposition;
}

int keyNoteOn(int scanCode, int channel) {
  int note = noteForScanCode(scanCode);
  if (note != kNoNote) sendNote(channel, note, liveVelocity());
  return note;
}

int keyNoteOff(int scanCode, int channel) {
  int note = noteForScanCode(scanCode);
  if (note != kNoNote) sendNote(channel, note, 0);
  return note;
}

int pressKey(int scanCode, int writeIndex) {
  if (scanCode <= 0 || scanCode >= kReleaseOffset) return 0;
  HeldKey* free = nullptr;
  for (HeldKey& entry : keyboard.heldKeys)
    if (entry.scanCode == 0) {
      free = &entry;
      break;
    }
  if (!free) return 0;
  const int channel = manualChannel(scanCode);
  int note = keyNoteOn(scanCode, channel);
  if (note == kNoNote) return 0;
  int i = writeIndex;
  writeLiveEvent(i, note, channel, typedKeyVelocity(), stampedTime(i));
  keyboard.lastKey = static_cast<int16_t>(scanCode);
  free->scanCode = static_cast<int16_t>(scanCode);
  free->note = static_cast<int16_t>(note);
  free->channel = static_cast<int16_t>(channel);
  free->sentNote = static_cast<int16_t>(noteAsSent(channel, note));
  showKeyHighlight(note, 1);
  return i - writeIndex;
}

int releaseKey(int scanCode, int writeIndex) {
  if (scanCode <= kReleaseOffset || scanCode > 255) return 0;
  // A key pressed twice holds two entries; every release event it writes
  // carries the time of this one key event.
  uint32_t time = stampedTime(writeIndex);
  int i = writeIndex;
  for (HeldKey& entry : keyboard.heldKeys) {
    if (entry.scanCode == 0 || entry.scanCode + kReleaseOffset != scanCode) continue;
    int note = entry.note;
    sendSentNote(entry.channel, entry.sentNote, 0);
    entry.scanCode = 0;
    if (scanCode - kReleaseOffset == keyboard.lastKey) keyboard.lastKey = 0;
    writeLiveEvent(i, note | kReleaseBit, entry.channel, kTypedVelocity, time);
    showKeyHighlight(note, 0);
  }
  return i - writeIndex;
}

bool releasesHeldKey(int scanCode) {
  if (scanCode <= kReleaseOffset || scanCode > 255) return false;
  for (const HeldKey& entry : keyboard.heldKeys)
    if (entry.scanCode != 0 && entry.scanCode + kReleaseOffset == scanCode) return true;
  return false;
}

void clearHeldKeys() { std::memset(keyboard.heldKeys, 0, sizeof keyboard.heldKeys); }

int heldKeyCount() {
  int count = 0;
  for (const HeldKey& entry : keyboard.heldKeys) count += entry.scanCode != 0;
  return count;
}

int lastNoteKey() { return keyboard.lastKey; }

void forgetLastKey() { keyboard.lastKey = 0; }

void resetKeyboard() { keyboard = KeyboardInput{}; }
