// Shared helpers of the editing tests: a fresh machine with the main screen,
// songs written straight into the store, the store as readable text, and the
// text shown in a screen field read back through the font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "ui/font.h"
#include "ui/screen_layout.h"

namespace editing_test {

struct Ev {
  uint32_t time;
  int note;  // note number; negative for a release of -note
  int channel;
};

// A fresh machine and program with the main screen built and a store of
// `capacity` events holding the empty song.
inline void freshProgram(int capacity = 200) {
  sim::reset();
  state.capacity = static_cast<int16_t>(capacity);
  state.midiDataPort = 0x330;
  state.midiStatusPort = 0x331;
  state.currentChannel = 1;
  state.octavePosition = -1;
  state.playbackSpeed = 100;
  state.masterVolume = 100;
  state.stepTicks = 18;
  for (int k = 0; k < kChannelCount; ++k) state.channelMask[k] = 1;
  allocateEventStore();
  buildMainScreen();
  state.dataCount = 1;
  writeEndMarker(0, 0);
  state.undoCount = 0;
}

inline uint8_t noteByte(int note) {
  return note < 0 ? static_cast<uint8_t>(-note | 0x80) : static_cast<uint8_t>(note);
}

// Writes the events and the end marker behind them (time endTime).
inline void setSong(const std::vector<Ev>& events, uint32_t endTime = 0) {
  int i = 0;
  for (const Ev& e : events) {
    store.times[i] = e.time;
    store.notes[i] = noteByte(e.note);
    store.channels[i] = static_cast<uint8_t>(e.channel);
    ++i;
  }
  writeEndMarker(i, endTime);
  state.dataCount = static_cast<int16_t>(i + 1);
}

// The working copy without the end marker as "time:note/channel" entries,
// a release written "time:-note/channel"; the end marker must stand last.
inline std::string song() {
  std::string text;
  const int n = state.dataCount;
  for (int i = 0; i + 1 < n; ++i) {
    if (!text.empty()) text += ' ';
    int note = store.notes[i] & 0x7F;
    if (store.notes[i] & 0x80) note = -note;
    text += std::to_string(store.times[i]) + ":" + std::to_string(note) + "/" +
            std::to_string(store.channels[i]);
  }
  if (n < 1 || store.notes[n - 1] != kEndMarker) text += " <no end marker>";
  return text;
}

// The characters drawn in `colour` in the cells of 9 pixels that start at
// (x, y); a blank cell reads ' ', an unknown one '?'.
inline std::string screenText(int x, int y, int cells, int colour) {
  std::string text;
  for (int c = 0; c < cells; ++c) {
    bool ink[64];
    bool any = false;
    for (int q = 0; q < 8; ++q)
      for (int p = 0; p < 8; ++p) {
        ink[p + 8 * q] = sim::pixel(x + 9 * c + p, y + q) == colour;
        any = any || ink[p + 8 * q];
      }
    char found = any ? '?' : ' ';
    for (int ch = 33; any && ch < 127; ++ch) {
      const int g = glyphForChar(static_cast<unsigned char>(ch));
      if (g == kNoGlyph || (ch >= 'A' && ch <= 'Z')) continue;
      bool same = true;
      for (int k = 0; k < 64 && same; ++k) same = (font.cells[g * 64 + k] != 0) == ink[k];
      if (same) {
        found = static_cast<char>(ch);
        break;
      }
    }
    text += found;
  }
  return text;
}

}  // namespace editing_test
