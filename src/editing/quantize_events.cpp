/*
 * Moves the chosen presses to the step grid and shifts each paired release by the same distance.
 * The old events returned by recordUndoStep are only read; new times gather in a separate array,
 * which writeRetimedSong then turns into the song.
 */
#include <vector>

#include "core/program_state.h"
#include "editing/edits.h"
#include "editing/note_times.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

namespace {

// The nearest multiple of the step; half way goes to the later one.
uint32_t nearestStep(uint32_t t, int step) {
  const uint64_t s = static_cast<uint64_t>(step);
  // With step 24, time 35 gives 47 / 24 * 24 = 24 and time 36 gives 48. The step must not be 0.
  const uint64_t q = (uint64_t{t} + s / 2) / s * s;
  // Rounding up past 32 bits falls back to the multiple below.
  return q > 0xFFFFFFFFull ? static_cast<uint32_t>((uint64_t{t} / s) * s) : static_cast<uint32_t>(q);
}

}  // namespace

void quantizeSelectedEvents(int dataUse, int stepTicks, int areaFrom, int areaTo, const int16_t* channelMask) {
  const SongEvent* before = recordUndoStep();
  const int32_t n = state.dataCount;
  std::vector<uint32_t> times = eventTimes(before, n);
  const std::vector<int32_t> releaseOf = pairReleases(before, n);
  // Stops short of the end marker, whose time is left to writeRetimedSong.
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (!movablePress(before[i], i, dataUse, areaFrom, areaTo, channelMask)) continue;
    const uint32_t from = before[i].time;
    const uint32_t to = nearestStep(from, stepTicks);
    times[static_cast<size_t>(i)] = to;
    // The release moves with its press, wherever it stands, so the note
    // keeps its length.
    const int32_t r = releaseOf[static_cast<size_t>(i)];
    if (r < 0) continue;
    // A press going from 35 to 24 takes its release from 60 to 49; signed 64-bit arithmetic allows
    // for moves in either direction.
    const int64_t moved = int64_t{before[r].time} + int64_t{to} - int64_t{from};
    times[static_cast<size_t>(r)] = moved > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(moved);
  }
  writeRetimedSong(before, n, times, releaseOf);
}

int quantizeEvents(int dataUse, int stepTicks, int areaFrom, int areaTo, const int16_t* channelMask) {
  // Refusing returns before an undo step is recorded.
  if (!askYesNo("really quantize all/area of selected channels? (y-n)")) return 0;
  showStatus(kStatusBusy);
  quantizeSelectedEvents(dataUse, stepTicks, areaFrom, areaTo, channelMask);
  showStatus(kStatusReady);
  return 1;
}
