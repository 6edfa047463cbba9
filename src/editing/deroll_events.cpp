/*
 * Pulls the presses of a rolled chord onto its first press, channel by channel. The new times are
 * worked out in a table beside the backup, and writeRetimedSong builds the song from that table
 * and the release pairs. The command asks first, so declining takes no backup.
 */
#include <vector>

#include "core/program_state.h"
#include "editing/edits.h"
#include "editing/note_times.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

namespace {
constexpr int kDefaultDerollMs = 30;
int derollMs = kDefaultDerollMs;  // the set-up's window (--deroll)
}  // namespace

void setDerollWindow(int ms) { derollMs = ms; }
int derollWindow() { return derollMs; }
void resetDerollWindow() { derollMs = kDefaultDerollMs; }

void derollSelectedEvents(int dataUse, int windowMs, int areaFrom, int areaTo, const int16_t* channelMask) {
  const SongEvent* before = recordUndoStep();
  const int32_t n = state.dataCount;
  std::vector<uint32_t> times = eventTimes(before, n);
  const std::vector<int32_t> releaseOf = pairReleases(before, n);
  // Each chord is measured from its first press, so that a run of notes
  // played one after the other never becomes one chord.
  bool open[kChannelCount] = {};
  uint32_t first[kChannelCount] = {};
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (!movablePress(before[i], i, dataUse, areaFrom, areaTo, channelMask)) continue;
    const int k = before[i].channel - 1;
    const uint32_t t = before[i].time;
    // At 145.6 ticks a second a 30 ms window gives 30 x 145.6 = 4368: a press 4 ticks after the
    // first makes 4000 and joins, 5 ticks make 5000 and open a new chord.
    if (open[k] && (t - first[k]) * 1000.0 <= windowMs * kTicksPerSecond) {
      times[static_cast<size_t>(i)] = first[k];
    } else {
      open[k] = true;
      first[k] = t;
    }
  }
  writeRetimedSong(before, n, times, releaseOf);
}

int derollEvents(int dataUse, int windowMs, int areaFrom, int areaTo, const int16_t* channelMask) {
  if (!askYesNo("really de-roll all/area of selected channels? (y-n)")) return 0;
  showStatus(kStatusBusy);
  derollSelectedEvents(dataUse, windowMs, areaFrom, areaTo, channelMask);
  showStatus(kStatusReady);
  return 1;
}
