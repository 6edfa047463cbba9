// Saved songs read back: by an independent parser (mido) exactly as saved,
// and by the reader into the same song and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "files/midi_file.h"
#include "files_test_support.h"

using namespace files_test;

namespace {

// A song over several channels with equal times across channels, a long
// pause, and settings that differ per channel.
std::vector<Event> sampleSong() {
  std::vector<Event> song;
  uint32_t t = 0;
  for (int i = 0; i < 300; ++i) {
    uint8_t channel = static_cast<uint8_t>(1 + (i * 7) % 16);
    uint8_t note = static_cast<uint8_t>(24 + (i * 5) % 90);
    song.push_back({t, note, channel});
    song.push_back({t + 3 + i % 11, static_cast<uint8_t>(note | 0x80), channel});
    if (i % 3) t += 1 + (i * 13) % 200;
    if (i == 150) t += 3000000;  // over four hours: a four-byte delta
  }
  // Keep the store in time order, as recording leaves it (ties in channel
  // order, as the reader merges them).
  std::stable_sort(song.begin(), song.end(), [](const Event& a, const Event& b) {
    return a.time != b.time ? a.time < b.time : a.channel < b.channel;
  });
  return song;
}

void setSampleSettings() {
  for (int k = 0; k < kChannelCount; ++k) {
    state.channel.patch[k] = static_cast<int16_t>(k == 9 ? 129 + k * 5 : 1 + k * 8);
    state.channel.volume[k] = static_cast<int16_t>(127 - k * 3);
    state.channel.modulation[k] = static_cast<int16_t>(k * 4);
    state.channel.sustain[k] = static_cast<int16_t>(k % 2 ? 127 : 0);
  }
}

TEST(RoundTrip, MidoReadsExactlyTheSavedEventsTimesChannelsAndSettings) {
  if (pythonWithMido().empty()) GTEST_SKIP() << "python3-mido is not installed";
  freshStore(2000);
  std::vector<Event> song = sampleSong();
  setSong(song);
  setSampleSettings();
  std::string name = scratch("mido.mid");
  ASSERT_EQ(writeMidiFile(name.c_str()), 1);

  std::string header;
  std::string got = midoEventsOfFile(name, &header);
  EXPECT_EQ(header, "type 1 tracks 17 division 146");
  EXPECT_EQ(got, midoEventsOfSavedSong());
  std::remove(name.c_str());
}

TEST(RoundTrip, SavedSongLoadsBackExactly) {
  freshStore(2000);
  setSong(sampleSong());
  setSampleSettings();
  std::string song = songText();
  ChannelSettings settings = state.channel;
  std::string name = scratch("back.mid");
  ASSERT_EQ(writeMidiFile(name.c_str()), 1);

  freshStore(2000);
  ASSERT_EQ(readMidiFile(name.c_str()), kFileLoaded);
  EXPECT_EQ(songText(), song);
  EXPECT_EQ(std::memcmp(&settings, &state.channel, sizeof settings), 0);
  std::remove(name.c_str());
}

}  // namespace
