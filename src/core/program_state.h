// The one record of settings, counters and positions that every part of
// SONTRIX reads and changes. Settings, counters and indices are signed 16-bit;
// event times are unsigned 32-bit ticks (1/145.6 s).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

constexpr int kChannelCount = 16;
constexpr int kDrumChannel = 10;
constexpr int kFileNameSize = 100;  // 99 characters and the terminating zero
constexpr int kDefaultCapacity = 20000;
constexpr int kMaxCapacity = 32767;
constexpr int kMinCapacity = 30;    // the set-back of 20 and the 30 free entries need this much
constexpr uint16_t kDefaultMidiDataPort = 0x330;
constexpr const char* kDefaultFileName = "stsontx.mid";

// A count that goes up by one at every timer interrupt. It is not counted:
// it is read from the timer's interrupt count, so nothing has to run while no
// one looks. What it keeps is the interrupt at which it stood at zero; a store
// moves that, so the next step still comes at the next interrupt.
template <typename T>
struct InterruptCount {
  std::atomic<int64_t> zeroAt;  // interrupt at which the count was (or would have been) 0

  // The count at a given interrupt, not cut to the width of T.
  int64_t at(uint64_t interrupt) const { return static_cast<int64_t>(interrupt) - zeroAt.load(); }
  T load() const { return static_cast<T>(static_cast<uint32_t>(at(timerInterruptCount()))); }
  void operator=(T value) {
    zeroAt.store(static_cast<int64_t>(timerInterruptCount()) - static_cast<int64_t>(value));
  }
};

// Per-channel tables, indexed by channel - 1.
struct ChannelSettings {
  int16_t patch[kChannelCount];       // instrument as shown: 1..128, channel 10 129..192
  int16_t volume[kChannelCount];      // controller 7 before master scaling, 0..127
  int16_t modulation[kChannelCount];  // controller 1, 0..127
  int16_t sustain[kChannelCount];     // controller 64: 0 or 127 (a loaded file may leave any 0..127)
};

struct ProgramState {
  ChannelSettings channel;  // patch, volume, modulation, sustain per channel

  // Playing and output settings.
  int16_t currentChannel;    // 1..16: channel the computer keyboard plays and records on
  int16_t octavePosition;    // -3..1: keyboard notes move by 12 x this
  int16_t keyTransposition;  // -11..11 semitones applied to keyboard notes (recorded)
  int16_t transposition;     // -24..24 semitones added when sending, never stored (not channel 10)
  int16_t playbackSpeed;     // 10..490 per cent, steps of 10
  int16_t masterVolume;      // 10..100 per cent, steps of 10; scales every controller 7

  // Metronome and clock; the timer handler reads and writes these, so they
  // are atomic.
  std::atomic<int16_t> metronomeOn;     // 0/1: the click is switched on
  std::atomic<int16_t> metronomeTicks;  // 5..600 ticks from click to click
  InterruptCount<int16_t> metronomeCount;  // ticks since the last click (the handler's)
  int16_t bpmTenths;                    // tempo shown, tenths of a beat per minute
  InterruptCount<uint32_t> tickCounter;   // ticks since the clock was last set
  int16_t clockPhase;                   // 0..8: paces the BIOS clock correction (handler only)

  // Event store bookkeeping.
  int16_t capacity;   // events per array, fixed for the run
  int16_t dataCount;  // events in the working copy with the end marker; 0 while recording
  int16_t undoCount;  // events of the song undo restores; 0 = nothing to undo (sequencer/undo_history)

  // Positions and edit options.
  int16_t dataIndex;                  // current event, 0..dataCount-2
  int16_t timeIndex;                  // current position in tenths of a second, 0..32767
  int16_t areaFrom;                   // first event of the edit area
  int16_t areaTo;                     // last event of the edit area (inclusive)
  int16_t dataUse;                    // 0 = edits act on all events, 1 = on the area
  int16_t shiftUse;                   // 0 = shift to dataIndex, 1 = to timeIndex
  int16_t channelMask[kChannelCount]; // 1 = channel k+1 selected for play and edits
  int16_t stepTicks;                  // 2..500 ticks per step of step recording

  // Files and hardware.
  char fileName[kFileNameSize];  // song file for load and save
  uint16_t midiDataPort;         // I/O address of the MPU-401 data port
  uint16_t midiStatusPort;       // midiDataPort + 1
  TimerHandler savedTimerVector; // the timer vector found at start-up
};

extern ProgramState state;

// The values the program image holds before start-up runs: everything zero
// but octavePosition -1. Tests call it to begin from a fresh program.
void resetProgramState();
