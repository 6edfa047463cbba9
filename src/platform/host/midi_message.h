// Whole MIDI messages out of the byte stream written to the interface's data
// port, and the line format of the capture output.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMaxMidiMessage = 256;  // longer system exclusive messages are dropped

// One writer's partly written message. Each writing thread has its own, so
// bytes of different threads never mix.
struct MidiAssembler {
  uint8_t bytes[kMaxMidiMessage];  // the message so far, status byte first
  int count;                       // bytes held
  int expected;                    // length of the whole message; 0 = until F7 (system exclusive)
  uint8_t runningStatus;           // channel status for data bytes without one; 0 = none
  bool overflow;                   // the system exclusive message outgrew the buffer
};

// The length of a message that starts with this status byte: 1..3, or 0 for
// system exclusive (ends with F7).
int midiMessageLength(uint8_t status);

// Takes one byte. Returns the length of the message it completes (then the
// message is in a.bytes, or in realTime[0] for a one-byte real-time message,
// which may arrive inside another), or 0.
int midiAssemble(MidiAssembler& a, uint8_t byte, const uint8_t** message);

// "<microseconds> <hex bytes>\n", or "<microseconds> cmd <hex>\n" for a
// command to the status port. Returns the length (without a zero), or 0 when
// the line does not fit.
constexpr int kMaxCaptureLine = 24 + 3 * kMaxMidiMessage;
int formatCaptureLine(char* out, size_t size, uint64_t microseconds, const uint8_t* bytes, int count,
                      bool command);
