// The host's presenting without a window: a framebuffer and palette in, the
// scaled pixels of a surface out, and the pointer between window and screen.
#include "platform/host/window_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The two arrays presentScreen takes: one palette index per pixel, row by row, and the packed
// colours those indices go through.
struct Screen {
  uint8_t pixels[kScreenHeight][kScreenWidth];
  uint32_t palette[kPaletteSize];
};

// Every colour on every row, in a pattern that differs from column to column
// and from row to row; the default palette.
std::unique_ptr<Screen> patternScreen() {
  auto screen = std::make_unique<Screen>();
  // Column steps of 7 and row steps of 3, modulo 16, give neighbouring pixels different colours:
  // (0, 0) holds 0, (1, 0) holds 7 and (0, 1) holds 3. A picture shifted by one column or one row
  // therefore fails the comparison.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) screen->pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
  for (int i = 0; i < kPaletteSize; ++i) screen->palette[i] = vgaDefaultPalette(i);
  return screen;
}

// Makes a Surface own its SDL surface and free it at the end of the scope, also when an ASSERT
// leaves a test early.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Gives a null Surface when SDL cannot create one, so callers assert on it before using it.
Surface makeSurface(int w, int h, uint32_t format) {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format));
  if (s) SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 1, 2, 3));  // not what any present draws
  return s;
}

uint32_t rawPixel(const SDL_Surface* s, int x, int y) {
  // Rows are pitch bytes apart, which can be more than width times pixel size, because SDL may pad
  // them.
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
    // memcpy reads the pixel in the machine's own byte order without casting the byte pointer to a
    // wider type.
    case 4: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    // Three-byte pixels have no integer type, so they are put together lowest byte first. That
    // matches SDL_MapRGB on a little-endian machine, where red is the first byte of RGB24 and the
    // lowest byte of the mapped value.
    default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
}

// Turns 0xRRGGBB into the value a surface of this format stores, so it can be compared with
// rawPixel exactly, precision loss included. In RGB565, 0xFF5500 becomes 31, 21, 0, which is
// 0xFAA0.
uint32_t mapped(const SDL_Surface* s, uint32_t rgb) {
  return SDL_MapRGB(s->format, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

// The first window pixel of a surface that differs from the screen drawn at
// the layout, "" when none: inside the screen each pixel shows its screen
// pixel's colour, outside it black.
std::string firstWrongPixel(const SDL_Surface* s, const WindowLayout& layout, const Screen& screen) {
  uint32_t colours[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) colours[i] = mapped(s, vgaPackedToRgb(screen.palette[i]));
  uint32_t black = mapped(s, 0);
  for (int wy = 0; wy < s->h; ++wy)
    for (int wx = 0; wx < s->w; ++wx) {
      // Both are negative in the left and top border. They must be tested before the division
      // below, since -1 / 2 is 0 and would pass for the first column.
      int x = wx - layout.offsetX, y = wy - layout.offsetY;
      bool inside = x >= 0 && y >= 0 && x < kScreenWidth * layout.scale && y < kScreenHeight * layout.scale;
      // Whole division takes every pixel of a scaled block back to its one screen pixel: at scale
      // 2 and offset 10, window x 12 and 13 both give column 1.
      uint32_t want = inside ? colours[screen.pixels[y / layout.scale][x / layout.scale]] : black;
      if (rawPixel(s, wx, wy) != want) return "window pixel (" + std::to_string(wx) + "," + std::to_string(wy) + ")";
    }
  return "";
}

// The scale is the smaller of the two whole quotients: 2000 x 1000 would fit 3 across but only 2
// down, so it is 2, and (2000 - 1280) / 2 leaves 360 at the left. An odd remainder is rounded
// down, 639 / 2 = 319. A window smaller than the screen keeps scale 1 and gets negative offsets,
// and 20000 x 20000 stops at 16 although 31 would fit.
TEST(WindowPixels, LayoutTakesTheLargestWholeScaleAndCentresTheScreen) {
  struct Case {
    int w, h, scale, offsetX, offsetY;
  } cases[] = {
      {640, 480, 1, 0, 0},         {1300, 1000, 2, 10, 20},   {1920, 1440, 3, 0, 0},
      {2000, 1000, 2, 360, 20},    {1279, 959, 1, 319, 239},  {600, 400, 1, -20, -40},
      {20000, 20000, 16, 4880, 6160},
  };
  for (const Case& c : cases) {
    WindowLayout l = windowLayout(c.w, c.h);
    EXPECT_EQ(l.scale, c.scale) << c.w << " x " << c.h;
    EXPECT_EQ(l.offsetX, c.offsetX) << c.w << " x " << c.h;
    EXPECT_EQ(l.offsetY, c.offsetY) << c.w << " x " << c.h;
    EXPECT_EQ(l.width, c.w);
    EXPECT_EQ(l.height, c.h);
  }
}

// Covers pixels of four, three and two bytes at scales 1 and 2, and at scale 3 a format with red
// and blue the other way round.
TEST(WindowPixels, TwoScalesInEachPixelFormat) {
  struct Case {
    int w, h;
    uint32_t format;
  } cases[] = {
      {640, 480, SDL_PIXELFORMAT_XRGB8888},  {1300, 1000, SDL_PIXELFORMAT_XRGB8888},
      {640, 480, SDL_PIXELFORMAT_RGB24},     {1300, 1000, SDL_PIXELFORMAT_RGB24},
      {640, 480, SDL_PIXELFORMAT_RGB565},    {1300, 1000, SDL_PIXELFORMAT_RGB565},
      {1920, 1440, SDL_PIXELFORMAT_BGR888},
  };
  auto screen = patternScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " " + SDL_GetPixelFormatName(c.format));
    Surface s = makeSurface(c.w, c.h, c.format);
    ASSERT_TRUE(s) << SDL_GetError();
    WindowLayout layout = windowLayout(c.w, c.h);
    auto shown = std::make_unique<ShownScreen>();
    SDL_Rect drawn;
    ASSERT_EQ(presentScreen(s.get(), layout, screen->pixels, screen->palette, true, *shown, drawn),
              Presented::Whole);
    EXPECT_EQ(firstWrongPixel(s.get(), layout, *screen), "");
    // After a successful present, shown holds a copy of the pixels; later calls find what changed
    // by comparing with it.
    EXPECT_EQ(std::memcmp(shown->pixels, screen->pixels, sizeof screen->pixels), 0);
  }
}

TEST(WindowPixels, PaletteEntriesBecomeEightBitColours) {
  auto screen = patternScreen();
  // Puts entry x in column x of the top row. At 640 x 480 the scale is 1 with no border, so window
  // pixel (i, 0) shows entry i.
  for (int x = 0; x < kPaletteSize; ++x) screen->pixels[0][x] = static_cast<uint8_t>(x);
  // Packed entries hold red in the lowest byte, with six bits a colour. 63 widens to 255 and 21 to
  // 85, which gives 0xFF5500 in the table below.
  screen->palette[5] = 0x00153F;  // red 63, green 21, blue 0
  Surface s = makeSurface(640, 480, SDL_PIXELFORMAT_XRGB8888);
  ASSERT_TRUE(s);
  auto shown = std::make_unique<ShownScreen>();
  SDL_Rect drawn;
  ASSERT_EQ(presentScreen(s.get(), windowLayout(640, 480), screen->pixels, screen->palette, true, *shown, drawn),
            Presented::Whole);
  const uint32_t want[kPaletteSize] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xFF5500,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // XRGB8888 has an unused top byte, which the mask leaves out of the comparison.
  for (int i = 0; i < kPaletteSize; ++i) EXPECT_EQ(rawPixel(s.get(), i, 0) & 0xFFFFFF, want[i]) << "entry " << i;
}

TEST(WindowPixels, OnlyWhatChangedIsDrawnAgain) {
  auto screen = patternScreen();
  Surface s = makeSurface(1300, 1000, SDL_PIXELFORMAT_XRGB8888);
  ASSERT_TRUE(s);
  WindowLayout layout = windowLayout(1300, 1000);
  auto shown = std::make_unique<ShownScreen>();
  SDL_Rect drawn;
  // This first present fills shown. Without it the calls with false below would have nothing valid
  // to compare against.
  ASSERT_EQ(presentScreen(s.get(), layout, screen->pixels, screen->palette, true, *shown, drawn), Presented::Whole);
  EXPECT_EQ(presentScreen(s.get(), layout, screen->pixels, screen->palette, false, *shown, drawn),
            Presented::Nothing);

  // Two changed places: the rectangle around both is drawn, nothing else.
  screen->pixels[50][100] ^= 1;
  // Flipping the lowest bit always yields another colour. The changed pixels span columns 100 to
  // 400 and rows 50 to 300, both ends included, hence 301 by 251 screen pixels.
  screen->pixels[51][102] ^= 1;
  screen->pixels[300][400] ^= 1;
  uint32_t marker = mapped(s.get(), 0x010203);
  // Overwrites the surface behind presentScreen's back: shown still describes the old picture, so
  // a pixel that keeps the marker was not drawn by the next call.
  SDL_FillRect(s.get(), nullptr, marker);
  ASSERT_EQ(presentScreen(s.get(), layout, screen->pixels, screen->palette, false, *shown, drawn), Presented::Part);
  // The rectangle is in window pixels, with offset and scale applied: it starts at (210, 120) and
  // measures 602 by 502.
  EXPECT_EQ(drawn.x, 10 + 100 * 2);
  EXPECT_EQ(drawn.y, 20 + 50 * 2);
  EXPECT_EQ(drawn.w, 301 * 2);
  EXPECT_EQ(drawn.h, 251 * 2);
  // Looking at every third pixel saves time and still meets both the even and the odd pixels of
  // the two-wide blocks.
  for (int wy = 0; wy < s->h; wy += 3)
    for (int wx = 0; wx < s->w; wx += 3) {
      bool inside = wx >= drawn.x && wx < drawn.x + drawn.w && wy >= drawn.y && wy < drawn.y + drawn.h;
      if (inside) {
        uint8_t colour = screen->pixels[(wy - 20) / 2][(wx - 10) / 2];
        ASSERT_EQ(rawPixel(s.get(), wx, wy), mapped(s.get(), vgaPackedToRgb(screen->palette[colour])))
            << wx << "," << wy;
      } else {
        ASSERT_EQ(rawPixel(s.get(), wx, wy), marker) << wx << "," << wy;
      }
    }

  // A changed palette entry draws everything again.
  screen->palette[3] = 0x3F0000;
  EXPECT_EQ(presentScreen(s.get(), layout, screen->pixels, screen->palette, false, *shown, drawn),
            Presented::Whole);
  // The border still held the marker before this present, so the check also proves that a whole
  // draw paints the border black again.
  EXPECT_EQ(firstWrongPixel(s.get(), layout, *screen), "");
}

// One surface fails by its format and the other by its size. Both must be refused without touching
// shown, or a later present would take pixels for drawn that never reached the window.
TEST(WindowPixels, SurfacesThatCannotTakeTheScreenAreLeftAlone) {
  auto screen = patternScreen();
  struct Case {
    int w, h;
    uint32_t format;
  } cases[] = {
      {640, 480, SDL_PIXELFORMAT_INDEX8},  // one byte a pixel
      {600, 400, SDL_PIXELFORMAT_XRGB8888},  // smaller than the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetPixelFormatName(c.format));
    Surface s = makeSurface(c.w, c.h, c.format);
    ASSERT_TRUE(s);
    auto shown = std::make_unique<ShownScreen>();
    SDL_Rect drawn;
    EXPECT_EQ(presentScreen(s.get(), windowLayout(c.w, c.h), screen->pixels, screen->palette, true, *shown, drawn),
              Presented::Refused);
    // make_unique zeroed shown, while row 1 of the pattern starts with 3, so a copied row would be
    // noticed.
    uint8_t none[kScreenWidth] = {};
    EXPECT_EQ(std::memcmp(shown->pixels[1], none, sizeof none), 0) << "what the window shows was kept";
  }
}

TEST(WindowPixels, PointerPositionsBetweenWindowAndScreen) {
  WindowLayout layout = windowLayout(1300, 1000);  // scale 2, screen at (10, 20)
  // Positions in the border are held at the nearest screen column. Window x 1289 is the last one
  // inside, (1289 - 10) / 2 = 639, and 1290 and beyond stay at 639.
  const int xCases[][2] = {{-5, 0},    {0, 0},     {9, 0},     {10, 0},    {11, 0},   {12, 1},
                           {20, 5},    {1288, 639}, {1289, 639}, {1290, 639}, {1299, 639}};
  for (const auto& c : xCases) EXPECT_EQ(screenXAt(layout, c[0]), c[1]) << "window x " << c[0];
  const int yCases[][2] = {{0, 0}, {19, 0}, {20, 0}, {22, 1}, {23, 1}, {979, 479}, {980, 479}, {999, 479}};
  for (const auto& c : yCases) EXPECT_EQ(screenYAt(layout, c[0]), c[1]) << "window y " << c[0];

  // The desktop's pointer, put where the screen's pointer is, lands inside
  // that pixel's block and reads back as the same pixel, at every scale.
  for (int w : {640, 1300, 1920, 2600}) {
    // The heights come to 480, 975, 1440 and 1950, which gives the scales 1, 2, 3 and 4.
    WindowLayout l = windowLayout(w, w * 3 / 4);
    for (int x = 0; x < kScreenWidth; ++x) {
      int wx = windowXOf(l, x);
      // Together with the next check this keeps the position within the pixel's own block, whose
      // right edge already belongs to column x + 1.
      ASSERT_GE(wx, l.offsetX + x * l.scale);
      ASSERT_LT(wx, l.offsetX + (x + 1) * l.scale);
      ASSERT_EQ(screenXAt(l, wx), x) << "scale " << l.scale;
    }
    for (int y = 0; y < kScreenHeight; ++y) ASSERT_EQ(screenYAt(l, windowYOf(l, y)), y) << "scale " << l.scale;
  }
}

TEST(WindowPixels, ThePointerDrawnIntoTheScreenShowsScaledAtItsPlace) {
  // The screen is shared by the whole program, so it is reset here and again at the end to keep
  // the mode and the pointer out of other tests.
  vgaReset();
  displaySetVideoMode(kVideoModeGraphics);
  vgaPointerShow();
  vgaPointerMove(100, 50);
  Surface s = makeSurface(1920, 1440, SDL_PIXELFORMAT_XRGB8888);
  ASSERT_TRUE(s);
  WindowLayout layout = windowLayout(1920, 1440);  // scale 3
  auto shown = std::make_unique<ShownScreen>();
  SDL_Rect drawn;
  // presentScreen gets only pixels and palette, so the arrow can appear only by having been drawn
  // into vga.pixels beforehand.
  ASSERT_EQ(presentScreen(s.get(), layout, vga.pixels, vga.palette, true, *shown, drawn), Presented::Whole);
  // The arrow's third row: outline, white, outline from the hot spot on.
  const uint32_t row[] = {0xAA5500, 0xFFFFFF, 0xAA5500, 0x000000};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < layout.scale; ++i)
      for (int j = 0; j < layout.scale; ++j)
        EXPECT_EQ(rawPixel(s.get(), (100 + c) * 3 + i, (50 + 2) * 3 + j) & 0xFFFFFF, row[c]) << "column " << c;
  // Going to the window and back must return the hot spot's own pixel, or the pointer would drift
  // each time the position is synchronised.
  EXPECT_EQ(screenXAt(layout, windowXOf(layout, vga.pointerX)), 100);
  EXPECT_EQ(screenYAt(layout, windowYOf(layout, vga.pointerY)), 50);
  vgaReset();
}

}  // namespace
