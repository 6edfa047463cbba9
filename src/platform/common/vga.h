// A software VGA in mode 18: an indexed 640 x 480 framebuffer with a
// 16-entry palette, the drawing operations of the display, and a mouse
// pointer drawn into the framebuffer with the pixels under it saved, as a DOS
// mouse driver does. Shared by the host and the simulated machine; the host
// presents `pixels` through its window.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int kPaletteSize = 16;
constexpr int kPointerWidth = 12;
constexpr int kPointerHeight = 19;

struct Vga {
  int mode;                                        // 18 graphics, 3 text (no screen)
  uint8_t pixels[kScreenHeight][kScreenWidth];     // colour numbers, pointer included
  uint32_t palette[kPaletteSize];                  // packed blue<<16 | green<<8 | red, 0..63 each
  int colour;                                      // current drawing colour
  int cursorX, cursorY;                            // current position for lineTo
  uint32_t changes;                                // counts every change of pixels or palette

  // The pointer.
  int pointerX, pointerY;                          // hot spot
  int hideCount;                                   // 0 = shown; > 0 hidden that many times
  bool pointerDrawn;                               // its image is in `pixels` now
  int underX, underY;                              // where the saved pixels came from
  uint8_t under[kPointerHeight][kPointerWidth];    // pixels under the drawn pointer
  int minX, maxX, minY, maxY;                      // range limits of the hot spot
};

extern Vga vga;

// Power-up state: text mode, default palette, pointer hidden at (0,0).
void vgaReset();
// The default VGA palette of mode 18, as packed values.
uint32_t vgaDefaultPalette(int entry);
// A packed colour as 0xRRGGBB with 8-bit components, for presenting.
uint32_t vgaPackedToRgb(uint32_t packedColour);
// The palette entry's colour as 0xRRGGBB.
uint32_t vgaRgb(int entry);

// The pointer, as the mouse driver's show/hide/move/limit/reset functions.
void vgaPointerReset();
void vgaPointerShow();
void vgaPointerHide();
void vgaPointerMove(int x, int y);
void vgaPointerLimitX(int least, int greatest);
void vgaPointerLimitY(int least, int greatest);
