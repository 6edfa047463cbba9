// The Standard MIDI File reader: formats 0 and 1, every track merged into the
// one time-ordered list of key events, times converted to the program's ticks
// on the file's tempo map, and the channel settings taken from the
// controllers and program changes.
//
// A load parses the bytes twice, after a scan for the tempo map. The scan
// gathers the Set Tempo events of every track: a tempo in a later track
// changes the times of the tracks before it, so the map must be whole before
// any note is timed. The trial pass changes nothing: it finds out how the
// load will end. Only when that is "loaded" or "store full" does the second
// pass merge the tracks into the store and take the settings, so a file found
// damaged or unloadable in any of its tracks leaves the song and its channel
// settings exactly as they were. The scan and both passes run the same code;
// the trial pass knows the times of the notes it has seen (kept in the load's
// scratch space), so it stops where the merging pass will
// find the store full, and a flaw beyond that point is never looked at by
// either.
//
// The merging pass gathers each track's notes, already in time order, as a
// run of the scratch, and merges all runs into the working copy at once
// through a heap, earlier tracks first at equal times. The last track, or the
// one in which the trial found the store filling, is not gathered: its notes
// go straight into the merge as they are read, so the load stops at the very
// note the trial stopped at and the scratch never needs more than the
// store's capacity, and a file of one track is written straight into the
// store.
//
// [SECTION] Limits
// [SECTION] Working state of a pass
// [SECTION] Tempo map
// [SECTION] Storing note events
// [SECTION] Tracks
// [SECTION] Entry points

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/program_state.h"
#include "files/byte_cursor.h"
#include "files/midi_file.h"
#include "files/original_copy.h"
#include "platform/platform.h"
#include "sequencer/event_store.h"
#include "sequencer/velocity.h"

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Limits
// ---------------------------------------------------------------------------
// Store times beyond this make the play arithmetic (time x speed) leave 32
// bits: such a file is not loadable.
constexpr double kLatestStoreTime = 21474836.0;
// Microseconds per quarter note until the file sets a tempo.
constexpr uint32_t kDefaultTempo = 500000;
constexpr size_t kLargestFile = size_t{64} << 20;
constexpr int kMostTracks = 256;  // the track count is one byte
// More than this is no song but an attack on memory: a 64 MB file could hold
// 9.6 million tempo changes, about 0.7 GB as a map.
constexpr size_t kMostTempoChanges = 1000000;
// The merge stops once the write index passes capacity - this.
constexpr int kLoadReserve = 30;
constexpr uint8_t kNoteZeroStoredAs = 12;  // the note byte 0 is the end marker

// ---------------------------------------------------------------------------
// [SECTION] Working state of a pass
// ---------------------------------------------------------------------------
enum class Pass { TempoScan, Trial, Merge };

// Ends a pass early with a result code; kFileLoaded means "go on".
constexpr int kGoOn = kFileLoaded;
// The scan's own end: the file is not loadable.
constexpr int kTooManyTempoChanges = -1;
constexpr int kNoTrack = -1;

struct LoadPass {
  Pass pass;
  ByteCursor in;
  uint32_t division;  // the header's division field once the header is accepted, else 0
  int32_t count;      // events merged so far
  int32_t limit;      // capacity - 30: a write index above it fills the store

  // Found by the trial, kept for the merge: the track in which the store
  // fills, or kNoTrack.
  int fillTrack;
  // Merge pass: the track whose notes go straight into the merge.
  int streamTrack;

  // Per track.
  int track;          // its index in the file
  bool begun;         // the track has a note: its merge has begun
  size_t stretch;     // tempo map stretch of the track's last note
  uint32_t lastTime;  // store time of the track's last note
  int32_t newCount;   // notes of the current track so far

  // The note times (and in the merge pass the events) of each earlier track,
  // each a sorted run in the scratch; how far each run is counted (the
  // trial) or merged (the merge pass).
  int32_t runBegin[kMostTracks];
  int32_t runEnd[kMostTracks];
  int32_t runNext[kMostTracks];
  int32_t runCount;

  // Trial pass: old events at or before the current time, counted only once
  // the track could fill the store.
  bool counting;
  int32_t oldAtOrBefore;

  // Merge pass: the runs not yet merged out, by their next event (earlier
  // track first at equal times), and the next write index in the working copy.
  int32_t heap[kMostTracks];
  int32_t heapSize;
  int32_t writeAt;
  bool merged;  // the runs have gone into the working copy
};

LoadPass loadPass;  // static: the pass is about 5 KB
// The load's scratch space, state.capacity events.
std::vector<SongEvent> scratch;

// ---------------------------------------------------------------------------
// [SECTION] Tempo map
// ---------------------------------------------------------------------------
// File time converts to store time through a count of units: each file tick
// of a stretch of the map lasts `rate` units, and `unitsPerSecond` units make
// a second. With a tempo, a unit is a microsecond / division (the rate is the
// tempo); with SMPTE time, a file tick lasts 100 units and a second has 100 x
// frames x ticks per frame. The count from the file's start is exact, so a
// note's time carries no error from the deltas or stretches before it.
__extension__ typedef unsigned __int128 Units;

struct TempoChange {
  uint64_t tick;   // file time
  uint32_t tempo;  // microseconds per quarter note
};

struct TempoStretch {
  uint64_t tick;  // file time the stretch starts at
  Units units;    // units from the file's start to `tick`
  uint32_t rate;  // units a file tick
};

struct TempoMap {
  std::vector<TempoChange> changes;     // in file order, gathered by the scan
  std::vector<TempoStretch> stretches;  // in time order; the first starts at 0
  Units unitsPerSecond;
  bool smpte;
  // Before the first change a tempo file converts as it always has: a file
  // time f becomes trunc(f x q). The writer's files give q = 1.
  double q;
};

TempoMap tempoMap;

// The tempo changes of all tracks in time order, earlier tracks first at
// equal times, so that the last one given for a time holds from it on.
void buildTempoMap(uint32_t division) {
  TempoMap& m = tempoMap;
  std::stable_sort(m.changes.begin(), m.changes.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  m.smpte = false;
  m.unitsPerSecond = Units{1000000} * division;
  m.stretches.reserve(m.changes.size() + 1);
  m.stretches.assign(1, {0, 0, kDefaultTempo});
  for (const TempoChange& c : m.changes) {
    TempoStretch& last = m.stretches.back();
    if (c.tick == last.tick) {
      last.rate = c.tempo;
      size_t n = m.stretches.size();
      if (n > 1 && m.stretches[n - 2].rate == c.tempo) m.stretches.pop_back();
    } else if (c.tempo != last.rate) {
      m.stretches.push_back({c.tick, last.units + Units{c.tick - last.tick} * last.rate, c.tempo});
    }
  }
  m.q = m.stretches[0].rate * static_cast<double>(kFileTicksPerSecond) / 1000000.0 / division;
  std::vector<TempoChange>().swap(m.changes);
}

// A hostile file of tempo changes alone takes many times its size here: the
// memory goes back once the load is over, not at the next load.
void releaseTempoMap() {
  std::vector<TempoChange>().swap(tempoMap.changes);
  std::vector<TempoStretch>().swap(tempoMap.stretches);
}

void buildSecondsMap(uint32_t division) {
  TempoMap& m = tempoMap;
  int framesPerSecond = 256 - static_cast<int>(division >> 8);  // the high byte is minus the rate
  int ticksPerFrame = static_cast<int>(division & 0xFF);
  // 29 stands for 30 drop-frame: 29.97 frames a second.
  int hundredthFrames = framesPerSecond == 29 ? 2997 : framesPerSecond * 100;
  m.smpte = true;
  m.unitsPerSecond = Units(hundredthFrames) * ticksPerFrame;
  m.stretches.assign(1, {0, 0, 100});
}

// The store time of a file time, or more than the last loadable time. A
// track's times only grow, so its stretch is searched from its last note on.
double storeTimeOf(LoadPass& p, uint64_t fileTime) {
  const std::vector<TempoStretch>& s = tempoMap.stretches;
  if (p.stretch + 1 < s.size() && s[p.stretch + 1].tick <= fileTime) {
    auto after = std::upper_bound(s.begin() + static_cast<long>(p.stretch) + 1, s.end(), fileTime,
                                  [](uint64_t t, const TempoStretch& x) { return t < x.tick; });
    p.stretch = static_cast<size_t>(after - s.begin()) - 1;
  }
  if (p.stretch == 0 && !tempoMap.smpte) return static_cast<double>(fileTime) * tempoMap.q;
  const TempoStretch& x = s[p.stretch];
  Units ticks = (x.units + Units{fileTime - x.tick} * x.rate) * static_cast<Units>(kFileTicksPerSecond) /
                tempoMap.unitsPerSecond;
  return ticks > static_cast<Units>(kLatestStoreTime) ? kLatestStoreTime + 1.0 : static_cast<double>(ticks);
}

// ---------------------------------------------------------------------------
// [SECTION] Storing note events
// ---------------------------------------------------------------------------
// The write index has reached its limit: end the song there.
int fillStore(LoadPass& p) {
  writeEndMarker(p.writeAt, songEvent(p.writeAt).time);
  setSongCount(p.writeAt + 1);
  return kFileStoreFull;
}

// The heap's order for the standard heap functions: a run "less" than
// another is merged out after it, so the top is the run whose next event
// comes first (the earlier track at equal times).
struct MergedAfter {
  const LoadPass& p;
  bool operator()(int32_t a, int32_t b) const {
    uint32_t ta = scratch[p.runNext[a]].time;
    uint32_t tb = scratch[p.runNext[b]].time;
    return tb < ta || (ta == tb && b < a);
  }
};

// The merge of the gathered runs begins: every run that holds events goes
// into the heap, and the working copy is written from its start.
void beginMerge(LoadPass& p) {
  p.merged = true;
  p.heapSize = 0;
  p.writeAt = 0;
  for (int32_t r = 0; r < p.runCount; ++r) {
    p.runNext[r] = p.runBegin[r];
    if (p.runBegin[r] < p.runEnd[r]) p.heap[p.heapSize++] = r;
  }
  std::make_heap(p.heap, p.heap + p.heapSize, MergedAfter{p});
}

bool oldEventAtOrBefore(const LoadPass& p, uint32_t time) {
  return p.heapSize > 0 && scratch[p.runNext[p.heap[0]]].time <= time;
}

int moveOldEvent(LoadPass& p) {
  std::pop_heap(p.heap, p.heap + p.heapSize, MergedAfter{p});
  int32_t run = p.heap[p.heapSize - 1];
  putEvent(p.writeAt++, scratch[p.runNext[run]++]);
  if (p.runNext[run] == p.runEnd[run])
    --p.heapSize;
  else
    std::push_heap(p.heap, p.heap + p.heapSize, MergedAfter{p});
  return p.writeAt > p.limit ? fillStore(p) : kGoOn;
}

// The rest of the runs, where the store cannot fill; the last run is copied
// whole.
void mergeRest(LoadPass& p) {
  while (p.heapSize > 1) {
    int result = moveOldEvent(p);
    assert(result == kGoOn);
    (void)result;
  }
  if (p.heapSize == 0) return;
  int32_t run = p.heap[0];
  int32_t from = p.runNext[run];
  size_t n = static_cast<size_t>(p.runEnd[run] - from);
  copyEvents(scratch.data() + from, static_cast<int>(n), p.writeAt);
  p.writeAt += static_cast<int32_t>(n);
  p.heapSize = 0;
  assert(p.writeAt <= p.limit);
}

int mergeNote(LoadPass& p, const SongEvent& note) {
  // At equal times the earlier tracks' events come first.
  while (oldEventAtOrBefore(p, note.time)) {
    if (moveOldEvent(p) != kGoOn) return kFileStoreFull;
  }
  putEvent(p.writeAt++, note);
  return p.writeAt > p.limit ? fillStore(p) : kGoOn;
}

// The merge pass keeps a note of a track that does not fill the store in
// the track's run; there is room, as the trial found.
void gatherNote(LoadPass& p, const SongEvent& note) {
  int32_t slot = p.count + p.newCount++;
  assert(slot < state.capacity);
  scratch[slot] = note;
}

// The trial pass counts where the merge pass would write this note: after
// every old event at or before its time and every earlier note of its track.
// Until the old events and the track's notes together pass the limit no
// note can fill the store, and nothing is counted.
int countNote(LoadPass& p, uint32_t time) {
  int32_t slot = p.count + p.newCount;
  // Past the capacity this track fills the store anyway, so no later track
  // needs its times.
  if (slot < state.capacity) scratch[slot].time = time;
  ++p.newCount;
  if (!p.counting) {
    if (p.count + p.newCount <= p.limit) return kGoOn;
    p.counting = true;
  }
  for (int32_t r = 0; r < p.runCount; ++r) {
    while (p.runNext[r] < p.runEnd[r] && scratch[p.runNext[r]].time <= time) {
      ++p.runNext[r];
      ++p.oldAtOrBefore;
    }
  }
  return p.oldAtOrBefore + p.newCount > p.limit ? kFileStoreFull : kGoOn;
}

void beginTrack(LoadPass& p) {
  p.begun = true;
  p.newCount = 0;
  if (p.pass == Pass::Merge) {
    if (p.track == p.streamTrack) beginMerge(p);
  } else {
    for (int32_t r = 0; r < p.runCount; ++r) p.runNext[r] = p.runBegin[r];
    p.counting = false;
    p.oldAtOrBefore = 0;
  }
}

int endTrack(LoadPass& p) {
  if (p.pass == Pass::Merge && p.track == p.streamTrack) {
    if (p.track != p.fillTrack) {
      mergeRest(p);
      p.count = p.writeAt;
      return kGoOn;
    }
    while (p.heapSize > 0) {
      if (moveOldEvent(p) != kGoOn) return kFileStoreFull;
    }
    assert(false && "the trial found the store filling in this track");
    return fillStore(p);
  }
  if (p.count + p.newCount > p.limit) return kFileStoreFull;
  p.runBegin[p.runCount] = p.count;
  p.runEnd[p.runCount] = p.count + p.newCount;
  ++p.runCount;
  p.count += p.newCount;
  return kGoOn;
}

int takeNote(LoadPass& p, uint64_t fileTime, uint8_t note, uint8_t velocity, bool release, uint8_t channel) {
  if (p.pass == Pass::TempoScan) return kGoOn;
  double storeTime = storeTimeOf(p, fileTime);
  // The time is truncated: a fraction above the last tick still loads.
  if (storeTime >= kLatestStoreTime + 1.0) return kFileNotLoadable;
  uint32_t time = static_cast<uint32_t>(storeTime);
  // Where the first stretch of a tempo map meets the next, its rounding may
  // lie a tick above theirs: a track never steps back in time.
  if (time < p.lastTime) time = p.lastTime;
  p.lastTime = time;
  if (!p.begun) beginTrack(p);
  if (p.pass == Pass::Trial) return countNote(p, time);
  uint8_t noteByte = note == 0 ? kNoteZeroStoredAs : note;
  if (release) noteByte |= kReleaseBit;
  const SongEvent event{time, noteByte, channel, release ? kTypedVelocity : storedVelocity(velocity)};
  if (p.track == p.streamTrack) return mergeNote(p, event);
  gatherNote(p, event);
  return kGoOn;
}

void takeController(const LoadPass& p, int channelIndex, int controller, int value,
                    bool& volumeTaken) {
  if (p.pass != Pass::Merge) return;
  ChannelSettings& c = state.channel;
  switch (controller) {
    case 7:
      // The first volume of a track sets; later ones only raise it.
      if (!volumeTaken || value > c.volume[channelIndex]) {
        c.volume[channelIndex] = static_cast<int16_t>(value);
        volumeTaken = true;
      }
      break;
    case 1:
      c.modulation[channelIndex] = static_cast<int16_t>(value);
      break;
    case 64:
      c.sustain[channelIndex] = static_cast<int16_t>(value);
      break;
    default:
      break;
  }
}

void takeProgram(const LoadPass& p, int channelIndex, int program) {
  if (p.pass != Pass::Merge) return;
  int patch;
  if (channelIndex == kDrumChannel - 1) {
    // The drum channel has the patches 129..192 (programs 0..63); a higher
    // program is held at the last of them, 192.
    patch = 129 + (program > 63 ? 63 : program);
  } else {
    patch = program + 1;
  }
  state.channel.patch[channelIndex] = static_cast<int16_t>(patch);
}

// ---------------------------------------------------------------------------
// [SECTION] Tracks
// ---------------------------------------------------------------------------
bool nextIsTag(const ByteCursor& in, const char* tag) {
  for (size_t i = 0; i < 4; ++i) {
    if (peekByte(in, i) != static_cast<uint8_t>(tag[i])) return false;
  }
  return true;
}

// A chunk type at `at`: four letters, digits or spaces.
bool chunkTypeAt(const ByteCursor& in, size_t at) {
  for (size_t i = 0; i < 4; ++i) {
    if (at + i >= in.size) return false;
    uint8_t b = in.bytes[at + i];
    bool letterOrDigit = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
    if (!letterOrDigit && b != ' ') return false;
  }
  return true;
}

// The end of the file, or a chunk, at `at`.
bool chunkOrEndAt(const ByteCursor& in, size_t at) { return at == in.size || chunkTypeAt(in, at); }

// Reads up to the next track chunk, reading over chunks of other types. A
// track may be missing, cut short or misplaced, but not the type of a chunk.
int findTrack(ByteCursor& in, uint32_t& length) {
  for (;;) {
    if (!chunkTypeAt(in, in.pos)) return kFileDamaged;
    bool isTrack = readChunkTag(in, "MTrk");
    length = readBigEndian32(in);
    if (in.overrun) return kFileDamaged;
    if (isTrack) return kGoOn;
    skipBytes(in, length);
    if (in.overrun) return kFileDamaged;
  }
}

// A track ends at its end-of-track event, or at the end its length gives
// when that falls between two events. There the first track, and a track
// whose length is 0 (some writers leave it so), end only when the file ends
// or a chunk begins; else they are read on to their end-of-track, as the
// first track always was. After the end-of-track any bytes up to the end of
// the chunk are read over, when a chunk or the file's end lies there.
int readTrack(LoadPass& p, int index) {
  ByteCursor& in = p.in;
  uint32_t length;
  int result = findTrack(in, length);
  if (result != kGoOn) return result;
  const size_t end = in.pos + length;  // may lie beyond the file
  const bool lengthTrusted = index > 0 && length > 0;

  p.track = index;
  p.begun = false;
  p.stretch = 0;
  p.lastTime = 0;
  uint64_t fileTime = 0;
  uint8_t running = 0;  // status of the last channel message, 0 = none yet
  bool volumeTaken = false;
  bool tempoSeen = false;
  // Meta events at delta 0 ahead of everything else in a later track (its
  // name, an end of track among them) are read over.
  bool leading = lengthTrusted;
  for (;;) {
    if (in.pos == end && (lengthTrusted || chunkOrEndAt(in, end))) break;
    leading = leading && peekByte(in, 0) == 0x00 && peekByte(in, 1) == 0xFF;
    fileTime += readVariableLength(in);
    uint8_t s = readByte(in);
    if (in.overrun) return kFileDamaged;

    uint8_t status;
    uint8_t first;  // first data byte
    if (s < 0x80) {
      if (running == 0) continue;  // a data byte with no message to repeat
      status = running;
      first = s;
    } else if (s < 0xF0) {
      status = running = s;
      first = readByte(in) & 0x7F;
    } else {
      if (s == 0xFF) {
        uint8_t type = readByte(in);
        uint32_t metaLength = readVariableLength(in);
        if (in.overrun) return kFileDamaged;
        if (type == 0x2F && !leading) {
          if (metaLength != 0) return index == 0 ? kFileDamaged : kFileNotLoadable;
          if (end > in.pos && end <= in.size && chunkOrEndAt(in, end) && !nextIsTag(in, "MTrk")) in.pos = end;
          break;
        }
        if (type == 0x51) {
          // The first tempo of the file has its length right or the file is
          // damaged; a later one with another length is read over.
          bool firstOfFile = index == 0 && !tempoSeen;
          tempoSeen = true;
          if (metaLength == 3) {
            uint32_t tempo = readBigEndian24(in);
            if (in.overrun) return kFileDamaged;
            if (p.pass == Pass::TempoScan) {
              if (tempoMap.changes.size() == kMostTempoChanges) return kTooManyTempoChanges;
              tempoMap.changes.push_back({fileTime, tempo});
            }
            continue;
          }
          if (firstOfFile) return kFileDamaged;
        }
        skipBytes(in, metaLength);
      } else if (s == 0xF0 || s == 0xF7) {
        // System exclusive and escaped packets: a length and the data.
        skipBytes(in, readVariableLength(in));
      } else if (s <= 0xF3) {
        // Time code, song position and song select carry data bytes, as far
        // as they are there; the other system messages carry none.
        for (int n = s == 0xF2 ? 2 : 1; n > 0 && peekByte(in, 0) >= 0 && peekByte(in, 0) < 0x80; --n) {
          readByte(in);
        }
      }
      if (in.overrun) return kFileDamaged;
      continue;
    }

    int channelIndex = status & 0x0F;
    result = kGoOn;
    switch (status & 0xF0) {
      case 0x80:
      case 0x90: {
        uint8_t velocity = readByte(in) & 0x7F;
        if (in.overrun) return kFileDamaged;
        bool release = (status & 0xF0) == 0x80 || velocity == 0;
        result = takeNote(p, fileTime, first, velocity, release, static_cast<uint8_t>(channelIndex + 1));
        break;
      }
      case 0xB0: {
        uint8_t value = readByte(in) & 0x7F;
        if (in.overrun) return kFileDamaged;
        takeController(p, channelIndex, first, value, volumeTaken);
        break;
      }
      case 0xC0:
        takeProgram(p, channelIndex, first);
        break;
      case 0xA0:  // polyphonic pressure
      case 0xE0:  // pitch bend
        readByte(in);
        break;
      default:  // D0: channel pressure
        break;
    }
    if (in.overrun) return kFileDamaged;
    if (result != kGoOn) return result;
  }
  return p.begun ? endTrack(p) : kGoOn;
}

int readFile(LoadPass& p) {
  ByteCursor& in = p.in;
  if (!readChunkTag(in, "MThd")) return kFileNotMidi;
  uint32_t headerLength = readBigEndian32(in);
  // Each field is judged as soon as it is read: a file of another format
  // that also ends early is not loadable rather than damaged.
  uint8_t formatHigh = readByte(in);
  uint8_t formatLow = readByte(in);
  if (in.overrun) return kFileDamaged;
  // Format 2 holds independent patterns, which one song cannot play.
  if (formatHigh != 0 || formatLow > 1) return kFileNotLoadable;
  uint8_t tracksHigh = readByte(in);
  if (in.overrun) return kFileDamaged;
  if (tracksHigh != 0) return kFileNotLoadable;
  int trackCount = readByte(in);
  uint32_t division = readBigEndian16(in);
  if (in.overrun) return kFileDamaged;
  // No ticks a quarter note, or no ticks a frame.
  bool smpte = division & 0x8000;
  if (division == 0 || (smpte && (division & 0xFF) == 0)) return kFileNotLoadable;
  // A longer header is read over to its end, unless the first track follows
  // at once (the length is then wrong); a shorter one is taken as 6 bytes.
  if (headerLength > 6 && !nextIsTag(in, "MTrk")) skipBytes(in, headerLength - 6);
  if (in.overrun) return kFileDamaged;
  p.division = division;
  if (p.pass == Pass::TempoScan && smpte) return kFileLoaded;  // SMPTE time has no tempo map
  // The first track is read even when the header announces none.
  if (trackCount == 0) trackCount = 1;

  if (p.pass == Pass::Merge) {
    p.streamTrack = p.fillTrack != kNoTrack ? p.fillTrack : trackCount - 1;
    p.merged = false;
    for (int k = 0; k < kChannelCount; ++k) {
      state.channel.modulation[k] = 0;
      state.channel.sustain[k] = 0;
    }
  }
  for (int track = 0; track < trackCount; ++track) {
    int result = readTrack(p, track);
    if (result == kFileStoreFull && p.pass == Pass::Trial) p.fillTrack = track;
    if (result != kGoOn) return result;
  }
  if (p.pass == Pass::Merge) {
    // A last track without notes leaves the runs to merge here.
    if (!p.merged) {
      beginMerge(p);
      mergeRest(p);
      p.count = p.writeAt;
    }
    writeEndMarker(p.count, songEvent(p.count).time);
    setSongCount(p.count + 1);
  }
  return kFileLoaded;
}

int runPass(Pass pass, const uint8_t* bytes, size_t size) {
  LoadPass& p = loadPass;
  p.pass = pass;
  p.in = makeByteCursor(bytes, size);
  p.division = 0;
  p.count = 0;
  p.limit = state.capacity - kLoadReserve;
  p.runCount = 0;
  return readFile(p);
}

// Gathers the tempo changes of the whole file and builds the map. A flaw
// ends the gathering: the passes after it find the flaw themselves where it
// matters. A header that is refused leaves the map unbuilt; so does a file
// of more tempo changes than memory holds, or than a song could sensibly
// have, which is not loadable.
int scanTempoMap(const uint8_t* bytes, size_t size) {
  try {
    tempoMap.changes.clear();
    if (runPass(Pass::TempoScan, bytes, size) == kTooManyTempoChanges) return kFileNotLoadable;
    uint32_t division = loadPass.division;
    if (division & 0x8000) {
      buildSecondsMap(division);
    } else if (division != 0) {
      buildTempoMap(division);
    }
  } catch (const std::bad_alloc&) {
    return kFileNotLoadable;
  }
  return kGoOn;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------
int readMidiBytes(const uint8_t* bytes, size_t size) {
  loadPass.fillTrack = kNoTrack;
  try {
    scratch.resize(static_cast<size_t>(state.capacity));
  } catch (const std::bad_alloc&) {
    return kFileNotLoadable;
  }
  int result = scanTempoMap(bytes, size);
  if (result == kGoOn) result = runPass(Pass::Trial, bytes, size);
  if (result == kFileLoaded || result == kFileStoreFull) {
    result = runPass(Pass::Merge, bytes, size);
    assert(result == kFileLoaded || result == kFileStoreFull);
  }
  releaseTempoMap();
  return result;
}

namespace {

// Reads the file whole into `bytes`, and loads it.
int loadFile(const char* name, std::vector<uint8_t>& bytes) {
  std::FILE* f = fileOpenForReading(name);
  if (!f) return kFileCannotOpen;
  int result = kGoOn;
  try {
    uint8_t block[16384];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
      if (bytes.size() + got > kLargestFile) {
        result = kFileNotLoadable;
        break;
      }
      bytes.insert(bytes.end(), block, block + got);
    }
    // A file that opens but cannot be read counts as not found.
    if (result == kGoOn && std::ferror(f)) result = bytes.empty() ? kFileCannotOpen : kFileDamaged;
  } catch (const std::bad_alloc&) {
    result = kFileNotLoadable;
  }
  std::fclose(f);
  if (result != kGoOn) return result;
  return readMidiBytes(bytes.data(), bytes.size());
}

}  // namespace

int readMidiFile(const char* name) {
  std::vector<uint8_t> bytes;
  int result = loadFile(name, bytes);
  // A file the load refused, or read over anything of, is kept by the first
  // save over it.
  rememberLoadedFile(name, result == kFileCannotOpen ||
                               (result == kFileLoaded && songWouldBeSavedAs(bytes.data(), bytes.size())));
  return result;
}
