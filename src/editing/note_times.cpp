/*
 * Pairs presses with releases and rebuilds the song after an edit has changed event times. The
 * pairs hold indexes into the old event array, so they stay valid while the times are altered. The
 * rebuild first corrects release times in `times` itself, then sorts indexes by time and writes
 * the events through putEvent, the end marker last.
 */
#include "editing/note_times.h"

#include <algorithm>
#include <numeric>

#include "core/program_state.h"
#include "editing/edits.h"

namespace {

constexpr int kKeys = kChannelCount * 128;  // a channel and a note number

// Channels 1..16 take rows of 128 notes: channel 2, note 60 gives 1 * 128 + 60 = 188. The masks
// keep the index inside the table for whatever the bytes hold.
size_t keyOf(const SongEvent& e) { return static_cast<size_t>(((e.channel - 1) & 15) * 128 + (e.note & 0x7F)); }

bool isPress(const SongEvent& e) { return e.note != kEndMarker && !(e.note & kReleaseBit); }
bool isRelease(const SongEvent& e) { return e.note & kReleaseBit; }

}  // namespace

std::vector<uint32_t> eventTimes(const SongEvent* before, int32_t count) {
  std::vector<uint32_t> times(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) times[static_cast<size_t>(i)] = before[i].time;
  return times;
}

std::vector<int32_t> pairReleases(const SongEvent* before, int32_t count) {
  std::vector<int32_t> releaseOf(static_cast<size_t>(count), -1);
  std::vector<int32_t> open(kKeys, -1);  // the press of each key not yet released
  for (int32_t i = 0; i < count; ++i) {
    // A second press before a release replaces the first, whose entry in releaseOf then stays -1.
    if (isPress(before[i])) open[keyOf(before[i])] = i;
    if (!isRelease(before[i])) continue;
    int32_t& press = open[keyOf(before[i])];
    if (press >= 0) releaseOf[static_cast<size_t>(press)] = i;
    press = -1;
  }
  return releaseOf;
}

bool movablePress(const SongEvent& event, int32_t i, int dataUse, int areaFrom, int areaTo,
                  const int16_t* channelMask) {
  const bool inRange = dataUse == 0 || (areaFrom <= i && i <= areaTo);
  return inRange && isPress(event) && channelSelected(channelMask, event.channel);
}

// `count` must be at least 1, and `before` must not be the array putEvent writes, since sorted
// order reads it out of sequence.
void writeRetimedSong(const SongEvent* before, int32_t count, std::vector<uint32_t>& times,
                      const std::vector<int32_t>& releaseOf) {
  const int32_t last = count - 1;  // the end marker
  auto at = [&times](int32_t i) -> uint32_t& { return times[static_cast<size_t>(i)]; };
  for (int32_t i = 0; i < last; ++i) {
    const int32_t r = releaseOf[static_cast<size_t>(i)];
    if (r >= 0) at(r) = std::max(at(r), at(i));
  }
  std::vector<int32_t> previous(kKeys, -1);  // the last note of each key, by its press
  for (int32_t i = 0; i < last; ++i) {
    if (!isPress(before[i])) continue;
    int32_t& p = previous[keyOf(before[i])];
    const int32_t r = p >= 0 ? releaseOf[static_cast<size_t>(p)] : -1;
    // Only a release that stood ahead of this press is pulled back: with the release at 100 and
    // the new press now at 96, it becomes 96.
    if (r >= 0 && r < i && at(r) > at(i)) at(r) = at(i);
    p = i;
  }
  std::vector<int32_t> order(static_cast<size_t>(last));
  std::iota(order.begin(), order.end(), 0);
  // Stability matters at equal times: the release pulled back to a new press has the lower index
  // and so still precedes it.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return at(a) < at(b); });
  uint32_t latest = 0;
  for (int32_t d = 0; d < last; ++d) {
    const int32_t s = order[static_cast<size_t>(d)];
    SongEvent event = before[s];
    event.time = at(s);
    putEvent(d, event);
    latest = std::max(latest, event.time);
  }
  // The end marker stays last, never before the events in front of it.
  SongEvent end = before[last];
  end.time = std::max(end.time, latest);
  putEvent(last, end);
  setSongCount(count);
}
