#include "realtime/tick_service.h"

#include <cmath>

#include "core/program_state.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"

void tickInterrupt() {
  ++state.clockPhase;
  if (state.metronomeOn.load()) {
    uint64_t now = timerInterruptCount();
    int16_t ticks = state.metronomeTicks.load();
    // At or past the pace, not only at it: a change of pace may land between
    // the main flow's store and this test.
    if (state.metronomeCount.at(now) >= ticks) {
      state.metronomeCount.zeroAt.store(static_cast<int64_t>(now));
      sendByte(0x99);
      sendByte(0x21);
      sendByte(0x7F);
    }
    scheduleClick();
  }
  // The BIOS handler we chain to adds one on every interrupt; taking one off
  // on seven of eight keeps the time of day at its normal rate.
  if (state.clockPhase > 7)
    state.clockPhase = 0;
  else
    biosTimeOfDay().fetch_sub(1);
  if (state.savedTimerVector) state.savedTimerVector();
}

void scheduleClick() {
  if (!state.metronomeOn.load()) return;
  int64_t due = state.metronomeCount.zeroAt.load() + state.metronomeTicks.load();
  timerServeOnTime(due > 0 ? static_cast<uint64_t>(due) : 1);
}

void installTickService() {
  state.savedTimerVector = timerGetVector();
  timerSetVector(tickInterrupt);
  timerWriteCounter0(kFastTimerDivisor & 0xFF);
  timerWriteCounter0(kFastTimerDivisor >> 8);
}

void removeTickService() {
  timerSetVector(state.savedTimerVector);
  timerWriteCounter0(0xFF);
  timerWriteCounter0(0xFF);
}

void setClock(uint32_t t) {
  int32_t start = static_cast<int32_t>(t - kLeadInTicks);
  state.tickCounter = start < 0 ? 0u : static_cast<uint32_t>(start);
}

int16_t tenthsOf(uint32_t t) {
  double tenths = std::trunc(t * 10.0 / kTicksPerSecond);
  if (tenths > 32767.0) return 32767;
  return static_cast<int16_t>(tenths);
}

int16_t bpmTenthsFor(int m) { return static_cast<int16_t>(std::trunc(kTicksPerSecond / m * 600.0 + 0.5)); }

uint32_t playTime() {
  // Wide arithmetic: the product of a late time and a high speed would not
  // fit 32 bits.
  int64_t t = static_cast<int64_t>(state.tickCounter.load()) * state.playbackSpeed / 100;
  return t > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
}

namespace {

// The interrupt at which the tick counter reaches t; 0 when it never does
// (beyond the 32 bits of the counter).
uint64_t interruptAtTick(uint64_t t) {
  if (t > 0xFFFFFFFFull) return 0;
  uint32_t now = state.tickCounter.load();
  int64_t zero = state.tickCounter.zeroAt.load();
  // A time already passed is due at once.
  if (t <= now) return timerInterruptCount();
  return static_cast<uint64_t>(zero + static_cast<int64_t>(t));
}

}  // namespace

void wakeAtTick(uint32_t t) { timerWakePollsAt(interruptAtTick(t)); }

void wakeAfterBiosCounts(uint32_t counts) {
  // The time of day keeps its normal rate: one step every 65,536 input clocks.
  timerWakePollsAt(timerInterruptCount() + uint64_t{counts} * (65536 / kFastTimerDivisor));
}

void wakeAtPlayTime(uint32_t t) {
  // The first counter value whose play time reaches t.
  uint64_t speed = static_cast<uint64_t>(state.playbackSpeed > 0 ? state.playbackSpeed : 100);
  timerWakePollsAt(interruptAtTick((uint64_t{t} * 100 + speed - 1) / speed));
}

void rescaleClock(int oldSpeed, int newSpeed) {
  int64_t t = static_cast<int64_t>(static_cast<int32_t>(state.tickCounter.load())) * oldSpeed / newSpeed;
  state.tickCounter = static_cast<uint32_t>(t);
}
