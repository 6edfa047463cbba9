/*
 * Checks that the song's event arrays are allocated zeroed and that a backup brings the song back.
 * Allocation depends on state.capacity and must succeed before the arrays are touched.
 */
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "support/fresh_machine.h"

namespace {

TEST(EventStore, AllocatesZeroFilledArraysOrFails) {
  testing_support::freshMachine();
  state.capacity = 0;
  EXPECT_EQ(allocateEventStore(), 0);
  state.capacity = 100;
  ASSERT_EQ(allocateEventStore(), 1);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(store.times[i], 0u);
    EXPECT_EQ(store.backupChannels[i], 0);
  }
}

TEST(EventStore, BackupAndRestoreCopyTheSongExactly) {
  testing_support::freshMachine();
  state.capacity = 100;
  ASSERT_EQ(allocateEventStore(), 1);
  for (int i = 0; i < 4; ++i) {
    store.times[i] = 10u * i;
    store.notes[i] = static_cast<uint8_t>(48 + i);
    store.channels[i] = static_cast<uint8_t>(i + 1);
  }
  writeEndMarker(4, 50);
  // The count includes the end marker at index 4, so the backup must carry it too.
  state.dataCount = 5;
  takeBackup();
  EXPECT_EQ(state.undoCount, 5);
  store.notes[1] = 99;
  // Shortening the song as well shows that the count comes back along with the contents; the
  // restore then uses up the backup, leaving undoCount at 0.
  state.dataCount = 2;
  restoreBackup();
  EXPECT_EQ(state.dataCount, 5);
  EXPECT_EQ(state.undoCount, 0);
  EXPECT_EQ(store.notes[1], 49);
  EXPECT_EQ(store.notes[4], kEndMarker);
  EXPECT_EQ(store.channels[4], 1);
  EXPECT_EQ(store.times[4], 50u);
}

}  // namespace
