/*
 * Keeps the working copy and the take source as two heap arrays of equal size and publishes
 * read-only pointers to them for the header's inline readers. An allocation must succeed before
 * events are read or written. putEvent, setEventTime and writeEndMarker leave the index range to
 * the caller; writeLiveEvent and stampedTime test it themselves.
 */
#include "sequencer/event_store.h"

#include <cstdlib>
#include <cstring>

#include "core/program_state.h"

namespace {

struct EventStore {
  SongEvent* events;    // the working copy, state.capacity events
  SongEvent* source;    // the play+record source, as many
  int32_t sourceCount;  // events of the source with its end marker
};

EventStore store;

void publish() {
  song_detail::working = store.events;
  song_detail::source = store.source;
}

}  // namespace

namespace song_detail {
const SongEvent* working = nullptr;
const SongEvent* source = nullptr;
}  // namespace song_detail

int allocateEventStore() {
  releaseEventStore();
  if (state.capacity < 1) return 0;
  const size_t n = static_cast<size_t>(state.capacity);
  store.events = static_cast<SongEvent*>(std::calloc(n, sizeof(SongEvent)));
  store.source = static_cast<SongEvent*>(std::calloc(n, sizeof(SongEvent)));
  publish();
  return store.events != nullptr && store.source != nullptr;
}

void releaseEventStore() {
  std::free(store.events);
  std::free(store.source);
  store = EventStore{};
  // Publishes null pointers, so that no reader keeps one into freed memory.
  publish();
}

void setSongCount(int count) { state.dataCount = static_cast<int16_t>(count); }

void clearSong() { state.dataCount = 0; }

void putEvent(int i, const SongEvent& event) { store.events[i] = event; }

void copyEvents(const SongEvent* from, int count, int to) {
  if (count > 0) std::memmove(store.events + to, from, static_cast<size_t>(count) * sizeof(SongEvent));
}

void setEventTime(int i, uint32_t time) { store.events[i].time = time; }

void writeEndMarker(int i, uint32_t time) { store.events[i] = SongEvent{time, kEndMarker, 1, kTypedVelocity}; }

void writeLiveEvent(int& i, int noteByte, int channel, int velocity, uint32_t time) {
  // With capacity 100, index 98 is the last one written. A refused write leaves i unchanged, so a
  // caller returning i - writeIndex counts nothing for it, as with kSoundOnly (-1).
  if (i < 0 || i >= state.capacity - 1) return;
  store.events[i] = SongEvent{time, static_cast<uint8_t>(noteByte), static_cast<uint8_t>(channel),
                              static_cast<uint8_t>(velocity)};
  ++i;
}

uint32_t stampedTime(int i) { return i >= 0 && i < state.capacity ? store.events[i].time : state.tickCounter.load(); }

void keepTakeSource() {
  store.sourceCount = state.dataCount;
  std::memcpy(store.source, store.events, static_cast<size_t>(state.dataCount) * sizeof(SongEvent));
}

int takeSourceCount() { return store.sourceCount; }
