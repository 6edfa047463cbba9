/*
 * Draws a screen of palette indices onto an SDL surface at a whole-number scale, centred, and
 * converts between window and screen positions. windowLayout picks the scale and offsets that the
 * drawing and the position functions take, so they agree only while they use the same layout.
 * presentScreen compares the new pixels and palette with the caller's ShownScreen, updates that
 * copy, and hands just the bounding rectangle of the changes to drawRows. drawRows builds its rows
 * in one shared static buffer, so two calls must not run at once.
 */
#include "platform/host/window_pixels.h"

#include <cstring>

#include "platform/host/options.h"

namespace {

constexpr int kMaxScaleRow = kScreenWidth * kMaxScale;
// An element holds four bytes, the widest pixel presentScreen accepts, so narrower formats fit as
// well.
uint32_t scaledRow[kMaxScaleRow];  // one screen row at the scale, in the surface's format

template <int Bpp>
void storePixel(uint8_t* p, uint32_t v) {
  if (Bpp == 4) {
    std::memcpy(p, &v, 4);
  } else if (Bpp == 2) {
    uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(p, &s, 2);
  } else {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  }
}

// Screen rows y0..y1, columns x0..x1: each row is scaled once and copied into
// the scale's rows of the surface.
template <int Bpp>
void drawRows(SDL_Surface* s, const WindowLayout& layout, const uint8_t (&pixels)[kScreenHeight][kScreenWidth],
              const uint32_t mapped[kPaletteSize], int y0, int y1, int x0, int x1) {
  int scale = layout.scale;
  uint8_t* base = static_cast<uint8_t*>(s->pixels);
  int width = (x1 - x0 + 1) * scale;
  for (int y = y0; y <= y1; ++y) {
    uint8_t* row = reinterpret_cast<uint8_t*>(scaledRow);
    for (int x = x0; x <= x1; ++x) {
      uint32_t v = mapped[pixels[y][x] & 15];
      for (int i = 0; i < scale; ++i, row += Bpp) storePixel<Bpp>(row, v);
    }
    for (int r = 0; r < scale; ++r) {
      uint8_t* dst = base + (layout.offsetY + y * scale + r) * s->pitch + (layout.offsetX + x0 * scale) * Bpp;
      std::memcpy(dst, scaledRow, static_cast<size_t>(width) * Bpp);
    }
  }
}

}  // namespace

WindowLayout windowLayout(int width, int height) {
  // The smaller quotient fits both ways: a 1500 x 1000 window with a 640 x 480 screen gives scale
  // 2 and offsets 110 and 20. A much smaller window still gets scale 1, and its negative offsets
  // make presentScreen refuse.
  int s = width / kScreenWidth < height / kScreenHeight ? width / kScreenWidth : height / kScreenHeight;
  if (s < 1) s = 1;
  if (s > kMaxScale) s = kMaxScale;
  return {s, (width - kScreenWidth * s) / 2, (height - kScreenHeight * s) / 2, width, height};
}

int screenXAt(const WindowLayout& layout, int windowX) {
  int x = windowX - layout.offsetX;
  x = x < 0 ? -1 : x / layout.scale;
  return x < 0 ? 0 : (x >= kScreenWidth ? kScreenWidth - 1 : x);
}

int screenYAt(const WindowLayout& layout, int windowY) {
  int y = windowY - layout.offsetY;
  y = y < 0 ? -1 : y / layout.scale;
  return y < 0 ? 0 : (y >= kScreenHeight ? kScreenHeight - 1 : y);
}

// Aims at the middle of the scaled pixel, so screenXAt maps the result back: offset 110, scale 2
// and x 10 give 131, and (131 - 110) / 2 is 10 again.
int windowXOf(const WindowLayout& layout, int screenX) {
  return layout.offsetX + screenX * layout.scale + layout.scale / 2;
}

int windowYOf(const WindowLayout& layout, int screenY) {
  return layout.offsetY + screenY * layout.scale + layout.scale / 2;
}

Presented presentScreen(SDL_Surface* s, const WindowLayout& layout,
                        const uint8_t (&pixels)[kScreenHeight][kScreenWidth],
                        const uint32_t (&palette)[kPaletteSize], bool whole, ShownScreen& shown, SDL_Rect& drawn) {
  int bpp = s->format->BytesPerPixel;
  if (bpp < 2 || bpp > 4 || kScreenWidth * layout.scale > kMaxScaleRow) return Presented::Refused;
  // A surface smaller than the screen (a desktop that ignored the minimum
  // size) would be written outside its rows.
  if (layout.offsetX < 0 || layout.offsetY < 0) return Presented::Refused;
  // Pixels hold palette indices, so a new palette changes colours even where no index differs.
  if (std::memcmp(shown.palette, palette, sizeof palette) != 0) whole = true;

  // The rectangle of pixels that differ from what the window shows.
  int y0 = kScreenHeight, y1 = -1, x0 = kScreenWidth, x1 = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!whole && std::memcmp(pixels[y], shown.pixels[y], kScreenWidth) == 0) continue;
    int a = 0, b = kScreenWidth - 1;
    // The row compare above found a difference, so both scans stop inside the row.
    if (!whole) {
      while (pixels[y][a] == shown.pixels[y][a]) ++a;
      while (pixels[y][b] == shown.pixels[y][b]) --b;
    }
    if (y < y0) y0 = y;
    y1 = y;
    if (a < x0) x0 = a;
    if (b > x1) x1 = b;
    std::memcpy(shown.pixels[y], pixels[y], kScreenWidth);
  }
  std::memcpy(shown.palette, palette, sizeof palette);
  if (y1 < 0) return Presented::Nothing;

  uint32_t mapped[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    uint32_t rgb = vgaPackedToRgb(palette[i]);
    mapped[i] = SDL_MapRGB(s->format, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
  }
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  // This also clears the borders, which drawRows does not touch; it must precede the rows or it
  // would erase them.
  if (whole) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  if (bpp == 4) drawRows<4>(s, layout, pixels, mapped, y0, y1, x0, x1);
  else if (bpp == 3) drawRows<3>(s, layout, pixels, mapped, y0, y1, x0, x1);
  else drawRows<2>(s, layout, pixels, mapped, y0, y1, x0, x1);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);

  drawn = {layout.offsetX + x0 * layout.scale, layout.offsetY + y0 * layout.scale, (x1 - x0 + 1) * layout.scale,
           (y1 - y0 + 1) * layout.scale};
  return whole ? Presented::Whole : Presented::Part;
}
