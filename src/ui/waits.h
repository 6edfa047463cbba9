// The machine's input while a question, the file name field or a message
// waits. Nothing typed or played meanwhile is taken as a note, but what ends
// a note is carried out at once: a key's release, the MIDI input's Note Off,
// the pedal. The waits read the input through here; the top says what each
// piece of it does (these floors know nothing of the instruments).
#pragma once

#include <cstdint>

struct WaitHandlers {
  void (*scanCode)(uint8_t code);  // a byte the data port showed during a wait
  void (*midiInput)();             // takes the MIDI input messages that wait
};

void setWaitHandlers(const WaitHandlers& handlers);
// A read of the data port by a wait (it may wait, as the port's read does);
// the byte is handed on and returned.
uint8_t waitReadScanCode();
// The bytes and the MIDI input messages that wait now; never waits. True
// when the port showed `watched` among the bytes.
bool serveWaitingInput(int watched = -1);
// The key reference after a wait: every byte delivered meanwhile is handed
// on, and the last one is what the port shows.
uint8_t keyboardLatestAfterWait();
