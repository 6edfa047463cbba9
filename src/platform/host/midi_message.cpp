/*
 * Splits a raw MIDI byte stream into whole messages and writes messages as hex text lines.
 * midiAssemble keeps the partial message in the caller's MidiAssembler and asks midiMessageLength,
 * at each status byte, how many bytes to wait for. Its result points into that assembler, or into
 * a per-thread byte for real-time messages, so use it before the next call.
 */
#include "platform/host/midi_message.h"

#include <cstdio>

int midiMessageLength(uint8_t status) {
  if (status < 0xF0) {
    uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
  }
  switch (status) {
    case 0xF0: return 0;
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;  // F6, F7 alone, real-time F8..FF, undefined F4 F5
  }
}

int midiAssemble(MidiAssembler& a, uint8_t byte, const uint8_t** message) {
  static thread_local uint8_t realTime[1];
  if (byte >= 0xF8) {
    // Real-time bytes may stand inside any other message.
    realTime[0] = byte;
    *message = realTime;
    return 1;
  }
  if (byte & 0x80) {
    if (byte == 0xF7 && a.count > 0 && a.expected == 0) {
      // End of a system exclusive message.
      bool whole = !a.overflow && a.count < kMaxMidiMessage;
      if (whole) a.bytes[a.count++] = byte;
      int n = a.count;
      a.count = 0;
      a.overflow = false;
      *message = a.bytes;
      return whole ? n : 0;
    }
    a.bytes[0] = byte;
    a.count = 1;
    a.overflow = false;
    a.expected = midiMessageLength(byte);
    // A channel status outlives its message, so 90 3C 40 3E 40 yields two note messages; statuses
    // F0 to F7 cancel it.
    a.runningStatus = byte < 0xF0 ? byte : 0;
  } else {
    if (a.count == 0) {
      if (a.runningStatus == 0) return 0;  // a data byte with no status: dropped
      a.bytes[0] = a.runningStatus;
      a.count = 1;
      a.expected = midiMessageLength(a.runningStatus);
    }
    if (a.count < kMaxMidiMessage)
      a.bytes[a.count++] = byte;
    else
      a.overflow = true;
  }
  if (a.expected != 0 && a.count == a.expected) {
    int n = a.count;
    a.count = 0;
    *message = a.bytes;
    return n;
  }
  return 0;
}

int formatCaptureLine(char* out, size_t size, uint64_t microseconds, const uint8_t* bytes, int count,
                      bool command) {
  static const char kHex[] = "0123456789ABCDEF";
  int n = std::snprintf(out, size, command ? "%llu cmd" : "%llu", static_cast<unsigned long long>(microseconds));
  // The 2 is for the newline and the closing zero: time 12345 with three bytes needs 5 + 9 + 2 =
  // 16 and returns 15.
  if (n < 0 || static_cast<size_t>(n) + 3 * static_cast<size_t>(count) + 2 > size) return 0;
  for (int i = 0; i < count; ++i) {
    out[n++] = ' ';
    out[n++] = kHex[bytes[i] >> 4];
    out[n++] = kHex[bytes[i] & 15];
  }
  out[n++] = '\n';
  out[n] = 0;
  return n;
}
