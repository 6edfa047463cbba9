/*
 * Rewrites the song from the old events that recordUndoStep returns, adding an amount to the note
 * numbers of the chosen events. Events outside the choice are copied as they are, and notes pushed
 * out of range are left out, so the song can become shorter.
 */
#include "core/program_state.h"
#include "editing/edits.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "settings/performance_options.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

void transposeSelectedEvents(int dataUse, int amount, int areaFrom, int areaTo,
                             const int16_t* channelMask) {
  const SongEvent* before = recordUndoStep();
  const int32_t n = state.dataCount;
  int32_t d = 0;
  for (int32_t i = 0; i < n; ++i) {
    SongEvent event = before[i];
    const bool inRange = dataUse == 0 || (areaFrom <= i && i <= areaTo);
    // The end marker is copied whatever the area or channels, because its note byte is not a
    // pitch.
    if (i == n - 1 || !inRange || !channelSelected(channelMask, event.channel)) {
      putEvent(d++, event);
      continue;
    }
    // Note 120 raised by 10 gives 130 and is dropped.
    const int m = (event.note & 0x7F) + amount;
    // A note that leaves 1..127 is dropped; adding to the whole byte keeps
    // the release flag of every other.
    if (m < 1 || m > 127) continue;
    event.note = static_cast<uint8_t>(event.note + amount);
    putEvent(d++, event);
  }
  // `d` counts the events kept, so the new length is set only after the last write.
  setSongCount(d);
}

int transposeEvents(int dataUse, int amount, int areaFrom, int areaTo, const int16_t* channelMask) {
  if (!askYesNo("really transpose all/area of selected channels? (y-n)")) return 0;
  showStatus(kStatusBusy);
  transposeSelectedEvents(dataUse, amount, areaFrom, areaTo, channelMask);
  showStatus(kStatusReady);
  showTransposition(0);
  return 1;
}
