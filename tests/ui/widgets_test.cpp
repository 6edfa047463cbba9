/*
 * Draws a label and a button on an empty simulated screen, then probes frame corners, pixels just
 * outside them and single glyph cells.
 */
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "ui_test_support.h"

namespace {

using ui_test::expectProbes;

TEST(Widgets, LabelOfFourteenCharactersSpansItsFrame) {
  ui_test::freshScreen();
  // Must follow freshScreen(), which zeroes the font.
  ui_test::loadDistinctFont();
  drawLabel(278, 8, 14, " message area ");
  // Characters advance 9 pixels, so the right edge is 278 + 14 * 9 + 3 = 407.
  expectProbes({{274, 4, 15}, {407, 4, 15}, {407, 18, 15}, {407, 19, 8}, {274, 19, 8},
                {273, 4, 0},  {408, 4, 0},  {274, 3, 0},   {274, 20, 0}});
  // The text itself: its second character is the m of glyph 12.
  EXPECT_EQ(ui_test::glyphDrawnAt(287, 8, 14), 12);
  EXPECT_EQ(ui_test::glyphDrawnAt(278, 8, 14), -1);  // the blank
}

TEST(Widgets, ButtonSpansFromFourLeftToThreeRightOfItsText) {
  ui_test::freshScreen();
  ui_test::loadDistinctFont();
  drawButton(240, 8, 4, "no");
  // Two characters: 240 + 2 * 9 + 3 = 261.
  expectProbes({{236, 4, 15}, {261, 4, 15}, {261, 18, 15}, {261, 19, 8}, {236, 19, 8},
                {237, 5, 15}, {237, 6, 8},  {262, 19, 0},  {235, 4, 0}});
  EXPECT_EQ(ui_test::glyphDrawnAt(240, 8, 4), 13);
  EXPECT_EQ(ui_test::glyphDrawnAt(249, 8, 4), 14);
}

}  // namespace
