// The peak memory of a load of the largest files the reader takes, 64 MB:
//   tempo  - tempo changes alone (about 9.6 million of them, each 7 bytes);
//   most   - the most tempo changes a file may hold, 1,000,000, the rest of
//            the 64 MB one system exclusive message;
//   FILE   - any file.
// It writes the file, loads it into the largest store and prints the result.
// Run it under `/usr/bin/time -v` and read "Maximum resident set size".
//
//   /usr/bin/time -v build/bench/bench_load_memory tempo|most|FILE.mid
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/startup.h"
#include "core/program_state.h"
#include "files/midi_file.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"

namespace {

constexpr const char* kWrittenFile = "bench_load_memory.mid";
constexpr size_t kFileSize = size_t{64} << 20;
constexpr size_t kMostTempoChanges = 1000000;

// One track of `changes` tempo changes, then a system exclusive message that
// fills the file to 64 MB, if there is room for one. Written through stdio's
// buffer, so that the writing adds nothing to the peak of the load.
void writeTempoFile(size_t changes) {
  std::FILE* f = std::fopen(kWrittenFile, "wb");
  if (!f) std::abort();
  const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  std::fwrite(header, 1, sizeof header, f);
  const size_t room = kFileSize - sizeof header - 4 - 4;  // the track length and its end
  if (changes > room / 7) changes = room / 7;
  // The padding: a delta, F0, a 4-byte length and the data, F7 last.
  size_t padding = room - changes * 7;
  size_t data = padding >= 7 ? padding - 6 : 0;
  uint32_t length = static_cast<uint32_t>(changes * 7 + (data ? padding : 0) + 4);
  for (int i = 3; i >= 0; --i) std::fputc(static_cast<uint8_t>(length >> (8 * i)), f);
  for (size_t i = 0; i < changes; ++i) {
    uint32_t tempo = 400000 + static_cast<uint32_t>(i % 7) * 50000;
    const uint8_t change[] = {0x01, 0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16),
                              static_cast<uint8_t>(tempo >> 8), static_cast<uint8_t>(tempo)};
    std::fwrite(change, 1, sizeof change, f);
  }
  if (data) {
    const uint8_t start[] = {0x00, 0xF0, static_cast<uint8_t>(0x80 | (data >> 21)),
                             static_cast<uint8_t>(0x80 | ((data >> 14) & 0x7F)),
                             static_cast<uint8_t>(0x80 | ((data >> 7) & 0x7F)), static_cast<uint8_t>(data & 0x7F)};
    std::fwrite(start, 1, sizeof start, f);
    for (size_t i = 0; i + 1 < data; ++i) std::fputc(0x10, f);
    std::fputc(0xF7, f);
  }
  const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
  std::fwrite(end, 1, sizeof end, f);
  if (std::ferror(f) || std::fclose(f) != 0) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s tempo|most|FILE.mid\n", argv[0]);
    return 2;
  }
  const char* name = argv[1];
  bool written = std::strcmp(name, "tempo") == 0 || std::strcmp(name, "most") == 0;
  if (written) {
    writeTempoFile(std::strcmp(name, "tempo") == 0 ? kFileSize : kMostTempoChanges);
    name = kWrittenFile;
  }
  sim::reset();
  resetProgram();
  state.capacity = kMaxCapacity;
  if (!allocateEventStore()) return 1;
  state.dataCount = 1;
  writeEndMarker(0, 0);
  int result = readMidiFile(name);
  std::printf("%s: result %d, %d events\n", argv[1], result, state.dataCount - 1);
  if (written) std::remove(kWrittenFile);
  return 0;
}
