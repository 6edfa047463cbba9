#include "core/program_state.h"
#include "editing/edits.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

void shiftSelectedEvents(int shiftUse, int timeIndex, int dataIndex, int areaFrom, int areaTo,
                         const int16_t* channelMask) {
  const SongEvent* before = recordUndoStep();
  const int32_t n = state.dataCount;
  // The end marker never moves.
  if (areaFrom < 0) areaFrom = 0;
  if (areaTo > n - 2) areaTo = n - 2;
  if (dataIndex < 0 || dataIndex > n - 1) dataIndex = 0;

  // Target in ticks: 14.56 ticks to a tenth of a second.
  const uint32_t target = shiftUse == 1 ? static_cast<uint32_t>(int32_t{timeIndex} * 1456 / 100)
                                        : before[dataIndex].time;

  int32_t f = areaFrom;
  while (f <= areaTo && !channelSelected(channelMask, before[f].channel)) ++f;
  auto moved = [&](int32_t k) {
    return k >= f && k <= areaTo && channelSelected(channelMask, before[k].channel);
  };
  auto copyUnmoved = [&](int32_t j, int32_t& d) { putEvent(d++, before[j]); };

  // Merge the moved block, already in order, into the unmoved events, also
  // in order; an unmoved event of equal time goes first.
  int32_t j = 0, d = 0;
  for (int32_t k = f; k <= areaTo; ++k) {
    if (!channelSelected(channelMask, before[k].channel)) continue;
    // t - time(f) + target, held inside the 32-bit tick count.
    int64_t wide = int64_t{before[k].time} - int64_t{before[f].time} + int64_t{target};
    if (wide < 0) wide = 0;
    if (wide > 0xFFFFFFFFll) wide = 0xFFFFFFFFll;
    const uint32_t t = static_cast<uint32_t>(wide);
    for (; j < n - 1 && before[j].time <= t; ++j) {
      if (!moved(j)) copyUnmoved(j, d);
    }
    SongEvent event = before[k];
    event.time = t;
    putEvent(d++, event);
  }
  for (; d < n && j < n; ++j) {
    if (!moved(j)) copyUnmoved(j, d);
  }
}

int shiftArea(int shiftUse, int timeIndex, int dataIndex, int areaFrom, int areaTo,
              const int16_t* channelMask) {
  if (!askYesNo("really shift area of selected channels to d/t index?")) return 0;
  showStatus(kStatusBusy);
  shiftSelectedEvents(shiftUse, timeIndex, dataIndex, areaFrom, areaTo, channelMask);
  showStatus(kStatusReady);
  return 1;
}
