// The Menu key's legends on the on-screen keyboard, on the simulated
// machine: under a US and a German layout against the pictures kept in
// tests/data (the real program's window under an X server is compared with
// the same pictures by tests/host/key_legends_check.py). To make them anew
// after a change to the drawing on purpose:
//   SONTRIX_UPDATE_SCREEN=1 build/tests/test_control --gtest_filter='KeyLegends.*'
#include <gtest/gtest.h>

#include <string>

#include "core/program_state.h"
#include "platform/common/vga.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "support/fresh_machine.h"
#include "support/sim_program.h"
#include "ui/committed_picture.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"

namespace {

constexpr uint8_t kW = 17, kX = 45, kF3 = 61, kDel = 83;

void pressMenu(uint32_t tick) {
  sim::scanByte(tick, 0xE0);
  sim::keyDown(tick, kScanMenu);
  sim::scanByte(tick + 1, 0xE0);
  sim::keyUp(tick + 1, kScanMenu);
}

void runUntil(uint32_t tick) {
  sim::stopAt(tick);
  testing_support::runProgramUntilStopped({});
  ASSERT_EQ(vga.mode, kVideoModeGraphics);
}

// Pixels of a colour in the 7 x 7 ink cell of a legend at (x,y).
int inkIn(int x, int y, int colour) {
  int n = 0;
  for (int q = 0; q < 7; ++q)
    for (int p = 0; p < 7; ++p) n += sim::pixel(x + p, y + q) == colour;
  return n;
}
// The legend cells of a white key: the upper manual's, the lower manual's.
int upperInk(int note) { return inkIn(10 + 12 * keyPosition(note), 452, kBlue); }
int lowerInk(int note) { return inkIn(10 + 12 * keyPosition(note), 460, kGreen); }

// A German keyboard where it differs from a US one, as its X key map names
// the keys at those places (its dead keys ^ and ´ by their accents).
void germanLayout() {
  const struct {
    uint8_t code;
    uint32_t legend;
  } german[] = {{41, '^'}, {12, 0xDF}, {13, 0xB4}, {21, 'Z'}, {26, 0xDC}, {27, '+'},
                {39, 0xD6}, {40, 0xC4}, {43, '#'}, {44, 'Y'}, {53, '-'}};
  for (const auto& g : german) sim::setKeyLegend(g.code, g.legend);
}

TEST(KeyLegends, UnderEachLayoutTheKeysArePrintedAsThePicturesShowThem) {
  struct Case {
    const char* picture;
    bool german;
  } cases[] = {{"key_legends_us.png", false}, {"key_legends_de.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    testing_support::freshMachine();
    if (c.german) germanLayout();
    pressMenu(20);
    sim::keyDown(25, kW);  // its mark at the foot of the key, under the legends
    runUntil(40);
    ui_test::expectScreenIsCommittedPicture(std::string(SONTRIX_TEST_DATA) + "/" + c.picture);
  }
}

TEST(KeyLegends, MoveWithTheOctaveAndTheKeyTransposition) {
  testing_support::freshMachine();
  pressMenu(20);
  runUntil(30);
  // W plays 48 and X 60 at the start; the Q row's O plays 60 too.
  EXPECT_GT(upperInk(48), 0);
  EXPECT_GT(lowerInk(60), 0);
  EXPECT_EQ(lowerInk(48), 0) << "no key of the lower manual plays 48";
  testing_support::freshMachine();
  pressMenu(20);
  sim::tapKey(24, kF3);   // octave 0: W plays 60, X 72
  sim::tapKey(28, kDel);  // key transposition +1: W plays 61, X 73
  runUntil(40);
  ASSERT_EQ(state.octavePosition, 0);
  ASSERT_EQ(state.keyTransposition, 1);
  EXPECT_EQ(upperInk(48), 0) << "the legends left the notes the keys no longer play";
  EXPECT_GT(inkIn(16 + 12 * keyPosition(61), 414, kLightCyan), 0) << "W's legend on the black key of 61";
  EXPECT_GT(inkIn(16 + 12 * keyPosition(73), 423, kLightGreen), 0) << "X's legend on the black key of 73";
}

// Menu acts in every state: the legends come in the record state, in step
// recording and in play, and go again in the ready state.
TEST(KeyLegends, MenuActsInEveryState) {
  constexpr uint8_t kF5 = 63, kF7 = 65;
  struct Case {
    const char* state;
    void (*script)();
    uint32_t menuAt;
    int lamp;  // the status lamp's colour then
  } cases[] = {
      {"record", [] { sim::tapKey(20, kF5); }, 40, kStatusRecord},
      {"step recording",
       [] {
         sim::click(20, 40, 262);
         sim::typeChar(24, 'y');
       },
       40, kStatusRecord},
      {"play",
       [] {
         // A take of a note held long, played back.
         sim::tapKey(10, kF5);
         sim::keyDown(14, kW);
         sim::keyUp(300, kW);
         sim::tapKey(304, kScanEsc);
         sim::tapKey(310, kF7);
       },
       330, kStatusPlay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    testing_support::freshMachine();
    c.script();
    pressMenu(c.menuAt);
    runUntil(c.menuAt + 5);
    EXPECT_EQ(sim::pixel(54, 380), c.lamp) << "the state the Menu key was pressed in";
    EXPECT_TRUE(keyLegendsShown());
  }
  testing_support::freshMachine();
  pressMenu(20);
  pressMenu(30);
  runUntil(35);
  EXPECT_FALSE(keyLegendsShown()) << "and Menu again in the ready state hides them";
}

// The pixels of a white key's upper legend cell, as a string.
std::string upperCell(int note) {
  std::string cell;
  for (int q = 0; q < 7; ++q)
    for (int p = 0; p < 7; ++p) cell += sim::pixel(10 + 12 * keyPosition(note) + p, 452 + q) == kBlue ? '#' : '.';
  return cell;
}

// The user switches layouts while the legends are shown: at the next key
// event they are those of the new layout.
TEST(KeyLegends, FollowALayoutSwitchAtTheNextKey) {
  constexpr uint8_t kY = 21;
  constexpr int kG3 = 55;  // the note of the Y key's place at the start
  struct Run {
    bool zFromStart, switchAt30, keyAt35;
    uint32_t until;
  };
  auto cellAfter = [](const Run& r) {
    testing_support::freshMachine();
    if (r.zFromStart) sim::setKeyLegend(kY, 'Z');
    pressMenu(20);
    if (r.switchAt30) sim::changeKeyLegend(30, kY, 'Z');
    if (r.keyAt35) sim::tapKey(35, kX);
    runUntil(r.until);
    return upperCell(kG3);
  };
  const std::string y = cellAfter({false, false, false, 33});
  const std::string z = cellAfter({true, false, false, 33});
  ASSERT_NE(y, z);
  EXPECT_EQ(cellAfter({false, true, false, 33}), y) << "no key yet: the legends stand";
  EXPECT_EQ(cellAfter({false, true, true, 45}), z) << "the key after the switch shows the new layout";
}

// Shown and hidden again, with a key held across both, the screen is the
// start screen of docs/screen.png but for that key's mark.
TEST(KeyLegends, HiddenAgainEveryPixelIsAsWithout) {
  testing_support::freshMachine();
  sim::keyDown(15, kX);
  pressMenu(20);
  pressMenu(30);
  sim::keyUp(35, kX);
  runUntil(45);
  EXPECT_FALSE(keyLegendsShown());
  ui_test::expectScreenIsCommittedPicture(std::string(SONTRIX_SOURCE_DIR) + "/docs/screen.png");
}

}  // namespace
