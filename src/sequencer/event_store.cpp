/*
 * Holds the song's working and backup copies as parallel arrays sized by state.capacity.
 * allocateEventStore must succeed before the copy and write functions run, since they index the
 * arrays without a null check. dataCount and undoCount in state say how much of each copy is
 * valid.
 */
#include "sequencer/event_store.h"

#include <cstdlib>

#include "core/program_state.h"

EventStore store;

namespace {
template <typename T>
bool obtain(T*& array) {
  array = static_cast<T*>(std::calloc(static_cast<size_t>(state.capacity), sizeof(T)));
  return array != nullptr;
}
}  // namespace

int allocateEventStore() {
  // Frees earlier arrays first, so a repeated call doesn't leak them.
  releaseEventStore();
  if (state.capacity < 1) return 0;
  return obtain(store.times) && obtain(store.backupTimes) && obtain(store.notes) &&
         obtain(store.backupNotes) && obtain(store.channels) && obtain(store.backupChannels);
}

void releaseEventStore() {
  std::free(store.times);
  std::free(store.backupTimes);
  std::free(store.notes);
  std::free(store.backupNotes);
  std::free(store.channels);
  std::free(store.backupChannels);
  // Null pointers make a second release harmless.
  store = EventStore{};
}

void takeBackup() {
  for (int i = 0; i < state.dataCount; ++i) {
    store.backupTimes[i] = store.times[i];
    store.backupNotes[i] = store.notes[i];
    store.backupChannels[i] = store.channels[i];
  }
  state.undoCount = state.dataCount;
}

void restoreBackup() {
  for (int i = 0; i < state.undoCount; ++i) {
    store.times[i] = store.backupTimes[i];
    store.notes[i] = store.backupNotes[i];
    store.channels[i] = store.backupChannels[i];
  }
  state.dataCount = state.undoCount;
  // Marks the backup as used up; another restore now would copy nothing and set dataCount to 0.
  state.undoCount = 0;
}

void writeEndMarker(int i, uint32_t time) {
  store.times[i] = time;
  store.notes[i] = kEndMarker;
  store.channels[i] = 1;
}

void writeLiveEvent(int& i, int noteByte, int channel, uint32_t time) {
  // With capacity 100 the last live index is 98; a refused event leaves i unchanged, so callers
  // count it as not stored.
  if (i < 0 || i >= state.capacity - 1) return;
  store.times[i] = time;
  store.notes[i] = static_cast<uint8_t>(noteByte);
  store.channels[i] = static_cast<uint8_t>(channel);
  ++i;
}

uint32_t stampedTime(int i) { return i >= 0 && i < state.capacity ? store.times[i] : state.tickCounter.load(); }
