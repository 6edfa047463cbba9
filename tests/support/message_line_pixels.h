// The message line's pixels as the screen shows them, and as it looks with
// only a given text on it, for tests that compare what the line shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/common/vga.h"
#include "ui/message_line.h"

namespace testing_support {

inline std::vector<uint8_t> messageLine() {
  std::vector<uint8_t> line;
  for (int y = 20; y <= 32; ++y) line.insert(line.end(), &vga.pixels[y][80], &vga.pixels[y][601]);
  return line;
}

// The message line as it looks with only this text on it; the screen is left as it was.
inline std::vector<uint8_t> messageLineShowing(const char* text) {
  std::vector<uint8_t> saved(&vga.pixels[0][0], &vga.pixels[0][0] + sizeof vga.pixels);
  showTimedMessage(text);
  std::vector<uint8_t> line = messageLine();
  std::copy(saved.begin(), saved.end(), &vga.pixels[0][0]);
  return line;
}

}  // namespace testing_support
