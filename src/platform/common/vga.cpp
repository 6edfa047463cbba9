/*
 * Keeps the whole display in the one global `vga`: drawing calls change its pixels, palette and
 * cursor, and the pointer calls move an image that is painted into those same pixels. Because of
 * that, drawing operations hold a PointerOff, which lifts the image before they write and restores
 * it when they return. `changes` goes up with each alteration, so a presenter can compare it with
 * the count it last saw.
 */
#include "platform/common/vga.h"

#include <cstdlib>
#include <cstring>

Vga vga;

namespace {

// The arrow, 12 x 19: 'X' white, 'o' black outline, '.' transparent.
const char* const kPointerImage[kPointerHeight] = {
    "o...........", "oo..........", "oXo.........", "oXXo........", "oXXXo.......",
    "oXXXXo......", "oXXXXXo.....", "oXXXXXXo....", "oXXXXXXXo...", "oXXXXXXXXo..",
    "oXXXXXXXXXo.", "oXXXXXXoooo.", "oXXXoXXo....", "oXXooXXo....", "oXo..oXXo...",
    "oo...oXXo...", "o.....oXXo..", "......oXXo..", ".......oo...",
};

bool onScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

void plot(int x, int y) {
  if (onScreen(x, y)) vga.pixels[y][x] = static_cast<uint8_t>(vga.colour & 15);
}

// Uses underX and underY, not the hot spot, so it restores the right place even after the pointer
// has moved. The same onScreen test as in drawPointer skips the cells that were never saved.
void erasePointer() {
  if (!vga.pointerDrawn) return;
  for (int r = 0; r < kPointerHeight; ++r)
    for (int c = 0; c < kPointerWidth; ++c)
      if (onScreen(vga.underX + c, vga.underY + r))
        vga.pixels[vga.underY + r][vga.underX + c] = vga.under[r][c];
  vga.pointerDrawn = false;
  ++vga.changes;
}

void drawPointer() {
  // An image already drawn must not be drawn again: the second pass would save the pointer's own
  // pixels as the background.
  if (vga.pointerDrawn || vga.hideCount > 0 || vga.mode != kVideoModeGraphics) return;
  vga.underX = vga.pointerX;
  vga.underY = vga.pointerY;
  for (int r = 0; r < kPointerHeight; ++r)
    for (int c = 0; c < kPointerWidth; ++c) {
      int x = vga.underX + c, y = vga.underY + r;
      if (!onScreen(x, y)) continue;
      vga.under[r][c] = vga.pixels[y][x];
      char p = kPointerImage[r][c];
      if (p == 'X') vga.pixels[y][x] = 15;
      if (p == 'o') vga.pixels[y][x] = 0x06;
    }
  vga.pointerDrawn = true;
  ++vga.changes;
}

// Drawing under a shown pointer: the driver takes the pointer off first and
// puts it back after, so the saved pixels stay right.
struct PointerOff {
  bool was;
  // `was` is set before the body erases the pointer; afterwards pointerDrawn would be false and
  // the destructor would not bring it back.
  PointerOff() : was(vga.pointerDrawn) { erasePointer(); }
  ~PointerOff() {
    if (was) drawPointer();
    ++vga.changes;
  }
};

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

uint32_t vgaDefaultPalette(int entry) {
  // The 16 EGA/VGA text colours on the 0..63 scale (red, green, blue).
  static const uint8_t rgb[kPaletteSize][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  const uint8_t* c = rgb[entry & 15];
  return uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
}

uint32_t vgaPackedToRgb(uint32_t packedColour) {
  // Stretches 0..63 to 0..255 in whole numbers: 21 gives 85, 42 gives 170, 63 gives 255. Red moves
  // from the low byte to the high one, so packed 0x00152A becomes 0xAA5500.
  auto scale = [](uint32_t v) { return (v & 63) * 255 / 63; };
  return scale(packedColour) << 16 | scale(packedColour >> 8) << 8 | scale(packedColour >> 16);
}

uint32_t vgaRgb(int entry) { return vgaPackedToRgb(vga.palette[entry & 15]); }

void vgaReset() {
  std::memset(&vga, 0, sizeof vga);
  vga.mode = kVideoModeText;
  for (int i = 0; i < kPaletteSize; ++i) vga.palette[i] = vgaDefaultPalette(i);
  // The limits minX and minY and the pointer's position are already 0 from the memset.
  vga.hideCount = 1;
  vga.maxX = kScreenWidth - 1;
  vga.maxY = kScreenHeight - 1;
}

void displaySetVideoMode(int mode) {
  // Forgotten rather than erased: the saved pixels belong to the old screen, which is cleared
  // below. The mode must be set before drawPointer, which tests it; a pointer shown during text
  // mode appears here.
  vga.pointerDrawn = false;
  vga.mode = mode;
  std::memset(vga.pixels, 0, sizeof vga.pixels);
  for (int i = 0; i < kPaletteSize; ++i) vga.palette[i] = vgaDefaultPalette(i);
  vga.colour = 15;
  vga.cursorX = vga.cursorY = 0;
  ++vga.changes;
  drawPointer();
}

void displayRemapPalette(int entry, uint32_t packedColour) {
  // The mask holds each component to 0..63. Pixels store entry numbers, so this recolours what is
  // already drawn without touching them.
  vga.palette[entry & 15] = packedColour & 0x3F3F3F;
  ++vga.changes;
}

void displaySetBackgroundColour(uint32_t packedColour) { displayRemapPalette(0, packedColour); }

void displayClearScreen() {
  PointerOff off;
  std::memset(vga.pixels, 0, sizeof vga.pixels);
}

void displaySetColour(int colour) { vga.colour = colour; }

void displayMoveTo(int x, int y) {
  vga.cursorX = x;
  vga.cursorY = y;
}

void displayLineTo(int x, int y) {
  PointerOff off;
  // Bresenham, both ends included.
  int x0 = vga.cursorX, y0 = vga.cursorY;
  int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  // `err` weighs the two axes against each other, and a step may move one or both. From (0,0) to
  // (3,1) it starts at 3 - 1 = 2 and plots (0,0), (1,0), (2,1), (3,1).
  int err = dx + dy;
  for (;;) {
    plot(x0, y0);
    if (x0 == x && y0 == y) break;
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  vga.cursorX = x;
  vga.cursorY = y;
}

void displayFillRect(int x1, int y1, int x2, int y2) {
  PointerOff off;
  x1 = clampInt(x1, 0, kScreenWidth - 1);
  // The lower limit is -1, not 0, so a rectangle wholly left of the screen stays empty: x2 = -5
  // becomes -1 and the loop from 0 does not run. The same holds for y2 above the screen.
  x2 = clampInt(x2, -1, kScreenWidth - 1);
  y1 = clampInt(y1, 0, kScreenHeight - 1);
  y2 = clampInt(y2, -1, kScreenHeight - 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) vga.pixels[y][x] = static_cast<uint8_t>(vga.colour & 15);
}

void displayFillEllipse(int x1, int y1, int x2, int y2) {
  PointerOff off;
  // The ellipse inscribed in the rectangle: a pixel centre inside it is set.
  double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  // The + 1 counts both edge pixels. For corners 0 and 3 on both axes the centre is 1.5 and the
  // radius 2: pixel (0,0) gives 1.125 and stays out, (1,0) gives 0.625 and is set.
  double rx = (x2 - x1 + 1) / 2.0, ry = (y2 - y1 + 1) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      double u = (x - cx) / rx, v = (y - cy) / ry;
      if (u * u + v * v <= 1.0) plot(x, y);
    }
}

void displaySetPixel(int x, int y) {
  PointerOff off;
  plot(x, y);
}

int displayGetPixel(int x, int y) { return onScreen(x, y) ? vga.pixels[y][x] : 0; }

void vgaPointerReset() {
  erasePointer();
  vga.hideCount = 1;
  vga.minX = 0;
  vga.maxX = kScreenWidth - 1;
  vga.minY = 0;
  vga.maxY = kScreenHeight - 1;
  vga.pointerX = kScreenWidth / 2;
  vga.pointerY = kScreenHeight / 2;
}

void vgaPointerShow() {
  // Hides add up and shows stop at 0: after two hides one show still leaves the pointer hidden,
  // while extra shows are not saved up.
  if (vga.hideCount > 0) --vga.hideCount;
  drawPointer();
}

void vgaPointerHide() {
  ++vga.hideCount;
  erasePointer();
}

void vgaPointerMove(int x, int y) {
  x = clampInt(x, vga.minX, vga.maxX);
  y = clampInt(y, vga.minY, vga.maxY);
  if (x == vga.pointerX && y == vga.pointerY) return;
  bool was = vga.pointerDrawn;
  erasePointer();
  vga.pointerX = x;
  vga.pointerY = y;
  if (was) drawPointer();
}

void vgaPointerLimitX(int least, int greatest) {
  vga.minX = least < greatest ? least : greatest;
  vga.maxX = least < greatest ? greatest : least;
  // Moving to the present position applies the new limits at once, pulling the pointer inside if
  // it now lies outside.
  vgaPointerMove(vga.pointerX, vga.pointerY);
}

void vgaPointerLimitY(int least, int greatest) {
  vga.minY = least < greatest ? least : greatest;
  vga.maxY = least < greatest ? greatest : least;
  vgaPointerMove(vga.pointerX, vga.pointerY);
}
