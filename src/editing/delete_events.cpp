/*
 * Deletes the chosen channels' events by copying the rest from the backup to the front of the
 * working copy, once the user has agreed.
 */
#include "core/program_state.h"
#include "editing/edits.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

void deleteSelectedEvents(int dataUse, int areaFrom, int areaTo, const int16_t* channelMask) {
  const SongEvent* before = recordUndoStep();
  const int32_t n = state.dataCount;
  int32_t d = 0;
  for (int32_t i = 0; i < n; ++i) {
    const bool inRange = dataUse == 0 || (areaFrom <= i && i <= areaTo);
    // The end marker at n - 1 fails the first test, so it is kept whatever the range or the mask.
    if (i <= n - 2 && inRange && channelSelected(channelMask, before[i].channel)) continue;
    putEvent(d++, before[i]);
  }
  setSongCount(d);
}

int deleteEvents(int dataUse, int areaFrom, int areaTo, const int16_t* channelMask) {
  if (!askYesNo("really delete all/area of selected channels? (y-n)")) return 0;
  showStatus(kStatusBusy);
  deleteSelectedEvents(dataUse, areaFrom, areaTo, channelMask);
  showStatus(kStatusReady);
  return 1;
}
