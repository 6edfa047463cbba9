#include "core/program_state.h"
#include "editing/edits.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "settings/performance_options.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

namespace {

constexpr int64_t kLatestTime = 0xFFFFFFFFll;

// A stretched time that would not fit the 32-bit tick count is held at the
// latest one, so the events stay in time order.
uint32_t heldTime(int64_t t) {
  if (t < 0) return 0;
  return t > kLatestTime ? static_cast<uint32_t>(kLatestTime) : static_cast<uint32_t>(t);
}

}  // namespace

void rescaleEventTimes(int dataUse, int percent, int areaFrom, int areaTo) {
  const SongEvent* before = recordUndoStep();
  if (percent <= 0) return;
  const int32_t n = state.dataCount;
  int32_t first = 0, last = n - 2;
  if (dataUse == 1) {
    first = areaFrom;
    last = areaTo;
  }
  if (first < 0) first = 0;
  if (last > n - 2) last = n - 2;
  if (first > last) return;
  const uint32_t base = before[first].time;
  // The product of an offset and 100 leaves 32 bits beyond about 82 hours
  // from base, so it is formed in 64.
  for (int32_t k = first; k <= last; ++k) {
    const uint32_t offset = before[k].time - base;
    setEventTime(k, heldTime(int64_t{base} + int64_t{offset} * 100 / percent));
  }
  // The events behind the area move by as much as the area grew or shrank.
  const int64_t moved = int64_t{songEvent(last).time} - int64_t{before[last].time};
  for (int32_t k = last + 1; k <= n - 2; ++k) setEventTime(k, heldTime(int64_t{before[k].time} + moved));
}

int changeSpeed(int dataUse, int percent, int areaFrom, int areaTo) {
  if (!askYesNo("really change speed in all/area?")) return 0;
  showStatus(kStatusBusy);
  rescaleEventTimes(dataUse, percent, areaFrom, areaTo);
  showStatus(kStatusReady);
  showPlaybackSpeed(100);
  return 1;
}
