/*
 * Checks that operations moving whole song events keep the time, note, channel and velocity of
 * each one. A small fixture song is stored, an operation that should end with the same song is run
 * on it, and a text dump of the result is compared with one taken beforehand. The operations range
 * from plain copies, undo and edits that change nothing to a MIDI file round trip and recording
 * loops driven by simulated keys. A separate test covers allocation of the store.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "control/transport.h"
#include "editing/edits.h"
#include "files/midi_file.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "sequencer/velocity.h"
#include "support/song_fixture.h"

namespace {

using song_fixture::freshProgram;

// Channel selections with one entry per channel, nonzero meaning selected; kNone turns an edit
// into one that must touch nothing.
const int16_t kAll[kChannelCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int16_t kNone[kChannelCount] = {};

// Every field away from its zero: a time, a note byte (a press and a
// release), a channel other than 1 and, for the presses, a velocity other
// than as typed (a release has none of its own).
const std::vector<SongEvent> kFixture = {
    {11, 60, 3, 20}, {23, 64, 7, 100}, {37, 60 | kReleaseBit, 3, kTypedVelocity}, {41, 64 | kReleaseBit, 7, kTypedVelocity},
};

// The end marker is an event of its own at index 4, so the song count is 5, not 4.
void putFixture() {
  for (size_t i = 0; i < kFixture.size(); ++i) putEvent(static_cast<int>(i), kFixture[i]);
  writeEndMarker(static_cast<int>(kFixture.size()), 50);
  setSongCount(static_cast<int>(kFixture.size()) + 1);
}

// Every field of every event, the end marker included, as text.
std::string dump(std::function<const SongEvent&(int)> at, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const SongEvent& e = at(i);
    text += std::to_string(e.time) + "/" + std::to_string(e.note) + "/" + std::to_string(e.channel) + "/" +
            std::to_string(e.velocity) + " ";
  }
  return text;
}

// Reads the count from the state at the moment of the call, so an operation that leaves a wrong
// count fails even if its events are right.
std::string songDump() { return dump(songEvent, state.dataCount); }

TEST(EventStore, AllocatesAZeroFilledStoreOrFails) {
  testing_support::freshMachine();
  // A capacity of 0 has to be reported as failure. With 100, both the song and the separate source
  // events must read as zero.
  state.capacity = 0;
  EXPECT_EQ(allocateEventStore(), 0);
  state.capacity = 100;
  ASSERT_EQ(allocateEventStore(), 1);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(songEvent(i).time, 0u);
    EXPECT_EQ(songEvent(i).channel, 0);
    EXPECT_EQ(sourceEvent(i).velocity, 0);
  }
}

// Each operation that moves whole events carries every field of them.
TEST(EventStore, WholeEventOperationsKeepEveryField) {
  struct Case {
    const char* name;
    std::function<void()> run;            // on the fixture song
    std::function<std::string()> result;  // what must equal the fixture
  };
  const Case cases[] = {
      {"copy a range away and back",
       [] {
         // Copies all five entries, end marker included, to index 10 and up, which clearSong has
         // to leave alone for the copy back to work.
         copyEvents(songEvents(), state.dataCount, 10);
         clearSong();
         copyEvents(songEvents() + 10, 5, 0);
         setSongCount(5);
       },
       songDump},
      {"undo", [] {
         recordUndoStep();
         clearSong();
         undoStep();
       }, songDump},
      {"redo", [] {
         // Two steps are recorded, the fixture and then a song of only an end marker, before the
         // fixture is put back. Two undos and two redos therefore pass through the short song, and
         // the last redo has to bring back every field.
         recordUndoStep();
         putFixture();
         writeEndMarker(0, 1);
         setSongCount(1);
         recordUndoStep();
         putFixture();
         undoStep();
         undoStep();
         redoStep();
         redoStep();
       }, songDump},
      {"play+record source", [] { keepTakeSource(); }, [] { return dump(sourceEvent, takeSourceCount()); }},
      {"delete of no channel", [] { deleteSelectedEvents(0, 0, 0, kNone); }, songDump},
      {"transpose by nothing", [] { transposeSelectedEvents(0, 0, 0, 0, kAll); }, songDump},
      {"speed at 100", [] { rescaleEventTimes(0, 100, 0, 0); }, songDump},
      {"shift of no channel", [] { shiftSelectedEvents(0, 0, 0, 0, 3, kNone); }, songDump},
      {"step recording left at once",
       [] {
         // The keys are scheduled before the call because stepRecord runs its own loop, which the
         // Esc ends.
         sim::typeChar(sim::now() + 1, 'y');
         sim::keyDown(sim::now() + 3, kScanEsc);
         stepRecord(0, 18);
         // Recording may move the end marker, whose time is not what this case compares, so it is
         // set back to the fixture's 50.
         setEventTime(state.dataCount - 1, 50);
       },
       songDump},
      {"saved and loaded again, velocities kept",
       [] {
         setKeepVelocity(true);
         // The process id keeps test runs going on at the same time from sharing a file.
         const std::string name = "event_store_test_" + std::to_string(getpid()) + ".mid";
         // A failed ASSERT leaves only this lambda; the comparison in the loop below still runs.
         ASSERT_EQ(writeMidiFile(name.c_str()), 1);
         // Empties the song so that the load cannot pass on events left over from before the save.
         clearSong();
         EXPECT_EQ(readMidiFile(name.c_str()), kFileLoaded);
         std::remove(name.c_str());
       },
       songDump},
      {"play+record without a key",
       [] {
         state.dataIndex = 0;
         startPlayRecord();
         // Esc comes 100 ticks on, after the fixture's end at 50, so the whole song can play
         // first; the stop at 400 bounds the loop should Esc not end it.
         sim::tapKey(sim::now() + 100, kScanEsc);
         sim::stopAt(sim::now() + 400);
         playRecordLoop();
         setEventTime(state.dataCount - 1, 50);
       },
       songDump},
  };
  freshProgram();
  putFixture();
  const std::string want = songDump();
  for (const Case& c : cases) {
    // Starts each case from a new program and fixture, so that a case which damages the song does
    // not fail the ones after it.
    freshProgram();
    putFixture();
    c.run();
    EXPECT_EQ(c.result(), want) << c.name;
  }
}

}  // namespace
