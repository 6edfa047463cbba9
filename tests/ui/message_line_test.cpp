/*
 * Runs the yes/no prompt and the timed message against a simulated clock. Clicks, keys and quit
 * requests are scheduled before the call, because askYesNo and showMessage return only when their
 * wait is over. The result, the time taken and the ink left on the line are then checked. To look
 * at the line during the wait, a test sets sim::stopAt, and the exception that ends the call
 * leaves the text on the screen.
 */
#include "ui/message_line.h"

#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "realtime/tick_service.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/screen_layout.h"
#include "ui_test_support.h"
#include "support/fresh_machine.h"

namespace {

// The start screen with the real font, the pointer shown, the timer running.
void freshPrompt() {
  testing_support::freshMachine();
  installTickService();
  buildMainScreen();
  // buildMainScreen leaves the pointer hidden, so it can be moved to its parking place first and
  // appear there with the show.
  parkPointer();
  showPointer();
  sim::setIdleLimit(3000);
}

// Counts blue pixels in the 8 rows that hold the message text; 0 means that the line is empty.
int messageInk() { return ui_test::countColour(80, 23, 600, 30, kBlue); }

TEST(Prompt, ClickRegions) {
  struct Case {
    int x, y;
    uint16_t buttons;
    int answer;  // -1: the click does not answer
  };
  // The answering areas include their edges: x from 236 to 260 for no, x from 419 to 453 for yes,
  // and y from 4 to 19 for both.
  const Case cases[] = {
      {260, 10, 1, 0},  {236, 4, 1, 0},   {236, 19, 1, 0},  {248, 12, 1, 0},
      {261, 10, 1, -1},  // the right edge of the drawn "no" frame
      {235, 10, 1, -1}, {250, 3, 1, -1},  {250, 20, 1, -1},
      {453, 19, 1, 1},  {419, 4, 1, 1},   {430, 12, 1, 1},
      {454, 19, 1, -1}, {418, 10, 1, -1}, {430, 20, 1, -1},
      {430, 12, 2, -1},  // right button
      {430, 12, 3, -1},  // both buttons
      {250, 12, 3, -1},
      {340, 25, 1, -1},  // on the message text
  };
  for (const Case& c : cases) {
    freshPrompt();
    sim::click(20, c.x, c.y, c.buttons, 5);
    sim::typeChar(100, 'y');  // the answer when the click gives none
    int answer = askYesNo("really undo? (y-n)");
    // A click on yes and the typed y both give 1, so the time tells them apart: before 30 the
    // click at 20 answered, from 100 on the key did.
    if (c.answer < 0) {
      EXPECT_EQ(answer, 1) << c.x << "," << c.y << " buttons " << c.buttons;
      EXPECT_GE(sim::now(), 100u) << c.x << "," << c.y << " buttons " << c.buttons;
    } else {
      EXPECT_EQ(answer, c.answer) << c.x << "," << c.y;
      EXPECT_LT(sim::now(), 30u) << "answered while the button is down " << c.x << "," << c.y;
    }
    EXPECT_EQ(messageInk(), 0) << "the line is erased";
  }
}

TEST(Prompt, CharactersOtherThanSmallYAndNAreDroppedOneAtATime) {
  struct Case {
    const char* typed;
    int answer;
    bool leftOver;  // characters after the answer stay in the queue
  };
  // In "YNxq y" the five characters before the small y are dropped and the y answers 1. In "yn"
  // the y answers at once and the n is still waiting afterwards.
  const Case cases[] = {
      {"y", 1, false}, {"n", 0, false}, {"YNxq y", 1, false}, {"Nn", 0, false}, {"yn", 1, true},
      {"\ry", 1, false},
  };
  for (const Case& c : cases) {
    freshPrompt();
    for (const char* t = c.typed; *t; ++t) sim::typeChar(10, *t);
    EXPECT_EQ(askYesNo("really save file? (y-n)"), c.answer) << c.typed;
    EXPECT_EQ(consoleCharWaiting(), c.leftOver) << c.typed;
  }
}

TEST(Prompt, TextIsCentredAndThePointerWaitsLeftOfNo) {
  struct Case {
    const char* text;
    int firstX;
  };
  // Characters are 9 pixels wide and the text is centred on x = 341. The first has 18 characters
  // and starts at 341 - 81 = 260, the second has 32 and starts at 341 - 144 = 197.
  const Case cases[] = {{"really undo? (y-n)", 260}, {"really change speed in all/area?", 197}};
  for (const Case& c : cases) {
    freshPrompt();
    // No answer is scheduled, so the prompt is still waiting at 50 and its text can be measured.
    sim::stopAt(50);
    EXPECT_THROW(askYesNo(c.text), sim::Stopped);
    int len = static_cast<int>(std::strlen(c.text));
    int firstInk = -1, lastInk = -1;
    for (int x = 80; x <= 600; ++x)
      if (ui_test::countColour(x, 23, x, 30, kBlue) > 0) {
        if (firstInk < 0) firstInk = x;
        lastInk = x;
      }
    EXPECT_EQ(firstInk, c.firstX) << c.text;  // both texts begin with an r, inked at its left
    EXPECT_LE(lastInk, c.firstX + 9 * len - 1) << c.text;
    // The last ink has to lie in the last character's cell; for 18 characters from 260 that is x
    // from 414 to 421.
    EXPECT_GT(lastInk, c.firstX + 9 * (len - 1)) << c.text;
    EXPECT_EQ(mouseService(kMouseOpReadX, 0, 0), 220);
    EXPECT_EQ(mouseService(kMouseOpReadY, 0, 0), 8);
    EXPECT_EQ(sim::pixel(220, 8), 6) << "the pointer is shown";
  }
}

TEST(Prompt, QuitAnswersNo) {
  freshPrompt();
  sim::requestQuit(30);
  // A quit ends the wait without confirming the load.
  EXPECT_EQ(askYesNo("really load file? (y-n)"), 0);
}

TEST(Message, EndsByRightButtonEscOrByItself) {
  struct Case {
    const char* what;
    int input;  // 0 none, 1 left click, 2 right click, 3 both, 4 Esc pressed and released, 5 other key
    uint32_t endsAfter, endsBefore;
  };
  // The bounds count from the call. Esc goes down at 100 and is held for 60, so the message ends
  // from 160 on, while a right click at 100 ends it at once. Input that does not count leaves the
  // full wait of 1450.
  const Case cases[] = {
      {"right button", 2, 100, 104},  {"Esc, after its release", 4, 160, 164},
      {"by itself", 0, 1450, 1455},   {"left button does not end it", 1, 1450, 1455},
      {"both buttons do not", 3, 1450, 1455}, {"another key does not", 5, 1450, 1455},
  };
  for (const Case& c : cases) {
    freshPrompt();
    sim::advance(500);  // the clock is set to 0 by the message, not before
    uint32_t start = sim::now();
    if (c.input >= 1 && c.input <= 3) sim::click(start + 100, 300, 200, static_cast<uint16_t>(c.input), 10);
    if (c.input == 4) sim::tapKey(start + 100, 1, 60);
    if (c.input == 5) sim::tapKey(start + 100, 0x1E, 60);
    showMessage("ERROR: file not found");
    uint32_t took = sim::now() - start;
    EXPECT_GE(took, c.endsAfter) << c.what;
    EXPECT_LE(took, c.endsBefore) << c.what;
    if (c.input == 0) {
      // The clock had already run for 500 before the call, so a reading this close to 1450 shows
      // that the message restarted the counter.
      EXPECT_GE(state.tickCounter.load(), 1450u);
      EXPECT_LE(state.tickCounter.load(), 1452u);
    }
    EXPECT_EQ(messageInk(), 0) << c.what;
  }
}

TEST(Message, IsDrawnCentredWhileItWaits) {
  freshPrompt();
  sim::stopAt(100);
  EXPECT_THROW(showMessage("busy"), sim::Stopped);
  // "busy": 4 characters from 341 - 18 = 323.
  EXPECT_GT(ui_test::countColour(323, 23, 330, 30, kBlue), 0);
  // The four cells end at 323 + 4 * 9 - 1 = 358, so the line has to be empty up to 322 and again
  // from 359.
  EXPECT_EQ(ui_test::countColour(80, 23, 322, 30, kBlue), 0);
  EXPECT_EQ(ui_test::countColour(359, 23, 600, 30, kBlue), 0);
}

TEST(Message, QuitEndsTheWait) {
  freshPrompt();
  uint32_t start = sim::now();
  sim::requestQuit(start + 40);
  showMessage("ERROR: file not found");
  // The quit comes at 40, and the message must return soon after it instead of waiting until 1450.
  EXPECT_LT(sim::now() - start, 50u);
}

}  // namespace
