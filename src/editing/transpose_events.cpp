/*
 * Rebuilds the song in place from its backup copy, adding an amount to the notes of selected
 * channels and dropping those pushed out of range; a wrapper asks first and returns 0 with the
 * song untouched if declined.
 */
#include "core/program_state.h"
#include "editing/edits.h"
#include "sequencer/event_store.h"
#include "settings/performance_options.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

void transposeSelectedEvents(int dataUse, int amount, int areaFrom, int areaTo,
                             const int16_t* channelMask) {
  takeBackup();
  const int32_t n = state.dataCount;
  int32_t d = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t note = store.backupNotes[i];
    store.times[d] = store.backupTimes[i];
    store.notes[d] = note;
    store.channels[d] = store.backupChannels[i];
    ++d;
    const bool inRange = dataUse == 0 || (areaFrom <= i && i <= areaTo);
    // The last event, the end marker, is copied but never shifted or dropped, whatever the area or
    // mask.
    if (i == n - 1 || !inRange || !channelSelected(channelMask, store.backupChannels[i])) continue;
    const int m = (note & 0x7F) + amount;
    // Adding to the whole byte keeps the release flag for every note that
    // stays in range; one that leaves 1..127 is overwritten by the next copy.
    store.notes[d - 1] = static_cast<uint8_t>(note + amount);
    // Note 120 raised by 10 gives 130, so d steps back and the next event takes its slot; its
    // release drops likewise if also selected.
    if (m < 1 || m > 127) --d;
  }
  state.dataCount = static_cast<int16_t>(d);
}

int transposeEvents(int dataUse, int amount, int areaFrom, int areaTo, const int16_t* channelMask) {
  if (!askYesNo("really transpose all/area of selected channels? (y-n)")) return 0;
  showStatus(kStatusBusy);
  transposeSelectedEvents(dataUse, amount, areaFrom, areaTo, channelMask);
  showStatus(kStatusReady);
  showTransposition(0);
  return 1;
}
