// A recorded song through save and load in the whole program: F4 saves the
// take, a second take replaces it, F9 brings the first back.
#include <gtest/gtest.h>

#include "files_test_support.h"
#include "support/sim_program.h"

using namespace files_test;

namespace {

constexpr uint8_t kEsc = 1, kW = 17, kE = 18, kR = 19, kF4 = 62, kF5 = 63, kF9 = 67;

TEST(Program, RecordedSongSurvivesSaveAndLoad) {
  std::string name = scratch("program.mid");
  std::remove(name.c_str());
  sim::reset();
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

  sim::reset();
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

}  // namespace
