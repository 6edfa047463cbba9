// Shared helpers of the sequencer tests: a fresh machine with the main screen
// and an empty store, songs written straight into the store, the store as
// text, and the MIDI log searched by message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "support/sim_program.h"
#include "support/song_fixture.h"
#include "ui/screen_layout.h"

namespace transport_test {

// Make codes; with the octave position -1 the W key plays 48 (hex 30).
constexpr uint8_t kEsc = 1, kW = 17, kE = 18, kR = 19, kT = 20, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                  kF10 = 68, kPgUp = 73;

using song_fixture::Ev;
using song_fixture::freshProgram;
using song_fixture::messageTicks;
using song_fixture::setSong;
using song_fixture::song;

// Colour of the status lamp: 1 play, 2 ready, 4 record, 5 play+record.
inline int lampColour() { return sim::pixel(55, 381); }

// W's and E's messages with the octave position -1.
constexpr const char* kWOn = "90 30 7F";
constexpr const char* kWOff = "90 30 00";
constexpr const char* kEOn = "90 32 7F";

// Record W (held 30 ticks) and E 60 ticks after W, between F5 at 100 and
// Esc at 400.
inline void scriptTakeOfWAndE() {
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW, 30);
  sim::tapKey(260, kE, 30);
  sim::tapKey(400, kEsc);
}

// Runs the program from start-up until the machine stops at `tick`.
inline int runUntil(uint32_t tick, const std::vector<std::string>& args = {}) {
  sim::stopAt(tick);
  return testing_support::runProgramUntilStopped(args);
}

}  // namespace transport_test
