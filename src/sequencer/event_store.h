// The song in memory: a flat, time-ordered list of key events, the working
// copy, owned here. Only this module writes it; everything else reads an
// event with songEvent() and changes the song through the operations below.
// Beside it the module keeps the play+record source, the song as it stood when
// a play+record take began, which the take merges back in.
#pragma once

#include <cstdint>

// Note byte: bits 0..6 the note number, bit 7 set for a key release; the byte
// 0 is the end marker, always the last event (index dataCount - 1).
constexpr uint8_t kEndMarker = 0;
constexpr uint8_t kReleaseBit = 0x80;
// Time given to the end marker before playing, so that it never falls due.
constexpr uint32_t kEndTime = 4225000000u;
// A live event written past capacity - kFullStoreMargin finds the store full.
constexpr int kFullStoreMargin = 10;
// The velocity of a note stored as typed: it sounds at 127 and is saved at
// 110. A release and the end marker carry it too.
constexpr uint8_t kTypedVelocity = 0;

struct SongEvent {
  uint32_t time;     // ticks
  uint8_t note;      // note byte (above)
  uint8_t channel;   // 1..16
  uint8_t velocity;  // 1..127 as played, or kTypedVelocity
};

namespace song_detail {
extern const SongEvent* working;  // read-only view of the working copy
extern const SongEvent* source;   // read-only view of the play+record source
}  // namespace song_detail

// Obtains the working copy and the play+record source of state.capacity
// events, zero-filled. Returns 1 on success, 0 when one cannot be had.
int allocateEventStore();
// Gives them back; only tests that build several programs in one process
// use it.
void releaseEventStore();

// Event i of the working copy, 0 <= i < state.capacity.
inline const SongEvent& songEvent(int i) { return song_detail::working[i]; }
// The working copy's first event, for copying the song out whole.
inline const SongEvent* songEvents() { return song_detail::working; }

// The song's length with its end marker (dataCount); 0 starts a recording.
void setSongCount(int count);
// The song becomes the empty recording: dataCount 0.
void clearSong();

// Writes one event at index i of the working copy; the whole-event write
// every rebuilding of the song goes through.
void putEvent(int i, const SongEvent& event);
// Copies count events into the working copy from index `to` on; `from` may
// be the working copy itself (the copy moves as memmove does).
void copyEvents(const SongEvent* from, int count, int to);
// Sets the time of event i alone (a stamp, a stretched time, the end time).
void setEventTime(int i, uint32_t time);

// Writes the end marker at index i of the working copy. It carries channel 1,
// so no rule ever looks up the channel mask with channel 0.
void writeEndMarker(int i, uint32_t time);

// Writes one live event (a key's or the MIDI input's) at index i of the
// working copy and advances i. The store's last index is never written, so
// the end marker always finds its place.
void writeLiveEvent(int& i, int noteByte, int channel, int velocity, uint32_t time);
// The time the loop stamped at index i before handing over the event, or
// the clock where i has no entry (a note that is only sounded).
uint32_t stampedTime(int i);

// The play+record source: the song's first dataCount events copied aside
// when a take begins; read back with sourceEvent().
void keepTakeSource();
int takeSourceCount();
inline const SongEvent& sourceEvent(int i) { return song_detail::source[i]; }
