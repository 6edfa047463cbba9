// The MIDI file writer: the bytes of the fixed chunks and of each channel
// track, the delta encodings, and a save that fails part-way.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "files/midi_file.h"
#include "files/patch_names.h"
#include "files_test_support.h"

using namespace files_test;

namespace {

// Gives at most count bytes from offset from as two-digit hex separated by single spaces. The
// range stops at the end of b, so a file that is too short gives a shorter string and a failed
// comparison, not a read out of bounds.
std::string hex(const Bytes& b, size_t from = 0, size_t count = std::string::npos) {
  std::string s;
  // Room for the separating space, two digits and the terminator.
  char cell[4];
  for (size_t i = from; i < b.size() && i - from < count; ++i) {
    std::snprintf(cell, sizeof cell, "%s%02X", s.empty() ? "" : " ", b[i]);
    s += cell;
  }
  return s;
}

std::string hexOf(const std::string& text) { return hex(Bytes(text.begin(), text.end())); }

// Writes the current song to a scratch file, reads it back and deletes it. EXPECT is used because
// an ASSERT cannot stand in a function that returns a value, so a failed save is reported and the
// test goes on.
Bytes save() {
  std::string name = scratch("writer.mid");
  EXPECT_EQ(writeMidiFile(name.c_str()), 1);
  Bytes bytes = readFileBytes(name);
  std::remove(name.c_str());
  return bytes;
}

// Offsets of the 16 channel tracks' "MTrk".
std::vector<size_t> channelTracks(const Bytes& file) {
  std::vector<size_t> at;
  // The header chunk takes 14 bytes, the conductor track 74: 8 of chunk header and a body of 0x42
  // = 66.
  size_t pos = 14 + 74;
  for (int k = 0; k < 16 && pos + 8 <= file.size(); ++k) {
    at.push_back(pos);
    // Each step trusts the big-endian length stored in the chunk. The first byte is widened to
    // unsigned before its shift by 24, which could overflow an int.
    pos += 8 + ((uint32_t{file[pos + 4]} << 24) | (file[pos + 5] << 16) | (file[pos + 6] << 8) | file[pos + 7]);
  }
  // One wrong track length moves every later offset, so the walk then misses the exact end of the
  // file.
  EXPECT_EQ(pos, file.size());
  return at;
}

uint32_t trackLength(const Bytes& file, size_t at) {
  return (uint32_t{file[at + 4]} << 24) | (file[at + 5] << 16) | (file[at + 6] << 8) | file[at + 7];
}

// The event bytes of channel track k between its settings and its end.
std::string trackEvents(const Bytes& file, int k) {
  size_t at = channelTracks(file)[static_cast<size_t>(k)];
  // Byte 11 follows the 8-byte chunk header and 00 FF 03, and holds the length of the track name.
  size_t nameLength = file[at + 11];
  // The 15 setting bytes are one program change of 3 and three controllers of 4 each: volume,
  // modulation and sustain.
  size_t events = at + 12 + nameLength + 15;
  size_t end = at + 8 + trackLength(file, at) - 4;
  EXPECT_EQ(hex(file, end, 4), "00 FF 2F 00");
  return hex(file, events, end - events);
}

TEST(MidiWriter, HeaderAndConductorTrack) {
  freshStore();
  Bytes file = save();
  ASSERT_GE(file.size(), 88u);
  // 0x11 is 17 tracks, the conductor and 16 channels; 0x92 is 146 ticks a quarter note.
  EXPECT_EQ(hex(file, 0, 14), "4D 54 68 64 00 00 00 06 00 01 00 11 00 92");
  EXPECT_EQ(hex(file, 14, 12), "4D 54 72 6B 00 00 00 42 00 FF 02 2B");
  // The 43 bytes of text start at 26. The tempo after them, 0F 42 40, is 1,000,000 microseconds,
  // so one file tick is 1/146 second.
  EXPECT_EQ(hex(file, 26 + 43, 19),
            "00 FF 51 03 0F 42 40 00 FF 58 04 04 02 18 08 00 FF 2F 00");
}

TEST(MidiWriter, EmptyChannelTracksHoldNameSettingsAndEnd) {
  freshStore();
  loadPatchNamesFromText("Grand Piano\n", 12);
  state.channel.patch[0] = 1;
  state.channel.volume[0] = 100;
  state.channel.modulation[0] = 3;
  state.channel.sustain[0] = 127;
  state.channel.patch[9] = 192;
  state.channel.patch[15] = 128;
  Bytes file = save();
  std::vector<size_t> at = channelTracks(file);
  ASSERT_EQ(at.size(), 16u);
  std::string name = "SONTRIX Channel 1: 1: Grand Piano";
  // The 23 bytes besides the name are 4 before it, 15 of settings and 4 of end of track.
  EXPECT_EQ(hex(file, at[0], 8 + 4 + name.size() + 19),
            "4D 54 72 6B 00 00 00 " + hex({static_cast<uint8_t>(name.size() + 23)}) + " 00 FF 03 " +
                hex({static_cast<uint8_t>(name.size())}) + " " + hexOf(name) +
                " 00 C0 00 00 B0 07 64 00 B0 01 03 00 B0 40 7F 00 FF 2F 00");
  // Channel 10: patch 192 is program 3F; an empty name ends the track name.
  std::string drums = "SONTRIX Channel 10: 192: ";
  EXPECT_EQ(hex(file, at[9] + 11, 1 + drums.size() + 3),
            hex({static_cast<uint8_t>(drums.size())}) + " " + hexOf(drums) + " 00 C9 3F");
  std::string last = "SONTRIX Channel 16: 128: ";
  EXPECT_EQ(hex(file, at[15] + 12, last.size() + 3), hexOf(last) + " 00 CF 7F");
  loadPatchNamesFromText("", 0);
}

TEST(MidiWriter, NoteEventsWithRunningStatusAfterTimeZeroEvents) {
  freshStore();
  // Bit 7 of a note marks a release. Deltas count within one channel: on channel 2 the release at
  // 9 follows the one at 5 with delta 4, whatever channel 3 does at 7.
  setSong({{0, 60, 2}, {0, 62, 2}, {5, 60 | 0x80, 2}, {7, 70, 3}, {9, 62 | 0x80, 2}, {9, 71, 2}, {12, 0x80 | 70, 3}});
  Bytes file = save();
  // Both time-0 events and the one after them carry the status; later ones
  // rely on running status. Presses have velocity 110, releases 0.
  EXPECT_EQ(trackEvents(file, 1), "00 91 3C 6E 00 91 3E 6E 05 91 3C 00 04 3E 00 00 47 6E");
  EXPECT_EQ(trackEvents(file, 2), "07 92 46 6E 05 46 00");
  std::vector<size_t> at = channelTracks(file);
  // Body length: name, 23 fixed bytes and the 18 event bytes.
  EXPECT_EQ(file[at[1] + 7], file[at[1] + 11] + 23 + 18);
  EXPECT_EQ(trackEvents(file, 0), "");
}

TEST(MidiWriter, DeltaEncodingsAtTheirBoundaries) {
  struct Case {
    uint32_t delta;
    const char* bytes;
  };
  // Seven bits go in each byte, highest first, with bit 7 set on all but the last: 128 is 1 x 128
  // + 0, hence 81 00.
  const Case cases[] = {
      {127, "7F"},
      {128, "81 00"},
      {16383, "FF 7F"},
      {16384, "81 80 00"},
      {2097151, "FF FF 7F"},
      {2097152, "81 80 80 00"},
      {268435455, "FF FF FF 7F"},
      {268435456, "FF FF FF 7F"},  // beyond four bytes: the largest delta there is
  };
  for (const Case& c : cases) {
    freshStore();
    // The first event is at time 1, not 0, so it alone carries the status and the second is just
    // delta, note and velocity.
    setSong({{1, 60, 1}, {1 + c.delta, 61, 1}});
    Bytes file = save();
    EXPECT_EQ(trackEvents(file, 0), std::string("01 90 3C 6E ") + c.bytes + " 3D 6E") << c.delta;
    std::vector<size_t> at = channelTracks(file);
    EXPECT_EQ(at.size(), 16u) << c.delta;  // the lengths add up to the file
  }
}

TEST(MidiWriter, AnEventEarlierThanItsPredecessorIsWrittenAtTheSameTime) {
  freshStore();
  // The time to count from must stay at 100 after the event at 50. Were it set back to 50, the
  // last delta would be 70 instead of 20 (0x14) and the note would sound at 170.
  setSong({{100, 60, 1}, {50, 61, 1}, {120, 62, 1}});
  Bytes file = save();
  // The later event keeps its own time: 100, 100, 120.
  EXPECT_EQ(trackEvents(file, 0), "64 90 3C 6E 00 3D 6E 14 3E 6E");
}

TEST(MidiWriter, ChannelsOutsideOneToSixteenAreWrittenNowhere) {
  freshStore();
  // The skipped events must not use up time either: channel 16 starts with delta 3, counted from
  // the start of the song.
  setSong({{1, 60, 0}, {2, 61, 17}, {3, 62, 16}});
  Bytes file = save();
  for (int k = 0; k < 15; ++k) EXPECT_EQ(trackEvents(file, k), "") << k;
  EXPECT_EQ(trackEvents(file, 15), "03 9F 3E 6E");
}

TEST(MidiWriter, LongTrackLengthIsExact) {
  freshStore(32767);
  std::vector<Event> events;
  // A step of 200 needs a two-byte delta, so an event takes at least 4 bytes and the track about
  // 128,000, too many for a 16-bit length. The last time, 6,399,800, is still within what the
  // reader loads.
  for (int i = 0; i < 32000; ++i) events.push_back({static_cast<uint32_t>(i * 200), static_cast<uint8_t>(40 + i % 50), 5});
  setSong(events);
  Bytes file = save();
  std::vector<size_t> at = channelTracks(file);
  ASSERT_EQ(at.size(), 16u);
  EXPECT_GT(trackLength(file, at[4]), 65535u);
  freshStore(32767);
  std::string name = scratch("long.mid");
  ASSERT_TRUE(writeFileBytes(name, file));
  EXPECT_EQ(readMidiFile(name.c_str()), kFileLoaded);
  // 32000 events and the end marker.
  EXPECT_EQ(state.dataCount, 32001);
  std::remove(name.c_str());
}

TEST(MidiWriter, ReplacesAnExistingFile) {
  freshStore();
  std::string name = scratch("replace.mid");
  // The old file is longer than the new one, so old bytes left behind the song would show in the
  // size.
  ASSERT_TRUE(writeFileBytes(name, Bytes(5000, 0xAA)));
  setSong({{1, 60, 1}});
  ASSERT_EQ(writeMidiFile(name.c_str()), 1);
  Bytes file = readFileBytes(name);
  EXPECT_EQ(hex(file, 0, 4), "4D 54 68 64");
  EXPECT_LT(file.size(), 5000u);
  EXPECT_TRUE(readFileBytes(name + ".tmp").empty());
  std::remove(name.c_str());
}

TEST(MidiWriter, CannotCreateGivesZero) {
  freshStore();
  setSong({{1, 60, 1}});
  EXPECT_EQ(writeMidiFile("no_such_folder/song.mid"), 0);
}

// A disk that fills up part-way: the file size limit makes the writes fail
// after 1000 bytes. The save fails and the old file is still there, whole.
TEST(MidiWriter, FailedWriteKeepsTheOldFileWhole) {
  freshStore();
  std::string name = scratch("full_disk.mid");
  Bytes old(800, 0x55);
  ASSERT_TRUE(writeFileBytes(name, old));
  std::vector<Event> events;
  // With at least 3 bytes an event, 600 events need over 1800 bytes, well past the limit of 1000.
  for (int i = 0; i < 600; ++i) events.push_back({static_cast<uint32_t>(i), 60, 1});
  setSong(events);

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // Only the soft limit is lowered, since a process may raise that again up to the hard limit
  // without privileges.
  small.rlim_cur = 1000;
  // By default SIGXFSZ ends the process. When it is ignored, the write over the limit returns an
  // error the writer can handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = writeMidiFile(name.c_str());
  // The limit is lifted before the signal handler returns and before any check runs, so a failure
  // message or a later test is not cut off by it.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, 0);
  // The old contents must survive byte for byte, which rules out writing over the file in place.
  EXPECT_EQ(readFileBytes(name), old);
  EXPECT_TRUE(readFileBytes(name + ".tmp").empty());
  std::remove(name.c_str());
}

}  // namespace
