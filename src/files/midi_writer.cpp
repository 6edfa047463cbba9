// The Standard MIDI File writer: format 1, a conductor track and one track per
// channel, sixteen in all, whether a channel holds events or not.
//
// The whole file is built in a fixed image in memory first, so every track's
// length is simply the bytes it took. The machine then puts the image in
// place of the file (fileReplaceContents), which a failed save leaves whole.
// A file the song was loaded from but does not hold whole is kept beside it
// first (original_copy.h).

#include <cstdio>
#include <cstring>

#include "core/program_state.h"
#include "files/midi_file.h"
#include "files/original_copy.h"
#include "files/patch_names.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "sequencer/event_store.h"
#include "sequencer/velocity.h"

namespace {

constexpr uint16_t kDivision = kFileTicksPerSecond;  // ticks per quarter note
constexpr uint32_t kTempo = 1000000;  // microseconds per quarter note: one a second
constexpr char kConductorText[] = "Recorded with SONTRIX, a keyboard sequencer";
constexpr int kConductorTextLength = sizeof kConductorText - 1;
static_assert(kConductorTextLength == 43, "the conductor track is 74 bytes");
// The largest delta a four-byte quantity holds; a store never spans this
// much (about 512 hours), but the file must stay readable if it did.
constexpr uint32_t kLargestDelta = 0x0FFFFFFF;

constexpr int kTrackNameSize = 64;  // the longest name is 46 characters
constexpr size_t kHeaderBytes = 14;
constexpr size_t kConductorBytes = 8 + 23 + kConductorTextLength;
constexpr size_t kChannelTrackBytes = 8 + 23 + kTrackNameSize;
constexpr size_t kMostEventBytes = 4 + 1 + 2;  // delta, status, note and velocity
constexpr size_t kLargestFile =
    kHeaderBytes + kConductorBytes + kChannelCount * kChannelTrackBytes + kMaxCapacity * kMostEventBytes;

struct FileImage {
  uint8_t bytes[kLargestFile];
  size_t size;
};

FileImage image;

// The events of each channel, in song order: the first index, and for each
// event the next of its channel (-1 ends), so that each track is written in
// one walk over its own events.
struct ChannelChains {
  int32_t first[kChannelCount];
  int32_t next[kMaxCapacity];
};

ChannelChains chains;

void buildChains() {
  for (int32_t& f : chains.first) f = -1;
  int32_t eventCount = state.dataCount - 1;  // the end marker is not written
  if (eventCount > kMaxCapacity) eventCount = kMaxCapacity;
  for (int32_t i = eventCount - 1; i >= 0; --i) {
    int channel = songEvent(i).channel;
    if (channel < 1 || channel > kChannelCount) continue;  // belongs to no track
    chains.next[i] = chains.first[channel - 1];
    chains.first[channel - 1] = i;
  }
}

void put(uint8_t b) { image.bytes[image.size++] = b; }

void putBytes(const void* data, size_t count) {
  std::memcpy(image.bytes + image.size, data, count);
  image.size += count;
}

void put32(uint32_t v) {
  put(static_cast<uint8_t>(v >> 24));
  put(static_cast<uint8_t>(v >> 16));
  put(static_cast<uint8_t>(v >> 8));
  put(static_cast<uint8_t>(v));
}

void putVariableLength(uint32_t v) {
  if (v > kLargestDelta) v = kLargestDelta;
  if (v >= 1u << 21) put(static_cast<uint8_t>(0x80 | (v >> 21)));
  if (v >= 1u << 14) put(static_cast<uint8_t>(0x80 | ((v >> 14) & 0x7F)));
  if (v >= 1u << 7) put(static_cast<uint8_t>(0x80 | ((v >> 7) & 0x7F)));
  put(static_cast<uint8_t>(v & 0x7F));
}

void putHeader() {
  putBytes("MThd", 4);
  put32(6);
  const uint8_t rest[] = {0x00, 0x01, 0x00, 0x11, kDivision >> 8, kDivision & 0xFF};
  putBytes(rest, sizeof rest);
}

void putConductorTrack() {
  putBytes("MTrk", 4);
  put32(kConductorTextLength + 23);
  const uint8_t text[] = {0x00, 0xFF, 0x02, kConductorTextLength};
  putBytes(text, sizeof text);
  putBytes(kConductorText, kConductorTextLength);
  const uint8_t rest[] = {
      0x00, 0xFF, 0x51, 0x03, kTempo >> 16, (kTempo >> 8) & 0xFF, kTempo & 0xFF,  // tempo
      0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,                              // 4/4
      0x00, 0xFF, 0x2F, 0x00,                                                      // end of track
  };
  putBytes(rest, sizeof rest);
}

// The patch a channel's track is written with, held within the channel's
// range so that the program byte and the name always agree with it.
int writtenPatch(int channelIndex) {
  int patch = state.channel.patch[channelIndex];
  int lowest = channelIndex == kDrumChannel - 1 ? 129 : 1;
  int highest = lowest + (channelIndex == kDrumChannel - 1 ? 63 : 127);
  return patch < lowest ? lowest : patch > highest ? highest : patch;
}

void putChannelTrack(int k) {
  int patch = writtenPatch(k);
  char name[kTrackNameSize];
  int nameLength = std::snprintf(name, sizeof name, "SONTRIX Channel %d: %d: %s", k + 1, patch, patchName(patch));
  if (nameLength < 0) nameLength = 0;
  if (nameLength > kTrackNameSize - 1) nameLength = kTrackNameSize - 1;

  putBytes("MTrk", 4);
  size_t lengthAt = image.size;
  put32(0);  // filled in below
  size_t bodyStart = image.size;

  const uint8_t nameEvent[] = {0x00, 0xFF, 0x03, static_cast<uint8_t>(nameLength)};
  putBytes(nameEvent, sizeof nameEvent);
  putBytes(name, static_cast<size_t>(nameLength));
  const uint8_t controlStatus = static_cast<uint8_t>(0xB0 + k);
  const uint8_t settings[] = {
      static_cast<uint8_t>(0xC0 + k), static_cast<uint8_t>(patch - (patch > 128 ? 129 : 1)),
      0x00, controlStatus, kControllerVolume, static_cast<uint8_t>(state.channel.volume[k] & 0x7F),
      0x00, controlStatus, kControllerModulation, static_cast<uint8_t>(state.channel.modulation[k] & 0x7F),
      0x00, controlStatus, kControllerSustain, static_cast<uint8_t>(state.channel.sustain[k] & 0x7F),
  };
  put(0x00);
  putBytes(settings, sizeof settings);

  const uint8_t noteOn = static_cast<uint8_t>(0x90 + k);
  uint32_t prev = 0;
  for (int32_t i = chains.first[k]; i >= 0; i = chains.next[i]) {
    const SongEvent& event = songEvent(i);
    uint32_t time = event.time;
    // An event earlier than its predecessor is written at the same time, never
    // with a wrapped delta, and the later events keep their own times.
    putVariableLength(time > prev ? time - prev : 0);
    // The status goes again after an event at time 0, as it always has in
    // these files; every other event relies on running status.
    if (prev == 0) put(noteOn);
    if (time > prev) prev = time;
    uint8_t noteByte = event.note;
    put(noteByte & 0x7F);
    put(noteByte & kReleaseBit ? 0 : savedVelocity(event));
  }
  const uint8_t endOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
  putBytes(endOfTrack, sizeof endOfTrack);

  uint32_t bodyLength = static_cast<uint32_t>(image.size - bodyStart);
  image.bytes[lengthAt + 0] = static_cast<uint8_t>(bodyLength >> 24);
  image.bytes[lengthAt + 1] = static_cast<uint8_t>(bodyLength >> 16);
  image.bytes[lengthAt + 2] = static_cast<uint8_t>(bodyLength >> 8);
  image.bytes[lengthAt + 3] = static_cast<uint8_t>(bodyLength);
}

void buildImage() {
  buildChains();
  image.size = 0;
  putHeader();
  putConductorTrack();
  for (int k = 0; k < kChannelCount; ++k) putChannelTrack(k);
}

uint32_t bigEndian32(const uint8_t* b) {
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// The channel track at `at` of `bytes`: where the events after its name
// begin and where the track ends. False when it is no channel track that
// begins with a name as the writer puts it.
bool splitChannelTrack(const uint8_t* bytes, size_t size, size_t at, size_t& afterName, size_t& end) {
  if (size - at < 12 || std::memcmp(bytes + at, "MTrk", 4) != 0) return false;
  size_t length = bigEndian32(bytes + at + 4);
  const uint8_t* body = bytes + at + 8;
  if (length > size - at - 8 || length < 4 || body[0] != 0x00 || body[1] != 0xFF || body[2] != 0x03 ||
      body[3] >= 0x80 || body[3] > length - 4)
    return false;
  afterName = at + 12 + body[3];
  end = at + 8 + length;
  return true;
}

}  // namespace

int writeMidiFile(const char* name) {
  if (!keepLoadedFileBeforeSave(name)) return 0;
  buildImage();
  return fileReplaceContents(name, image.bytes, image.size) ? 1 : 0;
}

bool songWouldBeSavedAs(const uint8_t* bytes, size_t size) {
  image.size = 0;
  putHeader();
  putConductorTrack();
  if (size < image.size || std::memcmp(bytes, image.bytes, image.size) != 0) return false;
  buildChains();
  size_t at = image.size;
  for (int k = 0; k < kChannelCount; ++k) {
    size_t imageAt = image.size;
    putChannelTrack(k);
    size_t imageRest, imageEnd, rest, end;
    if (!splitChannelTrack(image.bytes, image.size, imageAt, imageRest, imageEnd) ||
        !splitChannelTrack(bytes, size, at, rest, end) || end - rest != imageEnd - imageRest ||
        std::memcmp(bytes + rest, image.bytes + imageRest, end - rest) != 0)
      return false;
    at = end;
  }
  return at == size;
}
