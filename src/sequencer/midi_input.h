// The MIDI input as a second instrument beside the typing keyboard: its
// notes act as note keys on the current channel, with the velocity played;
// its sustain pedal goes to the loops, which set the sustain as Alt does;
// its pitch bend, modulation wheel and channel pressure pass through;
// everything else is dropped.
#pragma once

#include <cstdint>

constexpr int kInputNoteCount = 128;
// A write index at which nothing is stored: the note only sounds.
constexpr int kSoundOnly = -1;

enum class InputEventKind : uint8_t {
  Press,       // a Note On
  Release,     // the Note Off of a held note
  ReleaseAll,  // the window lost the focus: every held note ends
  Pedal,       // the sustain pedal (controller 64) moved
};

struct InputEvent {
  InputEventKind kind;
  uint8_t note;   // 1..127 (0 is the store's end marker and never a press)
  uint8_t value;  // the velocity of a press, the pedal's value
};

// Takes the waiting input messages, carrying out on the way what every
// state does alike (the pass-through, the dropped rest), up to the next
// event for the state to handle; false when none is left. pressesSound:
// the state plays the presses it gets (the machine may sound them itself
// before the logic sees them, see midiInputSoundsAs).
bool nextInputEvent(InputEvent* event, bool pressesSound = true);

// As pressKey and releaseKey: the events go to the working copy from
// `writeIndex` on (kSoundOnly: nowhere), whose time the caller has already
// written there; never at the store's last index. Each returns the number
// of events stored. A note struck again while held ends first.
int pressInputNote(int note, int velocity, int writeIndex);
int releaseInputNote(int note, int writeIndex);
// The press, release or release of every held note that the event asks
// for (the pedal is not a note: nothing).
int playInputNote(const InputEvent& event, int writeIndex);
bool inputNoteHeld(int note);
// Forgets the held notes: the resync has silenced them.
void clearHeldInputNotes();
// Nothing held, as at the start.
void resetMidiInput();
