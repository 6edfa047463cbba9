// The MIDI input's notes as the synthesizer plays them in its own audio
// callback, in the period they arrived, before the logic has read them: on
// the channel and with the transposition the logic said it plays them with.
// The logic's own sending of the same notes, a moment later, is recognised so
// that the synthesizer does not play them twice. The other outputs get the
// logic's messages as ever.
#pragma once

#include <atomic>
#include <cstdint>

struct InputRoute {
  // What the logic said (midiInputSoundsAs): channel 1..16, 0 = none.
  std::atomic<int> channel{0};
  std::atomic<int> transposition{0};
  // The audio callback's own: what each input note sounded as.
  struct Held {
    int8_t channel = -1;  // 0..15; -1 = not held
    int8_t sent = -1;
  } held[128];
  // When the callback played a Note On or Off that the logic will send too
  // (monotonic ns; 0 = none), by channel 0..15 and note number.
  std::atomic<uint64_t> onAt[16][128];
  std::atomic<uint64_t> offAt[16][128];
};

// The logic's message comes later than this, or never (it dropped the note).
constexpr uint64_t kRouteEchoWithinNs = 250000000;

void routeReset(InputRoute& r);
// In the audio callback, for a message read at the input: the messages to
// play now (up to two: a note struck again while held ends first), written
// as 3-byte messages into `out`. Returns their number.
int routeInput(InputRoute& r, const uint8_t* message, uint32_t size, uint64_t now, uint8_t out[2][3]);
// For a message the logic sends to the synthesizer: true when the callback
// played it already (it is not to be played again).
bool routeTakesEcho(InputRoute& r, const uint8_t* message, int size, uint64_t now);
