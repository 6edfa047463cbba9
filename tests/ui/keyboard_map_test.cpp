// docs/keyboard.png, the keyboard map of the README, is drawn here with the
// program's own font and frames, and its notes are the program's own: each
// key is labelled with the note that noteForScanCode gives it with the start
// settings. The test compares the drawing with the committed picture; to make
// the picture anew after a change to the map or to this drawing, run it with
// SONTRIX_UPDATE_SCREEN=1:
//   SONTRIX_UPDATE_SCREEN=1 build/tests/test_ui --gtest_filter='KeyboardMap.*'
#include <gtest/gtest.h>

#include <string>

#include "core/program_state.h"
#include "platform/common/vga.h"
#include "platform/sim/sim.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/manuals.h"
#include "support/fresh_machine.h"
#include "support/sim_program.h"
#include "ui/committed_picture.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/key_glyphs.h"
#include "ui/keyboard_map.h"

namespace {

void drawKey(const MapKey& k) {
  int note = noteForScanCode(k.scanCode);
  drawMapKey(k, note == kNoNote ? kMapNoNote : note, onLowerManual(k.scanCode));
}

void swatch(int x, int y, int colour, const char* text) {
  fillBox(x + 2, y + 2, x + 24, y + 11, colour);
  drawButtonFrame(x, y, x + 26, y + 13);
  drawKeyText(x + 34, y + 3, kBlack, text);
}

void drawKeyboardMap() {
  hidePointer();
  fillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, kBackground);
  drawKeyText(kMapLeft, 10, kBlue, "sontrix: the keyboard map");
  drawKeyText(kMapLeft, 22, kBlack, "with the start settings (octave -1  key transposition 0)");
  for (const MapKey& k : keyboardMapKeys()) drawKey(k);

  int y = kMapRowsTop + 5 * kMapRowPitch + 8;
  swatch(kMapLeft, y, kLightCyan, "upper manual");
  swatch(kMapLeft + 160, y, kBlue, "its black keys");
  swatch(kMapLeft + 330, y, kYellow, "command");
  y += 18;
  swatch(kMapLeft, y, kLightGreen, "lower manual");
  swatch(kMapLeft + 160, y, kGreen, "its black keys");
  swatch(kMapLeft + 330, y, kBackground, "no note (-)");
  static const char* const kLines[] = {
      "f1 f2 f3: octave position down / middle / up",
      "f5 record  f6 play+record  f7 play  f8 / esc stop",
      "f10 undo (pause while held in play)  f12 redo  f4 save  f9 load",
      "alt: sustain on / off   space: next step in step record",
      "f11: split the manuals (the lower keeps its channel) / join them",
      "scroll lock: count-in on / off   keypad 5 de-roll  keypad * quantize",
      "ins / del: key transposition -1 / +1   pgup / pgdn: channel",
      "keypad + / -: patch   home / end  up / down: volume",
      "right / left: modulation    w plays c3 (48)  x plays c4 (60)",
      "\\ (above enter; # beside enter on iso) plays e5",
      "iso: the key beside left shift on iso keyboards: no note",
      "menu: the key legends on the on-screen keyboard, shown / hidden",
  };
  y += 22;
  for (const char* line : kLines) {
    drawKeyText(kMapLeft, y, kBlack, line);
    y += 12;
  }
}

TEST(KeyboardMap, CommittedPictureIsTheProgramsMap) {
  testing_support::freshMachine();
  sim::stopAt(30);
  testing_support::runProgramUntilStopped({});
  ASSERT_EQ(vga.mode, kVideoModeGraphics) << "the program should be running its screen";
  ASSERT_EQ(state.octavePosition, -1);
  drawKeyboardMap();
  ui_test::expectScreenIsCommittedPicture(std::string(SONTRIX_SOURCE_DIR) + "/docs/keyboard.png");
}

// What the picture shows, key by key, is what the keyboard plays.
TEST(KeyboardMap, ShowsTheKeysWhereTheyPlay) {
  testing_support::freshMachine();
  sim::stopAt(30);
  testing_support::runProgramUntilStopped({});
  struct Case {
    int scanCode;
    int note;
  } cases[] = {{17, 48}, {45, 60}, {41, 44}, {28, 67}, {43, 76}, {86, kNoNote}, {31, kNoNote}, {14, 66}};
  for (const Case& c : cases) EXPECT_EQ(noteForScanCode(c.scanCode), c.note) << c.scanCode;
  int above = -1, iso = -1, enter = -1, shift = -1;
  const std::vector<MapKey>& keys = keyboardMapKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].scanCode == 43) above = static_cast<int>(i);
    if (keys[i].scanCode == 86) iso = static_cast<int>(i);
    if (keys[i].scanCode == 28) enter = static_cast<int>(i);
    if (keys[i].scanCode == 42) shift = static_cast<int>(i);
  }
  ASSERT_TRUE(above >= 0 && iso >= 0 && enter >= 0 && shift >= 0);
  // The key above Enter ends the row above Enter's and reaches over it; the
  // ISO key follows the left Shift.
  EXPECT_EQ(keys[above].row + 1, keys[enter].row);
  EXPECT_EQ(keys[above].left + keys[above].width, keys[enter].left + keys[enter].width);
  EXPECT_EQ(keys[iso].row, keys[shift].row);
  EXPECT_EQ(keys[iso].left, keys[shift].left + keys[shift].width);
}

}  // namespace
