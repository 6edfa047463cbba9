/*
 * Draws frames and moves the mouse pointer on a simulated screen, then reads pixels back to see
 * what was coloured and what was left alone. The frame tests share one rectangle, (10,10) to
 * (30,20), and list their probes as x, y, colour. The pointer tests work through mouseService and
 * reset it first, so that the hide count starts from a known value. The rectangle test is plain
 * arithmetic and needs no screen.
 */
#include "ui/graphics.h"

#include <gtest/gtest.h>

#include "platform/common/vga.h"
#include "platform/sim/sim.h"
#include "ui_test_support.h"

namespace {

using ui_test::expectProbes;

TEST(Frames, LabelFrameHasOuterRingWhiteTopRightAndInnerRingSwapped) {
  ui_test::freshScreen();
  drawLabelFrame(10, 10, 30, 20);
  // The corner probes fix which line owns a corner: the top line has both its ends, the right one
  // stops at (30,19), the left one starts at (10,11) and the bottom one has both its ends.
  expectProbes({
      {10, 10, 15}, {30, 10, 15}, {30, 19, 15},  // outer top and right
      {10, 11, 8},  {10, 20, 8},  {30, 20, 8},   // outer left and bottom
      {12, 12, 8},  {28, 12, 8},  {28, 17, 8},   // inner top and right
      {12, 13, 15}, {12, 18, 15}, {28, 18, 15},  // inner left and bottom
      {11, 11, 0},  {29, 15, 0},  {20, 19, 0},   // the ring between
      {15, 15, 0},                               // not filled
      {9, 10, 0},   {31, 10, 0},  {10, 9, 0},  {30, 21, 0},
  });
}

TEST(Frames, PanelFrameLeavesOutermostRingAlone) {
  ui_test::freshScreen();
  drawPanelFrame(10, 10, 30, 20);
  // The rings lie one and two pixels in and have the same colours, so (10,10) stays 0 and (13,13)
  // is already past the inner one.
  expectProbes({
      {10, 10, 0},  {30, 10, 0},  {10, 20, 0},  {30, 20, 0},  {20, 10, 0},
      {11, 11, 8},  {29, 11, 8},  {29, 18, 8},  {12, 12, 8},  {28, 12, 8},  {28, 17, 8},
      {11, 12, 15}, {11, 19, 15}, {29, 19, 15}, {12, 13, 15}, {12, 18, 15}, {28, 18, 15},
      {13, 13, 0},
  });
}

TEST(Frames, ButtonFrameIsTheTwoOutermostRings) {
  ui_test::freshScreen();
  drawButtonFrame(10, 10, 30, 20);
  expectProbes({
      {10, 10, 15}, {30, 10, 15}, {30, 19, 15}, {11, 11, 15}, {29, 11, 15}, {29, 18, 15},
      {10, 11, 8},  {10, 20, 8},  {30, 20, 8},  {11, 12, 8},  {11, 19, 8},  {29, 19, 8},
      {12, 12, 0},  {20, 15, 0},
  });
}

TEST(PointInRect, EdgesAndCornersAreInside) {
  struct Case {
    int x, y, x1, y1, x2, y2, inside;
  };
  // Both corners belong to the rectangle, so with x2 = 30 an x of 30 is in and 31 is out. Corners
  // given the wrong way round are not swapped: with x1 = 30 and x2 = 10, x = 20 lies below x1 and
  // is outside.
  const Case cases[] = {
      {10, 20, 10, 20, 30, 40, 1}, {30, 40, 10, 20, 30, 40, 1}, {10, 40, 10, 20, 30, 40, 1},
      {30, 20, 10, 20, 30, 40, 1}, {20, 30, 10, 20, 30, 40, 1}, {31, 30, 10, 20, 30, 40, 0},
      {20, 19, 10, 20, 30, 40, 0}, {9, 30, 10, 20, 30, 40, 0},  {20, 41, 10, 20, 30, 40, 0},
      {5, 5, 5, 5, 5, 5, 1},        // a one-pixel rectangle
      {20, 30, 30, 20, 10, 40, 0},  // x1 > x2 never holds a point
      {20, 30, 10, 40, 30, 20, 0},  // y1 > y2 neither
      {30, 30, 30, 30, 10, 30, 0},
      {-5, -1, -10, -10, 0, 0, 1},  // signed comparisons
      {-11, 0, -10, -10, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pointInRect(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.inside)
        << c.x << "," << c.y << " in " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

// Whether the pointer's image is on the screen at its hot spot (the arrow's
// tip is black, colour 6, on a background of 0).
bool pointerVisibleAt(int x, int y) { return sim::pixel(x, y) == 6 && sim::pixel(x + 1, y + 2) == 15; }

TEST(Pointer, HideAndShowNestAndAResetCountsAsOneHide) {
  ui_test::freshScreen();
  mouseService(kMouseOpReset, 0, 0);
  mouseService(kMouseOpMove, 100, 100);
  EXPECT_FALSE(pointerVisibleAt(100, 100));
  showPointer();
  EXPECT_TRUE(pointerVisibleAt(100, 100));
  hidePointer();  // the caller hides ...
  hidePointer();  // ... and a display routine it calls hides too
  showPointer();
  EXPECT_FALSE(pointerVisibleAt(100, 100)) << "inner show must not show the pointer";
  showPointer();
  EXPECT_TRUE(pointerVisibleAt(100, 100));
  // Were this extra show remembered, the next hide would only cancel it and the pointer would stay
  // on the screen.
  showPointer();  // a show beyond the hides does nothing
  hidePointer();
  EXPECT_FALSE(pointerVisibleAt(100, 100));
  EXPECT_EQ(sim::pixel(100, 100), 0) << "the pixels under the pointer come back";
}

TEST(Pointer, ServiceReadsPositionAndButtonsAndKeepsLimits) {
  ui_test::freshScreen();
  mouseService(kMouseOpReset, 0, 0);
  mouseService(kMouseOpLimitY, 0, 470);
  mouseService(kMouseOpLimitX, 0, 630);
  mouseService(kMouseOpMove, 700, 500);
  EXPECT_EQ(mouseService(kMouseOpReadX, 0, 0), 630);
  EXPECT_EQ(mouseService(kMouseOpReadY, 0, 0), 470);
  sim::click(5, 40, 50, 3);
  // Nothing here advances the clock, so the polling itself has to bring on the click that is due
  // at 5.
  uint16_t buttons = 0;
  while (buttons == 0) buttons = mouseService(kMouseOpReadButtons, 0, 0);
  EXPECT_EQ(buttons, 3);
  EXPECT_EQ(mouseService(kMouseOpReadX, 0, 0), 40);
  EXPECT_EQ(mouseService(kMouseOpReadY, 0, 0), 50);
}

TEST(Pointer, ParkedOnlyWhenOverTheKeys) {
  struct Case {
    int x, y;
    bool parked;
  };
  // The area takes in x up to 590 and y from 410 on; 591 and 409 are the first values that leave
  // the pointer where it was.
  const Case cases[] = {{300, 420, true}, {0, 410, true},   {590, 470, true},
                        {300, 409, false}, {591, 420, false}, {10, 10, false}};
  for (const Case& c : cases) {
    ui_test::freshScreen();
    mouseService(kMouseOpReset, 0, 0);
    mouseService(kMouseOpMove, c.x, c.y);
    parkPointerIfOverKeys();
    int x = mouseService(kMouseOpReadX, 0, 0), y = mouseService(kMouseOpReadY, 0, 0);
    if (c.parked) {
      EXPECT_EQ(x, 625);
      EXPECT_EQ(y, 4);
    } else {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

}  // namespace
