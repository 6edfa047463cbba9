/*
 * Runs the four song edits (delete, transpose, speed change, shift) on small songs written
 * straight into the store and compares the result, as time:note/channel text, with what is
 * expected. An edit asks before it acts, so a test queues its answer first and then calls the
 * edit, which returns 1 when carried out and 0 when declined. Two tests check declining and
 * undoing for all four edits; the worked cases after them check each edit's arithmetic. All work
 * on the shared state, so each case starts from a fresh program and its own song.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editing/edits.h"
#include "editing/navigation.h"
#include "editing_support.h"

namespace {

using namespace editing_test;

// With no channel selected an edit still returns 1, but it leaves the events as they were.
const int16_t kNone[kChannelCount] = {};
const int16_t kOnly10[kChannelCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// The prompt's answer, typed just after the edit starts asking.
void answer(char c) { sim::typeChar(sim::now() + 1, c); }

// The song undo would bring back, as text like song(); undone and redone
// again, so the song and the history stay as they were.
std::string backupSong() {
  // This text can't equal a song, so a lost history shows up in the comparison.
  if (!canUndo()) return "<nothing to undo>";
  undoStep();
  std::string text = song();
  // Without the redo the caller would go on with the older song.
  redoStep();
  return text;
}

bool inTimeOrder() {
  // The bound leaves out the end marker, which is the last entry and has a time of its own. Equal
  // times count as in order.
  for (int i = 1; i + 1 < state.dataCount; ++i)
    if (songEvent(i).time < songEvent(i - 1).time) return false;
  return true;
}

// Two notes on channel 1, one on channel 2, with the end marker at 40.
const std::vector<Ev> kSong = {{0, 60, 1}, {5, 62, 2}, {10, -60, 1}, {15, -62, 2},
                               {20, 64, 1}, {25, -64, 1}, {30, 67, 2}, {35, -67, 2}};

// --- Every edit: declining changes nothing, undo brings the song back -----------

struct EditCase {
  const char* name;
  // Gives back the edit's own result. The arguments are fixed inside the lambda, so edits with
  // different parameter lists fit in one table.
  std::function<int()> run;
};

// Each entry has to change kSong, or the undo test's EXPECT_NE fails. The shift, for example,
// takes channel 2 within events 0..2, which is just 5:62/2, to the time of event 7, tick 35.
const EditCase kEdits[] = {
    {"delete", [] { return deleteEvents(0, 0, 0, kAll); }},
    {"transpose", [] { return transposeEvents(1, 12, 2, 5, kAll); }},
    {"speed", [] { return changeSpeed(1, 50, 1, 4); }},
    {"shift", [] { return shiftArea(0, 0, 7, 0, 2, kOnly2); }},
};

TEST(EveryEdit, DecliningChangesNothing) {
  for (const EditCase& e : kEdits) {
    freshProgram();
    setSong(kSong, 40);
    recordUndoStep();
    // An edit that recorded its step before asking would make undo bring back this changed song.
    // The number of entries is 9 either way, so it is the text from backupSong() that tells the
    // two apart.
    putEvent(3, SongEvent{15, 99, 2, kTypedVelocity});  // the song differs from the step undo restores
    const int undoCount = state.undoCount;
    const std::string before = song();
    const std::string backupBefore = backupSong();
    // Queued before the call, because the edit returns only once its question is answered.
    answer('n');
    EXPECT_EQ(e.run(), 0) << e.name;
    EXPECT_EQ(song(), before) << e.name;
    EXPECT_EQ(state.undoCount, undoCount) << e.name;
    EXPECT_EQ(backupSong(), backupBefore) << e.name;
  }
}

TEST(EveryEdit, UndoBringsTheSongBackExactly) {
  for (const EditCase& e : kEdits) {
    freshProgram();
    setSong(kSong, 40);
    const std::string before = song();
    answer('y');
    EXPECT_EQ(e.run(), 1) << e.name;
    EXPECT_NE(song(), before) << e.name;
    // The step holds the song as it was before the edit: 8 events and the end marker.
    EXPECT_EQ(state.undoCount, 9) << e.name;
    undoStep();
    EXPECT_EQ(song(), before) << e.name;
    // song() lists the events alone, so the end marker is checked by its index.
    EXPECT_EQ(songEvent(8).time, 40u) << e.name;
  }
}

// --- Delete ------------------------------------------------------------------

struct DeleteCase {
  const char* name;
  // from and to are event indices, both included. They count only with dataUse 1; with 0 the whole
  // song is taken.
  int dataUse, from, to;
  const int16_t* mask;
  const char* want;
};

TEST(DeleteEvents, WorkedCases) {
  // Presses and releases are deleted singly, not in pairs: the area 1..2 loses 5:62/2 and
  // 10:-60/1, while the press of 60 and the release of 62 stay without their partners.
  const DeleteCase cases[] = {
      {"all, every channel", 0, 0, 0, kAll, ""},
      {"all, channel 2", 0, 0, 0, kOnly2, "0:60/1 10:-60/1 20:64/1 25:-64/1"},
      {"no channel", 0, 0, 0, kNone,
       "0:60/1 5:62/2 10:-60/1 15:-62/2 20:64/1 25:-64/1 30:67/2 35:-67/2"},
      {"area of one event", 1, 5, 5, kAll,
       "0:60/1 5:62/2 10:-60/1 15:-62/2 20:64/1 30:67/2 35:-67/2"},
      {"area of a deselected channel", 1, 4, 5, kOnly2,
       "0:60/1 5:62/2 10:-60/1 15:-62/2 20:64/1 25:-64/1 30:67/2 35:-67/2"},
      {"border between press and release", 1, 1, 2, kAll,
       "0:60/1 15:-62/2 20:64/1 25:-64/1 30:67/2 35:-67/2"},
      {"area to the last event", 1, 6, 7, kOnly2, "0:60/1 5:62/2 10:-60/1 15:-62/2 20:64/1 25:-64/1"},
  };
  for (const DeleteCase& c : cases) {
    freshProgram();
    setSong(kSong, 40);
    answer('y');
    ASSERT_EQ(deleteEvents(c.dataUse, c.from, c.to, c.mask), 1) << c.name;
    EXPECT_EQ(song(), c.want) << c.name;
    EXPECT_EQ(state.undoCount, 9) << c.name;
    // The end marker moves down as the song gets shorter but keeps its tick, so its index is taken
    // from dataCount.
    EXPECT_EQ(songEvent(state.dataCount - 1).time, 40u) << c.name;
  }
}

TEST(DeleteEvents, EmptiedSongResetsThePositionsAtTheRefresh) {
  freshProgram();
  setSong(kSong, 40);
  // These positions are valid among 8 events and lie past the end once the song is emptied.
  state.dataIndex = 6;
  state.areaFrom = 2;
  state.areaTo = 7;
  answer('y');
  ASSERT_EQ(deleteEvents(0, 0, 0, kAll), 1);
  // The end marker remains, so an empty song counts 1, not 0.
  EXPECT_EQ(state.dataCount, 1);
  refreshPositions();
  EXPECT_EQ(state.dataIndex, 0);
  EXPECT_EQ(state.areaFrom, 0);
  EXPECT_EQ(state.areaTo, 0);
}

// --- Transpose -----------------------------------------------------------------

struct TransposeCase {
  const char* name;
  std::vector<Ev> events;
  int dataUse, amount, from, to;
  const int16_t* mask;
  const char* want;
};

TEST(TransposeEvents, WorkedCases) {
  // Notes stay within 1..127, and an event that would leave this range is removed. Up 12, note 120
  // would be 132, so its press and release both go, while 50 becomes 62. Down 12, note 13 becomes
  // 1. In the area 3..4 the press of 64 becomes 67, but its release at tick 25 lies outside and
  // still says 64.
  const TransposeCase cases[] = {
      {"amount 0", kSong, 0, 0, 0, 0, kAll,
       "0:60/1 5:62/2 10:-60/1 15:-62/2 20:64/1 25:-64/1 30:67/2 35:-67/2"},
      {"up an octave, 120 leaves the range", {{0, 120, 1}, {2, 50, 1}, {4, -120, 1}, {6, -50, 1}}, 0,
       12, 0, 0, kAll, "2:62/1 6:-62/1"},
      {"down an octave, 12 would become 0", {{0, 12, 1}, {2, 13, 1}, {4, -12, 1}, {6, -13, 1}}, 0,
       -12, 0, 0, kAll, "2:1/1 6:-1/1"},
      {"127 is kept, 128 is not", {{0, 125, 1}, {1, 126, 1}, {2, -125, 1}, {3, -126, 1}}, 0, 2, 0, 0,
       kAll, "0:127/1 2:-127/1"},
      {"drums move too", {{0, 36, 10}, {2, -36, 10}, {3, 60, 1}}, 0, 5, 0, 0, kOnly10,
       "0:41/10 2:-41/10 3:60/1"},
      {"press in the area, release behind it", kSong, 1, 3, 3, 4, kAll,
       "0:60/1 5:62/2 10:-60/1 15:-65/2 20:67/1 25:-64/1 30:67/2 35:-67/2"},
      {"deselected channel inside the area", kSong, 1, 3, 0, 3, kOnly2,
       "0:60/1 5:65/2 10:-60/1 15:-65/2 20:64/1 25:-64/1 30:67/2 35:-67/2"},
      {"no channel", kSong, 0, -7, 0, 0, kNone,
       "0:60/1 5:62/2 10:-60/1 15:-62/2 20:64/1 25:-64/1 30:67/2 35:-67/2"},
  };
  for (const TransposeCase& c : cases) {
    freshProgram();
    setSong(c.events, 40);
    // Taken before the edit: dropped notes shorten the song, while the undo step keeps the full
    // count.
    const int n = state.dataCount;
    answer('y');
    ASSERT_EQ(transposeEvents(c.dataUse, c.amount, c.from, c.to, c.mask), 1) << c.name;
    EXPECT_EQ(song(), c.want) << c.name;
    EXPECT_EQ(state.undoCount, n) << c.name;
  }
}

// --- Speed change ----------------------------------------------------------------

struct SpeedCase {
  const char* name;
  std::vector<uint32_t> times;
  // percent is the new speed, so distances are multiplied by 100 / percent: 200 halves them and 50
  // doubles them.
  int dataUse, percent, from, to;
  std::vector<uint32_t> want;
};

std::vector<uint32_t> songTimes() {
  std::vector<uint32_t> times;
  for (int i = 0; i + 1 < state.dataCount; ++i) times.push_back(songEvent(i).time);
  return times;
}

TEST(ChangeSpeed, WorkedCases) {
  // 50000000 * 100 is 5000000000, more than the 4294967295 a uint32_t holds.
  const uint32_t far = 50000000;  // offsets whose product with 100 leaves 32 bits
  // Distances count from the first event affected, which stays put, and fractions are cut off: at
  // 200 per cent 301 becomes 30100 / 200 = 150. Events behind the area move as far as its last
  // event does: 2000 becomes 1000 + 1000 / 2 = 1500, which is 500 earlier, so 2100 becomes 1600.
  const SpeedCase cases[] = {
      {"100 per cent", {0, 100, 301}, 0, 100, 0, 0, {0, 100, 301}},
      {"200 per cent, all", {0, 100, 301}, 0, 200, 0, 0, {0, 50, 150}},
      {"50 per cent, area, later events follow", {900, 950, 1000, 1010, 1100}, 1, 50, 2, 3,
       {900, 950, 1000, 1020, 1110}},
      {"300 per cent truncates", {500, 600}, 0, 300, 0, 0, {500, 533}},
      {"shrinking area pulls the rest in", {0, 1000, 1100, 2000, 2100}, 1, 200, 1, 3, {0, 1000, 1050, 1500, 1600}},
      {"beyond 82 hours from base", {7, far + 7, 2 * far + 7}, 0, 50, 0, 0, {7, 2 * far + 7, 4 * far + 7}},
      {"beyond the tick count: held, in order", {0, 1000000000u, 2000000000u, 2100000000u}, 1, 10, 0, 2,
       {0, 4294967295u, 4294967295u, 4294967295u}},
  };
  for (const SpeedCase& c : cases) {
    freshProgram();
    std::vector<Ev> events;
    for (uint32_t t : c.times) events.push_back({t, 60, 1});
    setSong(events, 12345);
    answer('y');
    ASSERT_EQ(changeSpeed(c.dataUse, c.percent, c.from, c.to), 1) << c.name;
    EXPECT_EQ(songTimes(), c.want) << c.name;
    // The end marker is neither scaled nor moved along, even where events end up later than it.
    EXPECT_EQ(songEvent(state.dataCount - 1).time, 12345u) << c.name;
    EXPECT_EQ(state.undoCount, state.dataCount) << c.name;
  }
}

// --- Shift area ------------------------------------------------------------------

struct ShiftCase {
  const char* name;
  // The target is the time of event dataIndex with shiftUse 0, and timeIndex in tenths of a second
  // with 1.
  int shiftUse, timeIndex, dataIndex, from, to;
  const int16_t* mask;
  const char* want;
};

// Channel 2 is the block; channel 1 stays, also inside the area (1..4).
const std::vector<Ev> kShiftSong = {{100, 60, 1}, {200, 70, 2}, {210, 61, 1}, {220, -70, 2},
                                    {300, -61, 1}, {400, 62, 1}, {500, -62, 1}, {600, 63, 1}};

TEST(ShiftArea, WorkedCases) {
  // The first selected event lands on the target and the others keep their distance from it. With
  // event 5 as the target, the block 200, 220 goes to 400, 420, and the press at 400 comes behind
  // the unmoved event of that tick. Channel 1 events inside the area keep their times.
  const ShiftCase cases[] = {
      {"data mode at the block's own start", 0, 0, 1, 1, 4, kOnly2,
       "100:60/1 200:70/2 210:61/1 220:-70/2 300:-61/1 400:62/1 500:-62/1 600:63/1"},
      {"earlier, before the first event", 1, 1, 0, 1, 4, kOnly2,
       "14:70/2 34:-70/2 100:60/1 210:61/1 300:-61/1 400:62/1 500:-62/1 600:63/1"},
      {"earlier, equal time goes behind the unmoved event", 0, 0, 0, 1, 4, kOnly2,
       "100:60/1 100:70/2 120:-70/2 210:61/1 300:-61/1 400:62/1 500:-62/1 600:63/1"},
      {"inside its own span", 1, 14, 0, 1, 4, kOnly2,
       "100:60/1 203:70/2 210:61/1 223:-70/2 300:-61/1 400:62/1 500:-62/1 600:63/1"},
      {"later, onto an unmoved event's time", 0, 0, 5, 1, 4, kOnly2,
       "100:60/1 210:61/1 300:-61/1 400:62/1 400:70/2 420:-70/2 500:-62/1 600:63/1"},
      {"later, past the last event", 1, 250, 0, 1, 4, kOnly2,
       "100:60/1 210:61/1 300:-61/1 400:62/1 500:-62/1 600:63/1 3640:70/2 3660:-70/2"},
      {"first selected event is the target itself", 0, 0, 2, 2, 4, kAll,
       "100:60/1 200:70/2 210:61/1 220:-70/2 300:-61/1 400:62/1 500:-62/1 600:63/1"},
      {"no selected event in the area", 1, 0, 0, 1, 4, kNone,
       "100:60/1 200:70/2 210:61/1 220:-70/2 300:-61/1 400:62/1 500:-62/1 600:63/1"},
      {"all channels of the area to the end", 0, 0, 7, 2, 4, kAll,
       "100:60/1 200:70/2 400:62/1 500:-62/1 600:63/1 600:61/1 610:-70/2 690:-61/1"},
  };
  for (const ShiftCase& c : cases) {
    freshProgram();
    setSong(kShiftSong, 9999);
    answer('y');
    ASSERT_EQ(shiftArea(c.shiftUse, c.timeIndex, c.dataIndex, c.from, c.to, c.mask), 1) << c.name;
    EXPECT_EQ(song(), c.want) << c.name;
    EXPECT_TRUE(inTimeOrder()) << c.name;
    EXPECT_EQ(state.dataCount, 9) << c.name;
    EXPECT_EQ(songEvent(8).time, 9999u) << c.name;
    EXPECT_EQ(state.undoCount, 9) << c.name;
  }
}

TEST(ShiftArea, TimeIndexInTicks) {
  // A tenth of a second is 14.56 ticks, cut to whole ticks: 1 gives 14, and 32767 gives 477087.52,
  // so 477087.
  const std::pair<int, uint32_t> cases[] = {{25, 364}, {1, 14}, {0, 0}, {32767, 477087}};
  for (const auto& c : cases) {
    freshProgram();
    setSong({{1000, 60, 1}, {1010, -60, 1}}, 0);
    answer('y');
    ASSERT_EQ(shiftArea(1, c.first, 0, 0, 1, kAll), 1);
    EXPECT_EQ(songEvent(0).time, c.second) << c.first;
    EXPECT_EQ(songEvent(1).time, c.second + 10) << c.first;
  }
}

}  // namespace
