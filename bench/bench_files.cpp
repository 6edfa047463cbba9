// Save and load of the largest song: 32,766 key events on all 16 channels
// plus the end marker, in a store of 32,767 events. The saved file stays as
// bench_files_song.mid in the working directory, for timing other readers on
// the same file (tools/bench-files.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "control/startup.h"
#include "core/program_state.h"
#include "files/midi_file.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"

namespace {

constexpr const char* kSongFile = "bench_files_song.mid";

void fillLargestSong() {
  sim::reset();
  resetProgram();
  state.capacity = kMaxCapacity;
  if (!allocateEventStore()) std::abort();
  uint32_t t = 0;
  int events = kMaxCapacity - 1;
  for (int i = 0; i < events; i += 2) {
    uint8_t channel = static_cast<uint8_t>(1 + (i / 2) % 16);
    uint8_t note = static_cast<uint8_t>(30 + (i * 7) % 70);
    store.times[i] = t;
    store.notes[i] = note;
    store.channels[i] = channel;
    if (i + 1 < events) {
      store.times[i + 1] = t + 20;
      store.notes[i + 1] = static_cast<uint8_t>(note | kReleaseBit);
      store.channels[i + 1] = channel;
    }
    t += 21;
  }
  writeEndMarker(events, 0);
  state.dataCount = static_cast<int16_t>(events + 1);
  for (int k = 0; k < kChannelCount; ++k) {
    state.channel.patch[k] = static_cast<int16_t>(k == kDrumChannel - 1 ? 129 : 1 + k);
    state.channel.volume[k] = 100;
  }
}

std::vector<uint8_t> songBytes() {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(kSongFile, "rb");
  if (!f) std::abort();
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

void BM_SaveLargestSong(benchmark::State& s) {
  fillLargestSong();
  for (auto _ : s) {
    if (writeMidiFile(kSongFile) != 1) s.SkipWithError("save failed");
  }
  s.counters["bytes"] = static_cast<double>(songBytes().size());
}
BENCHMARK(BM_SaveLargestSong)->Unit(benchmark::kMillisecond);

// The load command's reader: the file read into memory, checked, merged.
// The store takes capacity - 29 of the 32,766 events (result 5).
void BM_LoadLargestSong(benchmark::State& s) {
  fillLargestSong();
  if (writeMidiFile(kSongFile) != 1) std::abort();
  int result = 0;
  for (auto _ : s) {
    result = readMidiFile(kSongFile);
    benchmark::DoNotOptimize(result);
  }
  s.counters["result"] = result;
  s.counters["events"] = state.dataCount - 1;
}
BENCHMARK(BM_LoadLargestSong)->Unit(benchmark::kMillisecond);

// The same from bytes already in memory: parse and merge alone.
void BM_ParseAndMergeLargestSong(benchmark::State& s) {
  fillLargestSong();
  if (writeMidiFile(kSongFile) != 1) std::abort();
  std::vector<uint8_t> bytes = songBytes();
  for (auto _ : s) benchmark::DoNotOptimize(readMidiBytes(bytes.data(), bytes.size()));
}
BENCHMARK(BM_ParseAndMergeLargestSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
