// The Standard MIDI File reader: format 1, every track merged into the one
// time-ordered list of key events, times converted to the program's ticks,
// and the channel settings taken from the controllers and program changes.
//
// A load parses the bytes twice. The trial pass changes nothing: it finds out
// how the load will end. Only when that is "loaded" or "store full" does the
// second pass merge the tracks into the store and take the settings, so a
// file found damaged or unloadable in any of its tracks leaves the song and
// its channel settings exactly as they were. Both passes run the same code;
// the trial pass knows the times of the notes it has seen (kept in the backup
// copy, the load's scratch space), so it stops where the merging pass will
// find the store full, and a flaw beyond that point is never looked at by
// either.
//
// [SECTION] Limits
// [SECTION] Working state of a pass
// [SECTION] Storing note events
// [SECTION] Tracks
// [SECTION] Entry points

#include <cassert>
#include <cstdio>
#include <new>
#include <vector>

#include "core/program_state.h"
#include "files/byte_cursor.h"
#include "files/midi_file.h"
#include "platform/platform.h"
#include "sequencer/event_store.h"

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Limits
// ---------------------------------------------------------------------------
// Store times beyond this make the play arithmetic (time x speed) leave 32
// bits: such a file is not loadable.
constexpr double kLatestStoreTime = 21474836.0;
// Microseconds per quarter note when the first track gives no tempo.
constexpr uint32_t kDefaultTempo = 500000;
constexpr size_t kLargestFile = size_t{64} << 20;
constexpr int kMostTracks = 256;  // the track count is one byte
// The merge stops once the write index passes capacity - this.
constexpr int kLoadReserve = 30;
constexpr uint8_t kNoteZeroStoredAs = 12;  // the note byte 0 is the end marker

// ---------------------------------------------------------------------------
// [SECTION] Working state of a pass
// ---------------------------------------------------------------------------
enum class Pass { Trial, Merge };

// Ends a pass early with a result code; kFileLoaded means "go on".
constexpr int kGoOn = kFileLoaded;

struct LoadPass {
  Pass pass;
  ByteCursor in;
  double ticksPerFileTick;  // Q: store ticks per file tick
  int32_t count;            // events merged so far
  int32_t limit;            // capacity - 30: a write index above it fills the store

  // Merge pass, per track: the old list (in the backup copy) and the new.
  int32_t oldCount;  // events of the earlier tracks, copied to the backup copy
  int32_t oldNext;   // next old event to move (j)
  int32_t writeAt;   // next write index in the working copy (k)

  // Trial pass: the note times of each earlier track, each a sorted run in
  // backupTimes, and how far each run lies at or before the current time.
  int32_t runBegin[kMostTracks];
  int32_t runEnd[kMostTracks];
  int32_t runNext[kMostTracks];
  int32_t runCount;
  int32_t oldAtOrBefore;  // old events at or before the current time
  int32_t newCount;       // notes of the current track so far
};

LoadPass loadPass;  // static: the pass is about 3 KB

// ---------------------------------------------------------------------------
// [SECTION] Storing note events
// ---------------------------------------------------------------------------
// The write index has reached its limit: end the song there.
int fillStore(LoadPass& p) {
  writeEndMarker(p.writeAt, store.times[p.writeAt]);
  state.dataCount = static_cast<int16_t>(p.writeAt + 1);
  return kFileStoreFull;
}

int moveOldEvent(LoadPass& p) {
  int32_t j = p.oldNext++;
  int32_t k = p.writeAt++;
  store.times[k] = store.backupTimes[j];
  store.notes[k] = store.backupNotes[j];
  store.channels[k] = store.backupChannels[j];
  return p.writeAt > p.limit ? fillStore(p) : kGoOn;
}

int mergeNote(LoadPass& p, uint32_t time, uint8_t noteByte, uint8_t channel) {
  // At equal times the earlier tracks' events come first.
  while (p.oldNext < p.oldCount && store.backupTimes[p.oldNext] <= time) {
    if (moveOldEvent(p) != kGoOn) return kFileStoreFull;
  }
  int32_t k = p.writeAt++;
  store.times[k] = time;
  store.notes[k] = noteByte;
  store.channels[k] = channel;
  return p.writeAt > p.limit ? fillStore(p) : kGoOn;
}

// The trial pass counts where the merge pass would write this note: after
// every old event at or before its time and every earlier note of its track.
int countNote(LoadPass& p, uint32_t time) {
  for (int32_t r = 0; r < p.runCount; ++r) {
    while (p.runNext[r] < p.runEnd[r] && store.backupTimes[p.runNext[r]] <= time) {
      ++p.runNext[r];
      ++p.oldAtOrBefore;
    }
  }
  int32_t slot = p.count + p.newCount;
  // Past the capacity this track fills the store anyway, so no later track
  // needs its times.
  if (slot < state.capacity) store.backupTimes[slot] = time;
  ++p.newCount;
  return p.oldAtOrBefore + p.newCount > p.limit ? kFileStoreFull : kGoOn;
}

int takeNote(LoadPass& p, uint64_t fileTime, uint8_t note, bool release, uint8_t channel) {
  double storeTime = static_cast<double>(fileTime) * p.ticksPerFileTick;
  // The time is truncated: a fraction above the last tick still loads.
  if (storeTime >= kLatestStoreTime + 1.0) return kFileNotLoadable;
  uint32_t time = static_cast<uint32_t>(storeTime);
  if (p.pass == Pass::Trial) return countNote(p, time);
  uint8_t noteByte = note == 0 ? kNoteZeroStoredAs : note;
  if (release) noteByte |= kReleaseBit;
  return mergeNote(p, time, noteByte, channel);
}

void takeController(const LoadPass& p, int channelIndex, int controller, int value,
                    bool& volumeTaken) {
  if (p.pass == Pass::Trial) return;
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
  if (p.pass == Pass::Trial) return;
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
// The first track: meta events only. Takes the first tempo.
int readConductorTrack(LoadPass& p, uint32_t& tempo) {
  ByteCursor& in = p.in;
  if (!readChunkTag(in, "MTrk")) return kFileDamaged;
  skipBytes(in, 4);  // its length: the track is read to its end-of-track event
  tempo = kDefaultTempo;
  bool tempoTaken = false;
  for (;;) {
    readVariableLength(in);
    uint8_t status = readByte(in);
    if (in.overrun) return kFileDamaged;
    if (status != 0xFF) return kFileNotLoadable;
    uint8_t type = readByte(in);
    uint32_t length = readVariableLength(in);
    if (in.overrun) return kFileDamaged;
    if (type == 0x2F) {
      if (length != 0) return kFileDamaged;
      break;
    }
    if (type == 0x51 && !tempoTaken) {
      if (length != 3) return kFileDamaged;
      tempo = readBigEndian24(in);
      tempoTaken = true;
    } else {
      skipBytes(in, length);
    }
    if (in.overrun) return kFileDamaged;
  }
  return kGoOn;
}

// Starts the merge of one track: the events merged so far become the old list.
void beginTrack(LoadPass& p) {
  if (p.pass == Pass::Merge) {
    for (int32_t i = 0; i < p.count; ++i) {
      store.backupTimes[i] = store.times[i];
      store.backupNotes[i] = store.notes[i];
      store.backupChannels[i] = store.channels[i];
    }
    p.oldCount = p.count;
    p.oldNext = 0;
    p.writeAt = 0;
  } else {
    for (int32_t r = 0; r < p.runCount; ++r) p.runNext[r] = p.runBegin[r];
    p.oldAtOrBefore = 0;
    p.newCount = 0;
  }
}

int endTrack(LoadPass& p) {
  if (p.pass == Pass::Merge) {
    while (p.oldNext < p.oldCount) {
      if (moveOldEvent(p) != kGoOn) return kFileStoreFull;
    }
    p.count = p.writeAt;
  } else {
    if (p.count + p.newCount > p.limit) return kFileStoreFull;
    p.runBegin[p.runCount] = p.count;
    p.runEnd[p.runCount] = p.count + p.newCount;
    ++p.runCount;
    p.count += p.newCount;
  }
  return kGoOn;
}

int readChannelTrack(LoadPass& p) {
  ByteCursor& in = p.in;
  if (!readChunkTag(in, "MTrk")) return kFileDamaged;
  uint32_t length = readBigEndian32(in);
  if (in.overrun) return kFileDamaged;
  // The end may lie beyond the file: the reads then run out (damaged). When
  // an event runs over it, only the end-of-track event ends the track.
  size_t end = in.pos + length;

  // Leading meta events (the track name, an end of track) are read over.
  while (in.pos != end && peekByte(in, 0) == 0x00 && peekByte(in, 1) == 0xFF) {
    skipBytes(in, 3);
    skipBytes(in, readVariableLength(in));
    if (in.overrun) return kFileDamaged;
  }
  if (in.pos == end) return kGoOn;

  beginTrack(p);
  uint64_t fileTime = 0;
  uint8_t running = 0;  // status of the last channel message, 0 = none yet
  bool volumeTaken = false;
  while (in.pos != end) {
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
        if (type == 0x2F) {
          if (metaLength != 0) return kFileNotLoadable;
          break;
        }
        skipBytes(in, metaLength);
      } else if (s == 0xF0 || s == 0xF7) {
        // System exclusive and escaped packets: a length and the data.
        skipBytes(in, readVariableLength(in));
      }
      // F1..FE but FF carry nothing in a file.
      if (in.overrun) return kFileDamaged;
      continue;
    }

    int channelIndex = status & 0x0F;
    int result = kGoOn;
    switch (status & 0xF0) {
      case 0x80:
      case 0x90: {
        uint8_t velocity = readByte(in) & 0x7F;
        if (in.overrun) return kFileDamaged;
        bool release = (status & 0xF0) == 0x80 || velocity == 0;
        result = takeNote(p, fileTime, first, release, static_cast<uint8_t>(channelIndex + 1));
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
  return endTrack(p);
}

int readFile(LoadPass& p) {
  ByteCursor& in = p.in;
  if (!readChunkTag(in, "MThd")) return kFileNotMidi;
  skipBytes(in, 4);  // header length: the header is taken to be 6 bytes
  // Each field is judged as soon as it is read: a file of another format
  // that also ends early is not loadable rather than damaged.
  uint8_t formatHigh = readByte(in);
  uint8_t formatLow = readByte(in);
  if (in.overrun) return kFileDamaged;
  if (formatHigh != 0 || formatLow != 1) return kFileNotLoadable;
  uint8_t tracksHigh = readByte(in);
  if (in.overrun) return kFileDamaged;
  if (tracksHigh != 0) return kFileNotLoadable;
  int trackCount = readByte(in);
  uint32_t division = readBigEndian16(in);
  if (in.overrun) return kFileDamaged;
  if (division == 0) return kFileNotLoadable;

  uint32_t tempo;
  int result = readConductorTrack(p, tempo);
  if (result != kGoOn) return result;
  p.ticksPerFileTick = tempo * static_cast<double>(kFileTicksPerSecond) / 1000000.0 / division;

  if (p.pass == Pass::Merge) {
    for (int k = 0; k < kChannelCount; ++k) {
      state.channel.modulation[k] = 0;
      state.channel.sustain[k] = 0;
    }
  }
  for (int track = 1; track < trackCount; ++track) {
    result = readChannelTrack(p);
    if (result != kGoOn) return result;
  }
  if (p.pass == Pass::Merge) {
    writeEndMarker(p.count, store.times[p.count]);
    state.dataCount = static_cast<int16_t>(p.count + 1);
  }
  return kFileLoaded;
}

int runPass(Pass pass, const uint8_t* bytes, size_t size) {
  LoadPass& p = loadPass;
  p.pass = pass;
  p.in = makeByteCursor(bytes, size);
  p.ticksPerFileTick = 0;
  p.count = 0;
  p.limit = state.capacity - kLoadReserve;
  p.runCount = 0;
  return readFile(p);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------
int readMidiBytes(const uint8_t* bytes, size_t size) {
  int result = runPass(Pass::Trial, bytes, size);
  if (result != kFileLoaded && result != kFileStoreFull) return result;
  result = runPass(Pass::Merge, bytes, size);
  assert(result == kFileLoaded || result == kFileStoreFull);
  return result;
}

int readMidiFile(const char* name) {
  std::FILE* f = fileOpenForReading(name);
  if (!f) return kFileCannotOpen;
  std::vector<uint8_t> bytes;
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
