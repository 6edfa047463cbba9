// Fuzz target: the MIDI file reader over bytes in memory. Every input must
// end with a result code and leave a well-formed song and settings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/startup.h"
#include "core/program_state.h"
#include "files/midi_file.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"

namespace {

bool ready = false;

void prepare() {
  sim::reset();
  resetProgram();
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
  // A song of two events and settings that no load leaves by chance: a
  // refused file must leave both exactly as they were.
  putEvent(0, SongEvent{7, 60, 3, kTypedVelocity});
  putEvent(1, SongEvent{9, 60 | kReleaseBit, 3, kTypedVelocity});
  writeEndMarker(2, 0);
  state.dataCount = 3;
  for (int k = 0; k < kChannelCount; ++k) {
    state.channel.patch[k] = static_cast<int16_t>(k == kDrumChannel - 1 ? 150 : 1 + k);
    state.channel.volume[k] = 100;
    state.channel.modulation[k] = 33;
    state.channel.sustain[k] = 127;
  }
  const ChannelSettings before = state.channel;

  int result = readMidiBytes(data, size);
  check(result >= kFileLoaded && result <= kFileStoreFull);
  if (result != kFileLoaded && result != kFileStoreFull) {
    check(state.dataCount == 3 && songEvent(2).note == kEndMarker);
    check(songEvent(0).time == 7 && songEvent(0).note == 60 && songEvent(0).channel == 3);
    check(songEvent(1).time == 9 && songEvent(1).note == (60 | kReleaseBit) && songEvent(1).channel == 3);
    check(std::memcmp(&before, &state.channel, sizeof before) == 0);
    return 0;
  }
  check(state.dataCount >= 1 && state.dataCount <= state.capacity - 28);
  check(songEvent(state.dataCount - 1).note == kEndMarker);
  for (int i = 0; i + 1 < state.dataCount; ++i) {
    check(songEvent(i).note != kEndMarker);
    check(songEvent(i).channel >= 1 && songEvent(i).channel <= kChannelCount);
    if (i > 0) check(songEvent(i - 1).time <= songEvent(i).time);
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
