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
#include "support/song_fixture.h"
#include "ui/screen_layout.h"

namespace editing_test {

using song_fixture::Ev;
using song_fixture::freshProgram;
using song_fixture::noteByte;
using song_fixture::setSong;
using song_fixture::song;

// Channel masks of the edits: every channel, and channel 2 alone.
inline constexpr int16_t kAll[kChannelCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
inline constexpr int16_t kOnly2[kChannelCount] = {0, 1};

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
