#include "platform/common/midi_input_queue.h"

void midiQueuePush(MidiInputQueue& q, const MidiInputMessage& message, uint64_t arrival) {
  if (q.count == kMidiInputQueueSize) {
    ++q.dropped;
    return;
  }
  MidiInputMessage m = message;
  if ((m.status & 0xF0) == 0x90 && m.data2 == 0) m.status = static_cast<uint8_t>(0x80 | (m.status & 0x0F));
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
