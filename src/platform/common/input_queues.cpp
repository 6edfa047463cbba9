/*
 * Keeps three fixed-size rings with the same arithmetic: the oldest entry leaves at head and a new
 * one goes in at head + count, modulo the size. They differ when full: the scan port drops the new
 * byte and counts it, the button queue overwrites its newest entry, the character queue drops the
 * new character uncounted. The port and the button status also hold a current entry outside the
 * ring. There is no lock here, so calls on one queue must not overlap.
 */
#include "platform/common/input_queues.h"

void scanPortReset(ScanPort& p) {
  p = ScanPort{};
  // Zeroed alone, the flag would make scanPortHasNew report the power-up 0 as a new byte.
  p.valueRead = true;
}

void scanPortPush(ScanPort& p, uint8_t byte) {
  if (p.count == kScanQueueSize) {
    ++p.dropped;
    return;
  }
  // With head 250 and count 10 the byte goes to 260 % 256 = 4.
  p.queue[(p.head + p.count) % kScanQueueSize] = byte;
  ++p.count;
}

bool scanPortHasNew(const ScanPort& p) { return !p.valueRead || p.count > 0; }

uint8_t scanPortRead(ScanPort& p) {
  // With nothing queued, a read returns the old value again.
  if (p.valueRead && p.count > 0) {
    p.value = p.queue[p.head];
    p.head = (p.head + 1) % kScanQueueSize;
    --p.count;
  }
  p.valueRead = true;
  return p.value;
}

void scanPortCollapse(ScanPort& p) {
  // The newest byte must be taken before head and count are cleared; with an empty ring the value
  // stays.
  if (p.count > 0) p.value = p.queue[(p.head + p.count - 1) % kScanQueueSize];
  p.head = 0;
  p.count = 0;
  p.valueRead = true;
}

uint8_t scanPortReadLatest(ScanPort& p) {
  scanPortCollapse(p);
  return scanPortRead(p);
}

void buttonQueuePush(ButtonQueue& q, const ButtonChange& change) {
  if (q.count == kButtonQueueSize) {
    // Full: the newest change replaces the last queued one, so the status
    // ends where the buttons are.
    q.queue[(q.head + q.count - 1) % kButtonQueueSize] = change;
    return;
  }
  q.queue[(q.head + q.count) % kButtonQueueSize] = change;
  ++q.count;
}

bool buttonQueueHasNew(const ButtonQueue& q) { return !q.currentRead || q.count > 0; }

// With one change queued, the first read returns it and fixes the position to it; a second read
// returns the same buttons but lets the position go live.
uint16_t buttonQueueRead(ButtonQueue& q) {
  if (q.currentRead) {
    if (q.count > 0) {
      q.current = q.queue[q.head];
      q.head = (q.head + 1) % kButtonQueueSize;
      --q.count;
      q.currentFromQueue = true;
      q.currentRead = false;
    } else {
      // The change was seen; from now on the position is the live one.
      q.currentFromQueue = false;
    }
  }
  q.currentRead = true;
  return q.current.buttons;
}

int buttonQueueX(const ButtonQueue& q, int liveX) { return q.currentFromQueue ? q.current.x : liveX; }
int buttonQueueY(const ButtonQueue& q, int liveY) { return q.currentFromQueue ? q.current.y : liveY; }

void buttonQueueReset(ButtonQueue& q, const ButtonChange& now) {
  q.head = 0;
  q.count = 0;
  q.current = now;
  q.currentFromQueue = false;
  q.currentRead = true;
}

void charQueuePush(CharQueue& q, uint8_t c) {
  if (q.count == kCharQueueSize) return;  // the BIOS buffer is full: the character is lost, as on the PC
  q.chars[(q.head + q.count) % kCharQueueSize] = c;
  ++q.count;
}

bool charQueueEmpty(const CharQueue& q) { return q.count == 0; }

// An int, so that -1 differs from every byte.
int charQueuePop(CharQueue& q) {
  if (q.count == 0) return -1;
  int c = q.chars[q.head];
  q.head = (q.head + 1) % kCharQueueSize;
  --q.count;
  return c;
}

void charQueueClear(CharQueue& q) {
  q.head = 0;
  q.count = 0;
}

uint8_t keyCharacter(uint8_t makeCode) {
  // Make codes 0..57: Esc, the digit row, the three letter rows, Space.
  static const char kTable[] =
      "\0\0" "1234567890-=\b\0" "qwertyuiop[]\r\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0\0\0 ";
  // The first literal ends after its zeros because an escape would swallow the digits that follow
  // as octal.
  static_assert(sizeof kTable - 1 == 58, "one character for each make code up to Space");
  return makeCode < sizeof kTable - 1 ? static_cast<uint8_t>(kTable[makeCode]) : 0;
}

// The port collapses even when no character waited and -1 is returned.
int charQueueTake(CharQueue& q, ScanPort& p) {
  int c = charQueuePop(q);
  scanPortCollapse(p);
  return c;
}
