#include "sequencer/midi_input.h"

#include "core/program_state.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "sequencer/event_store.h"
#include "sequencer/velocity.h"
#include "ui/keyboard_display.h"

namespace {

// The note off reaches the very note that sounds, on the channel it began
// on, whatever the channel or transposition has become meanwhile.
struct HeldInputNote {
  int16_t channel;  // 1..16; 0 = not held
  int16_t sent;     // number sent (transposed); -1 = nothing went out
};

struct MidiInput {
  HeldInputNote held[kInputNoteCount];  // by the note played
};

MidiInput input;

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kController = 0xB0, kChannelPressure = 0xD0,
                  kPitchBend = 0xE0;

// What every state does alike with a message that is neither a note nor
// the pedal.
void handleOther(const MidiInputMessage& m) {
  const int channel = state.currentChannel;
  switch (m.status & 0xF0) {
    case kController:
      if (m.data1 == kControllerModulation) sendController(channel, kControllerModulation, m.data2 & 0x7F);
      break;
    case kPitchBend: sendPitchBend(channel, m.data1, m.data2); break;
    case kChannelPressure: sendChannelPressure(channel, m.data1); break;
    default: break;  // everything else is dropped
  }
}

bool anyHeld() {
  for (const HeldInputNote& held : input.held)
    if (held.channel != 0) return true;
  return false;
}

// Ends a held note, its release written at i with the given time.
void endHeldNote(int note, int& i, uint32_t time) {
  HeldInputNote& held = input.held[note];
  sendSentNote(held.channel, held.sent, 0);
  writeLiveEvent(i, note | kReleaseBit, held.channel, kTypedVelocity, time);
  held = {0, -1};
  showKeyHighlight(note, 0);
}

}  // namespace

bool nextInputEvent(InputEvent* out, bool pressesSound) {
  midiInputSoundsAs(pressesSound ? state.currentChannel : 0, state.transposition);
  MidiInputMessage m;
  while (midiInputRead(&m)) {
    const int note = m.data1 & 0x7F;
    if (m.status == kMidiInputLost) {
      if (!anyHeld()) continue;
      *out = {InputEventKind::ReleaseAll, 0, 0};
      return true;
    }
    switch (m.status & 0xF0) {
      case kNoteOn:
        if (note == 0) continue;
        *out = {InputEventKind::Press, static_cast<uint8_t>(note), static_cast<uint8_t>(m.data2 & 0x7F)};
        return true;
      case kNoteOff:
        if (!inputNoteHeld(note)) continue;
        *out = {InputEventKind::Release, static_cast<uint8_t>(note), 0};
        return true;
      case kController:
        if (m.data1 != kControllerSustain) break;
        *out = {InputEventKind::Pedal, 0, static_cast<uint8_t>(m.data2 & 0x7F)};
        return true;
      default: break;
    }
    handleOther(m);
  }
  return false;
}

int pressInputNote(int note, int velocity, int writeIndex) {
  if (note <= 0 || note >= kInputNoteCount) return 0;
  const uint32_t time = stampedTime(writeIndex);
  int i = writeIndex;
  if (inputNoteHeld(note)) endHeldNote(note, i, time);
  const int channel = state.currentChannel;
  HeldInputNote& held = input.held[note];
  held.channel = static_cast<int16_t>(channel);
  held.sent = static_cast<int16_t>(noteAsSent(channel, note));
  sendSentNote(channel, held.sent, velocity);
  writeLiveEvent(i, note, channel, storedVelocity(velocity), time);
  showKeyHighlight(note, 1);
  return i - writeIndex;
}

int releaseInputNote(int note, int writeIndex) {
  if (!inputNoteHeld(note)) return 0;
  int i = writeIndex;
  endHeldNote(note, i, stampedTime(writeIndex));
  return i - writeIndex;
}

int playInputNote(const InputEvent& e, int writeIndex) {
  switch (e.kind) {
    case InputEventKind::Press: return pressInputNote(e.note, e.value, writeIndex);
    case InputEventKind::Release: return releaseInputNote(e.note, writeIndex);
    case InputEventKind::Pedal: return 0;
    case InputEventKind::ReleaseAll: {
      // Every release carries the time of the one focus loss.
      const uint32_t time = stampedTime(writeIndex);
      int i = writeIndex;
      for (int note = 1; note < kInputNoteCount; ++note)
        if (inputNoteHeld(note)) endHeldNote(note, i, time);
      return i - writeIndex;
    }
  }
  return 0;
}

bool inputNoteHeld(int note) { return note > 0 && note < kInputNoteCount && input.held[note].channel != 0; }

void clearHeldInputNotes() {
  for (HeldInputNote& held : input.held) held = {0, -1};
}

void resetMidiInput() { clearHeldInputNotes(); }
