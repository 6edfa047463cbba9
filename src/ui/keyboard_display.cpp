#include "ui/keyboard_display.h"

#include "platform/platform.h"
#include "ui/graphics.h"

namespace {

int8_t keyXPos[128];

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

void drawKeyboardStrip() {
  drawLabelFrame(0, 397, 590, 479);
  drawLabelFrame(4, 408, 586, 475);
  displaySetColour(kWhite);
  for (int i = 0; i < kWhiteKeyCount; ++i) displayFillRect(8 + 12 * i, 412, 18 + 12 * i, 471);
  displaySetColour(kBlack);
  for (int i = 0; i < kWhiteKeyCount - 1; ++i)
    if (kBlackKeyAfter[i]) displayFillRect(15 + 12 * i, 412, 23 + 12 * i, 450);
}

void showKeyHighlight(int note, int on) {
  if (note < kLowestShownNote || note > kHighestShownNote) return;
  bool black = !isWhiteKey(note);
  int k = keyXPos[note];
  int colour = on ? (black ? kLightGreen : kGreen) : (black ? kBlack : kWhite);
  if (black)
    fillBox(12 * k + 17, 438, 12 * k + 21, 442, colour);
  else
    fillBox(12 * k + 11, 461, 12 * k + 15, 465, colour);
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
