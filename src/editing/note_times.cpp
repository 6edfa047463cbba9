#include "editing/note_times.h"

#include <algorithm>
#include <numeric>

#include "core/program_state.h"
#include "editing/edits.h"
#include "sequencer/event_store.h"

namespace {

constexpr int kKeys = kChannelCount * 128;  // a channel and a note number

int keyOf(int32_t i) { return ((store.backupChannels[i] - 1) & 15) * 128 + (store.backupNotes[i] & 0x7F); }

bool isPress(int32_t i) { return store.backupNotes[i] != kEndMarker && !(store.backupNotes[i] & kReleaseBit); }
bool isRelease(int32_t i) { return store.backupNotes[i] & kReleaseBit; }

}  // namespace

std::vector<int32_t> pairReleases(int32_t count) {
  std::vector<int32_t> releaseOf(static_cast<size_t>(count), -1);
  std::vector<int32_t> open(kKeys, -1);  // the press of each key not yet released
  for (int32_t i = 0; i < count; ++i) {
    if (isPress(i)) open[static_cast<size_t>(keyOf(i))] = i;
    if (!isRelease(i)) continue;
    int32_t& press = open[static_cast<size_t>(keyOf(i))];
    if (press >= 0) releaseOf[static_cast<size_t>(press)] = i;
    press = -1;
  }
  return releaseOf;
}

bool movablePress(int32_t i, int dataUse, int areaFrom, int areaTo, const int16_t* channelMask) {
  const bool inRange = dataUse == 0 || (areaFrom <= i && i <= areaTo);
  return inRange && isPress(i) && channelSelected(channelMask, store.backupChannels[i]);
}

void writeRetimedSong(int32_t count, std::vector<uint32_t>& times, const std::vector<int32_t>& releaseOf) {
  const int32_t last = count - 1;  // the end marker
  for (int32_t i = 0; i < last; ++i) {
    const int32_t r = releaseOf[static_cast<size_t>(i)];
    if (r >= 0) times[static_cast<size_t>(r)] = std::max(times[static_cast<size_t>(r)], times[static_cast<size_t>(i)]);
  }
  std::vector<int32_t> previous(kKeys, -1);  // the last note of each key, by its press
  for (int32_t i = 0; i < last; ++i) {
    if (!isPress(i)) continue;
    int32_t& p = previous[static_cast<size_t>(keyOf(i))];
    const int32_t r = p >= 0 ? releaseOf[static_cast<size_t>(p)] : -1;
    if (r >= 0 && r < i && times[static_cast<size_t>(r)] > times[static_cast<size_t>(i)])
      times[static_cast<size_t>(r)] = times[static_cast<size_t>(i)];
    p = i;
  }
  std::vector<int32_t> order(static_cast<size_t>(last));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return times[static_cast<size_t>(a)] < times[static_cast<size_t>(b)];
  });
  uint32_t latest = 0;
  for (int32_t d = 0; d < last; ++d) {
    const int32_t s = order[static_cast<size_t>(d)];
    store.times[d] = times[static_cast<size_t>(s)];
    store.notes[d] = store.backupNotes[s];
    store.channels[d] = store.backupChannels[s];
    latest = std::max(latest, store.times[d]);
  }
  // The end marker stays last, never before the events in front of it.
  writeEndMarker(last, std::max(store.backupTimes[last], latest));
  store.channels[last] = store.backupChannels[last];
  state.dataCount = static_cast<int16_t>(count);
}
