#include "realtime/tick_service.h"

#include <cmath>

#include "core/program_state.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"

void tickInterrupt() {
  state.tickCounter.fetch_add(1);
  ++state.clockPhase;
  if (state.metronomeOn.load()) {
    // At or past the pace, not only at it: a change of pace may land between
    // the main flow's store and this test.
    int16_t count = static_cast<int16_t>(state.metronomeCount.load() + 1);
    if (count >= state.metronomeTicks.load()) {
      state.metronomeCount = 0;
      sendByte(0x99);
      sendByte(0x21);
      sendByte(0x7F);
    } else {
      state.metronomeCount = count;
    }
  }
  // The BIOS handler we chain to adds one on every interrupt; taking one off
  // on seven of eight keeps the time of day at its normal rate.
  if (state.clockPhase > 7)
    state.clockPhase = 0;
  else
    biosTimeOfDay().fetch_sub(1);
  if (state.savedTimerVector) state.savedTimerVector();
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

void rescaleClock(int oldSpeed, int newSpeed) {
  int64_t t = static_cast<int64_t>(static_cast<int32_t>(state.tickCounter.load())) * oldSpeed / newSpeed;
  state.tickCounter = static_cast<uint32_t>(t);
}
