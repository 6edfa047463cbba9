// The count-in: before a take, F5 and F6 first sound the set-up's number of
// clicks at the metronome's pace, whether the metronome is on or not, and
// the take begins where the next click would sound. Notes struck meanwhile
// sound and are kept, as a pickup, for the take's start.
#pragma once

#include <cstdint>

enum class CountInEnd : uint8_t {
  Take,     // the clicks are over: the take begins now
  Stopped,  // Esc, F8 or "  stop  ": nothing starts
  Exit,     // the exit command
};

struct CountInRun {
  bool playRecord;     // leads to play+record (F6), else to a recording (F5)
  uint8_t reference;   // the loops' key reference, in and out
  int32_t firstPickup; // the pickups are written from here on (after the song)
  int32_t writeIndex;  // out: the end of the pickups written
};

// Sounds the clicks and takes the pickups. On Take, the tick counter reads 0
// where the click after the last would sound, and the metronome keeps that
// pace if it was on; otherwise it is as it was.
CountInEnd runCountIn(CountInRun& run);
