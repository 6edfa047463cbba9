// The queue between the MIDI input's reading thread and the logic's polls,
// as a plain ring with its rules, so that the host (under its lock) and the
// simulated machine share them and they can be tested alone.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int kMidiInputQueueSize = 1024;

struct QueuedMidiInput {
  MidiInputMessage message;
  uint64_t arrival;  // when it arrived, in the machine's own unit
};

struct MidiInputQueue {
  QueuedMidiInput entries[kMidiInputQueueSize];
  int head, count;    // ring buffer
  uint32_t dropped;   // messages lost to a full queue
};

// Keeps Note Ons that arrive with velocity 0 as Note Offs (0x80), so that a
// Note Off is always one status. A full queue drops the newest message,
// unless it ends notes (a Note Off, the focus loss): then the oldest message
// that ends nothing makes room, so that no note is left sounding.
void midiQueuePush(MidiInputQueue& q, const MidiInputMessage& message, uint64_t arrival);
// The next message; Note Ons that waited more than `staleAfter` are dropped
// on the way. False when nothing (but stale Note Ons) waited.
bool midiQueuePop(MidiInputQueue& q, uint64_t now, uint64_t staleAfter, MidiInputMessage* out);
bool midiQueueEmpty(const MidiInputQueue& q);
void midiQueueClear(MidiInputQueue& q);
