/*
 * Builds the legend table afresh from the current note mapping and keyboard layout whenever it is
 * needed, and hands it to the display; no copy is kept here.
 */
#include "sequencer/key_legends.h"

#include "platform/platform.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/manuals.h"
#include "ui/keyboard_display.h"

namespace {

KeyLegends legendsNow() {
  KeyLegends legends{};
  for (int code = kFirstNoteScanCode; code <= kLastNoteScanCode; ++code) {
    int note = noteForScanCode(code);
    // Two keys can share a note across the manuals: at octave position 0 without transposition,
    // codes 9 and 30 both give 70. Separate arrays keep both legends.
    if (note < kLowestShownNote || note > kHighestShownNote) continue;
    (onLowerManual(code) ? legends.lower : legends.upper)[note] = keyboardKeyLegend(static_cast<uint8_t>(code));
  }
  return legends;
}

}  // namespace

void toggleKeyLegends() {
  if (keyLegendsShown()) {
    showKeyLegends(nullptr);
    return;
  }
  KeyLegends legends = legendsNow();
  showKeyLegends(&legends);
}

void followKeyLayout() {
  if (!keyLegendsShown()) return;
  KeyLegends legends = legendsNow();
  if (!sameKeyLegends(legends)) showKeyLegends(&legends);
}

void refreshKeyLegends() {
  if (!keyLegendsShown()) return;
  KeyLegends legends = legendsNow();
  showKeyLegends(&legends);
}
