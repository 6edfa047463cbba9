// Pictures of the docs/ folder that are the program's own drawing: a test
// draws the picture on the simulated machine and compares the framebuffer
// with the committed PNG. With SONTRIX_UPDATE_SCREEN=1 it writes the PNG anew
// first (after a change to the drawing on purpose).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/vga.h"
#include "platform/sim/sim.h"

namespace ui_test {

// Colour numbers of a palette PNG, one byte per pixel; empty when the file
// cannot be read or is not a 640 x 480 palette picture.
inline std::vector<uint8_t> readIndexedPng(const std::string& path, std::vector<uint32_t>& palette) {
  std::vector<uint8_t> pixels;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return pixels;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return {};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  if (png_get_image_width(png, info) != kScreenWidth || png_get_image_height(png, info) != kScreenHeight ||
      png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return {};
  }
  png_set_packing(png);
  png_read_update_info(png, info);
  png_colorp entries = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &entries, &count);
  for (int i = 0; i < count; ++i)
    palette.push_back(uint32_t(entries[i].red) << 16 | uint32_t(entries[i].green) << 8 | entries[i].blue);
  pixels.resize(kScreenWidth * kScreenHeight);
  std::vector<png_bytep> rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) rows[y] = pixels.data() + y * kScreenWidth;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return pixels;
}

// The simulated screen against the committed picture at `path` (written
// first when SONTRIX_UPDATE_SCREEN=1): same palette, same colour in every
// pixel.
inline void expectScreenIsCommittedPicture(const std::string& path) {
  const char* update = std::getenv("SONTRIX_UPDATE_SCREEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(sim::savePng(path.c_str()));
    std::printf("wrote %s\n", path.c_str());
  }
  std::vector<uint32_t> palette;
  std::vector<uint8_t> committed = readIndexedPng(path, palette);
  ASSERT_FALSE(committed.empty()) << path
                                  << " is missing or not a 640 x 480 palette PNG; make it with "
                                     "SONTRIX_UPDATE_SCREEN=1";
  ASSERT_EQ(palette.size(), static_cast<size_t>(kPaletteSize));
  for (int i = 0; i < kPaletteSize; ++i) EXPECT_EQ(palette[i], vgaRgb(i)) << "palette entry " << i;
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (committed[y * kScreenWidth + x] != sim::pixel(x, y)) {
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
  EXPECT_EQ(differing, 0) << "first at (" << firstX << "," << firstY
                          << "); if the drawing changed on purpose, regenerate the picture with "
                             "SONTRIX_UPDATE_SCREEN=1";
}

}  // namespace ui_test
