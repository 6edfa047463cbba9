#include "platform/common/midi_input_queue.h"

namespace {

// A Note Off or the focus loss ends notes: lost, it would leave one sounding.
bool endsNotes(const MidiInputMessage& m) { return m.status == kMidiInputLost || (m.status & 0xF0) == 0x80; }

// Makes room for a message that ends notes by dropping the oldest one that
// does not; false when every entry ends notes.
bool dropOldestThatEndsNothing(MidiInputQueue& q) {
  for (int i = 0; i < q.count; ++i) {
    if (endsNotes(q.entries[(q.head + i) % kMidiInputQueueSize].message)) continue;
    for (int j = i; j > 0; --j)
      q.entries[(q.head + j) % kMidiInputQueueSize] = q.entries[(q.head + j - 1) % kMidiInputQueueSize];
    q.head = (q.head + 1) % kMidiInputQueueSize;
    --q.count;
    return true;
  }
  return false;
}

}  // namespace

void midiQueuePush(MidiInputQueue& q, const MidiInputMessage& message, uint64_t arrival) {
  MidiInputMessage m = message;
  if ((m.status & 0xF0) == 0x90 && m.data2 == 0) m.status = static_cast<uint8_t>(0x80 | (m.status & 0x0F));
  if (q.count == kMidiInputQueueSize) {
    ++q.dropped;
    if (!endsNotes(m) || !dropOldestThatEndsNothing(q)) return;
  }
  q.entries[(q.head + q.count) % kMidiInputQueueSize] = {m, arrival};
  ++q.count;
}

bool midiQueuePop(MidiInputQueue& q, uint64_t now, uint64_t staleAfter, MidiInputMessage* out) {
  while (q.count > 0) {
    const QueuedMidiInput& e = q.entries[q.head];
    q.head = (q.head + 1) % kMidiInputQueueSize;
    --q.count;
    bool noteOn = (e.message.status & 0xF0) == 0x90;
    if (noteOn && now > e.arrival && now - e.arrival > staleAfter) continue;
    *out = e.message;
    return true;
  }
  return false;
}

bool midiQueueEmpty(const MidiInputQueue& q) { return q.count == 0; }

void midiQueueClear(MidiInputQueue& q) {
  q.head = 0;
  q.count = 0;
}
