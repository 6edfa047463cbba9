// The keyboard controller's data port, the mouse driver's button status and
// the console's character queue: the rules both machines follow, the host
// fed from window events, the simulated machine from a test's script. Plain
// queues, free of SDL, so that their rules can be tested alone.
#pragma once

#include <cstdint>

constexpr int kScanQueueSize = 256;
constexpr int kButtonQueueSize = 64;
constexpr int kCharQueueSize = 64;

// Port 60: `value` is what a read returns. A queued byte becomes the value
// only after the value was read once, so no byte is lost between two reads.
struct ScanPort {
  uint8_t value;                   // the port's current byte
  bool valueRead;                  // the current byte was read at least once
  uint8_t queue[kScanQueueSize];   // bytes delivered, not yet the value
  int head, count;                 // ring buffer
  uint32_t dropped;                // bytes lost to a full queue
};

// Power-up: the value 0, already read, nothing queued.
void scanPortReset(ScanPort& p);
void scanPortPush(ScanPort& p, uint8_t byte);
// True when a read now would show a byte not read before.
bool scanPortHasNew(const ScanPort& p);
uint8_t scanPortRead(ScanPort& p);
// What the controller shows after a prompt took its characters: only the last
// byte delivered, already counted as read.
void scanPortCollapse(ScanPort& p);
// A read after the program has not looked at the port for a while: the last
// byte delivered, the ones before it dropped.
uint8_t scanPortReadLatest(ScanPort& p);

struct ButtonChange {
  uint16_t buttons;  // bit 0 left, bit 1 right, after the change
  int x, y;          // pointer position at that moment
};

// The button status: queued changes, each current until it was read once.
struct ButtonQueue {
  ButtonChange current;                  // what a status read returns
  bool currentFromQueue;                 // position reads give current.x/y, not the live ones
  bool currentRead;                      // the current change was read at least once
  ButtonChange queue[kButtonQueueSize];  // changes not yet current
  int head, count;
};

void buttonQueuePush(ButtonQueue& q, const ButtonChange& change);
bool buttonQueueHasNew(const ButtonQueue& q);
// The status read: returns the buttons and makes the next change current if
// the present one was read before.
uint16_t buttonQueueRead(ButtonQueue& q);
// The position reads: the position of the change while its status is
// current, otherwise the live position.
int buttonQueueX(const ButtonQueue& q, int liveX);
int buttonQueueY(const ButtonQueue& q, int liveY);
// The driver's reset: nothing queued, `now` (the buttons as they are and the
// live position) current and already read.
void buttonQueueReset(ButtonQueue& q, const ButtonChange& now);

// Typed characters (Enter 13, Backspace 8, printable ASCII).
struct CharQueue {
  uint8_t chars[kCharQueueSize];
  int head, count;
};

void charQueuePush(CharQueue& q, uint8_t c);
bool charQueueEmpty(const CharQueue& q);
int charQueuePop(CharQueue& q);  // -1 when empty
void charQueueClear(CharQueue& q);
// A prompt's read of a waiting character: afterwards the data port shows only
// the last byte delivered, so the keys typed into the prompt are not replayed.
int charQueueTake(CharQueue& q, ScanPort& p);

// A key's press types its character as well, into the console queue right
// after its make code reaches the port, in every wait and loop: a letter
// tapped while a question waits is an answer when it is y or n. This is the
// character of a set-1 make code on the US layout, unshifted (Enter 13,
// Backspace 8); 0 for a key that types none. The host takes the printable
// ones from the desktop's own layout instead.
uint8_t keyCharacter(uint8_t makeCode);
