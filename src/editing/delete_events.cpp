/*
 * Removes events by copying the survivors from the backup to the front of the working arrays,
 * their order and times unchanged.
 */
#include "core/program_state.h"
#include "editing/edits.h"
#include "sequencer/event_store.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

void deleteSelectedEvents(int dataUse, int areaFrom, int areaTo, const int16_t* channelMask) {
  takeBackup();
  const int32_t n = state.dataCount;
  int32_t d = 0;
  for (int32_t i = 0; i < n; ++i) {
    const bool inRange = dataUse == 0 || (areaFrom <= i && i <= areaTo);
    // The end marker at n - 1 is kept whatever the area or mask. With n = 5 and area 1..2 fully
    // selected, entries 0, 3 and 4 remain and the count becomes 3.
    if (i <= n - 2 && inRange && channelSelected(channelMask, store.backupChannels[i])) continue;
    store.times[d] = store.backupTimes[i];
    store.notes[d] = store.backupNotes[i];
    store.channels[d] = store.backupChannels[i];
    ++d;
  }
  state.dataCount = static_cast<int16_t>(d);
}

int deleteEvents(int dataUse, int areaFrom, int areaTo, const int16_t* channelMask) {
  if (!askYesNo("really delete all/area of selected channels? (y-n)")) return 0;
  showStatus(kStatusBusy);
  deleteSelectedEvents(dataUse, areaFrom, areaTo, channelMask);
  showStatus(kStatusReady);
  return 1;
}
