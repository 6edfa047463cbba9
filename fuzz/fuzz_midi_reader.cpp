// Fuzz target: the MIDI file reader over bytes in memory. Every input must
// end with a result code and leave a well-formed song and settings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/program_state.h"
#include "files/midi_file.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"

namespace {

bool ready = false;

void prepare() {
  sim::reset();
  state.capacity = kMaxCapacity;
  if (!allocateEventStore()) std::abort();
  ready = true;
}

void checkAt(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}
#define check(condition) checkAt(condition, __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!ready) prepare();
  // The arrays hold the largest store; a small capacity now and then lets
  // the store fill up.
  state.capacity = static_cast<int16_t>(size % 3 == 0 ? 30 + size % 97 : kMaxCapacity);
  state.dataCount = 1;
  writeEndMarker(0, 0);
  for (int k = 0; k < kChannelCount; ++k) {
    state.channel.patch[k] = k == kDrumChannel - 1 ? 129 : 1;
    state.channel.volume[k] = 100;
  }

  int result = readMidiBytes(data, size);
  check(result >= kFileLoaded && result <= kFileStoreFull);
  check(state.dataCount >= 1 && state.dataCount <= state.capacity - 28);
  check(store.notes[state.dataCount - 1] == kEndMarker);
  for (int i = 0; i + 1 < state.dataCount; ++i) {
    check(store.notes[i] != kEndMarker);
    check(store.channels[i] >= 1 && store.channels[i] <= kChannelCount);
    if (i > 0) check(store.times[i - 1] <= store.times[i]);
  }
  for (int k = 0; k < kChannelCount; ++k) {
    int lowest = k == kDrumChannel - 1 ? 129 : 1;
    check(state.channel.patch[k] >= lowest && state.channel.patch[k] <= lowest + (lowest == 1 ? 127 : 63));
    check(state.channel.volume[k] >= 0 && state.channel.volume[k] <= 127);
    check(state.channel.modulation[k] >= 0 && state.channel.modulation[k] <= 127);
    check(state.channel.sustain[k] >= 0 && state.channel.sustain[k] <= 127);
  }
  return 0;
}
