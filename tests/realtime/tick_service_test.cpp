#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "realtime/tick_service.h"
#include "support/fresh_machine.h"

namespace {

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
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {5, 0}, {10, 0}, {100, 90}, {0x7FFFFFFFu, 0x7FFFFFF5u}, {0xFFFFFFF0u, 0}};
  for (auto [t, expected] : cases) {
    setClock(t);
    EXPECT_EQ(state.tickCounter.load(), expected) << t;
  }
}

TEST(TickService, Conversions) {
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
  EXPECT_EQ(sim::timerDivisor(), 8192u);
  state.tickCounter = 0;
  uint32_t bios = sim::biosCount();
  sim::advance(8 * 1000);
  EXPECT_EQ(state.tickCounter.load(), 8000u);
  EXPECT_EQ(sim::biosCount() - bios, 1000u);
  removeTickService();
  EXPECT_EQ(sim::timerDivisor(), 0xFFFFu);
  uint32_t before = state.tickCounter.load();
  sim::advance(80);
  EXPECT_EQ(state.tickCounter.load(), before) << "the handler is gone";
}

TEST(TickService, PlayTimeScalesWithSpeedAndRescalingKeepsIt) {
  installed();
  state.tickCounter = 1100;
  state.playbackSpeed = 200;
  EXPECT_EQ(playTime(), 2200u);
  state.playbackSpeed = 100;
  state.tickCounter = 1100;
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
  for (size_t i = 0; i + 2 < log.size(); ++i)
    if (log[i].byte == 0x99 && log[i + 1].byte == 0x21 && log[i + 2].byte == 0x7F) ticks.push_back(log[i].tick);
  return ticks;
}

TEST(TickService, MetronomeClicksOnTheNextTickThenEveryPace) {
  installed();
  uint32_t start = sim::now();
  state.metronomeCount = 72;
  state.metronomeOn = 1;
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
  state.metronomeCount = 90;  // left beyond a pace that was just lowered
  sim::advance(5);
  EXPECT_EQ(clickTicks().size(), 1u);
}

}  // namespace
