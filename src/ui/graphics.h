// Drawing on the 640 x 480, 16-colour screen, the mouse service with its
// pointer rules, the three bevelled frame styles and the rectangle test on
// which every mouse command region rests. The floor under text (font.h) and
// the widgets (widgets.h).
#pragma once

#include <cstdint>

enum Colour : int {
  kBackground = 0,  // grey 42,42,42: screen background, erasing
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBlack = 6,        // black keys, pointer-box image
  kLightGrey = 7,    // same value as the background: text drawn in it vanishes
  kDarkGrey = 8,     // shadow side of frames, deselected channel digits
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

constexpr uint32_t kPackedBlack = 0x000000;
constexpr uint32_t kPackedGrey = 0x2A2A2A;  // 42,42,42 on the 0..63 scale

// Mouse service operations.
enum MouseOp : int {
  kMouseOpReset = 0,
  kMouseOpShowHide = 1,  // a = 1 show, a = 2 hide
  kMouseOpMove = 2,
  kMouseOpReadX = 3,
  kMouseOpReadY = 4,
  kMouseOpReadButtons = 5,
  kMouseOpLimitY = 6,
  kMouseOpLimitX = 7,
};

uint16_t mouseService(int op, int a, int b);
void showPointer();
void hidePointer();
// Moves the pointer onto the pointer box at the top right, (625,4).
void parkPointer();
// Parks the pointer when it lies over the on-screen keyboard, (0,410)-(590,479).
void parkPointerIfOverKeys();
int pointInRect(int x, int y, int x1, int y1, int x2, int y2);

// Fills (x1,y1)-(x2,y2) with a colour; erasing is filling with colour 0.
void fillBox(int x1, int y1, int x2, int y2, int colour);

void drawLabelFrame(int x1, int y1, int x2, int y2);
void drawPanelFrame(int x1, int y1, int x2, int y2);
void drawButtonFrame(int x1, int y1, int x2, int y2);
