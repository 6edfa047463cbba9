// The software VGA as window pixels: where the 640 x 480 screen lies in a
// window and at which scale, the indexed framebuffer and its palette turned
// into a surface's pixel format, and the pointer's place in screen and window
// coordinates. Needs no window: the host draws into its window's surface, the
// tests into surfaces of their own.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/common/vga.h"

// The screen in a window: the largest whole scale that fits (1..kMaxScale),
// centred. The offsets are negative when the window is smaller than the
// screen.
struct WindowLayout {
  int scale;
  int offsetX, offsetY;  // the screen's top left corner in the window
  int width, height;     // the window
};

WindowLayout windowLayout(int width, int height);

// The screen pixel under a window position, held to the screen.
int screenXAt(const WindowLayout& layout, int windowX);
int screenYAt(const WindowLayout& layout, int windowY);
// The window position at the centre of a screen pixel (where the desktop's
// pointer is put).
int windowXOf(const WindowLayout& layout, int screenX);
int windowYOf(const WindowLayout& layout, int screenY);

// The screen as the window shows it, so that only what differs is drawn.
struct ShownScreen {
  uint8_t pixels[kScreenHeight][kScreenWidth];
  uint32_t palette[kPaletteSize];
};

enum class Presented : uint8_t {
  Refused,  // the surface cannot take the screen (its pixel format, or smaller than the screen): nothing done
  Nothing,  // the surface already showed the screen
  Part,     // the returned rectangle was drawn
  Whole,    // the whole surface was drawn
};

// Brings the surface up to the framebuffer and its palette (packed colours):
// each screen pixel that differs from `shown` becomes a scale x scale block
// in the surface's format. With `whole`, or when the palette changed, the
// surface is cleared to black and every pixel drawn. `shown` then holds the
// screen; `drawn` is the window rectangle drawn (Part).
Presented presentScreen(SDL_Surface* surface, const WindowLayout& layout,
                        const uint8_t (&pixels)[kScreenHeight][kScreenWidth],
                        const uint32_t (&palette)[kPaletteSize], bool whole, ShownScreen& shown, SDL_Rect& drawn);
