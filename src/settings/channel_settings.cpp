/*
 * Edits the patch, volume, modulation and sustain that the shared state keeps for each channel,
 * and shows them on the panel. The commands work on the entry of state.currentChannel: they limit
 * the new value, store it, redraw its display and send it to the MIDI output. Changing the channel
 * itself redraws the five displays but sends nothing. Each display hides the pointer before it
 * draws and shows it again afterwards.
 */
#include "settings/channel_settings.h"

#include "core/program_state.h"
#include "files/patch_names.h"
#include "realtime/midi_out.h"
#include "ui/font.h"
#include "ui/graphics.h"

namespace {

constexpr int kBarLeft = 160;  // a click at x sets the value x - 160
constexpr int kMaxValue = 127;

// Channels count from 1, the arrays in state.channel from 0: channel 10 uses entry 9.
int current() { return state.currentChannel - 1; }

// Number, track and marker of the volume bar (top 343) or the modulation
// bar (top 358).
void showBar(int top, int value, int numberColour, int upperTrackColour) {
  hidePointer();
  fillBox(299, top, 325, top + 7, kBackground);
  fillBox(161, top, 288, top + 7, kBackground);
  drawNumberEndingAt(326, top, numberColour, value);
  fillBox(160, top + 3, 289, top + 3, upperTrackColour);
  fillBox(160, top + 4, 289, top + 4, numberColour);
  // The marker's centre runs from x = 161 for 0 to 288 for 127. Its crosspiece reaches one pixel
  // further on both sides, which is why the track spans 160..289.
  fillBox(161 + value, top, 161 + value, top + 7, kYellow);
  fillBox(160 + value, top + 3, 162 + value, top + 4, kYellow);
  showPointer();
}

// The state keeps the channel's own volume and only the value sent goes through scaledVolume();
// modulation is sent as stored.
void sendVolume() { sendController(state.currentChannel, kControllerVolume, scaledVolume(state.currentChannel)); }

void sendModulation() {
  sendController(state.currentChannel, kControllerModulation, state.channel.modulation[current()]);
}

int clampValue(int v) { return v < 0 ? 0 : v > kMaxValue ? kMaxValue : v; }

}  // namespace

void showChannel(int channel) {
  hidePointer();
  fillBox(196, 314, 213, 321, kBackground);
  drawNumberEndingAt(214, 314, kGreen, channel);
  showPointer();
}

void showPatch(int patch) {
  hidePointer();
  fillBox(299, 314, 325, 321, kBackground);
  drawNumberEndingAt(326, 314, kBlue, patch);
  // A name of 21 characters starts at x = 137.
  fillBox(137, 326, 325, 333, kBackground);
  drawTextEndingAt(326, 326, kBlue, patchName(patch));
  showPointer();
}

void showVolume(int value) { showBar(343, value, kCyan, kLightCyan); }

void showModulation(int value) { showBar(358, value, kRed, kLightRed); }

void showSustain(int value) {
  hidePointer();
  fillBox(299, 373, 325, 380, kBackground);
  if (value < 64)
    drawText(299, 373, kMagenta, "off");
  else
    drawText(308, 373, kMagenta, "on");
  showPointer();
}

void showCurrentChannelSettings() {
  int k = current();
  showPatch(state.channel.patch[k]);
  showChannel(state.currentChannel);
  showModulation(state.channel.modulation[k]);
  showVolume(state.channel.volume[k]);
  showSustain(state.channel.sustain[k]);
}

void channelUp() {
  if (state.currentChannel < kChannelCount) ++state.currentChannel;
  showCurrentChannelSettings();
}

void channelDown() {
  if (state.currentChannel > 1) --state.currentChannel;
  showCurrentChannelSettings();
}

void patchUp() {
  int16_t& patch = state.channel.patch[current()];
  // The drum channel has patches 129..192, the others 1..128. At the limit the same patch is sent
  // and drawn again.
  int highest = state.currentChannel == kDrumChannel ? 192 : 128;
  if (patch < highest) ++patch;
  sendProgram(state.currentChannel, patch);
  showPatch(patch);
}

void patchDown() {
  int16_t& patch = state.channel.patch[current()];
  int lowest = state.currentChannel == kDrumChannel ? 129 : 1;
  if (patch > lowest) --patch;
  sendProgram(state.currentChannel, patch);
  showPatch(patch);
}

void volumeAddTen() {
  int16_t& v = state.channel.volume[current()];
  // The sum is an int, so the limit applies before the value is narrowed: 120 + 10 = 130 is stored
  // as 127.
  v = static_cast<int16_t>(v + 10 > kMaxValue ? kMaxValue : v + 10);
  showVolume(v);
  sendVolume();
}

void volumeSubtractTen() {
  int16_t& v = state.channel.volume[current()];
  v = static_cast<int16_t>(v - 10 < 0 ? 0 : v - 10);
  showVolume(v);
  sendVolume();
}

void volumeAddOne() {
  int16_t& v = state.channel.volume[current()];
  if (v < kMaxValue) ++v;
  showVolume(v);
  sendVolume();
}

void volumeSubtractOne() {
  int16_t& v = state.channel.volume[current()];
  if (v > 0) --v;
  showVolume(v);
  sendVolume();
}

void volumeSetFromBar(int x) {
  int16_t& v = state.channel.volume[current()];
  // A click at x = 224 sets 64; clicks left of 160 give 0 and those right of 287 give 127.
  v = static_cast<int16_t>(clampValue(x - kBarLeft));
  showVolume(v);
  sendVolume();
}

void modulationAddTen() {
  int16_t& v = state.channel.modulation[current()];
  v = static_cast<int16_t>(v + 10 > kMaxValue ? kMaxValue : v + 10);
  showModulation(v);
  sendModulation();
}

void modulationSubtractTen() {
  int16_t& v = state.channel.modulation[current()];
  v = static_cast<int16_t>(v - 10 < 0 ? 0 : v - 10);
  showModulation(v);
  sendModulation();
}

void modulationSetFromBar(int x) {
  int16_t& v = state.channel.modulation[current()];
  v = static_cast<int16_t>(clampValue(x - kBarLeft));
  showModulation(v);
  sendModulation();
}

void sustainToggle() {
  int16_t& v = state.channel.sustain[current()];
  v = static_cast<int16_t>(v == 0 ? 127 : 0);
  showSustain(v);
  sendController(state.currentChannel, kControllerSustain, v);
}

void sustainFromPedal(int value) {
  constexpr int kPedalDown = 64;
  bool on = state.channel.sustain[current()] != 0;
  // Only a change of side toggles: with sustain off, a pedal sending 70, 90, 30 switches it on at
  // 70, does nothing at 90 and switches it off at 30.
  if ((value >= kPedalDown) != on) sustainToggle();
}
