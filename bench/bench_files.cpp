// Save and load of the largest song: 32,766 key events on all 16 channels
// plus the end marker, in a store of 32,767 events. The saved file stays as
// bench_files_song.mid in the working directory, for timing other readers on
// the same file (tools/bench-files.sh). Beside it, the load of a saved song
// of 32,000 events that the store takes whole, and loads of files of other
// writers' shapes: a format 0 file of 32,000 notes, and a format 1 file of
// 30,000 notes in 12 tracks on a map of 1,000 tempo changes (kept as
// bench_files_saved32000.mid, bench_files_format0.mid and
// bench_files_tempo_map.mid).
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
constexpr const char* kSavedFile = "bench_files_saved32000.mid";
constexpr const char* kFormatZeroFile = "bench_files_format0.mid";
constexpr const char* kTempoMapFile = "bench_files_tempo_map.mid";

using Bytes = std::vector<uint8_t>;

void putVariableLength(Bytes& b, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n > 1) b.push_back(groups[--n] | 0x80);
  b.push_back(groups[0]);
}

void putBigEndian(Bytes& b, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putTrack(Bytes& file, const Bytes& events) {
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  putBigEndian(file, static_cast<uint32_t>(events.size() + 4), 4);
  file.insert(file.end(), events.begin(), events.end());
  file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
}

Bytes header(int format, int tracks, int division) {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  putBigEndian(b, static_cast<uint32_t>(format), 2);
  putBigEndian(b, static_cast<uint32_t>(tracks), 2);
  putBigEndian(b, static_cast<uint32_t>(division), 2);
  return b;
}

// Presses and releases of `notes` notes on `channels` channels in turn, a
// note every 24 ticks, held 20, as running status where it repeats.
Bytes noteEvents(int notes, int firstChannel, int channels) {
  Bytes b;
  uint32_t gap = 0;
  for (int i = 0; i < notes; i += 2) {
    uint8_t status = static_cast<uint8_t>(0x90 + firstChannel + (i / 2) % channels);
    uint8_t note = static_cast<uint8_t>(30 + (i * 7) % 70);
    putVariableLength(b, gap);
    b.insert(b.end(), {status, note, 100});
    putVariableLength(b, 20);
    b.insert(b.end(), {note, 0});
    gap = 4;
  }
  return b;
}

void writeBytes(const char* name, const Bytes& bytes) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

void writeFormatZeroFile() {
  Bytes file = header(0, 1, 480);
  Bytes events = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  Bytes notes = noteEvents(32000, 0, 16);
  events.insert(events.end(), notes.begin(), notes.end());
  putTrack(file, events);
  writeBytes(kFormatZeroFile, file);
}

// 12 tracks of 2,500 notes each, every track 30,000 ticks long; the
// conductor changes the tempo every 30 ticks.
void writeTempoMapFile() {
  Bytes file = header(1, 13, 480);
  Bytes conductor;
  for (int i = 0; i < 1000; ++i) {
    putVariableLength(conductor, i == 0 ? 0 : 30);
    conductor.insert(conductor.end(), {0xFF, 0x51, 0x03});
    putBigEndian(conductor, 400000 + static_cast<uint32_t>(i % 7) * 50000, 3);
  }
  putTrack(file, conductor);
  for (int k = 0; k < 12; ++k) putTrack(file, noteEvents(2500, k, 1));
  writeBytes(kTempoMapFile, file);
}

// The largest store holding `events` key events (at most capacity - 1) on
// all 16 channels in turn.
void fillLargestSong(int events = kMaxCapacity - 1) {
  sim::reset();
  resetProgram();
  state.capacity = kMaxCapacity;
  if (!allocateEventStore()) std::abort();
  uint32_t t = 0;
  for (int i = 0; i < events; i += 2) {
    uint8_t channel = static_cast<uint8_t>(1 + (i / 2) % 16);
    uint8_t note = static_cast<uint8_t>(30 + (i * 7) % 70);
    putEvent(i, SongEvent{t, note, channel, kTypedVelocity});
    if (i + 1 < events) putEvent(i + 1, SongEvent{t + 20, static_cast<uint8_t>(note | kReleaseBit), channel, kTypedVelocity});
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

// The load command's reader on a file into the largest store, its result and
// the events it left in the store as counters.
void loadFile(benchmark::State& s, const char* name) {
  sim::reset();
  state.capacity = kMaxCapacity;
  if (!allocateEventStore()) std::abort();
  int result = 0;
  for (auto _ : s) {
    result = readMidiFile(name);
    benchmark::DoNotOptimize(result);
  }
  s.counters["result"] = result;
  s.counters["events"] = state.dataCount - 1;
}

// The file read into memory, checked, merged. The store takes capacity - 29
// of the 32,766 events (result 5).
void BM_LoadLargestSong(benchmark::State& s) {
  fillLargestSong();
  if (writeMidiFile(kSongFile) != 1) std::abort();
  loadFile(s, kSongFile);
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

// A song the writer saved of 32,000 key events, 17 tracks, that the
// largest store takes whole (result 1).
void BM_LoadSaved32000EventsOn17Tracks(benchmark::State& s) {
  fillLargestSong(32000);
  if (writeMidiFile(kSavedFile) != 1) std::abort();
  loadFile(s, kSavedFile);
}
BENCHMARK(BM_LoadSaved32000EventsOn17Tracks)->Unit(benchmark::kMillisecond);

void BM_LoadFormatZero32000Notes(benchmark::State& s) {
  writeFormatZeroFile();
  loadFile(s, kFormatZeroFile);
}
BENCHMARK(BM_LoadFormatZero32000Notes)->Unit(benchmark::kMillisecond);

void BM_LoadTempoMap30000Notes(benchmark::State& s) {
  writeTempoMapFile();
  loadFile(s, kTempoMapFile);
}
BENCHMARK(BM_LoadTempoMap30000Notes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
