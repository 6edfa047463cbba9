// The song in memory: a flat, time-ordered list of key events in a working
// copy and a backup copy (undo, the play+record source, the reader's scratch).
// An event is (time, note byte, channel) at one index of a copy's arrays.
#pragma once

#include <cstdint>

// Note byte: bits 0..6 the note number, bit 7 set for a key release; the byte
// 0 is the end marker, always the last event (index dataCount - 1).
constexpr uint8_t kEndMarker = 0;
constexpr uint8_t kReleaseBit = 0x80;
// Time given to the end marker before playing, so that it never falls due.
constexpr uint32_t kEndTime = 4225000000u;

struct EventStore {
  uint32_t* times;          // working copy: event time in ticks
  uint32_t* backupTimes;    // backup copy: as times
  uint8_t* notes;           // working copy: note byte
  uint8_t* backupNotes;     // backup copy: as notes
  uint8_t* channels;        // working copy: channel 1..16
  uint8_t* backupChannels;  // backup copy: as channels
};

extern EventStore store;

// Obtains the six arrays of state.capacity entries, zero-filled. Returns 1 on
// success, 0 when one cannot be had.
int allocateEventStore();
// Gives the arrays back; only tests that build several programs in one
// process use it.
void releaseEventStore();

// Working copy -> backup copy, undoCount <- dataCount.
void takeBackup();
// Backup copy -> working copy, dataCount <- undoCount, undoCount <- 0.
void restoreBackup();

// Writes the end marker at index i of the working copy. It carries channel 1,
// so no rule ever looks up the channel mask with channel 0.
void writeEndMarker(int i, uint32_t time);

// Writes one live event (a key's or the MIDI input's) at index i of the
// working copy and advances i. The store's last index is never written, so
// the end marker always finds its place.
void writeLiveEvent(int& i, int noteByte, int channel, uint32_t time);
// The time the loop stamped at index i before handing over the event, or
// the clock where i has no entry (a note that is only sounded).
uint32_t stampedTime(int i);
