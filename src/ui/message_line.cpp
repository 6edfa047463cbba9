#include "ui/message_line.h"

#include <cstring>

#include "core/program_state.h"
#include "platform/platform.h"
#include "realtime/tick_service.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/waits.h"

namespace {

constexpr uint32_t kMessageTicks = 1450;  // just under 10 seconds

void drawMessageText(const char* text) {
  int len = static_cast<int>(std::strlen(text));
  drawText(341 - kCharWidth * (len / 2), 23, kBlue, text);
}

void eraseMessageLine() {
  hidePointer();
  fillBox(80, 23, 600, 30, kBackground);
  showPointer();
}

// Just left of the "no" field.
void movePointerToMessage() { mouseService(kMouseOpMove, 220, 8); }

// The timed message is timed by the time of day, which no loop resets.
constexpr uint32_t kTimedMessageCounts = kMessageTicks / 8;
struct TimedMessage {
  bool shown;      // a timed message stands on the line
  uint32_t since;  // time-of-day count when it was shown
};
TimedMessage timed;

// A prompt or a message that waits takes the line from the timed one.
void dropTimedMessage() {
  if (!timed.shown) return;
  timed.shown = false;
  eraseMessageLine();
}

}  // namespace

int askYesNo(const char* text) {
  dropTimedMessage();
  hidePointer();
  drawMessageText(text);
  movePointerToMessage();
  showPointer();
  int answer = -1;
  while (answer < 0) {
    uint16_t buttons = 0;
    bool charWaiting = false;
    do {
      if (processQuitRequested()) break;
      buttons = mouseService(kMouseOpReadButtons, 0, 0);
      serveWaitingInput();
      charWaiting = consoleCharWaiting();
    } while (buttons != kMouseLeft && !charWaiting);
    if (processQuitRequested()) {
      answer = 0;
    } else if (charWaiting) {
      int c = consoleReadChar();
      if (c == 'y') answer = 1;
      if (c == 'n') answer = 0;
    } else {
      int x = static_cast<int16_t>(mouseService(kMouseOpReadX, 0, 0));
      int y = static_cast<int16_t>(mouseService(kMouseOpReadY, 0, 0));
      if (pointInRect(x, y, 419, 4, 453, 19)) answer = 1;
      if (pointInRect(x, y, 236, 4, 260, 19)) answer = 0;
    }
  }
  eraseMessageLine();
  return answer;
}

void showMessage(const char* text) {
  dropTimedMessage();
  hidePointer();
  drawMessageText(text);
  setClock(0);
  wakeAtTick(kMessageTicks);
  movePointerToMessage();
  showPointer();
  // Keys typed before the message (during a load, or into its question)
  // cannot end it: only the last byte can.
  const bool escDown = keyboardLatestAfterWait() == kScanEsc;
  for (;;) {
    if (processQuitRequested()) break;
    if (mouseService(kMouseOpReadButtons, 0, 0) == kMouseRight) break;
    if (escDown || serveWaitingInput(kScanEsc)) break;
    // At or past, since a busy machine may skip over the exact count.
    if (state.tickCounter.load() >= kMessageTicks) break;
  }
  while (!processQuitRequested() && waitReadScanCode() == kScanEsc) {
  }
  eraseMessageLine();
}

void showTimedMessage(const char* text) {
  dropTimedMessage();
  hidePointer();
  drawMessageText(text);
  showPointer();
  timed.shown = true;
  timed.since = biosTimeOfDay().load();
}

void expireTimedMessage() {
  if (const char* notice = processTakeNotice()) {
    showTimedMessage(notice);
    return;
  }
  if (!timed.shown) return;
  uint32_t passed = biosTimeOfDay().load() - timed.since;
  if (passed >= kTimedMessageCounts) dropTimedMessage();
  else wakeAfterBiosCounts(kTimedMessageCounts - passed);  // the loop then looks again
}

void resetTimedMessage() { timed = TimedMessage{}; }
