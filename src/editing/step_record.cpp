#include <cstdio>

#include "core/program_state.h"
#include "editing/edits.h"
#include "platform/platform.h"
#include "sequencer/event_store.h"
#include "sequencer/key_legends.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/manuals.h"
#include "sequencer/midi_input.h"
#include "sequencer/undo_history.h"
#include "sequencer/velocity.h"
#include "settings/channel_settings.h"
#include "settings/metronome.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"
#include "ui/waits.h"

namespace {

constexpr int kStepsPerBar = 16;

void showRecordingMark(bool storing) {
  hidePointer();
  drawText(200, 260, storing ? kYellow : kLightGrey, "rec");
  showPointer();
}

void showBarCounter(int bar, int step) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", bar, step);
  hidePointer();
  fillBox(255, 260, 308, 267, kBackground);
  drawTextEndingAt(309, 260, kRed, text);
  showPointer();
}

// The next scan code that differs from the one handled last. Comparing with
// the handled code, not with a fresh first read, keeps a byte that arrived
// while the previous one was being handled. Returns Esc when the user asks
// the program to end, since the loop has no other way out, and the handled
// code itself when the MIDI input has something.
uint8_t nextKeyEvent(uint8_t handled) {
  for (;;) {
    if (processQuitRequested()) return kScanEsc;
    uint8_t code = readScanCode();
    if (code != handled || midiInputWaiting()) return code;
  }
}

// The step take as the input's notes see it.
struct StepTake {
  int32_t& w;          // write index
  int32_t rest;        // old events still to be copied, the end marker included
  uint32_t stepTime;   // time of the step
  bool storing;        // notes go into the song
  bool* pressed;       // input notes pressed since the step recording began
};

// One input note, as a note key is taken: false when a note to store would
// not fit. The held input notes form the chord as held keys do.
bool stepInputNote(StepTake& t, int note, bool press, int velocity) {
  if (press && inputNoteHeld(note) && !stepInputNote(t, note, false, 0)) return false;
  if (!press && !inputNoteHeld(note)) return true;
  const bool stores = t.storing && (press || t.pressed[note]);
  if (stores && t.w + 1 + t.rest > state.capacity) return false;
  int at = kSoundOnly;
  if (stores) {
    setEventTime(t.w, t.stepTime);
    at = t.w;
  }
  t.w += press ? pressInputNote(note, velocity, at) : releaseInputNote(note, at);
  t.pressed[note] = press;
  return true;
}

// Every waiting input message; false when a note ends the step recording.
bool stepInput(StepTake& t) {
  InputEvent e;
  while (nextInputEvent(&e)) {
    switch (e.kind) {
      case InputEventKind::Press:
      case InputEventKind::Release:
        if (!stepInputNote(t, e.note, e.kind == InputEventKind::Press, e.value)) return false;
        break;
      case InputEventKind::Pedal: sustainFromPedal(e.value); break;
      case InputEventKind::ReleaseAll:
        for (int note = 1; note < kInputNoteCount; ++note)
          if (inputNoteHeld(note) && !stepInputNote(t, note, false, 0)) return false;
        break;
    }
  }
  return true;
}

bool playsNote(uint8_t code) {
  const int makeCode = code < 128 ? code : code - 128;
  return noteForScanCode(makeCode) != kNoNote;
}

}  // namespace

int stepRecord(int dataIndex, int stepTicks) {
  if (state.dataCount < 1) return 0;
  if (!askYesNo("really step-record beginning at data index?")) return 0;
  showStatus(kStatusRecord);
  const int32_t n = state.dataCount;
  setEventTime(n - 1, kEndTime);
  state.metronomeOn = 0;
  showMetronomeState(0);
  showRecordingMark(true);
  const SongEvent* before = recordUndoStep();

  int32_t r = 0, w = 0;
  bool storing = true;
  int bar = 1, step = 0;
  if (dataIndex < 0 || dataIndex > n - 2) dataIndex = 0;
  uint32_t stepTime = n == 1 ? 0 : before[dataIndex].time;
  // The keys typed while the question waited were not taken: the first
  // reference is the last byte alone, so that none of them is replayed.
  uint8_t handled = keyboardLatestAfterWait();
  // Make codes pressed since the step recording began. The release of any
  // other key has no press in the song and is not stored: a key held since
  // the ready state ends the note it sounds there, and any other (the y
  // that answered the question) sends nothing.
  bool pressed[128] = {};
  bool inputPressed[kInputNoteCount] = {};

  for (;;) {
    // Old events up to the step time; the end marker's index stops this even
    // when a loaded song holds times at or beyond the end marker's.
    while (r < n - 1 && before[r].time <= stepTime) putEvent(w++, before[r++]);
    if (consoleCharWaiting()) consoleDiscardChar();
    const uint8_t code = nextKeyEvent(handled);
    if (code == handled) {
      StepTake take{w, n - r, stepTime, storing, inputPressed};
      if (!stepInput(take)) break;
      continue;
    }
    handled = code;
    followKeyLayout();

    // The song as it would end now is what is written so far plus the rest
    // of the old song with its end marker; a stored event that would not fit
    // ends the step recording as Esc does.
    const bool stores = storing && playsNote(code) && (code < 128 || pressed[code - 128]);
    if (stores && w + 1 + (n - r) > state.capacity) break;

    if (code < 128) {
      const int channel = manualChannel(code);
      const int note = keyNoteOn(code, channel);
      if (note != kNoNote) {
        pressed[code] = true;
        if (stores) putEvent(w++, SongEvent{stepTime, static_cast<uint8_t>(note), static_cast<uint8_t>(channel), typedKeyVelocity()});
        showKeyHighlight(note, 1);
      }
    } else if (!pressed[code - 128]) {
      releaseKey(code, kSoundOnly);
    } else {
      const int channel = manualChannel(code - 128);
      const int note = keyNoteOff(code - 128, channel);
      if (note != kNoNote) {
        if (stores) putEvent(w++, SongEvent{stepTime, static_cast<uint8_t>(note + kReleaseBit),
                                            static_cast<uint8_t>(channel), kTypedVelocity});
        pressed[code - 128] = false;
        showKeyHighlight(note, 0);
      }
    }
    if (code == kScanEsc) break;
    if (code == kScanMenu) toggleKeyLegends();
    if (code == kScanAlt) {
      storing = !storing;
      showRecordingMark(storing);
    }
    if (code == kScanSpace) {
      // Held at the latest tick rather than wrapping to the song's start.
      stepTime = stepTime > 0xFFFFFFFFu - static_cast<uint32_t>(stepTicks)
                     ? 0xFFFFFFFFu
                     : stepTime + static_cast<uint32_t>(stepTicks);
      if (++step == kStepsPerBar) {
        step = 0;
        ++bar;
      }
      showBarCounter(bar, step);
    }
  }

  while (r < n) putEvent(w++, before[r++]);
  setSongCount(w);

  hidePointer();
  fillBox(255, 260, 308, 267, kBackground);
  drawText(200, 260, kLightGrey, "rec");
  drawText(273, 260, kRed, "1:00");
  showPointer();
  showStatus(kStatusReady);
  return 1;
}
