/*
 * Runs the program as a chain of states: each state's loop returns the next state, and
 * runTransport enters that one until it gets Exit. enterReady comes before readyLoop because it
 * raises freshReference, which makes the loop take a new reference scan code before it looks for
 * key changes.
 */
#include "sequencer/transport.h"

#include "core/program_state.h"
#include "editing/navigation.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "sequencer/keyboard_input.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"

TransportLoop transport;

namespace {

constexpr uint8_t kScanEsc = 1;

// The exit gesture: after a left press on "-exit-", the right button pressed
// while the left is still down ends the program.
bool exitGesture() {
  uint16_t buttons;
  // Waits while the left button alone is down; a quit request ends the wait too.
  do {
    buttons = mouseReadButtons();
  } while (buttons == kMouseLeft && !processQuitRequested());
  return mouseReadButtons() == (kMouseLeft | kMouseRight);
}

}  // namespace

void runTransport() {
  Next next = Next::Ready;
  while (next != Next::Exit) {
    switch (next) {
      case Next::Ready:
        enterReady();
        next = readyLoop();
        break;
      case Next::Play:
        startPlay();
        next = playLoop();
        break;
      case Next::PlayRecord:
        startPlayRecord();
        next = playRecordLoop();
        break;
      case Next::Exit:
        break;
    }
  }
}

// With capacity 1000, index 990 still counts as room and 991 as nearly full.
bool storeNearlyFull() { return transport.writeIndex > state.capacity - 10; }

void enterReady() {
  transport.writeIndex = state.dataCount;
  keyboard.lastKey = 0;
  refreshPositions();
  parkPointerIfOverKeys();
  unmarkAllKeys();
  resyncChannels();
  // From here on a release code finds no entry and sends no note off, so the channels are resynced
  // first.
  clearHeldKeys();
  showStatus(transport.writeIndex == 0 ? kStatusRecord : kStatusReady);
  setClock(0);
  transport.freshReference = 1;
}

Next readyLoop() {
  // Set only by a reading with no button down, so a button already held at the start does not
  // count as a click. It keeps its value when Esc re-enters the ready state.
  static bool clickArmed = false;
  for (;;) {
    if (processQuitRequested()) return Next::Exit;
    if (consoleCharWaiting()) consoleDiscardChar();
    if (transport.freshReference) {
      transport.previousScanCode = readScanCode();
      transport.freshReference = 0;
    }
    uint8_t code = readScanCode();
    // The port is polled, so only a changed code counts as a key event; a held key repeating its
    // code goes unnoticed.
    if (code != transport.previousScanCode) {
      transport.previousScanCode = code;
      if (code == kScanEsc) return Next::Ready;
      continue;
    }
    if (consoleCharWaiting()) consoleDiscardChar();
    uint16_t buttons = mouseReadButtons();
    if (buttons == 0) clickArmed = true;
    if (buttons == kMouseLeft && clickArmed) {
      clickArmed = false;
      int x = mouseReadX(), y = mouseReadY();
      if (pointInRect(x, y, 0, 0, 63, 18) && exitGesture()) return Next::Exit;
    }
  }
}

void startPlay() {}
Next playLoop() { return Next::Ready; }
void startPlayRecord() {}
Next playRecordLoop() { return Next::Ready; }
