// Shared helpers of the screen tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "ui/font.h"
#include "support/fresh_machine.h"

namespace ui_test {

struct Probe {
  int x, y, colour;
};

// Each probed pixel has its colour.
inline void expectProbes(const std::vector<Probe>& probes) {
  for (const Probe& p : probes)
    EXPECT_EQ(sim::pixel(p.x, p.y), p.colour) << "at (" << p.x << "," << p.y << ")";
}

// A fresh machine in graphics mode with an empty screen (colour 0).
inline void freshScreen() {
  testing_support::freshMachine();
  displaySetVideoMode(kVideoModeGraphics);
  std::memset(&font, 0, sizeof font);
}

// A font in which every glyph is a different pattern: glyph g has ink in row
// 0 at the columns of the bits of g + 1 and a full bottom row, so a glyph on
// the screen can be told apart from every other.
inline void loadDistinctFont() {
  std::memset(&font, 0, sizeof font);
  for (int g = 0; g < kGlyphCount; ++g) {
    uint8_t* cells = font.cells + g * 64;
    for (int p = 0; p < 8; ++p) {
      cells[p] = ((g + 1) >> p) & 1;
      cells[p + 8 * 7] = 1;
    }
  }
}

// Which glyph of the distinct font is drawn at (x,y) in a colour: -1 when
// nothing of that colour is in the cell, -2 when it matches no glyph.
inline int glyphDrawnAt(int x, int y, int colour) {
  int ink = 0;
  for (int q = 0; q < 8; ++q)
    for (int p = 0; p < 8; ++p) ink += sim::pixel(x + p, y + q) == colour;
  if (ink == 0) return -1;
  for (int g = 0; g < kGlyphCount; ++g) {
    bool same = true;
    for (int q = 0; q < 8 && same; ++q)
      for (int p = 0; p < 8 && same; ++p)
        same = (font.cells[g * 64 + p + 8 * q] != 0) == (sim::pixel(x + p, y + q) == colour);
    if (same) return g;
  }
  return -2;
}

inline int countColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += sim::pixel(x, y) == colour;
  return n;
}

inline int countNonZero(int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += sim::pixel(x, y) != 0;
  return n;
}

// The screen as colour numbers, for before/after comparisons.
inline std::vector<uint8_t> screenCopy() {
  std::vector<uint8_t> s;
  s.reserve(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) s.push_back(static_cast<uint8_t>(sim::pixel(x, y)));
  return s;
}

}  // namespace ui_test
