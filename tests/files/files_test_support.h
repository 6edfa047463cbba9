// Shared helpers of the file tests: a fresh store, building Standard MIDI
// Files byte by byte, reading files, dumping the song as text, and running
// the Debian tools that read and write MIDI files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "support/fresh_machine.h"

namespace files_test {

using Bytes = std::vector<uint8_t>;

// A fresh machine and an empty song in a store of `capacity` events, with
// the start-up settings of every channel.
inline void freshStore(int capacity = 2000) {
  testing_support::freshMachine();
  state.capacity = static_cast<int16_t>(capacity);
  if (!allocateEventStore()) std::abort();
  state.dataCount = 1;
  writeEndMarker(0, 0);
  state.currentChannel = 1;
  for (int k = 0; k < kChannelCount; ++k) {
    state.channel.patch[k] = k == kDrumChannel - 1 ? 129 : 1;
    state.channel.volume[k] = 100;
    state.channel.modulation[k] = 0;
    state.channel.sustain[k] = 0;
  }
}

struct Event {
  uint32_t time;
  uint8_t note;
  uint8_t channel;
};

// Puts events into the working copy followed by the end marker.
inline void setSong(const std::vector<Event>& events) {
  for (size_t i = 0; i < events.size(); ++i) {
    putEvent(static_cast<int>(i), SongEvent{events[i].time, events[i].note, events[i].channel, kTypedVelocity});
  }
  writeEndMarker(static_cast<int>(events.size()), 0);
  state.dataCount = static_cast<int16_t>(events.size() + 1);
}

// The song as "time note channel" lines; a release shows as "-note".
inline std::string songText() {
  std::string text;
  char line[64];
  for (int i = 0; i + 1 < state.dataCount; ++i) {
    uint8_t n = songEvent(i).note;
    std::snprintf(line, sizeof line, "%u %s%d %d\n", songEvent(i).time, n & 0x80 ? "-" : "", n & 0x7F,
                  songEvent(i).channel);
    text += line;
  }
  return text;
}

inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

inline Bytes be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

inline Bytes vlq(uint32_t v) {
  Bytes out{static_cast<uint8_t>(v & 0x7F)};
  while (v >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
  return out;
}

inline Bytes header(int format, int tracks, int division) {
  Bytes b{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  append(b, {static_cast<uint8_t>(format >> 8), static_cast<uint8_t>(format),
             static_cast<uint8_t>(tracks >> 8), static_cast<uint8_t>(tracks),
             static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)});
  return b;
}

inline Bytes track(const Bytes& body) {
  Bytes b{'M', 'T', 'r', 'k'};
  append(b, be32(static_cast<uint32_t>(body.size())));
  append(b, body);
  return b;
}

inline const Bytes kEndOfTrack{0x00, 0xFF, 0x2F, 0x00};

inline Bytes tempoEvent(uint32_t microseconds) {
  return {0x00, 0xFF, 0x51, 0x03, static_cast<uint8_t>(microseconds >> 16),
          static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)};
}

// A conductor track with a tempo (0: none) and its end.
inline Bytes conductor(uint32_t tempo = 1000000) {
  Bytes body;
  if (tempo) append(body, tempoEvent(tempo));
  append(body, kEndOfTrack);
  return track(body);
}

// A format 1 file: header, conductor and the given channel track bodies (each
// gets its end of track added).
inline Bytes smf(const std::vector<Bytes>& bodies, int division = 146, uint32_t tempo = 1000000) {
  Bytes b = header(1, static_cast<int>(bodies.size()) + 1, division);
  append(b, conductor(tempo));
  for (const Bytes& body : bodies) {
    Bytes withEnd = body;
    append(withEnd, kEndOfTrack);
    append(b, track(withEnd));
  }
  return b;
}

inline Bytes readFileBytes(const std::string& path) {
  Bytes bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

inline bool writeFileBytes(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A scratch file name in the test's working directory, of this process alone:
// the test runner runs the tests of one executable side by side.
inline std::string scratch(const std::string& name) {
  return "files_test_" + std::to_string(getpid()) + "_" + name;
}

inline std::string testData(const std::string& name) { return std::string(SONTRIX_TEST_DATA) + "/" + name; }

// Runs a shell command; returns its standard output, and its exit status in
// *status.
inline std::string runCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
  int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

// A python3 on the search path that has the mido module, or "".
inline std::string pythonWithMido() {
  static std::string found = [] {
    int status = 0;
    std::string path = runCommand(
        "IFS=:; for d in $PATH; do if [ -x \"$d/python3\" ] && \"$d/python3\" -c 'import mido' 2>/dev/null; "
        "then echo \"$d/python3\"; break; fi; done",
        &status);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
  }();
  return found;
}

// What mido_notes.py --events prints for the channel tracks of a file the
// writer made from the current song and settings, less the meta events: the
// program and the three controllers at time 0, then every event of the
// channel at its own time.
inline std::string midoEventsOfSavedSong() {
  std::string expected;
  char buf[512];
  const ChannelSettings& c = state.channel;
  for (int k = 0; k < kChannelCount; ++k) {
    int program = c.patch[k] - (k == kDrumChannel - 1 ? 129 : 1);
    std::snprintf(buf, sizeof buf,
                  "%d 0 program_change channel=%d program=%d time=0\n"
                  "%d 0 control_change channel=%d control=7 value=%d time=0\n"
                  "%d 0 control_change channel=%d control=1 value=%d time=0\n"
                  "%d 0 control_change channel=%d control=64 value=%d time=0\n",
                  k + 1, k, program, k + 1, k, c.volume[k], k + 1, k, c.modulation[k], k + 1, k, c.sustain[k]);
    expected += buf;
    for (int i = 0; i + 1 < state.dataCount; ++i) {
      if (songEvent(i).channel != k + 1) continue;
      uint8_t n = songEvent(i).note;
      std::snprintf(buf, sizeof buf, "%d %u note_on channel=%d note=%d velocity=%d time=0\n", k + 1,
                    songEvent(i).time, k, n & 0x7F,
                    n & 0x80 ? 0 : songEvent(i).velocity == kTypedVelocity ? 110 : songEvent(i).velocity);
      expected += buf;
    }
  }
  return expected;
}

// The channel track events mido reads from a file (see
// midoEventsOfSavedSong), after its first line, which is returned in
// *headerLine; "mido failed" when it cannot read the file.
inline std::string midoEventsOfFile(const std::string& path, std::string* headerLine) {
  int status = 0;
  std::string seen = runCommand(pythonWithMido() + " " SONTRIX_SOURCE_DIR "/tests/files/mido_notes.py --events '" +
                                    path + "'",
                                &status);
  if (status != 0) return "mido failed";
  std::string got;
  size_t at = 0;
  bool first = true;
  while (at < seen.size()) {
    size_t end = seen.find('\n', at);
    if (end == std::string::npos) end = seen.size();
    std::string line = seen.substr(at, end - at);
    at = end + 1;
    if (first) {
      if (headerLine) *headerLine = line;
      first = false;
      continue;
    }
    if (line.rfind("0 ", 0) == 0 || line.find("MetaMessage") != std::string::npos) continue;
    got += line + "\n";
  }
  return got;
}

inline bool haveTool(const char* name) {
  int status = 0;
  runCommand(std::string("command -v ") + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

}  // namespace files_test
