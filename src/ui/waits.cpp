/*
 * Drains waiting keyboard bytes through one reader, which hands each to the installed scan code
 * handler, then lets the MIDI handler run.
 */
#include "ui/waits.h"

#include "platform/platform.h"

namespace {

WaitHandlers handlers;

bool serveWaitingKeys(int watched) {
  // The read stands left of the || so that it still runs after a match.
  bool seen = false;
  while (keyboardDataWaiting()) seen = waitReadScanCode() == watched || seen;
  return seen;
}

}  // namespace

void setWaitHandlers(const WaitHandlers& given) { handlers = given; }

uint8_t waitReadScanCode() {
  uint8_t code = keyboardReadDataPort();
  if (handlers.scanCode) handlers.scanCode(code);
  return code;
}

bool serveWaitingInput(int watched) {
  bool seen = serveWaitingKeys(watched);
  if (handlers.midiInput) handlers.midiInput();
  return seen;
}

uint8_t keyboardLatestAfterWait() {
  serveWaitingKeys(-1);
  return keyboardReadLatest();
}
