/*
 * Passes mouse requests and the drawing of boxes and frames to the platform layer. The pointer
 * helpers go through mouseService(), which picks the platform call by its operation number. The
 * frames are built from drawCorner(), two joined lines in one colour, and leave their inside as it
 * was.
 */
#include "ui/graphics.h"

#include "platform/platform.h"

uint16_t mouseService(int op, int a, int b) {
  switch (op) {
    case kMouseOpReset:
      mouseReset();
      return 0;
    case kMouseOpShowHide:
      if (a == 1) mouseShowPointer();
      if (a == 2) mouseHidePointer();
      return 0;
    case kMouseOpMove:
      mouseMovePointer(a, b);
      return 0;
    case kMouseOpReadX:
      return static_cast<uint16_t>(mouseReadX());
    case kMouseOpReadY:
      return static_cast<uint16_t>(mouseReadY());
    case kMouseOpReadButtons:
      return mouseReadButtons();
    case kMouseOpLimitY:
      mouseLimitY(a, b);
      return 0;
    case kMouseOpLimitX:
      mouseLimitX(a, b);
      return 0;
    default:
      return 0;
  }
}

void showPointer() { mouseService(kMouseOpShowHide, 1, 0); }

void hidePointer() { mouseService(kMouseOpShowHide, 2, 0); }

void parkPointer() { mouseService(kMouseOpMove, 625, 4); }

void parkPointerIfOverKeys() {
  // Coordinates come back as uint16_t; the cast restores the sign, so 65535 is -1 again and lies
  // outside the rectangle.
  int x = static_cast<int16_t>(mouseService(kMouseOpReadX, 0, 0));
  int y = static_cast<int16_t>(mouseService(kMouseOpReadY, 0, 0));
  if (pointInRect(x, y, 0, 410, 590, 479)) parkPointer();
}

int pointInRect(int x, int y, int x1, int y1, int x2, int y2) {
  // Points on the edges count as inside.
  return x1 <= x && x <= x2 && y1 <= y && y <= y2 ? 1 : 0;
}

void fillBox(int x1, int y1, int x2, int y2, int colour) {
  displaySetColour(colour);
  displayFillRect(x1, y1, x2, y2);
}

namespace {

// One step of a frame: from a point through a corner to an end point.
void drawCorner(int colour, int fromX, int fromY, int throughX, int throughY, int toX, int toY) {
  displaySetColour(colour);
  displayMoveTo(fromX, fromY);
  displayLineTo(throughX, throughY);
  displayLineTo(toX, toY);
}

}  // namespace

void drawLabelFrame(int x1, int y1, int x2, int y2) {
  // The outer ring is white above and right, grey left and below. The ring two pixels in has the
  // colours swapped, and the one between is not drawn.
  drawCorner(kWhite, x1, y1, x2, y1, x2, y2 - 1);
  drawCorner(kWhite, x1 + 2, y1 + 3, x1 + 2, y2 - 2, x2 - 2, y2 - 2);
  drawCorner(kDarkGrey, x1, y1 + 1, x1, y2, x2, y2);
  drawCorner(kDarkGrey, x1 + 2, y1 + 2, x2 - 2, y1 + 2, x2 - 2, y2 - 3);
}

void drawPanelFrame(int x1, int y1, int x2, int y2) {
  // Two rings, one and two pixels in, grey above and right; the outermost pixels are left alone.
  drawCorner(kDarkGrey, x1 + 1, y1 + 1, x2 - 1, y1 + 1, x2 - 1, y2 - 2);
  drawCorner(kDarkGrey, x1 + 2, y1 + 2, x2 - 2, y1 + 2, x2 - 2, y2 - 3);
  drawCorner(kWhite, x1 + 1, y1 + 2, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
  drawCorner(kWhite, x1 + 2, y1 + 3, x1 + 2, y2 - 2, x2 - 2, y2 - 2);
}

void drawButtonFrame(int x1, int y1, int x2, int y2) {
  // The two outermost rings, coloured the other way round from the panel's. White stops a pixel
  // short of the bottom row, which belongs to the grey.
  drawCorner(kWhite, x1, y1, x2, y1, x2, y2 - 1);
  drawCorner(kWhite, x1 + 1, y1 + 1, x2 - 1, y1 + 1, x2 - 1, y2 - 2);
  drawCorner(kDarkGrey, x1, y1 + 1, x1, y2, x2, y2);
  drawCorner(kDarkGrey, x1 + 1, y1 + 2, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
}
