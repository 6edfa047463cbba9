// docs/keyboard.png, the keyboard map of the README, is drawn here with the
// program's own font and frames, and its notes are the program's own: each
// key is labelled with the note that noteForScanCode gives it with the start
// settings. The test compares the drawing with the committed picture; to make
// the picture anew after a change to the map or to this drawing, run it with
// SONTRIX_UPDATE_SCREEN=1:
//   SONTRIX_UPDATE_SCREEN=1 build/tests/test_ui --gtest_filter='KeyboardMap.*'
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/program_state.h"
#include "platform/common/vga.h"
#include "platform/sim/sim.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/manuals.h"
#include "support/fresh_machine.h"
#include "support/sim_program.h"
#include "ui/committed_picture.h"
#include "ui/font.h"
#include "ui/graphics.h"

namespace {

// The characters the program's font has no glyph for, 8 x 8 like the font.
struct ExtraGlyph {
  char c;
  const char* rows[8];
};
const ExtraGlyph kExtraGlyphs[] = {
    {'#', {"..#..#..", "..#..#..", "########", "..#..#..", "..#..#..", "########", "..#..#..", "..#..#.."}},
    {',', {"........", "........", "........", "........", "........", "...##...", "...##...", "..##...."}},
    {';', {"........", "...##...", "...##...", "........", "........", "...##...", "...##...", "..##...."}},
    {'*', {"........", ".#...#..", "..#.#...", "#######.", "..#.#...", ".#...#..", "........", "........"}},
    {'\\', {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
};

void drawMapText(int x, int y, int colour, const char* text) {
  for (int k = 0; text[k]; ++k, x += kCharWidth) {
    int glyph = glyphForChar(static_cast<unsigned char>(text[k]));
    if (glyph != kNoGlyph) {
      drawGlyph(glyph, x, y, colour);
      continue;
    }
    for (const ExtraGlyph& g : kExtraGlyphs)
      if (g.c == text[k])
        for (int q = 0; q < 8; ++q)
          for (int p = 0; p < 8; ++p)
            if (g.rows[q][p] == '#') fillBox(x + p, y + q, x + p, y + q, colour);
  }
}

int textWidth(const char* text) { return kCharWidth * static_cast<int>(std::strlen(text)) - 1; }

// A key of the picture: its scan code (0 for none the program reads as a
// note or command), the legend of a US keyboard, and its place in key widths
// of a quarter unit (a unit is a letter key).
struct MapKey {
  int scanCode;
  const char* legend;
  int row;           // 0 the function keys, 1 the digit row .. 5 the space bar row
  int left, width;   // in quarter units
  const char* command;  // what a command key does, or null
};

constexpr int kUnit = 40;       // pixels per key width
constexpr int kMapLeft = 20;
constexpr int kFunctionTop = 40;
constexpr int kRowsTop = 84;
constexpr int kRowPitch = 40;
constexpr int kKeyHeight = 36;

const char* const kNoteNames[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
bool isBlackKey(int note) { int n = note % 12; return n == 1 || n == 3 || n == 6 || n == 8 || n == 10; }

std::vector<MapKey> mapKeys() {
  std::vector<MapKey> keys;
  auto row = [&keys](int r, int left, std::initializer_list<MapKey> list) {
    for (MapKey k : list) {
      k.row = r;
      k.left = left;
      left += k.width;
      keys.push_back(k);
    }
  };
  auto gap = [](int quarters) { return MapKey{0, "", 0, 0, quarters, nullptr}; };
  row(0, 0,
      {{1, "esc", 0, 0, 4, "stop"},   gap(4),
       {59, "f1", 0, 0, 4, "oct-"},   {60, "f2", 0, 0, 4, "oct"},   {61, "f3", 0, 0, 4, "oct+"},
       {62, "f4", 0, 0, 4, "save"},   gap(2),
       {63, "f5", 0, 0, 4, "rec"},    {64, "f6", 0, 0, 4, "p+r"},   {65, "f7", 0, 0, 4, "play"},
       {66, "f8", 0, 0, 4, "stop"},   gap(2),
       {67, "f9", 0, 0, 4, "load"},   {68, "f10", 0, 0, 4, "undo"}, {87, "f11", 0, 0, 4, "spl"},
       {88, "f12", 0, 0, 4, nullptr}});
  row(1, 0,
      {{41, "`", 0, 0, 4, nullptr}, {2, "1", 0, 0, 4, nullptr},  {3, "2", 0, 0, 4, nullptr},
       {4, "3", 0, 0, 4, nullptr},  {5, "4", 0, 0, 4, nullptr},  {6, "5", 0, 0, 4, nullptr},
       {7, "6", 0, 0, 4, nullptr},  {8, "7", 0, 0, 4, nullptr},  {9, "8", 0, 0, 4, nullptr},
       {10, "9", 0, 0, 4, nullptr}, {11, "0", 0, 0, 4, nullptr}, {12, "-", 0, 0, 4, nullptr},
       {13, "=", 0, 0, 4, nullptr}, {14, "bksp", 0, 0, 8, nullptr}});
  row(2, 0,
      {{15, "tab", 0, 0, 6, nullptr}, {16, "q", 0, 0, 4, nullptr},  {17, "w", 0, 0, 4, nullptr},
       {18, "e", 0, 0, 4, nullptr},   {19, "r", 0, 0, 4, nullptr},  {20, "t", 0, 0, 4, nullptr},
       {21, "y", 0, 0, 4, nullptr},   {22, "u", 0, 0, 4, nullptr},  {23, "i", 0, 0, 4, nullptr},
       {24, "o", 0, 0, 4, nullptr},   {25, "p", 0, 0, 4, nullptr},  {26, "[", 0, 0, 4, nullptr},
       {27, "]", 0, 0, 4, nullptr},   {43, "\\", 0, 0, 6, nullptr}});
  row(3, 0,
      {{58, "caps", 0, 0, 7, nullptr}, {30, "a", 0, 0, 4, nullptr}, {31, "s", 0, 0, 4, nullptr},
       {32, "d", 0, 0, 4, nullptr},    {33, "f", 0, 0, 4, nullptr}, {34, "g", 0, 0, 4, nullptr},
       {35, "h", 0, 0, 4, nullptr},    {36, "j", 0, 0, 4, nullptr}, {37, "k", 0, 0, 4, nullptr},
       {38, "l", 0, 0, 4, nullptr},    {39, ";", 0, 0, 4, nullptr}, {40, "'", 0, 0, 4, nullptr},
       {28, "enter", 0, 0, 9, nullptr}});
  row(4, 0,
      {{42, "shift", 0, 0, 5, nullptr}, {86, "iso", 0, 0, 4, nullptr}, {44, "z", 0, 0, 4, nullptr},
       {45, "x", 0, 0, 4, nullptr},     {46, "c", 0, 0, 4, nullptr},   {47, "v", 0, 0, 4, nullptr},
       {48, "b", 0, 0, 4, nullptr},     {49, "n", 0, 0, 4, nullptr},   {50, "m", 0, 0, 4, nullptr},
       {51, ",", 0, 0, 4, nullptr},     {52, ".", 0, 0, 4, nullptr},   {53, "/", 0, 0, 4, nullptr},
       {54, "shift", 0, 0, 11, nullptr}});
  row(5, 0,
      {{29, "ctrl", 0, 0, 6, nullptr},  gap(5), {56, "alt", 0, 0, 5, "sus"}, {57, "space", 0, 0, 25, "step"},
       {56, "alt", 0, 0, 5, "sus"},     gap(5), {29, "ctrl", 0, 0, 9, nullptr}});
  return keys;
}

void drawKey(const MapKey& k) {
  if (!k.legend[0]) return;
  int x1 = kMapLeft + k.left * kUnit / 4;
  int x2 = kMapLeft + (k.left + k.width) * kUnit / 4 - 2;
  int y1 = k.row == 0 ? kFunctionTop : kRowsTop + (k.row - 1) * kRowPitch;
  int y2 = y1 + kKeyHeight - 1;
  int note = noteForScanCode(k.scanCode);
  int fill = kBackground, ink = kBlack;
  std::string second;
  if (note != kNoNote) {
    bool black = isBlackKey(note);
    fill = onLowerManual(k.scanCode) ? (black ? kGreen : kLightGreen) : (black ? kBlue : kLightCyan);
    ink = black ? kWhite : kBlack;
    second = std::string(kNoteNames[note % 12]) + std::to_string(note / 12 - 1);
  } else if (k.command) {
    fill = kYellow;
    second = k.command;
  } else if (k.row >= 1 && k.row <= 4 && k.width == 4) {
    ink = kDarkGrey;  // a key among the manuals' keys that plays nothing
    second = "-";
  }
  fillBox(x1 + 2, y1 + 2, x2 - 2, y2 - 2, fill);
  drawButtonFrame(x1, y1, x2, y2);
  drawMapText(x1 + 5, y1 + 6, k.scanCode == 0 ? kDarkGrey : ink, k.legend);
  if (!second.empty()) drawMapText(x2 - 4 - textWidth(second.c_str()), y1 + 21, ink, second.c_str());
}

void swatch(int x, int y, int colour, const char* text) {
  fillBox(x + 2, y + 2, x + 24, y + 11, colour);
  drawButtonFrame(x, y, x + 26, y + 13);
  drawMapText(x + 34, y + 3, kBlack, text);
}

void drawKeyboardMap() {
  hidePointer();
  fillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, kBackground);
  drawMapText(kMapLeft, 10, kBlue, "sontrix: the keyboard map");
  drawMapText(kMapLeft, 22, kBlack, "with the start settings (octave -1  key transposition 0)");
  for (const MapKey& k : mapKeys()) drawKey(k);

  int y = kRowsTop + 5 * kRowPitch + 8;
  swatch(kMapLeft, y, kLightCyan, "upper manual");
  swatch(kMapLeft + 160, y, kBlue, "its black keys");
  swatch(kMapLeft + 330, y, kYellow, "command");
  y += 18;
  swatch(kMapLeft, y, kLightGreen, "lower manual");
  swatch(kMapLeft + 160, y, kGreen, "its black keys");
  swatch(kMapLeft + 330, y, kBackground, "no note (-)");
  static const char* const kLines[] = {
      "f1 f2 f3: octave position down / middle / up",
      "f5 record  f6 play+record  f7 play  f8 / esc stop",
      "f10 undo (pause while held in play)  f4 save  f9 load",
      "alt: sustain on / off   space: next step in step record",
      "f11: split the manuals (the lower keeps its channel) / join them",
      "scroll lock: count-in on / off   keypad 5 de-roll  keypad * quantize",
      "ins / del: key transposition -1 / +1   pgup / pgdn: channel",
      "keypad + / -: patch   home / end  up / down: volume",
      "right / left: modulation    w plays c3 (48)  x plays c4 (60)",
      "\\ (above enter; # beside enter on iso) plays e5",
      "iso: the key beside left shift on iso keyboards: no note",
  };
  y += 22;
  for (const char* line : kLines) {
    drawMapText(kMapLeft, y, kBlack, line);
    y += 12;
  }
}

TEST(KeyboardMap, CommittedPictureIsTheProgramsMap) {
  testing_support::freshMachine();
  sim::stopAt(30);
  testing_support::runProgramUntilStopped({});
  ASSERT_EQ(vga.mode, kVideoModeGraphics) << "the program should be running its screen";
  ASSERT_EQ(state.octavePosition, -1);
  drawKeyboardMap();
  ui_test::expectScreenIsCommittedPicture(std::string(SONTRIX_SOURCE_DIR) + "/docs/keyboard.png");
}

// What the picture shows, key by key, is what the keyboard plays.
TEST(KeyboardMap, ShowsTheKeysWhereTheyPlay) {
  testing_support::freshMachine();
  sim::stopAt(30);
  testing_support::runProgramUntilStopped({});
  struct Case {
    int scanCode;
    int note;
  } cases[] = {{17, 48}, {45, 60}, {41, 44}, {28, 67}, {43, 76}, {86, kNoNote}, {31, kNoNote}, {14, 66}};
  for (const Case& c : cases) EXPECT_EQ(noteForScanCode(c.scanCode), c.note) << c.scanCode;
  int above = -1, iso = -1, enter = -1, shift = -1;
  std::vector<MapKey> keys = mapKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].scanCode == 43) above = static_cast<int>(i);
    if (keys[i].scanCode == 86) iso = static_cast<int>(i);
    if (keys[i].scanCode == 28) enter = static_cast<int>(i);
    if (keys[i].scanCode == 42) shift = static_cast<int>(i);
  }
  ASSERT_TRUE(above >= 0 && iso >= 0 && enter >= 0 && shift >= 0);
  // The key above Enter ends the row above Enter's and reaches over it; the
  // ISO key follows the left Shift.
  EXPECT_EQ(keys[above].row + 1, keys[enter].row);
  EXPECT_EQ(keys[above].left + keys[above].width, keys[enter].left + keys[enter].width);
  EXPECT_EQ(keys[iso].row, keys[shift].row);
  EXPECT_EQ(keys[iso].left, keys[shift].left + keys[shift].width);
}

}  // namespace
