/*
 * Draws the strip of piano keys, puts marks on keys and takes them off, and shows the status lamp,
 * checking the pixels on a simulated screen. The mark tests copy the screen before the first mark
 * and compare it at the end, so taking a mark off has to restore the exact picture. They begin
 * with freshKeyboard, which fills the key positions and draws the strip before a key is marked.
 */
#include "ui/keyboard_display.h"

#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "ui/graphics.h"
#include "ui_test_support.h"

namespace {

void freshKeyboard() {
  ui_test::freshScreen();
  fillKeyPositions();
  drawKeyboardStrip();
}

TEST(Keyboard, KeyPositions) {
  fillKeyPositions();
  // A black key has the number of the white key on its left, so 60 and 61 both give 24. An octave
  // adds 7: note 24 is at 3, and note 60, three octaves up, is at 3 + 3 * 7 = 24.
  const int notes[][2] = {{20, 0}, {21, 1}, {24, 3}, {60, 24}, {61, 24}, {98, 46}, {100, 47}};
  for (const auto& n : notes) EXPECT_EQ(keyPosition(n[0]), n[1]) << "note " << n[0];
}

TEST(Keyboard, StripHasFortyEightWhiteKeysAndTheBlackOnesBetween) {
  freshKeyboard();
  // White keys repeat every 12 pixels. Their right edge and the gap are probed at y = 460 because
  // the black keys, which end at 450, cover both higher up.
  for (int i = 0; i < kWhiteKeyCount; ++i) {
    EXPECT_EQ(sim::pixel(8 + 12 * i, 471), 15) << "white key " << i;
    EXPECT_EQ(sim::pixel(18 + 12 * i, 460), 15) << "white key " << i;
    EXPECT_EQ(sim::pixel(19 + 12 * i, 460), 0) << "gap after white key " << i;
  }
  // Black keys after white keys 0 (G), 1 (A), not 2 (B), then C D - F G A -.
  const int blackAfter[] = {0, 1, 3, 4, 6, 7, 8, 46};
  // A black key is centred on the gap at 19 + 12 * i and reaches 4 pixels to each side; after
  // white key 1 it runs from 27 to 35.
  for (int i : blackAfter) {
    EXPECT_EQ(sim::pixel(15 + 12 * i, 412), 6) << i;
    EXPECT_EQ(sim::pixel(23 + 12 * i, 450), 6) << i;
    EXPECT_EQ(sim::pixel(19 + 12 * i, 451), 0) << i;
  }
  const int noBlackAfter[] = {2, 5, 9, 12, 44};
  for (int i : noBlackAfter) EXPECT_EQ(sim::pixel(19 + 12 * i, 430), 0) << i;
  // The two label frames.
  EXPECT_EQ(sim::pixel(0, 397), 15);
  EXPECT_EQ(sim::pixel(590, 479), 8);
  EXPECT_EQ(sim::pixel(4, 408), 15);
  EXPECT_EQ(sim::pixel(586, 475), 8);
}

TEST(Keyboard, MarksAreFiveByFiveSquaresInTheRightColours) {
  struct Case {
    int note, x1, y1, colour;
  };
  // The left edge is 11 + 12 * position on a white key and 17 + 12 * position on a black one: note
  // 60 gives 11 + 288 = 299 and note 61 gives 17 + 288 = 305.
  const Case cases[] = {
      {61, 305, 438, 10},  // C sharp: a black key
      {60, 299, 461, 2},   // middle C: a white key
      {20, 17, 438, 10},   // G sharp above white key 0
      {100, 575, 461, 2},  // E on white key 47
  };
  for (const Case& c : cases) {
    freshKeyboard();
    std::vector<uint8_t> before = ui_test::screenCopy();
    showKeyHighlight(c.note, 1);
    EXPECT_EQ(ui_test::countColour(c.x1, c.y1, c.x1 + 4, c.y1 + 4, c.colour), 25) << c.note;
    // The same count over the whole screen shows that no pixel outside the square took the mark's
    // colour.
    EXPECT_EQ(ui_test::countColour(0, 0, 639, 479, c.colour), 25) << c.note;
    showKeyHighlight(c.note, 0);
    EXPECT_EQ(ui_test::screenCopy(), before) << "unmarking gives the key its colour back, note " << c.note;
  }
}

TEST(Keyboard, NotesOutsideTheStripAndUnmarkingUnmarkedKeysChangeNothing) {
  freshKeyboard();
  std::vector<uint8_t> before = ui_test::screenCopy();
  // 19 and 101 are the nearest notes outside the range 20 to 100.
  for (int note : {0, 19, 101, 127, -1, 200}) showKeyHighlight(note, 1);
  for (int note = 20; note <= 100; ++note) showKeyHighlight(note, 0);
  EXPECT_EQ(ui_test::screenCopy(), before);
}

TEST(Keyboard, UnmarkAllClearsEveryMark) {
  freshKeyboard();
  std::vector<uint8_t> before = ui_test::screenCopy();
  for (int note = 20; note <= 100; note += 3) showKeyHighlight(note, 1);
  // The loop goes in threes from 59 to 62, so note 60 has no mark before this one.
  showKeyHighlight(60, 1);
  showKeyHighlight(60, 1);  // marked twice, one unmark takes it off
  unmarkAllKeys();
  EXPECT_EQ(ui_test::screenCopy(), before);
}

TEST(StatusLamp, DarkDiscOverBrightDiscInTheCodesColours) {
  ui_test::freshScreen();
  mouseService(kMouseOpReset, 0, 0);
  for (int code = 1; code <= 5; ++code) {
    showStatus(code);
    // Showing the same code again has to leave a proper lamp, so the checks look at the second
    // drawing.
    showStatus(code);
    EXPECT_EQ(sim::pixel(55, 380), code) << "centre of the dark disc";
    int bright = ui_test::countColour(47, 372, 63, 388, code + 8);
    EXPECT_GT(bright, 0) << "a bright crescent shows, code " << code;
    EXPECT_LT(bright, ui_test::countColour(47, 372, 63, 388, code)) << code;
    // The crescent lies at the upper right: nothing bright at the lower left.
    EXPECT_EQ(ui_test::countColour(47, 381, 55, 388, code + 8), 0) << code;
    // No colour of another code is left from an earlier lamp.
    for (int other = 1; other <= 5; ++other)
      if (other != code) {
        EXPECT_EQ(ui_test::countColour(47, 372, 63, 388, other), 0) << code << " " << other;
        EXPECT_EQ(ui_test::countColour(47, 372, 63, 388, other + 8), 0) << code << " " << other;
      }
    EXPECT_EQ(ui_test::countNonZero(0, 0, 639, 371) + ui_test::countNonZero(0, 389, 639, 479), 0);
  }
}

}  // namespace
