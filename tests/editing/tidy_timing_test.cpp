// De-roll and quantize on small songs, each case a song, the edit's settings
// and the song it must become.
#include <gtest/gtest.h>

#include <vector>

#include "editing/edits.h"
#include "editing_support.h"
#include "sequencer/undo_history.h"

namespace {

using namespace editing_test;

// Queues the reply one tick ahead of the simulated clock. It must be called before the edit, which
// reads the key while its question is up. Counting from now rather than from a fixed tick lets one
// test answer two questions in turn.
void answer(char c) { sim::typeChar(sim::now() + 1, c); }

// With dataUse 0 the edit covers the whole song and from and to are passed as 0. With dataUse 1
// they are the first and last event index, both included: 1 to 3 takes the second, third and
// fourth events.
struct TidyCase {
  const char* name;
  std::vector<Ev> events;
  int dataUse, from, to;
  const int16_t* mask;
  int setting;  // the de-roll's window in ms, the quantize's step in ticks
  const char* want;
};

// Both edits share this signature, so the setting passes through as a plain int and each edit
// reads it in its own unit. A failed ASSERT leaves this function, so the cases after it in the
// table are not run.
void runCases(const std::vector<TidyCase>& cases,
              int (*edit)(int dataUse, int setting, int from, int to, const int16_t* mask)) {
  for (const TidyCase& c : cases) {
    freshProgram();
    setSong(c.events, 500);
    answer('y');
    ASSERT_EQ(edit(c.dataUse, c.setting, c.from, c.to, c.mask), 1) << c.name;
    EXPECT_EQ(song(), c.want) << c.name;
    // The edits move events but never add or remove one, so the count stays at the events plus the
    // end marker.
    EXPECT_EQ(state.dataCount, static_cast<int16_t>(c.events.size() + 1)) << c.name;
    EXPECT_EQ(songEvent(state.dataCount - 1).time, 500u) << c.name;
    // One undo entry is expected for each stored event, the end marker included.
    EXPECT_EQ(state.undoCount, state.dataCount) << c.name;
  }
}

// 30 ms is 4.368 ticks: presses up to 4 ticks after a chord's first join it.
TEST(Deroll, WorkedCases) {
  // The window is inclusive and counts from the chord's first press, not from the previous one.
  // Releases stay where they are unless the same key's next press moves ahead of them. At 100 ms
  // the window is 14.56 ticks, so a press at 14 joins the chord at 0 and one at 15 does not.
  const std::vector<TidyCase> cases = {
      {"rolled three-note chord",
       {{10, 60, 1}, {12, 64, 1}, {14, 67, 1}, {50, -60, 1}, {51, -64, 1}, {52, -67, 1}}, 0, 0, 0, kAll, 30,
       "10:60/1 10:64/1 10:67/1 50:-60/1 51:-64/1 52:-67/1"},
      {"a press past the window begins the next chord",
       {{0, 60, 1}, {4, 64, 1}, {5, 67, 1}, {8, 72, 1}, {40, -60, 1}, {40, -64, 1}, {40, -67, 1}, {40, -72, 1}},
       0, 0, 0, kAll, 30, "0:60/1 0:64/1 5:67/1 5:72/1 40:-60/1 40:-64/1 40:-67/1 40:-72/1"},
      {"a run is not a chord: each press is measured from the chord's first",
       {{0, 60, 1}, {3, 62, 1}, {6, 64, 1}, {9, 65, 1}, {30, -60, 1}, {30, -62, 1}, {30, -64, 1}, {30, -65, 1}},
       0, 0, 0, kAll, 30, "0:60/1 0:62/1 6:64/1 6:65/1 30:-60/1 30:-62/1 30:-64/1 30:-65/1"},
      {"notes already together stay",
       {{0, 60, 1}, {0, 64, 1}, {20, -60, 1}, {20, -64, 1}}, 0, 0, 0, kAll, 30,
       "0:60/1 0:64/1 20:-60/1 20:-64/1"},
      {"a note released before the chord's last press keeps its release",
       {{0, 60, 1}, {2, -60, 1}, {3, 64, 1}, {40, -64, 1}}, 0, 0, 0, kAll, 30, "0:60/1 0:64/1 2:-60/1 40:-64/1"},
      {"a key struck again: its release would come after the new press, so it comes at it",
       {{0, 60, 1}, {1, -60, 1}, {3, 60, 1}, {40, -60, 1}}, 0, 0, 0, kAll, 30, "0:60/1 0:-60/1 0:60/1 40:-60/1"},
      {"presses on two channels are not one chord",
       {{0, 60, 1}, {2, 64, 2}, {20, -60, 1}, {20, -64, 2}}, 0, 0, 0, kAll, 30,
       "0:60/1 2:64/2 20:-60/1 20:-64/2"},
      {"two channels, only channel 2 selected",
       {{0, 60, 1}, {1, 48, 2}, {2, 64, 1}, {3, 52, 2}, {30, -60, 1}, {30, -48, 2}, {30, -64, 1}, {30, -52, 2}},
       0, 0, 0, kOnly2, 30, "0:60/1 1:48/2 1:52/2 2:64/1 30:-60/1 30:-48/2 30:-64/1 30:-52/2"},
      {"the data area's edges: the chord begins at its first event, the one after it stays",
       {{0, 60, 1}, {1, 62, 1}, {2, 64, 1}, {3, 67, 1}, {4, 71, 1}, {40, -60, 1}, {40, -62, 1}, {40, -64, 1},
        {40, -67, 1}, {40, -71, 1}},
       1, 1, 3, kAll, 30, "0:60/1 1:62/1 1:64/1 1:67/1 4:71/1 40:-60/1 40:-62/1 40:-64/1 40:-67/1 40:-71/1"},
      {"a wider window",
       {{0, 60, 1}, {14, 64, 1}, {15, 67, 1}, {60, -60, 1}, {60, -64, 1}, {60, -67, 1}}, 0, 0, 0, kAll, 100,
       "0:60/1 0:64/1 15:67/1 60:-60/1 60:-64/1 60:-67/1"},
  };
  runCases(cases, derollEvents);
}

TEST(Quantize, WorkedCases) {
  // A release shifts by as much as its press, so events can change order. With step 18, the press
  // at 9 moves to 18 and its release from 12 to 21, while the press at 26 moves back to 18 and its
  // release from 28 to 20, now ahead of the other.
  const std::vector<TidyCase> cases = {
      {"rolled three-note chord: each note keeps its length",
       {{1, 60, 1}, {3, 64, 1}, {5, 67, 1}, {30, -60, 1}, {31, -64, 1}, {32, -67, 1}}, 0, 0, 0, kAll, 18,
       "0:60/1 0:64/1 0:67/1 27:-67/1 28:-64/1 29:-60/1"},
      {"notes already on the grid stay", {{0, 60, 1}, {18, -60, 1}, {36, 62, 1}, {54, -62, 1}}, 0, 0, 0, kAll,
       18, "0:60/1 18:-60/1 36:62/1 54:-62/1"},
      {"half way goes to the later step; later presses pass releases",
       {{9, 60, 1}, {12, -60, 1}, {26, 62, 1}, {28, -62, 1}}, 0, 0, 0, kAll, 18,
       "18:60/1 18:62/1 20:-62/1 21:-60/1"},
      {"a key struck again: the earlier release would come after the new press, so it comes at it",
       {{0, 60, 1}, {20, -60, 1}, {25, 60, 1}, {40, -60, 1}}, 0, 0, 0, kAll, 18,
       "0:60/1 18:-60/1 18:60/1 33:-60/1"},
      {"two channels, only channel 2 selected",
       {{5, 60, 1}, {7, 48, 2}, {20, -60, 1}, {22, -48, 2}}, 0, 0, 0, kOnly2, 18,
       "0:48/2 5:60/1 15:-48/2 20:-60/1"},
      {"the data area's edges: the presses inside move, their releases outside with them",
       {{5, 60, 1}, {7, 62, 1}, {12, 64, 1}, {14, 66, 1}, {40, -60, 1}, {40, -62, 1}, {40, -64, 1}, {40, -66, 1}},
       1, 1, 2, kAll, 18, "0:62/1 5:60/1 14:66/1 18:64/1 33:-62/1 40:-60/1 40:-66/1 46:-64/1"},
      {"a step of 2", {{3, 60, 1}, {10, -60, 1}}, 0, 0, 0, kAll, 2, "4:60/1 11:-60/1"},
  };
  runCases(cases, quantizeEvents);
}

TEST(TidyTiming, DecliningChangesNothingAndUndoAndRedoWork) {
  // Chosen so that a setting of 18 changes it under both edits. As 18 ms it is about 2.6 ticks, so
  // the press at 3 joins the one at 1; as an 18-tick step it takes both presses to 0.
  const std::vector<Ev> take = {{1, 60, 1}, {3, 64, 1}, {30, -60, 1}, {31, -64, 1}};
  for (auto edit : {derollEvents, quantizeEvents}) {
    freshProgram();
    setSong(take, 500);
    const std::string before = song();
    answer('n');
    EXPECT_EQ(edit(0, 18, 0, 0, kAll), 0);
    EXPECT_EQ(song(), before);
    EXPECT_EQ(state.undoCount, 0);
    answer('y');
    EXPECT_EQ(edit(0, 18, 0, 0, kAll), 1);
    const std::string edited = song();
    // Without a real change here, the undo and redo checks below would pass even if neither did
    // anything.
    EXPECT_NE(edited, before);
    undoStep();
    EXPECT_EQ(song(), before);
    redoStep();
    EXPECT_EQ(song(), edited);
  }
}

// A full store: the edits neither add nor drop an event and keep the end
// marker in the last entry.
TEST(TidyTiming, AFullStoreStaysWholeAndInTimeOrder) {
  for (auto edit : {derollEvents, quantizeEvents}) {
    freshProgram(60);
    std::vector<Ev> events;
    // Even k presses key 40 + k / 2 and odd k releases that same key 3 ticks later. The last, k =
    // 58, presses key 69 at tick 174 and has no release. These 59 events and the end marker fill
    // all 60 entries.
    for (int k = 0; k < 59; ++k) events.push_back({static_cast<uint32_t>(k * 3), (k % 2 ? -1 : 1) * (40 + k / 2), 1});
    setSong(events, 500);
    answer('y');
    ASSERT_EQ(edit(0, 18, 0, 0, kAll), 1);
    EXPECT_EQ(state.dataCount, 60);
    EXPECT_EQ(songEvent(59).note, kEndMarker);
    // Equal times are allowed, since quantizing puts several presses on one grid line: those at 0
    // and 6 both land on 0. The end marker in entry 59 is left out of the comparison.
    for (int i = 1; i < 59; ++i) EXPECT_LE(songEvent(i - 1).time, songEvent(i).time) << i;
  }
}

}  // namespace
