// The peak memory of a load: writes the most hostile file the reader takes,
// 64 MB of tempo changes (about 9.6 million of them, each 7 bytes), and loads
// it into the largest store. Run it under `/usr/bin/time -v` and read
// "Maximum resident set size"; with an argument it loads that file instead.
//
//   /usr/bin/time -v build/bench/bench_load_memory [FILE.mid]
#include <cstdio>
#include <cstdlib>

#include "control/startup.h"
#include "core/program_state.h"
#include "files/midi_file.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"

namespace {

constexpr const char* kHostileFile = "bench_load_memory_tempo.mid";
constexpr size_t kFileSize = size_t{64} << 20;

// Written through stdio's buffer, so that the writing adds nothing to the
// peak of the load.
void writeHostileFile() {
  std::FILE* f = std::fopen(kHostileFile, "wb");
  if (!f) std::abort();
  const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  std::fwrite(header, 1, sizeof header, f);
  size_t changes = (kFileSize - sizeof header - 4 - 4) / 7;
  uint32_t length = static_cast<uint32_t>(changes * 7 + 4);
  for (int i = 3; i >= 0; --i) std::fputc(static_cast<uint8_t>(length >> (8 * i)), f);
  for (size_t i = 0; i < changes; ++i) {
    uint32_t tempo = 400000 + static_cast<uint32_t>(i % 7) * 50000;
    const uint8_t change[] = {0x01, 0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16),
                              static_cast<uint8_t>(tempo >> 8), static_cast<uint8_t>(tempo)};
    std::fwrite(change, 1, sizeof change, f);
  }
  const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
  std::fwrite(end, 1, sizeof end, f);
  if (std::ferror(f) || std::fclose(f) != 0) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : kHostileFile;
  if (argc <= 1) writeHostileFile();
  sim::reset();
  resetProgram();
  state.capacity = kMaxCapacity;
  if (!allocateEventStore()) return 1;
  int result = readMidiFile(name);
  std::printf("%s: result %d, %d events\n", name, result, state.dataCount - 1);
  if (argc <= 1) std::remove(kHostileFile);
  return 0;
}
