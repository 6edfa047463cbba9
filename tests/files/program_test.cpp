// A recorded song through save and load in the whole program: F4 saves the
// take, a second take replaces it, F9 brings the first back.
#include <gtest/gtest.h>

#include <cstring>

#include "files_test_support.h"
#include "support/sim_program.h"
#include "support/fresh_machine.h"

using namespace files_test;

namespace {

constexpr uint8_t kEsc = 1, kW = 17, kE = 18, kR = 19, kF4 = 62, kF5 = 63, kF9 = 67;
constexpr uint8_t kAlt = 56, kHome = 71, kPgUp = 73, kRight = 77, kKeypadPlus = 78, kEnd = 79;

TEST(Program, RecordedSongSurvivesSaveAndLoad) {
  std::string name = scratch("program.mid");
  std::remove(name.c_str());
  testing_support::freshMachine();
  sim::tapKey(100, kF5);  // record
  sim::tapKey(200, kW, 30);
  sim::tapKey(260, kE, 30);
  sim::tapKey(400, kEsc);  // stop: the take is the song
  sim::tapKey(500, kF4);   // save
  sim::typeChar(510, 'y');
  sim::tapKey(600, kF5);  // a second take replaces the song
  sim::tapKey(700, kR, 10);
  sim::tapKey(800, kEsc);
  sim::stopAt(880);
  ASSERT_EQ(testing_support::runProgramUntilStopped({"2000", name}), -1);
  std::string first = "100 48 1\n130 -48 1\n160 50 1\n190 -50 1\n";
  std::string second = songText();
  ASSERT_NE(second, first);
  EXPECT_GT(state.undoCount, 0);
  Bytes saved = readFileBytes(name);
  ASSERT_GT(saved.size(), 88u);

  testing_support::freshMachine();
  sim::tapKey(100, kF5);
  sim::tapKey(200, kR, 10);
  sim::tapKey(300, kEsc);
  sim::tapKey(400, kF9);  // load the first take back
  sim::typeChar(410, 'y');
  sim::stopAt(600);
  ASSERT_EQ(testing_support::runProgramUntilStopped({"2000", name}), -1);
  EXPECT_EQ(songText(), first);
  EXPECT_EQ(state.undoCount, 0);
  EXPECT_EQ(state.dataIndex, 0);
  std::remove(name.c_str());
}

// A take played on three channels while their patches, volume, modulation
// and sustain are changed with the keys: the saved file reads in mido with
// exactly the song's events and the channels' settings, and a fresh program
// loads the same song and settings back.
TEST(Program, SongRecordedOnSeveralChannelsReadsInMidoAndLoadsBack) {
  if (pythonWithMido().empty()) GTEST_SKIP() << "python3-mido is not installed";
  std::string name = scratch("channels.mid");
  std::remove(name.c_str());
  testing_support::freshMachine();
  sim::tapKey(100, kF5);  // record
  sim::tapKey(200, kW, 30);
  sim::tapKey(210, kE, 40);
  sim::tapKey(300, kPgUp);  // channel 2: patch +3, modulation +10, volume +10
  for (uint32_t t : {310u, 320u, 330u}) sim::tapKey(t, kKeypadPlus);
  sim::tapKey(340, kRight);
  sim::tapKey(350, kHome);
  sim::tapKey(400, kE, 25);
  sim::tapKey(400 + 25, kR, 25);  // pressed as E is released
  sim::tapKey(500, kPgUp);        // channel 3: sustain on, volume -10 twice
  sim::tapKey(510, kAlt);
  sim::tapKey(520, kEnd);
  sim::tapKey(530, kEnd);
  sim::tapKey(600, kW, 10);
  sim::tapKey(600, kR, 12);
  sim::tapKey(700, kEsc);  // stop: the take is the song
  sim::tapKey(800, kF4);   // save
  sim::typeChar(810, 'y');
  sim::stopAt(900);
  ASSERT_EQ(testing_support::runProgramUntilStopped({"2000", name}), -1);
  std::string song = songText();
  ChannelSettings settings = state.channel;
  // The take holds events of all three channels and the settings differ.
  for (const char* channel : {" 1\n", " 2\n", " 3\n"}) EXPECT_NE(song.find(channel), std::string::npos) << channel;
  EXPECT_EQ(state.dataCount, 13);
  EXPECT_NE(settings.modulation[1], 0);
  EXPECT_NE(settings.sustain[2], 0);

  std::string header;
  EXPECT_EQ(midoEventsOfFile(name, &header), midoEventsOfSavedSong());
  EXPECT_EQ(header, "type 1 tracks 17 division 146");

  testing_support::freshMachine();
  sim::tapKey(100, kF9);  // load into a program that starts afresh
  sim::typeChar(110, 'y');
  sim::stopAt(300);
  ASSERT_EQ(testing_support::runProgramUntilStopped({"2000", name}), -1);
  EXPECT_EQ(songText(), song);
  EXPECT_EQ(std::memcmp(&settings, &state.channel, sizeof settings), 0);
  std::remove(name.c_str());
}

}  // namespace
