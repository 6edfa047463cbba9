#include "ui/keyboard_display.h"

#include <cstring>

#include "platform/platform.h"
#include "ui/graphics.h"
#include "ui/key_glyphs.h"

namespace {

int8_t keyXPos[128];

struct StripMarks {
  bool marked[128];    // the notes whose key is marked now
  bool legendsShown;   // the typing keys' legends are on the keys
  KeyLegends legends;  // the ones shown
};

StripMarks strip;

// The white keys' marks: at the keys' middle, or at their foot under the legends.
constexpr int kWhiteMarkTop = 461;
constexpr int kWhiteMarkTopUnderLegends = 467;
constexpr int kWhiteLegendTops[2] = {452, 460};  // upper manual, lower manual
constexpr int kBlackLegendTops[2] = {414, 423};

bool isWhiteKey(int note) {
  switch (note % 12) {
    case 0: case 2: case 4: case 5: case 7: case 9: case 11: return true;
    default: return false;
  }
}

// 1 where a black key lies between white key i and white key i + 1. White
// key 0 is the G of note 19; the octave pattern runs from the C of entry 3.
constexpr uint8_t kBlackKeyAfter[] = {
    1, 1, 0,                // G A B
    1, 1, 0, 1, 1, 1, 0,    // C D E F G A B
    1, 1, 0, 1, 1, 1, 0,
    1, 1, 0, 1, 1, 1, 0,
    1, 1, 0, 1, 1, 1, 0,
    1, 1, 0, 1, 1, 1, 0,
    1, 1, 0, 1, 1, 1, 0,
    1, 1};                  // C D
static_assert(sizeof kBlackKeyAfter == kWhiteKeyCount - 1, "one entry per gap between white keys");

}  // namespace

void fillKeyPositions() {
  int count = 0;
  for (int n = kLowestShownNote; n <= kHighestShownNote; ++n) {
    if (isWhiteKey(n)) ++count;
    keyXPos[n] = static_cast<int8_t>(count);
  }
}

int keyPosition(int note) { return note >= 0 && note < 128 ? keyXPos[note] : 0; }

namespace {

void drawKeys() {
  displaySetColour(kWhite);
  for (int i = 0; i < kWhiteKeyCount; ++i) displayFillRect(8 + 12 * i, 412, 18 + 12 * i, 471);
  displaySetColour(kBlack);
  for (int i = 0; i < kWhiteKeyCount - 1; ++i)
    if (kBlackKeyAfter[i]) displayFillRect(15 + 12 * i, 412, 23 + 12 * i, 450);
}

void drawLegends(const KeyLegends& legends) {
  for (int n = kLowestShownNote; n <= kHighestShownNote; ++n) {
    const bool black = !isWhiteKey(n);
    const int k = keyXPos[n];
    const uint32_t both[2] = {legends.upper[n], legends.lower[n]};
    for (int manual = 0; manual < 2; ++manual) {
      if (black)
        drawKeyCharacter(16 + 12 * k, kBlackLegendTops[manual], manual == 0 ? kLightCyan : kLightGreen, both[manual]);
      else
        drawKeyCharacter(10 + 12 * k, kWhiteLegendTops[manual], manual == 0 ? kBlue : kGreen, both[manual]);
    }
  }
}

}  // namespace

void drawKeyboardStrip() {
  drawLabelFrame(0, 397, 590, 479);
  drawLabelFrame(4, 408, 586, 475);
  drawKeys();
}

void showKeyLegends(const KeyLegends* legends) {
  hidePointer();
  strip.legendsShown = legends != nullptr;
  if (legends) strip.legends = *legends;
  drawKeys();
  if (legends) drawLegends(*legends);
  for (int n = kLowestShownNote; n <= kHighestShownNote; ++n)
    if (strip.marked[n]) showKeyHighlight(n, 1);
  showPointer();
}

void resetKeyboardDisplay() { strip = StripMarks{}; }

bool keyLegendsShown() { return strip.legendsShown; }

bool sameKeyLegends(const KeyLegends& legends) {
  return std::memcmp(&legends, &strip.legends, sizeof legends) == 0;
}

void showKeyHighlight(int note, int on) {
  if (note < kLowestShownNote || note > kHighestShownNote) return;
  bool black = !isWhiteKey(note);
  int k = keyXPos[note];
  int colour = on ? (black ? kLightGreen : kGreen) : (black ? kBlack : kWhite);
  strip.marked[note] = on != 0;
  int top = strip.legendsShown ? kWhiteMarkTopUnderLegends : kWhiteMarkTop;
  if (black)
    fillBox(12 * k + 17, 438, 12 * k + 21, 442, colour);
  else
    fillBox(12 * k + 11, top, 12 * k + 15, top + 4, colour);
}

void unmarkAllKeys() {
  for (int n = kLowestShownNote; n <= kHighestShownNote; ++n) showKeyHighlight(n, 0);
}

void showStatus(int code) {
  hidePointer();
  displaySetColour(code + 8);
  displayFillEllipse(48, 372, 63, 387);
  displaySetColour(code);
  displayFillEllipse(47, 373, 62, 388);
  showPointer();
}
