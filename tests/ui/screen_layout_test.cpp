#include "ui/screen_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/common/vga.h"
#include "platform/sim/sim.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui_test_support.h"
#include "support/fresh_machine.h"

namespace {

struct Probe {
  const char* what;
  int x, y, colour;
};

void buildScreen() {
  testing_support::freshMachine();
  buildMainScreen();
}

// Ink of a colour inside a text's cells: a text of len characters at (x,y).
int textInk(int x, int y, int len, int colour) {
  return ui_test::countColour(x, y, x + 9 * len - 1, y + 7, colour);
}

TEST(Layout, FramesOfEveryPanel) {
  buildScreen();
  const Probe probes[] = {
      // Panel frames: the outermost ring is background, grey one pixel in at
      // the top right, white at the bottom left.
      {"message area outer", 73, 0, 0},       {"message area top", 74, 1, 8},
      {"message area right", 609, 20, 8},     {"message area left", 74, 20, 15},
      {"message area bottom", 300, 34, 15},
      {"file handling top", 200, 41, 8},      {"file handling bottom", 200, 99, 15},
      {"music data top", 200, 106, 8},        {"music data bottom", 200, 283, 15},
      {"metronome right", 568, 200, 8},       {"metronome left", 423, 200, 15},
      {"status top", 50, 290, 8},             {"status bottom", 50, 393, 15},
      {"channel options right", 333, 320, 8}, {"channel options left", 112, 320, 15},
      {"sontrix options right", 568, 320, 8}, {"sontrix options left", 337, 320, 15},
      // Exit button frame and pointer box (label frame).
      {"exit frame top left", 0, 0, 15},      {"exit frame bottom right", 63, 18, 8},
      {"pointer box top left", 620, 0, 15},   {"pointer box bottom right", 639, 22, 8},
      // Between panels.
      {"gap between status and channel options", 110, 340, 0},
      {"gap below the message area", 300, 37, 0},
      {"right of the panels", 600, 200, 0},
  };
  for (const Probe& p : probes) EXPECT_EQ(sim::pixel(p.x, p.y), p.colour) << p.what;
}

TEST(Layout, TitlesAreYellowInTheirLabelFrames) {
  buildScreen();
  struct Title {
    int x, y;
    const char* text;
  };
  const Title titles[] = {
      {278, 8, " message area "},        {19, 298, " status "},
      {147, 298, " channel options "},   {377, 298, " sontrix options "},
      {143, 48, " file handling "},      {446, 114, " metronome "},
      {116, 114, " music data handling "},
  };
  for (const Title& t : titles) {
    int len = static_cast<int>(std::strlen(t.text));
    EXPECT_GT(textInk(t.x, t.y, len, kYellow), 10 * (len - 2)) << t.text;
    EXPECT_EQ(sim::pixel(t.x - 4, t.y - 4), kWhite) << t.text;
    EXPECT_EQ(sim::pixel(t.x + 9 * len + 3, t.y + 11), kDarkGrey) << t.text;
  }
  EXPECT_EQ(ui_test::countColour(0, 0, 639, 479, kYellow) > 0, true);
}

TEST(Layout, ButtonsHaveTwoLayersAndTheirFrames) {
  buildScreen();
  struct Button {
    int x, y, len, dark;  // dark layer position and colour
    int frameX1, frameY1, frameX2, frameY2;
  };
  const Button buttons[] = {
      {240, 8, 2, 4, 236, 4, 261, 19},     // no
      {423, 8, 3, 2, 419, 4, 453, 19},     // yes
      {14, 83, 6, 4, 10, 79, 71, 94},      // -load-
      {460, 259, 8, 5, 456, 255, 535, 270},  // toggle
      {14, 138, 8, 1, 10, 134, 89, 149},   // play
      {14, 226, 8, 1, 10, 222, 89, 237},   // pause
      {337, 182, 6, 2, 329, 178, 408, 193},  // speed
      {333, 259, 8, 3, 329, 255, 408, 270},  // undo
  };
  for (const Button& b : buttons) {
    EXPECT_GT(textInk(b.x, b.y, b.len, b.dark), 8) << b.x << "," << b.y;
    EXPECT_GT(textInk(b.x - 1, b.y - 1, b.len, b.dark + 8), 8) << b.x << "," << b.y;
    EXPECT_EQ(sim::pixel(b.frameX1, b.frameY1), kWhite) << b.x << "," << b.y;
    EXPECT_EQ(sim::pixel(b.frameX2, b.frameY2), kDarkGrey) << b.x << "," << b.y;
    EXPECT_EQ(sim::pixel(b.frameX1 + 1, b.frameY1 + 2), kDarkGrey) << b.x << "," << b.y;
  }
  // "-exit-": light red under yellow.
  EXPECT_GT(textInk(6, 6, 6, kYellow), 20);
  EXPECT_GT(textInk(5, 5, 6, kLightRed), 5);
}

TEST(Layout, StatusWordsLabelsAndLamp) {
  buildScreen();
  struct Text {
    int x, y, len, colour;
  };
  const Text texts[] = {
      {33, 315, 5, 2},    {32, 314, 5, 10},  // ready
      {6, 337, 11, 5},    {5, 336, 11, 13},  // play+record
      {38, 359, 4, 3},                       // busy
      {120, 314, 8, 2},                      // channel:
      {345, 365, 18, 5},                     // master-volume p.c.
      {431, 138, 5, 1},                      // ticks
      {165, 205, 16, 15},                    // channel selection
      {273, 260, 4, 4},                      // 1:00
  };
  for (const Text& t : texts) EXPECT_GT(textInk(t.x, t.y, t.len, t.colour), 3 * t.len) << t.x << "," << t.y;
  // The lamp shows "ready".
  EXPECT_EQ(sim::pixel(55, 380), kGreen);
  EXPECT_GT(ui_test::countColour(47, 372, 63, 388, kLightGreen), 0);
}

TEST(Layout, KeysLogosAndPointerBox) {
  buildScreen();
  EXPECT_EQ(sim::pixel(10, 460), kWhite);   // white key 0
  EXPECT_EQ(sim::pixel(16, 420), kBlack);   // the black key after it
  EXPECT_EQ(sim::pixel(19, 465), 0);        // the gap
  // Both logos put something in their places.
  EXPECT_GT(ui_test::countNonZero(591, 397, 639, 430), 500);
  EXPECT_GT(ui_test::countNonZero(591, 431, 639, 479), 500);
  // The pointer is hidden, and its white parts are copied in black into the
  // box at (625,4): the arrow's inside is black, its outline background.
  EXPECT_GT(vga.hideCount, 0);
  EXPECT_EQ(sim::pixel(600, 4), 0);
  EXPECT_EQ(sim::pixel(601, 6), 0);
  EXPECT_EQ(sim::pixel(626, 6), kBlack);
  EXPECT_EQ(sim::pixel(625, 4), 0);
  EXPECT_GT(ui_test::countColour(625, 4, 636, 18, kBlack), 40);
  // Parked and shown, the pointer lies over its image.
  parkPointer();
  showPointer();
  EXPECT_EQ(sim::pixel(625, 4), kBlack);
  EXPECT_EQ(sim::pixel(626, 6), kWhite);
  // Palette: background grey, 6 black, 15 white.
  EXPECT_EQ(vga.palette[0], 0x2A2A2Au);
  EXPECT_EQ(vga.palette[6], 0u);
  EXPECT_EQ(vga.palette[15], 0x3F3F3Fu);
  // The pointer range.
  mouseService(kMouseOpMove, 639, 479);
  EXPECT_EQ(mouseService(kMouseOpReadX, 0, 0), 630);
  EXPECT_EQ(mouseService(kMouseOpReadY, 0, 0), 470);
}

TEST(Layout, WithoutAGlyphSheetNoTextShowsButTheRestDoes) {
  // A working directory whose chars.pic is empty; the logos still come from
  // the data directory.
  namespace fs = std::filesystem;
  fs::path old = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("sontrix_ui_nosheet_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "chars.pic").close();
  fs::current_path(dir);
  buildScreen();
  fs::current_path(old);
  fs::remove_all(dir);
  for (int c : {kYellow, kLightRed, kBlue, kRed, kMagenta, kCyan}) {
    EXPECT_EQ(ui_test::countColour(0, 0, 590, 396, c), 0) << "colour " << c;
  }
  EXPECT_EQ(sim::pixel(74, 1), kDarkGrey);
  EXPECT_EQ(sim::pixel(274, 4), kWhite);   // a title's frame
  EXPECT_EQ(sim::pixel(55, 380), kGreen);  // the lamp
  EXPECT_EQ(sim::pixel(10, 460), kWhite);
}

}  // namespace
