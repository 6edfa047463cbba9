// The channel settings, performance options and metronome at their limits,
// with the MIDI bytes they send and what they draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "settings/channel_settings.h"
#include "settings/metronome.h"
#include "settings/performance_options.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/screen_layout.h"
#include "support/fresh_machine.h"

namespace {

using Messages = std::vector<std::string>;

// Puts every setting the tests rely on at a known value after the reset. The capacity has to be
// set before allocateEventStore, and the end marker can only be written once the store exists. The
// MIDI log is cleared last so that anything sent during setup stays out of the expected messages.
void fresh() {
  testing_support::freshMachine();
  state.capacity = 100;
  state.midiDataPort = 0x330;
  state.midiStatusPort = 0x331;
  state.currentChannel = 1;
  state.octavePosition = -1;
  state.playbackSpeed = 100;
  state.masterVolume = 100;
  state.metronomeTicks = 73;
  for (int k = 0; k < kChannelCount; ++k) {
    // Index 9 is channel 10, whose patches are numbered from 129; the other channels start at 1.
    state.channel.patch[k] = static_cast<int16_t>(k == 9 ? 129 : 1);
    state.channel.volume[k] = 127;
  }
  allocateEventStore();
  // The count includes the end marker, so an empty song is 1. Zero means a take is being recorded,
  // as the playback speed test uses it.
  state.dataCount = 1;
  writeEndMarker(0, 0);
  installTickService();
  buildMainScreen();
  sim::clearMidiLog();
}

// The pixels of a box, as text, to compare two drawings.
std::string pixels(int x1, int y1, int x2, int y2) {
  std::string s;
  // Colour 0 becomes 'a', so a fully erased box reads as a run of 'a'.
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) s += static_cast<char>('a' + sim::pixel(x, y));
  return s;
}

// What drawing `text` ending at endX looks like on an erased box.
std::string drawnText(int x1, int y1, int x2, int y2, int endX, int colour, const char* text) {
  // The text stays on the screen afterwards, so a test that calls this twice begins with the
  // second text showing.
  fillBox(x1, y1, x2, y2, kBackground);
  drawTextEndingAt(endX, y1, colour, text);
  return pixels(x1, y1, x2, y2);
}

TEST(ChannelSettings, ChannelLimitsChangeNothingAndSendNothing) {
  fresh();
  state.currentChannel = 16;
  channelUp();
  EXPECT_EQ(state.currentChannel, 16);
  state.currentChannel = 1;
  channelDown();
  EXPECT_EQ(state.currentChannel, 1);
  EXPECT_TRUE(sim::midiLog().empty());
}

// The program byte counts from the first patch of the channel's own range: 192 - 129 = 63 is 3F on
// channel 10, and 128 - 1 = 127 is 7F on channel 1. A press at a limit leaves the patch as it is
// but sends its message again.
TEST(ChannelSettings, PatchLimitsStillSendTheProgram) {
  fresh();
  state.currentChannel = 10;
  state.channel.patch[9] = 192;
  patchUp();
  EXPECT_EQ(state.channel.patch[9], 192);
  state.channel.patch[9] = 129;
  patchDown();
  EXPECT_EQ(state.channel.patch[9], 129);
  state.currentChannel = 1;
  patchDown();
  state.channel.patch[0] = 128;
  patchUp();
  EXPECT_EQ(state.channel.patch[0], 128);
  EXPECT_EQ(sim::midiMessages(), (Messages{"C9 3F", "C9 00", "C0 00", "C0 7F"}));
}

// Steps of ten clamp instead of being refused: 120 + 10 stops at 127 and 5 - 10 at 0. Each press
// sends one volume message, even when the value did not move.
TEST(ChannelSettings, VolumeStepsAndLimits) {
  struct Case {
    int from;
    void (*command)();
    int to;
  } cases[] = {{120, volumeAddTen, 127}, {5, volumeSubtractTen, 0},   {127, volumeAddOne, 127},
               {0, volumeSubtractOne, 0}, {60, volumeAddTen, 70},     {60, volumeSubtractOne, 59}};
  for (const Case& c : cases) {
    fresh();
    state.channel.volume[0] = static_cast<int16_t>(c.from);
    c.command();
    EXPECT_EQ(state.channel.volume[0], c.to) << c.from;
    char want[16];
    std::snprintf(want, sizeof want, "B0 07 %02X", c.to);
    EXPECT_EQ(sim::midiMessages(), Messages{want}) << c.from;
  }
}

// The stored volume stays unscaled; only the byte sent is scaled, with the fraction dropped: 127 *
// 50 / 100 = 63.5 goes out as 63, which is 3F.
TEST(ChannelSettings, MasterVolumeScalesTheVolumeMessage) {
  fresh();
  state.masterVolume = 50;
  state.currentChannel = 3;
  volumeAddOne();  // 127 stays
  EXPECT_EQ(sim::midiMessages(), Messages{"B2 07 3F"});
}

// The value is x - 160, so the bar's 128 pixels from 160 to 287 cover 0 to 127. Controller 07 is
// volume and 01 modulation. Adding ten at 127 still sends 7F, and 4 - 10 clamps to 0.
TEST(ChannelSettings, BarClicksAtBothEnds) {
  fresh();
  volumeSetFromBar(160);
  EXPECT_EQ(state.channel.volume[0], 0);
  volumeSetFromBar(287);
  EXPECT_EQ(state.channel.volume[0], 127);
  modulationSetFromBar(160);
  modulationSetFromBar(287);
  EXPECT_EQ(state.channel.modulation[0], 127);
  modulationAddTen();
  state.channel.modulation[0] = 4;
  modulationSubtractTen();
  EXPECT_EQ(sim::midiMessages(), (Messages{"B0 07 00", "B0 07 7F", "B0 01 00", "B0 01 7F", "B0 01 7F", "B0 01 00"}));
  // The marker's line stands at x + 1.
  EXPECT_EQ(sim::pixel(288, 343), kYellow);
  EXPECT_EQ(sim::pixel(161, 358), kYellow);
}

// A loaded 30 is drawn as "off", yet the first toggle takes it to 0 and only the second to 127.
// Toggling therefore tests for non-zero, while the display does not.
TEST(ChannelSettings, SustainFromALoadedValue) {
  fresh();
  state.channel.sustain[0] = 30;
  std::string off = drawnText(299, 373, 325, 380, 326, kMagenta, "off");
  std::string on = drawnText(299, 373, 325, 380, 326, kMagenta, "on");
  // With an empty font both drawings would be blank and the comparisons below would prove nothing.
  ASSERT_NE(on, off) << "the font is loaded";
  showSustain(30);
  EXPECT_EQ(pixels(299, 373, 325, 380), off);
  sustainToggle();
  EXPECT_EQ(state.channel.sustain[0], 0);
  EXPECT_EQ(pixels(299, 373, 325, 380), off);
  sustainToggle();
  EXPECT_EQ(state.channel.sustain[0], 127);
  // Two glyphs of 9 pixels take 18, and 326 - 18 = 308.
  EXPECT_EQ(pixels(299, 373, 325, 380), on) << "\"on\" at 308 is the same as ending at 326";
  EXPECT_EQ(sim::midiMessages(), (Messages{"B0 40 00", "B0 40 7F"}));
}

// Blue is painted where only a long name would reach. Patch 1 has to clear all 3 * 8 = 24 pixels
// there although its own name puts no ink on them.
TEST(ChannelSettings, PatchNameEraseReachesTheStartOfALongName) {
  fresh();
  fillBox(137, 326, 139, 333, kBlue);
  showPatch(1);
  EXPECT_EQ(pixels(137, 326, 139, 333), std::string(24, 'a'));
}

TEST(PerformanceOptions, OctaveKeysAndStrip) {
  fresh();
  state.octavePosition = -3;
  octaveDown();
  EXPECT_EQ(state.octavePosition, -3);
  state.octavePosition = 1;
  octaveUp();
  EXPECT_EQ(state.octavePosition, 1);
  octaveMiddle();
  EXPECT_EQ(state.octavePosition, -1);
  // Pairs of x and expected octave. The zone starts at 99, 183, 267 and 351 lie 84 pixels apart;
  // anything left of 99 is -3, and the last zone runs on to 584.
  const int strip[][2] = {{6, -3}, {98, -3}, {99, -2}, {183, -1}, {267, 0}, {350, 0}, {351, 1}, {584, 1}};
  for (auto& c : strip) {
    octaveSetFromStrip(c[0]);
    EXPECT_EQ(state.octavePosition, c[1]) << c[0];
  }
  // The marker of 1 starts at 351.
  EXPECT_EQ(sim::pixel(350, 403), kBlue);
  EXPECT_EQ(sim::pixel(351, 403), kLightBlue);
  EXPECT_EQ(sim::pixel(582, 403), kLightBlue);
  EXPECT_TRUE(sim::midiLog().empty());
}

TEST(PerformanceOptions, KeyTranspositionSlider) {
  fresh();
  // The pairs fit (x - 470) / 2 - 11 in whole numbers, two pixels to a step: 493 gives 11 - 11 = 0
  // and 494 gives 12 - 11 = 1.
  const int slider[][2] = {{470, -11}, {471, -11}, {492, 0}, {493, 0}, {494, 1}, {514, 11}, {515, 11}};
  for (auto& c : slider) {
    keyTranspositionSetFromSlider(c[0]);
    EXPECT_EQ(state.keyTransposition, c[1]) << c[0];
  }
  keyTranspositionUp();
  EXPECT_EQ(state.keyTransposition, 11);
  state.keyTransposition = -11;
  keyTranspositionDown();
  EXPECT_EQ(state.keyTransposition, -11);
  EXPECT_TRUE(sim::midiLog().empty());
}

TEST(PerformanceOptions, TranspositionLimits) {
  fresh();
  state.transposition = 24;
  transpositionUp();
  EXPECT_EQ(state.transposition, 24);
  state.transposition = -24;
  transpositionDown();
  EXPECT_EQ(state.transposition, -24);
  EXPECT_TRUE(sim::midiLog().empty()) << "the ready loop sends nothing";
}

// The counter is multiplied by old speed / new speed: 1100 * 100 / 110 = 1000, and back again. At
// the limits 490 and 10 it must stay put; a step from 490 to 500 would have left 1078.
TEST(PerformanceOptions, PlaybackSpeedRescalesTheClockExceptWhileRecording) {
  fresh();
  state.tickCounter = 1100;
  playbackSpeedUp();
  EXPECT_EQ(state.playbackSpeed, 110);
  EXPECT_EQ(state.tickCounter.load(), 1000u);
  playbackSpeedDown();
  EXPECT_EQ(state.tickCounter.load(), 1100u);
  state.playbackSpeed = 490;
  playbackSpeedUp();
  state.playbackSpeed = 10;
  playbackSpeedDown();
  EXPECT_EQ(state.playbackSpeed, 10);
  EXPECT_EQ(state.tickCounter.load(), 1100u);
  state.dataCount = 0;  // a take is being recorded
  state.playbackSpeed = 100;
  // The speed still moves during a take, but the counter keeps 1100 instead of dropping to 1000.
  playbackSpeedUp();
  EXPECT_EQ(state.playbackSpeed, 110);
  EXPECT_EQ(state.tickCounter.load(), 1100u);
}

// A press at either limit, 100 or 10, still sends one message per channel in channel order.
// Fractions are dropped: 9 * 10 / 100 gives 0, and 127 * 10 / 100 = 12.7 gives 12, which is 0C.
TEST(PerformanceOptions, MasterVolumeAlwaysSendsTheSixteenVolumes) {
  fresh();
  masterVolumeUp();
  EXPECT_EQ(state.masterVolume, 100);
  Messages m = sim::midiMessages();
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ(m[0], "B0 07 7F");
  EXPECT_EQ(m[15], "BF 07 7F");
  sim::clearMidiLog();
  state.masterVolume = 10;
  state.channel.volume[0] = 9;
  masterVolumeDown();
  EXPECT_EQ(state.masterVolume, 10);
  m = sim::midiMessages();
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ(m[0], "B0 07 00");
  EXPECT_EQ(m[1], "B1 07 0C");
}

// A click left of x 550 steps by ten and one from 550 on by one, within 5 to 600 ticks. The tempo
// is held in tenths and fits 87360 / ticks rounded to nearest: 87360 / 600 = 145.6 gives 146,
// shown as "14.6".
TEST(Metronome, TicksLimitsAndTheTempoShown) {
  struct Case {
    int from, x;
    bool up;
    int ticks, bpm;
    const char* shown;
  } cases[] = {
      {595, 510, true, 600, 146, "14.6"},   {8, 510, false, 5, 17472, "1747.2"}, {63, 549, true, 73, 1197, "119.7"},
      {99, 550, true, 100, 874, "87.4"},    {73, 500, true, 83, 1053, "105.3"},  {73, 560, false, 72, 1213, "121.3"},
  };
  for (const Case& c : cases) {
    fresh();
    std::string want = drawnText(506, 153, 559, 160, 560, kGreen, c.shown);
    ASSERT_NE(want, std::string(want.size(), 'a')) << "the font is loaded";
    state.metronomeTicks = static_cast<int16_t>(c.from);
    // Any non-zero count will do here: the change of pace has to set it back to 0.
    state.metronomeCount = 40;
    if (c.up)
      metronomeTicksUp(c.x);
    else
      metronomeTicksDown(c.x);
    EXPECT_EQ(state.metronomeTicks.load(), c.ticks) << c.from;
    EXPECT_EQ(state.bpmTenths, c.bpm) << c.from;
    EXPECT_EQ(state.metronomeCount.load(), 0) << c.from;
    EXPECT_EQ(pixels(506, 153, 559, 160), want) << c.shown;
  }
}

TEST(Metronome, SwitchedOnItClicksOnTheNextTickThenEveryInterval) {
  fresh();
  uint32_t start = sim::now();
  metronomeToggle();
  EXPECT_EQ(state.metronomeOn.load(), 1);
  sim::advance(150);
  std::vector<uint32_t> clicks;
  // The log holds single bytes, so a click is found by its status byte 99, note on for channel 10.
  const auto& log = sim::midiLog();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].byte == 0x99) clicks.push_back(log[i].tick - start);
  EXPECT_EQ(clicks, (std::vector<uint32_t>{1, 74, 147}));
  // A new pace restarts the count: the next click a whole interval later.
  sim::clearMidiLog();
  // The old pace would have clicked 70 ticks from here, at 220; with the count restarted and 73
  // raised to 83, the click comes at 83.
  start = sim::now();
  metronomeTicksUp(510);
  sim::advance(90);
  ASSERT_FALSE(sim::midiLog().empty());
  EXPECT_EQ(sim::midiLog()[0].tick - start, 83u);
  metronomeToggle();
  EXPECT_EQ(state.metronomeOn.load(), 0);
  // Only 7 ticks have passed since the click at 83, so switching off sets the count itself, to one
  // short of the interval.
  EXPECT_EQ(state.metronomeCount.load(), 82);
}

}  // namespace
