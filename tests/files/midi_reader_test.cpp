// The MIDI file reader: result codes, time conversion, merging, settings, and
// the guards against damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/midi_file.h"
#include "files_test_support.h"

using namespace files_test;

namespace {

int load(const Bytes& bytes) { return readMidiBytes(bytes.data(), bytes.size()); }

Bytes noteOn(uint32_t delta, int channel, int note, int velocity) {
  Bytes b = vlq(delta);
  append(b, {static_cast<uint8_t>(0x90 + channel - 1), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) append(b, p);
  return b;
}

// A song and settings to compare against after a refused load.
void setOldSong() {
  setSong({{5, 60, 1}, {9, 60 | 0x80, 1}, {12, 40, 4}});
  state.channel.patch[2] = 33;
  state.channel.volume[2] = 77;
  state.channel.modulation[2] = 5;
  state.channel.sustain[2] = 127;
}

TEST(MidiReader, ResultCodeOfEachFixture) {
  struct Case {
    const char* file;
    int code;
    const char* song;  // on a load; a refused file leaves the old song
  };
  const Case cases[] = {
      {"midi_loads.mid", kFileLoaded, "0 60 1\n16 -60 1\n"},
      {"midi_does_not_exist.mid", kFileCannotOpen, nullptr},
      {"midi_not_midi.mid", kFileNotMidi, nullptr},
      {"midi_format0.mid", kFileLoaded, "0 60 1\n8 -60 1\n"},  // no tempo: 500000
      {"midi_format2.mid", kFileNotLoadable, nullptr},
      {"midi_track_tag.mid", kFileDamaged, nullptr},
      {"midi_first_track_note.mid", kFileLoaded, "0 60 1\n0 60 1\n8 -60 1\n"},
      {"midi_tempo_length.mid", kFileDamaged, nullptr},
      {"midi_division_zero.mid", kFileNotLoadable, nullptr},
      {"midi_truncated.mid", kFileDamaged, nullptr},
      {"midi_end_of_track_length.mid", kFileNotLoadable, nullptr},
      {"midi_too_late.mid", kFileNotLoadable, nullptr},
  };
  for (const Case& c : cases) {
    freshStore();
    setOldSong();
    std::string before = songText();
    EXPECT_EQ(readMidiFile(testData(c.file).c_str()), c.code) << c.file;
    if (c.code == kFileLoaded) {
      EXPECT_EQ(songText(), c.song) << c.file;
    } else {
      EXPECT_EQ(songText(), before) << c.file;
      EXPECT_EQ(state.channel.modulation[2], 5) << c.file;
    }
  }
}

// A song file ends up to 64 MB; the bytes after its last track are read over.
// One byte more and it is not loadable, before any of it is looked at.
TEST(MidiReader, FilesOverSixtyFourMegabytesAreNotLoadable) {
  const Bytes song = smf({noteOn(3, 1, 60, 100)});
  const struct {
    off_t size;
    int code;
  } cases[] = {{off_t{64} << 20, kFileLoaded}, {(off_t{64} << 20) + 1, kFileNotLoadable}};
  for (const auto& c : cases) {
    freshStore();
    setOldSong();
    std::string before = songText();
    std::string name = scratch("large.mid");
    ASSERT_TRUE(writeFileBytes(name, song));
    ASSERT_EQ(truncate(name.c_str(), c.size), 0);  // the rest reads as zeros
    EXPECT_EQ(readMidiFile(name.c_str()), c.code) << c.size;
    EXPECT_EQ(songText(), c.code == kFileLoaded ? "3 60 1\n" : before) << c.size;
    std::remove(name.c_str());
  }
}

TEST(MidiReader, StoreFullCode) {
  // capacity 20000, one channel track of 30000 notes: the first 19971 load.
  freshStore(20000);
  Bytes body;
  for (int i = 0; i < 30000; ++i) append(body, noteOn(1, 2, 40 + i % 40, i % 2 ? 0 : 90));
  ASSERT_EQ(load(smf({body})), kFileStoreFull);
  EXPECT_EQ(state.dataCount, 19972);
  EXPECT_EQ(songEvent(19971).note, kEndMarker);
  EXPECT_EQ(songEvent(19970).time, 19971u);
  EXPECT_EQ(songEvent(19970).channel, 2);
}

TEST(MidiReader, TempoConvertsFileTicksToStoreTicks) {
  struct Case {
    uint32_t tempo;  // 0: no tempo event
    int division;
    uint32_t fileTime;
    uint32_t storeTime;
  };
  const Case cases[] = {
      {1000000, 146, 12345, 12345},  // the writer's own files load unchanged
      {500000, 146, 101, 50},        // Q = 0.5, truncated
      {0, 146, 101, 50},             // no tempo: 500000
      {500000, 96, 96, 73},          // one quarter note at 120 a minute: half a second
  };
  for (const Case& c : cases) {
    freshStore();
    ASSERT_EQ(load(smf({noteOn(c.fileTime, 1, 60, 100)}, c.division, c.tempo)), kFileLoaded);
    EXPECT_EQ(songEvent(0).time, c.storeTime) << c.tempo << " " << c.division;
  }
}

// Each track body gets its end of track.
Bytes midiFile(int format, int division, const std::vector<Bytes>& bodies) {
  Bytes b = header(format, static_cast<int>(bodies.size()), division);
  for (const Bytes& body : bodies) append(b, track(concat({body, kEndOfTrack})));
  return b;
}

Bytes tempoAt(uint32_t delta, uint32_t microseconds) {
  Bytes b = vlq(delta);
  Bytes event = tempoEvent(microseconds);
  b.insert(b.end(), event.begin() + 1, event.end());
  return b;
}

Bytes chunk(const char* type, const Bytes& body, uint32_t length) {
  Bytes b(type, type + 4);
  append(b, be32(length));
  append(b, body);
  return b;
}

// Files of every shape the standard allows, and the damaged ones around them.
TEST(MidiReader, FilesOfEveryShapeLoadOnTheirTempoMap) {
  const Bytes notes = concat({noteOn(0, 1, 60, 100), noteOn(146, 1, 60, 0)});
  const Bytes conductorBody = concat({tempoEvent(1000000), kEndOfTrack});
  const Bytes notesBody = concat({notes, kEndOfTrack});
  const char* const notesSong = "0 60 1\n146 -60 1\n";
  const Bytes after = {0x00, 0x91, 70, 100};  // a note that must not be read
  Bytes longHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 10, 0, 1, 0, 2, 0, 146, 0xAA, 0xBB, 0xCC, 0xDD};
  struct Case {
    const char* what;
    Bytes file;
    int code;
    const char* song;  // nullptr: refused, the old song stays
  };
  const Case cases[] = {
      {"format 0 with two channels",
       midiFile(0, 96, {concat({noteOn(0, 1, 60, 100), noteOn(0, 2, 64, 100), noteOn(96, 1, 60, 0),
                                noteOn(0, 2, 64, 0)})}),
       kFileLoaded, "0 60 1\n0 64 2\n73 -60 1\n73 -64 2\n"},
      {"format 1 with notes and a program change in the first track",
       midiFile(1, 146, {concat({tempoEvent(1000000), Bytes{0x00, 0xC0, 5}, noteOn(10, 1, 61, 100)}),
                         concat({noteOn(5, 2, 70, 100), noteOn(5, 1, 62, 100)})}),
       kFileLoaded, "5 70 2\n10 61 1\n10 62 1\n"},
      {"a tempo change in the middle",
       midiFile(1, 146, {concat({tempoEvent(1000000), tempoAt(146, 500000)}),
                         concat({noteOn(100, 1, 60, 100), noteOn(46, 1, 61, 100), noteOn(146, 1, 62, 100),
                                 noteOn(8, 1, 63, 100)})}),
       kFileLoaded, "100 60 1\n146 61 1\n219 62 1\n223 63 1\n"},
      {"tempo events in a later track",
       midiFile(1, 146, {Bytes{}, concat({noteOn(146, 1, 60, 100), noteOn(146, 1, 61, 100)}),
                         concat({tempoEvent(1000000), tempoAt(146, 2000000)})}),
       kFileLoaded, "146 60 1\n438 61 1\n"},
      {"a header of length 10",
       concat({longHeader, track(conductorBody), track(notesBody)}), kFileLoaded, notesSong},
      {"an unknown chunk between the tracks",
       concat({header(1, 2, 146), track(conductorBody), chunk("XFIR", {'M', 'T', 'r', 'k', 0, 0, 0, 0}, 8),
               track(notesBody)}),
       kFileLoaded, notesSong},
      {"bytes after the end of track",
       concat({header(1, 2, 146), track(concat({conductorBody, after})), track(concat({notesBody, after}))}),
       kFileLoaded, notesSong},
      {"a track length of 0, the track read to its end of track",
       concat({header(1, 3, 146), track(conductorBody), chunk("MTrk", notesBody, 0),
               track(concat({noteOn(1, 2, 50, 100), kEndOfTrack}))}),
       kFileLoaded, "0 60 1\n1 50 2\n146 -60 1\n"},
      {"an empty track of length 0",
       concat({header(1, 3, 146), track(conductorBody), chunk("MTrk", {}, 0), track(notesBody)}), kFileLoaded,
       notesSong},
      {"a first track whose length is wrong, read to its end of track as always",
       concat({header(1, 2, 146), chunk("MTrk", conductorBody, 7), track(notesBody)}), kFileLoaded, notesSong},
      {"SMPTE 25 frames a second x 40 ticks a frame",
       midiFile(0, 0xE728, {concat({tempoEvent(2000000), noteOn(500, 1, 60, 100), noteOn(500, 1, 60, 0)})}),
       kFileLoaded, "73 60 1\n146 -60 1\n"},
      {"SMPTE 30 drop-frame x 100",
       midiFile(0, 0xE364, {concat({noteOn(2997, 1, 60, 100), noteOn(2997, 1, 60, 0)})}), kFileLoaded,
       "146 60 1\n292 -60 1\n"},
      {"SMPTE with no ticks a frame", midiFile(0, 0xE700, {notes}), kFileNotLoadable, nullptr},
      {"fewer tracks than the header says",
       concat({header(1, 3, 146), track(conductorBody), track(notesBody)}), kFileDamaged, nullptr},
      {"an unknown chunk that runs past the end",
       concat({header(1, 2, 146), track(conductorBody), chunk("XFIR", {1, 2}, 9)}), kFileDamaged, nullptr},
      {"format 2", midiFile(2, 146, {conductorBody, notes}), kFileNotLoadable, nullptr},
  };
  for (const Case& c : cases) {
    freshStore();
    setOldSong();
    std::string before = songText();
    ChannelSettings settings = state.channel;
    EXPECT_EQ(load(c.file), c.code) << c.what;
    if (c.song) {
      EXPECT_EQ(songText(), c.song) << c.what;
    } else {
      EXPECT_EQ(songText(), before) << c.what;
      EXPECT_EQ(std::memcmp(&settings, &state.channel, sizeof settings), 0) << c.what;
    }
  }
}

TEST(MidiReader, ProgramsAndControllersOfAFormatZeroTrack) {
  freshStore();
  Bytes body = {0x00, 0xC0, 20, 0x00, 0xC9, 3, 0x00, 0xB1, 7, 90, 0x00, 0xB1, 7, 60, 0x00, 0xB0, 64, 127};
  append(body, noteOn(0, 1, 60, 100));
  ASSERT_EQ(load(midiFile(0, 146, {body})), kFileLoaded);
  EXPECT_EQ(state.channel.patch[0], 21);
  EXPECT_EQ(state.channel.patch[9], 132);
  EXPECT_EQ(state.channel.volume[1], 90);  // the track's first volume sets, a lower one does not
  EXPECT_EQ(state.channel.sustain[0], 127);
}

// The tempo alternates between 999,999 and 1,000,001 microseconds a quarter
// note, one quarter note each: every second change falls on a whole number of
// seconds, which no accumulated rounding may miss.
TEST(MidiReader, LongTempoMapsDoNotDrift) {
  freshStore(20000);
  Bytes conductorTrack;
  Bytes notesTrack;
  for (int quarter = 0; quarter < 6000; ++quarter) {
    append(conductorTrack, tempoAt(quarter == 0 ? 0 : 146, quarter % 2 ? 1000001 : 999999));
    if (quarter % 2 == 0) append(notesTrack, noteOn(quarter == 0 ? 0 : 292, 1, 60, quarter % 4 ? 0 : 100));
  }
  ASSERT_EQ(load(midiFile(1, 146, {conductorTrack, notesTrack})), kFileLoaded);
  ASSERT_EQ(state.dataCount, 3001);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(songEvent(i).time, 292u * i) << i;
}

TEST(MidiReader, SeveralTempoEventsAtOneTimeTheLastHolds) {
  freshStore();
  Bytes first = concat({tempoEvent(250000), tempoEvent(500000), noteOn(146, 1, 60, 100)});
  Bytes second = concat({tempoEvent(1000000), noteOn(146, 2, 61, 100)});
  ASSERT_EQ(load(midiFile(1, 146, {first, second})), kFileLoaded);
  EXPECT_EQ(songText(), "146 60 1\n146 61 2\n");
}

TEST(MidiReader, MergesTracksInTimeOrderEarlierTracksFirstAtEqualTimes) {
  freshStore();
  Bytes first = concat({noteOn(0, 1, 60, 100), noteOn(10, 1, 61, 100), noteOn(0, 1, 62, 100)});
  Bytes second = concat({noteOn(10, 2, 70, 100), noteOn(0, 2, 71, 100), noteOn(5, 2, 72, 100)});
  Bytes third = concat({noteOn(0, 3, 80, 100), noteOn(15, 3, 81, 100)});
  ASSERT_EQ(load(smf({first, second, third})), kFileLoaded);
  EXPECT_EQ(songText(),
            "0 60 1\n0 80 3\n10 61 1\n10 62 1\n10 70 2\n10 71 2\n15 72 2\n15 81 3\n");
  EXPECT_EQ(state.dataCount, 9);
  EXPECT_EQ(songEvent(8).note, kEndMarker);
}

// Files of up to 40 tracks with many equal times, into stores that fill in
// the first, a middle or the last track, or not at all: the song is the
// tracks up to the one that fills, sorted by time with earlier tracks first
// at equal times (a stable sort), cut after capacity - 29 events.
TEST(MidiReader, MergeIsAStableSortOfTheTracksUpToTheOneThatFills) {
  struct Note {
    uint32_t time;
    int note;
    int channel;
  };
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int round = 0; round < 60; ++round) {
    int trackCount = 1 + static_cast<int>(next(40));
    std::vector<Bytes> bodies;
    std::vector<std::vector<Note>> tracks;
    for (int t = 0; t < trackCount; ++t) {
      int notes = static_cast<int>(next(4) == 0 ? 0 : next(60));
      Bytes body;
      std::vector<Note> kept;
      uint32_t time = 0;
      for (int i = 0; i < notes; ++i) {
        uint32_t delta = next(3) == 0 ? 0 : next(6);
        time += delta;
        int channel = 1 + t % 16;
        int note = 20 + static_cast<int>(next(80));
        append(body, noteOn(delta, channel, note, 100));
        kept.push_back({time, note, channel});
      }
      bodies.push_back(body);
      tracks.push_back(kept);
    }
    int total = 0;
    for (const auto& k : tracks) total += static_cast<int>(k.size());
    int capacity = 30 + static_cast<int>(next(static_cast<uint32_t>(total + 10)));
    int limit = capacity - 30;

    std::vector<Note> merged;
    bool full = false;
    for (const auto& k : tracks) {
      merged.insert(merged.end(), k.begin(), k.end());
      if (static_cast<int>(merged.size()) > limit) {
        full = true;
        break;
      }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const Note& a, const Note& b) { return a.time < b.time; });
    if (full) merged.resize(static_cast<size_t>(limit) + 1);
    std::string expected;
    for (const Note& n : merged) {
      expected += std::to_string(n.time) + " " + std::to_string(n.note) + " " + std::to_string(n.channel) + "\n";
    }

    freshStore(capacity);
    EXPECT_EQ(load(smf(bodies)), full ? kFileStoreFull : kFileLoaded) << round;
    EXPECT_EQ(songText(), expected) << round;
    EXPECT_EQ(songEvent(state.dataCount - 1).note, kEndMarker) << round;
  }
}

TEST(MidiReader, NoteOffAndVelocityZeroAreReleasesAndNoteZeroBecomesTwelve) {
  freshStore();
  Bytes body = concat({noteOn(0, 5, 0, 100), noteOn(1, 5, 0, 0), noteOn(1, 5, 64, 1),
                       Bytes{0x01, 0x84, 64, 99}, Bytes{0x01, 0x84, 0, 0}});
  ASSERT_EQ(load(smf({body})), kFileLoaded);
  EXPECT_EQ(songText(), "0 12 5\n1 -12 5\n2 64 5\n3 -64 5\n4 -12 5\n");
}

TEST(MidiReader, VolumeFlagFirstVolumeOfATrackSetsLaterOnesOnlyRaise) {
  freshStore();
  state.channel.volume[0] = 120;
  state.channel.volume[1] = 120;
  // Track 1: 30 sets, 20 does not lower, 50 raises. Track 2 sets channel 2
  // to 10 first, then the flag is taken: 5 on channel 1 is not taken.
  Bytes one = {0x00, 0xB0, 7, 30, 0x00, 0xB0, 7, 20, 0x00, 0xB0, 7, 50};
  Bytes two = {0x00, 0xB1, 7, 10, 0x00, 0xB0, 7, 5};
  ASSERT_EQ(load(smf({one, two})), kFileLoaded);
  EXPECT_EQ(state.channel.volume[0], 50);
  EXPECT_EQ(state.channel.volume[1], 10);
}

TEST(MidiReader, ControllersAndProgramsSetTheChannelSettings) {
  freshStore();
  state.channel.modulation[3] = 99;  // reset by the load
  state.channel.sustain[3] = 127;
  state.channel.patch[5] = 17;       // kept: the file gives none
  Bytes body = {0x00, 0xB2, 1, 40, 0x00, 0xB2, 64, 77, 0x00, 0xC2, 9,
                0x00, 0xC9, 0, 0x00, 0xCA, 127,
                // running status after a program change is a program change
                0x00, 0xC3, 5, 0x00, 6};
  ASSERT_EQ(load(smf({body})), kFileLoaded);
  EXPECT_EQ(state.channel.modulation[2], 40);
  EXPECT_EQ(state.channel.sustain[2], 77);
  EXPECT_EQ(state.channel.patch[2], 10);
  EXPECT_EQ(state.channel.patch[9], 129);   // program 0 on channel 10
  EXPECT_EQ(state.channel.patch[10], 128);
  EXPECT_EQ(state.channel.patch[3], 7);
  EXPECT_EQ(state.channel.modulation[3], 0);
  EXPECT_EQ(state.channel.sustain[3], 0);
  EXPECT_EQ(state.channel.patch[5], 17);
  EXPECT_EQ(state.dataCount, 1);
}

TEST(MidiReader, DrumProgramsAboveSixtyThreeStayAtPatch192) {
  for (int program : {63, 64, 127}) {
    freshStore();
    ASSERT_EQ(load(smf({Bytes{0x00, 0xC9, static_cast<uint8_t>(program)}})), kFileLoaded);
    EXPECT_EQ(state.channel.patch[9], 192) << program;
  }
}

TEST(MidiReader, DataBytesAreMaskedToSevenBits) {
  freshStore();
  // A corrupt file: data bytes with bit 7 set after their status.
  Bytes body = {0x00, 0xC1, 0xC5, 0x00, 0xB1, 7, 0xF0, 0x00, 0x91, 0x80, 0xBC, 0x00, 0x91, 0x80, 0x00};
  ASSERT_EQ(load(smf({body})), kFileLoaded);
  EXPECT_EQ(state.channel.patch[1], 0x45 + 1);
  EXPECT_EQ(state.channel.volume[1], 0x70);
  EXPECT_EQ(songText(), "0 12 2\n0 -12 2\n");
}

TEST(MidiReader, LeadingMetaEventsAndAProgramChangeFirst) {
  freshStore();
  Bytes named = {0x00, 0xFF, 0x03, 4, 'l', 'e', 'a', 'd', 0x00, 0xFF, 0x01, 1, 'x'};
  append(named, noteOn(3, 1, 50, 100));
  Bytes programFirst = {0x00, 0xC1, 4};
  append(programFirst, noteOn(2, 2, 51, 100));
  Bytes nameOnly = {0x00, 0xFF, 0x03, 1, 'n'};
  ASSERT_EQ(load(smf({named, programFirst, nameOnly})), kFileLoaded);
  EXPECT_EQ(songText(), "2 51 2\n3 50 1\n");
  EXPECT_EQ(state.channel.patch[1], 5);
}

TEST(MidiReader, LongMetaEventsSystemExclusiveAndEscapesAreReadOver) {
  struct Case {
    const char* what;
    Bytes event;  // with its delta
  };
  Bytes meta200 = {0x00, 0xFF, 0x01, 0x81, 0x48};
  meta200.resize(meta200.size() + 200, 'm');
  Bytes meta20000 = concat({Bytes{0x00, 0xFF, 0x7F}, vlq(20000)});
  meta20000.resize(meta20000.size() + 20000, 0x90);
  Bytes sysex = {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  Bytes sysexLengthF7 = concat({Bytes{0x00, 0xF0}, vlq(0x3B80)});  // length bytes F7 00
  sysexLengthF7.resize(sysexLengthF7.size() + 0x3B80, 0x11);
  Bytes escape = {0x00, 0xF7, 0x03, 0x90, 0x30, 0x40};
  const Case cases[] = {
      {"meta event of 200 bytes", meta200},
      {"meta event of 20000 bytes", meta20000},
      {"system exclusive", sysex},
      {"system exclusive whose length holds F7", sysexLengthF7},
      {"escaped packet", escape},
  };
  for (const Case& c : cases) {
    freshStore();
    Bytes body = concat({noteOn(1, 1, 60, 100), c.event, Bytes{0x02, 62, 100}});
    ASSERT_EQ(load(smf({body})), kFileLoaded) << c.what;
    // The running status of the note survives the event.
    EXPECT_EQ(songText(), "1 60 1\n3 62 1\n") << c.what;
  }
}

TEST(MidiReader, TrackLongerThan65535BytesLoadsWhole) {
  freshStore(32767);
  Bytes body;
  for (int i = 0; i < 20000; ++i) append(body, noteOn(1, 3, 60, i % 2 ? 0 : 100));  // 100,000 bytes
  ASSERT_EQ(load(smf({body, noteOn(0, 4, 70, 100)})), kFileLoaded);
  EXPECT_EQ(state.dataCount, 20002);
  EXPECT_EQ(songEvent(20000).time, 20000u);
  EXPECT_EQ(songEvent(0).channel, 4);
}

TEST(MidiReader, ReadsPastTheEndAreDamage) {
  // Every way a file can stop in the middle of a channel track.
  Bytes full = smf({concat({noteOn(0, 1, 60, 100), Bytes{0x00, 0xF0, 0x03, 1, 2, 0xF7},
                            Bytes{0x00, 0xFF, 0x01, 0x02, 'a', 'b'}, Bytes{0x81, 0x80, 0x00, 61, 0}})});
  for (size_t cut = 4; cut < full.size(); ++cut) {
    freshStore();
    setOldSong();
    std::string before = songText();
    Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
    EXPECT_EQ(load(part), kFileDamaged) << "cut at " << cut;
    EXPECT_EQ(songText(), before) << "cut at " << cut;
  }
}

TEST(MidiReader, FailureInALaterTrackLeavesSongAndSettingsAsTheyWere) {
  for (int code : {kFileDamaged, kFileNotLoadable}) {
    freshStore();
    setOldSong();
    std::string before = songText();
    ChannelSettings settings = state.channel;
    Bytes good = {0x00, 0xC2, 50, 0x00, 0xB2, 7, 11, 0x00, 0xB2, 1, 12};
    append(good, noteOn(0, 3, 60, 100));
    Bytes bad = noteOn(5, 3, 61, 100);
    Bytes file = smf({good, good});
    if (code == kFileDamaged) {
      append(file, track(bad));
      file.pop_back();  // the file ends inside the note
    } else {
      append(bad, {0x00, 0xFF, 0x2F, 0x01, 0x00});  // end of track with a length
      append(file, track(bad));
    }
    file[11] = 4;  // four tracks
    EXPECT_EQ(load(file), code);
    EXPECT_EQ(songText(), before);
    EXPECT_EQ(std::memcmp(&settings, &state.channel, sizeof settings), 0);
  }
}

TEST(MidiReader, StoreFullBeforeADamagedPartKeepsWhatWasMerged) {
  // The store fills in the second track; its damaged end is never reached.
  freshStore(40);  // ten events at most
  Bytes first;
  for (int i = 0; i < 6; ++i) append(first, noteOn(10, 1, 60, 100));
  Bytes second;
  for (int i = 0; i < 6; ++i) append(second, noteOn(1, 2, 70, 100));
  // At time 100 every old event goes before the new note: the store fills
  // while they move.
  append(second, noteOn(94, 2, 71, 100));
  append(second, {0x05, 0x91});  // the file ends inside this note
  Bytes file = smf({first});
  append(file, track(concat({second, Bytes{72}})));
  file.pop_back();
  file[11] = 3;
  EXPECT_EQ(load(file), kFileStoreFull);
  EXPECT_EQ(state.dataCount, 12);
  EXPECT_EQ(songText(),
            "1 70 2\n2 70 2\n3 70 2\n4 70 2\n5 70 2\n6 70 2\n10 60 1\n20 60 1\n30 60 1\n40 60 1\n50 60 1\n");
  // With room for all of it the same file is damaged, and changes nothing.
  freshStore(2000);
  EXPECT_EQ(load(file), kFileDamaged);
  EXPECT_EQ(state.dataCount, 1);
}

// A million tempo changes load; one more is no song but a file meant to take
// the memory, and is not loadable.
TEST(MidiReader, MoreThanAMillionTempoChangesAreNotLoadable) {
  const struct {
    int changes;
    int code;
  } cases[] = {{1000000, kFileLoaded}, {1000001, kFileNotLoadable}};
  for (const auto& c : cases) {
    freshStore();
    setOldSong();
    std::string before = songText();
    Bytes conductorTrack;
    conductorTrack.reserve(static_cast<size_t>(c.changes) * 7 + 4);
    for (int i = 0; i < c.changes; ++i) append(conductorTrack, tempoEvent(i % 2 ? 400000 : 600000));
    append(conductorTrack, kEndOfTrack);
    Bytes file = header(1, 2, 146);
    append(file, track(conductorTrack));
    Bytes notes = noteOn(146, 1, 60, 100);
    append(notes, kEndOfTrack);
    append(file, track(notes));
    EXPECT_EQ(load(file), c.code) << c.changes;
    EXPECT_EQ(songText(), c.code == kFileLoaded ? "58 60 1\n" : before) << c.changes;  // the last tempo holds
  }
}

TEST(MidiReader, TimesBeyondTheLastLoadableTickAreNotLoadable) {
  // 21,474,836 store ticks is the last time loadable.
  freshStore();
  EXPECT_EQ(load(smf({noteOn(21474836, 1, 60, 100)})), kFileLoaded);
  freshStore();
  EXPECT_EQ(load(smf({concat({noteOn(0, 1, 60, 100), noteOn(21474837, 1, 60, 0)})})), kFileNotLoadable);
  EXPECT_EQ(state.dataCount, 1);
  // The time is truncated first: at Q = 0.5 file time 42,949,673 is 21,474,836.5
  // store ticks, which loads as the last tick; one file tick more does not.
  freshStore();
  EXPECT_EQ(load(smf({noteOn(42949673, 1, 60, 100)}, 146, 500000)), kFileLoaded);
  EXPECT_EQ(songText(), "21474836 60 1\n");
  freshStore();
  EXPECT_EQ(load(smf({noteOn(42949675, 1, 60, 100)}, 146, 500000)), kFileNotLoadable);
}

TEST(MidiReader, HeaderFieldsAreJudgedInTheOrderTheyAreRead) {
  // A header that ends early is damaged, unless a field read before the end
  // already makes the file not loadable.
  struct Case {
    Bytes bytes;
    int code;
  };
  const Bytes magic = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  const Case cases[] = {
      {concat({magic, Bytes{0x00}}), kFileDamaged},
      {concat({magic, Bytes{0x00, 0x00}}), kFileDamaged},            // format 0
      {concat({magic, Bytes{0x00, 0x02, 0x00}}), kFileNotLoadable},  // format 2
      {concat({magic, Bytes{0x00, 0x01}}), kFileDamaged},
      {concat({magic, Bytes{0x00, 0x01, 0x01}}), kFileNotLoadable},  // 256 tracks or more
      {concat({magic, Bytes{0x00, 0x01, 0x00, 0x02, 0x00}}), kFileDamaged},
      {concat({magic, Bytes{0x00, 0x01, 0x00, 0x02, 0x00, 0x00}}), kFileNotLoadable},  // division 0
  };
  for (const Case& c : cases) {
    freshStore();
    EXPECT_EQ(load(c.bytes), c.code) << c.bytes.size() << " bytes";
  }
}

TEST(MidiReader, FileTimesBeyond32BitsDoNotWrap) {
  freshStore();
  Bytes body;
  // Twenty of the largest deltas, each before an empty text event: 5.4e9
  // file ticks, at a tempo of one microsecond a quarter note.
  for (int i = 0; i < 20; ++i) append(body, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});
  append(body, noteOn(0, 1, 60, 100));
  ASSERT_EQ(load(smf({body}, 146, 1)), kFileLoaded);
  EXPECT_EQ(songText(), "5368 60 1\n");
}

}  // namespace
