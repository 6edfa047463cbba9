// The timer tick service: the handler on interrupt 8 (145.6 ticks a second
// after the speed-up), the clock operations and the tick conversions.
#pragma once

#include <cstdint>

constexpr double kTicksPerSecond = 145.6;
constexpr uint32_t kLeadInTicks = 10;
constexpr uint16_t kFastTimerDivisor = 0x2000;  // 8192: eight times the BIOS rate

// Installed on interrupt 8 by start-up; chains to state.savedTimerVector.
void tickInterrupt();
// Tells the timer the interrupt of the next click, if the metronome is on.
// The main flow calls it after it changed the metronome (on, pace, count).
void scheduleClick();
// Takes over the timer (save and replace the vector, divisor 8192) and gives
// it back (vector restored, divisor FFFF).
void installTickService();
void removeTickService();

// tickCounter <- t - 10, or 0 when that is negative as a signed number.
void setClock(uint32_t t);
// Ticks to tenths of a second, held at 0..32767.
int16_t tenthsOf(uint32_t t);
// Tempo in tenths of a beat per minute for a click every m ticks.
int16_t bpmTenthsFor(int m);
// The time play mode compares with event times: tickCounter x speed / 100.
uint32_t playTime();
// The running loop's next deadline for the platform's waits: when
// tickCounter, or playTime, reaches t.
void wakeAtTick(uint32_t t);
void wakeAtPlayTime(uint32_t t);
// The same, after this many more steps of the BIOS time of day.
void wakeAfterBiosCounts(uint32_t counts);
// tickCounter x oldSpeed / newSpeed (signed 32-bit, multiplication first).
void rescaleClock(int oldSpeed, int newSpeed);
