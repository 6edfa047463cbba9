/*
 * Checks the timer tick behind the program's clock, its metronome and the sleeping of its polling
 * loops, all on a simulated machine. Tests set the shared state, let simulated time pass through
 * sim::advance or a sleeping keyboard read, and then compare the tick counter, the BIOS count or
 * the logged MIDI bytes. Clicks and deadlines have to be announced through scheduleClick,
 * wakeAtTick or wakeAtPlayTime, since the timer does not find them by itself.
 */
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "realtime/tick_service.h"
#include "support/fresh_machine.h"

namespace {

// Speed 100 makes play time equal to ticks, and 73 ticks is the click spacing that the metronome
// tests count with.
void installed() {
  testing_support::freshMachine();
  state.midiDataPort = 0x330;
  state.midiStatusPort = 0x331;
  state.playbackSpeed = 100;
  state.metronomeTicks = 73;
  installTickService();
}

TEST(TickService, SetClockStartsTenTicksEarly) {
  installed();
  // Times below ten are held at 0 instead of wrapping. 0xFFFFFFF0, which is -16 as a signed
  // number, also gives 0.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {5, 0}, {10, 0}, {100, 90}, {0x7FFFFFFFu, 0x7FFFFFF5u}, {0xFFFFFFF0u, 0}};
  for (auto [t, expected] : cases) {
    setClock(t);
    EXPECT_EQ(state.tickCounter.load(), expected) << t;
  }
}

TEST(TickService, Conversions) {
  // The results fit 14.56 ticks to a tenth of a second, rounded down: 145 / 14.56 = 9.96 gives 9.
  // The tempo is rounded to nearest instead: 87360 / 73 = 1196.7 gives 1197.
  EXPECT_EQ(tenthsOf(1456), 100);
  EXPECT_EQ(tenthsOf(145), 9);
  EXPECT_EQ(tenthsOf(477102), 32767);
  EXPECT_EQ(tenthsOf(477103), 32767) << "held at the 16-bit limit";
  EXPECT_EQ(tenthsOf(4225000000u), 32767) << "the end marker's time";
  EXPECT_EQ(bpmTenthsFor(73), 1197);
  EXPECT_EQ(bpmTenthsFor(5), 17472);
  EXPECT_EQ(bpmTenthsFor(600), 146);
  EXPECT_EQ(bpmTenthsFor(100), 874);
}

TEST(TickService, CounterAdvancesOncePerTickAndTheBiosClockKeepsItsRate) {
  installed();
  // 8192 is an eighth of 65536, so the timer fires eight times per BIOS tick and 8000 ticks must
  // move the BIOS count by 1000.
  EXPECT_EQ(sim::timerDivisor(), 8192u);
  state.tickCounter = 0;
  uint32_t bios = sim::biosCount();
  sim::advance(8 * 1000);
  EXPECT_EQ(state.tickCounter.load(), 8000u);
  EXPECT_EQ(sim::biosCount() - bios, 1000u);
  removeTickService();
  EXPECT_EQ(sim::timerDivisor(), 0xFFFFu);
  bios = sim::biosCount();
  sim::advance(8 * 100);
  EXPECT_EQ(sim::biosCount() - bios, 100u) << "the handler and its correction are gone";
}

TEST(TickService, PlayTimeScalesWithSpeedAndRescalingKeepsIt) {
  installed();
  state.tickCounter = 1100;
  state.playbackSpeed = 200;
  EXPECT_EQ(playTime(), 2200u);
  state.playbackSpeed = 100;
  state.tickCounter = 1100;
  // 1100 * 100 / 110 = 1000 ticks, which at speed 110 is still play time 1100, so a speed change
  // does not move the song position.
  rescaleClock(100, 110);
  EXPECT_EQ(state.tickCounter.load(), 1000u);
  rescaleClock(110, 100);
  EXPECT_EQ(state.tickCounter.load(), 1100u);
  state.tickCounter = 4000000000u;
  state.playbackSpeed = 490;
  EXPECT_EQ(playTime(), 0xFFFFFFFFu) << "never wraps";
}

std::vector<uint32_t> clickTicks() {
  std::vector<uint32_t> ticks;
  const auto& log = sim::midiLog();
  // A click is the three bytes 99 21 7F in a row, dated by its first byte. Adding to i rather than
  // subtracting from size() keeps a log shorter than three bytes from underflowing.
  for (size_t i = 0; i + 2 < log.size(); ++i)
    if (log[i].byte == 0x99 && log[i + 1].byte == 0x21 && log[i + 2].byte == 0x7F) ticks.push_back(log[i].tick);
  return ticks;
}

TEST(TickService, MetronomeClicksOnTheNextTickThenEveryPace) {
  installed();
  uint32_t start = sim::now();
  // One short of the pace of 73, so the first click falls on tick 1 and the next on 1 + 73 = 74
  // and 147; a fourth at 220 lies beyond the 150 advanced.
  state.metronomeCount = 72;
  state.metronomeOn = 1;
  scheduleClick();
  sim::advance(150);
  auto ticks = clickTicks();
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0] - start, 1u);
  EXPECT_EQ(ticks[1] - start, 74u);
  EXPECT_EQ(ticks[2] - start, 147u);
}

TEST(TickService, MetronomeRecoversWhenTheCountPassedThePace) {
  installed();
  state.metronomeOn = 1;
  // A handler that compared only for equality with 73 would miss this count.
  state.metronomeCount = 90;  // left beyond a pace that was just lowered
  scheduleClick();
  sim::advance(5);
  EXPECT_EQ(clickTicks().size(), 1u);
}

TEST(TickService, NoClickIsHeardUnlessTheTimerIsToldOfIt) {
  installed();
  state.metronomeCount = 72;
  state.metronomeOn = 1;
  sim::advance(150);
  EXPECT_TRUE(clickTicks().empty()) << "the handler ran on time without being asked";
  state.metronomeCount = 72;
  scheduleClick();
  sim::advance(1);
  EXPECT_EQ(clickTicks().size(), 1u);
  // Switching off needs no call to the timer: the click already scheduled must stay silent.
  state.metronomeOn = 0;
  sim::advance(200);
  EXPECT_EQ(clickTicks().size(), 1u);
}

// Reads the keyboard port until a read has slept (a read after something new
// and the second look after it come back at once).
void readUntilAsleep() {
  uint32_t before = sim::now();
  // At most three reads, so a port that never sleeps fails the caller's checks instead of hanging
  // the test.
  for (int i = 0; i < 3 && sim::now() == before; ++i) keyboardReadDataPort();
}

TEST(TickService, APollSleepsUntilTheLoopsDeadlineAndNoLonger) {
  struct Case {
    int speed;
    uint32_t due;  // play time of the deadline
  };
  const Case cases[] = {{100, 50}, {130, 100}, {490, 7}, {10, 3}, {250, 1}};
  for (const Case& c : cases) {
    installed();
    state.playbackSpeed = static_cast<int16_t>(c.speed);
    setClock(0);
    wakeAtPlayTime(c.due);
    readUntilAsleep();
    uint32_t counter = state.tickCounter.load();
    EXPECT_GE(playTime(), c.due) << c.speed;
    // Play time one tick earlier must still be short of the deadline. At speed 130 and deadline
    // 100, tick 77 gives 100.1 and tick 76 only 98.8.
    EXPECT_LT(uint64_t{counter - 1} * c.speed / 100, c.due) << c.speed << ": woke a tick late";
  }
  installed();
  setClock(0);
  wakeAtTick(40);
  sim::scanByte(25, 0x10);
  readUntilAsleep();
  EXPECT_EQ(state.tickCounter.load(), 25u) << "input ends the wait before the deadline";
  // The byte at 25 did not cancel the deadline, so the next sleep runs on to 40.
  readUntilAsleep();
  EXPECT_EQ(state.tickCounter.load(), 40u);
  sim::scanByte(300, 0x11);
  readUntilAsleep();
  EXPECT_EQ(sim::now(), 300u) << "with no deadline only input ends the wait";
}

}  // namespace
