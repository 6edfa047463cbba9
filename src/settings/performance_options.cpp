/*
 * Changes the playing options held in the shared state and draws them on the panel. A command
 * moves its value by a step or takes it from a click, keeps it in range, then calls the matching
 * show function with the result. Octave and key transposition also refresh the key legends, after
 * the state has changed. showMasterVolume() does more than draw: it sends a volume to every
 * channel, so a mere redraw sends too.
 */
#include "settings/performance_options.h"

#include "core/program_state.h"
#include "realtime/midi_out.h"
#include "realtime/tick_service.h"
#include "sequencer/key_legends.h"
#include "ui/font.h"
#include "ui/graphics.h"

namespace {

void showValue(int top, int colour, int value) {
  hidePointer();
  fillBox(533, top, 559, top + 7, kBackground);
  drawNumberEndingAt(560, top, colour, value);
  showPointer();
}

void changePlaybackSpeed(int newSpeed) {
  // While a take is being recorded the clock stamps its events: rescaling it
  // would stamp the rest of the take earlier than what is already there.
  if (state.dataCount != 0) rescaleClock(state.playbackSpeed, newSpeed);
  state.playbackSpeed = static_cast<int16_t>(newSpeed);
}

}  // namespace

void showOctavePosition(int p) {
  hidePointer();
  fillBox(8, 401, 582, 406, kBlue);
  // The marker is 232 pixels wide and moves 84 per octave: p = -3 fills x 15..246 and p = 1 fills
  // 351..582, up to the strip's end.
  fillBox(15 + 84 * (p + 3), 401, 246 + 84 * (p + 3), 406, kLightBlue);
  showPointer();
}

void showKeyTransposition(int v) {
  // Two pixels for each step: -11 gives 0, 0 gives 22 and 11 gives 44, so the marker's centre runs
  // from x = 471 to 515.
  int marker = 2 * (v + 11);
  hidePointer();
  fillBox(470, 320, 516, 327, kBackground);
  fillBox(533, 320, 559, 327, kBackground);
  drawNumberEndingAt(560, 320, kGreen, v);
  fillBox(470, 323, 516, 323, kLightGreen);
  fillBox(470, 324, 516, 324, kGreen);
  fillBox(471 + marker, 320, 471 + marker, 327, kYellow);
  fillBox(470 + marker, 323, 472 + marker, 324, kYellow);
  showPointer();
}

void showTransposition(int v) { showValue(335, kBlue, v); }

void showPlaybackSpeed(int v) { showValue(350, kCyan, v); }

void showMasterVolume(int v) {
  showValue(365, kMagenta, v);
  // Multiplying before dividing loses the fraction only at the end: volume 127 at 50 sends 6350 /
  // 100 = 63. The stored channel volumes stay unchanged, so raising the master volume brings the
  // old levels back.
  for (int ch = 1; ch <= kChannelCount; ++ch) sendController(ch, kControllerVolume, state.channel.volume[ch - 1] * v / 100);
}

void octaveDown() {
  if (state.octavePosition > -3) --state.octavePosition;
  showOctavePosition(state.octavePosition);
  refreshKeyLegends();
}

void octaveMiddle() {
  state.octavePosition = -1;
  showOctavePosition(state.octavePosition);
  refreshKeyLegends();
}

void octaveUp() {
  if (state.octavePosition < 1) ++state.octavePosition;
  showOctavePosition(state.octavePosition);
  refreshKeyLegends();
}

void octaveSetFromStrip(int x) {
  // The thresholds are the left ends of the markers of -2 .. 1.
  state.octavePosition = static_cast<int16_t>(x < 99 ? -3 : x < 183 ? -2 : x < 267 ? -1 : x < 351 ? 0 : 1);
  showOctavePosition(state.octavePosition);
  refreshKeyLegends();
}

void keyTranspositionDown() {
  if (state.keyTransposition > -11) --state.keyTransposition;
  showKeyTransposition(state.keyTransposition);
  refreshKeyLegends();
}

void keyTranspositionUp() {
  if (state.keyTransposition < 11) ++state.keyTransposition;
  showKeyTransposition(state.keyTransposition);
  refreshKeyLegends();
}

void keyTranspositionSetFromSlider(int x) {
  // The inverse of the marker's place, two pixels to a value: x = 492 and 493 both give 0.
  int v = (x - 470) / 2 - 11;
  state.keyTransposition = static_cast<int16_t>(v < -11 ? -11 : v > 11 ? 11 : v);
  showKeyTransposition(state.keyTransposition);
  refreshKeyLegends();
}

void transpositionUp() {
  if (state.transposition < 24) ++state.transposition;
  showTransposition(state.transposition);
}

void transpositionDown() {
  if (state.transposition > -24) --state.transposition;
  showTransposition(state.transposition);
}

void playbackSpeedUp() {
  if (state.playbackSpeed < 490) changePlaybackSpeed(state.playbackSpeed + 10);
  showPlaybackSpeed(state.playbackSpeed);
}

void playbackSpeedDown() {
  if (state.playbackSpeed > 10) changePlaybackSpeed(state.playbackSpeed - 10);
  showPlaybackSpeed(state.playbackSpeed);
}

void masterVolumeUp() {
  if (state.masterVolume < 100) state.masterVolume = static_cast<int16_t>(state.masterVolume + 10);
  showMasterVolume(state.masterVolume);
}

void masterVolumeDown() {
  // From 100 the steps of ten end at 10, not at 0.
  if (state.masterVolume > 10) state.masterVolume = static_cast<int16_t>(state.masterVolume - 10);
  showMasterVolume(state.masterVolume);
}
