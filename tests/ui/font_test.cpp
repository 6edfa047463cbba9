/*
 * Checks picture drawing, font capture, text output and the text entry field by reading pixels
 * back from the simulated screen. A test starts from a fresh screen, loads a font whose glyphs can
 * be told apart where it needs to recognise characters, draws, and then compares pixels or counts
 * colours. The entry tests queue their keystrokes first, because editText reads them until the
 * entry ends and only then returns. The font and the screen are global, so each test sets up what
 * it uses.
 */
#include "ui/font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/vga.h"
#include "platform/sim/sim.h"
#include "ui/graphics.h"
#include "ui_test_support.h"

namespace {

// A picture file image: the skipped block, W, pad, H, pad, then the given
// colour bytes each followed by a pad byte (0x77, which must never show).
std::vector<uint8_t> pictureBytes(int width, int height, const std::vector<int>& colours) {
  // The skipped block puts the width at offset 1536, the height at 1538 and colour n at 1540 + 2n.
  std::vector<uint8_t> bytes(1536, 0x55);
  bytes.push_back(static_cast<uint8_t>(width));
  bytes.push_back(0x77);
  bytes.push_back(static_cast<uint8_t>(height));
  bytes.push_back(0x77);
  for (int c : colours) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0x77);
  }
  return bytes;
}

// A negative size passes the whole vector; any other value, 0 included, is handed on as the file's
// length, so a test can cut a file short without changing its bytes.
void draw(int x, int y, const std::vector<uint8_t>& bytes, long size = -1) {
  drawPictureBytes(x, y, bytes.data(), size < 0 ? static_cast<long>(bytes.size()) : size);
}

TEST(Picture, DrawsColumnByColumnWithZeroTransparent) {
  ui_test::freshScreen();
  fillBox(0, 0, 20, 20, 3);
  // 2 columns of 3: left column 1, 0, 2; right column 4, 5, 0.
  draw(10, 10, pictureBytes(2, 3, {1, 0, 2, 4, 5, 0}));
  EXPECT_EQ(sim::pixel(10, 10), 1);
  EXPECT_EQ(sim::pixel(10, 11), 3);  // transparent: what was there stays
  EXPECT_EQ(sim::pixel(10, 12), 2);
  EXPECT_EQ(sim::pixel(11, 10), 4);
  EXPECT_EQ(sim::pixel(11, 11), 5);
  // The last colour of the right column is 0, so the fill shows through at the bottom.
  EXPECT_EQ(sim::pixel(11, 12), 3);
  EXPECT_EQ(sim::pixel(12, 10), 3);
}

TEST(Picture, EmptyOrTransparentPicturesLeaveTheScreenAlone) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    long size;
  };
  // The size 1537 covers the skipped block and the width byte only, so the height must not be
  // read. The empty file has no bytes at all, not even a skipped block.
  const std::vector<Case> cases = {
      {"width 0 with pixel data behind it", pictureBytes(0, 5, {9, 9, 9, 9, 9}), -1},
      {"height 0 with pixel data behind it", pictureBytes(5, 0, {9, 9, 9, 9, 9}), -1},
      {"all transparent", pictureBytes(3, 3, std::vector<int>(9, 0)), -1},
      {"empty file", {}, 0},
      {"header cut after the width", pictureBytes(4, 4, {}), 1537},
      {"no pixel data at all", pictureBytes(4, 4, {}), -1},
  };
  for (const Case& c : cases) {
    ui_test::freshScreen();
    // A non-zero fill also exposes a picture that wrongly paints colour 0, which a black screen
    // would hide.
    fillBox(0, 0, 639, 479, 7);
    std::vector<uint8_t> before = ui_test::screenCopy();
    draw(0, 0, c.bytes, c.size);
    EXPECT_EQ(ui_test::screenCopy(), before) << c.what;
  }
}

TEST(Picture, TruncatedFileDrawsOnlyThePixelsItHolds) {
  ui_test::freshScreen();
  // 3 x 3 declared, four colour bytes present: column 0 whole and the top
  // pixel of column 1, whose pad byte is cut off too.
  std::vector<uint8_t> bytes = pictureBytes(3, 3, {1, 2, 4, 5});
  // The image is 1540 + 8 = 1548 bytes long and 1547 are passed. The last colour byte is still
  // inside and must be drawn although its pad is not.
  draw(100, 100, bytes, static_cast<long>(bytes.size()) - 1);
  EXPECT_EQ(sim::pixel(100, 100), 1);
  EXPECT_EQ(sim::pixel(100, 101), 2);
  EXPECT_EQ(sim::pixel(100, 102), 4);
  EXPECT_EQ(sim::pixel(101, 100), 5);
  EXPECT_EQ(ui_test::countNonZero(101, 101, 102, 102), 0);
  EXPECT_EQ(ui_test::countNonZero(102, 100, 102, 100), 0);
  // Four pixels on the whole screen are the four checked above, so nothing was drawn elsewhere.
  EXPECT_EQ(ui_test::countNonZero(0, 0, 639, 479), 4);
}

// Transparency is decided on the whole byte, before the low four bits are taken: 0x1C draws 12 and
// 0xFF draws 15.
TEST(Picture, ColourNumbersAboveFifteenDrawAsTheirLowFourBits) {
  ui_test::freshScreen();
  fillBox(0, 0, 20, 20, 3);
  draw(0, 0, pictureBytes(1, 3, {0x1C, 0xFF, 0x10}));
  EXPECT_EQ(sim::pixel(0, 0), 12);
  EXPECT_EQ(sim::pixel(0, 1), 15);
  EXPECT_EQ(sim::pixel(0, 2), 0);  // 16 is not transparent: it draws colour 0
}

// Of the 3 x 3 picture at (638,478) only columns 638 and 639 and rows 478 and 479 exist, which
// leaves 4 pixels. None may wrap round to another edge.
TEST(Picture, PixelsOffTheScreenAreClipped) {
  ui_test::freshScreen();
  draw(638, 478, pictureBytes(3, 3, std::vector<int>(9, 5)));
  EXPECT_EQ(ui_test::countColour(0, 0, 639, 479, 5), 4);
}

TEST(Picture, ReadsFilesAndIgnoresMissingOnes) {
  ui_test::freshScreen();
  // The seed and a stack address go into the name to make a clash unlikely when several runs share
  // a directory.
  std::string name = "ui_test_picture_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "_" + std::to_string(reinterpret_cast<uintptr_t>(&name) & 0xFFFF) + ".pic";
  std::vector<uint8_t> bytes = pictureBytes(2, 1, {9, 10});
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size() - 1, f);  // the last pad byte is cut off
  std::fclose(f);
  drawPicture(50, 60, name.c_str());
  std::remove(name.c_str());
  EXPECT_EQ(sim::pixel(50, 60), 9);
  EXPECT_EQ(sim::pixel(51, 60), 10);
  drawPicture(0, 0, "no_such_picture_file.pic");
  // The two pixels are those of the first picture; the missing file added none.
  EXPECT_EQ(ui_test::countNonZero(0, 0, 639, 479), 2);
}

// The sheet has nine glyphs to a row and six rows, each 8 x 8 cell followed by a gap line, so
// glyph g starts at (9 * (g % 9), 9 * (g / 9)); glyph 10, for example, at (9,9).
TEST(Font, CaptureReadsEveryCellOfTheGridAndNotTheGaps) {
  ui_test::freshScreen();
  // A sheet made here: glyph g has ink at the cells (p,q) where
  // (p + 3q + g) mod 5 == 0, in colours 1..15 by turns; the gap lines are
  // painted too and must not end up in any glyph.
  fillBox(0, 0, 80, 53, 0);
  for (int g = 0; g < kGlyphCount; ++g)
    for (int q = 0; q < 8; ++q)
      for (int p = 0; p < 8; ++p)
        if ((p + 3 * q + g) % 5 == 0) {
          displaySetColour(1 + (p + q + g) % 15);
          displaySetPixel(9 * (g % 9) + p, 9 * (g / 9) + q);
        }
  for (int i = 0; i < 9; ++i) fillBox(9 * i + 8, 0, 9 * i + 8, 53, 8);
  for (int j = 0; j < 6; ++j) fillBox(0, 9 * j + 8, 80, 9 * j + 8, 8);
  // The filler is neither 0 nor 1, so a cell that capture fails to write shows up whether it
  // should hold ink or not.
  std::memset(&font, 0x7F, sizeof font);
  captureFont();
  // Cells are stored glyph by glyph, row by row, and any ink colour is reduced to 1.
  for (int g = 0; g < kGlyphCount; ++g)
    for (int q = 0; q < 8; ++q)
      for (int p = 0; p < 8; ++p)
        ASSERT_EQ(font.cells[64 * g + p + 8 * q], (p + 3 * q + g) % 5 == 0 ? 1 : 0)
            << "glyph " << g << " cell " << p << "," << q;

  // And back: each glyph drawn on a clean screen shows exactly its cells.
  displaySetVideoMode(kVideoModeGraphics);
  for (int g = 0; g < kGlyphCount; ++g) drawGlyph(g, 100 + 10 * (g % 9), 100 + 10 * (g / 9), 11);
  for (int g = 0; g < kGlyphCount; ++g)
    for (int q = 0; q < 8; ++q)
      for (int p = 0; p < 8; ++p)
        ASSERT_EQ(sim::pixel(100 + 10 * (g % 9) + p, 100 + 10 * (g / 9) + q),
                  (p + 3 * q + g) % 5 == 0 ? 11 : 0);
}

TEST(Font, CaptureOfAnEmptyScreenGivesAnEmptyFont) {
  ui_test::freshScreen();
  // Starting from all ink proves that capture clears cells and does not just add to them.
  std::memset(&font, 1, sizeof font);
  captureFont();
  for (uint8_t cell : font.cells) ASSERT_EQ(cell, 0);
}

TEST(Font, GlyphDrawingSetsInkOnlyInTheLowBitsColour) {
  ui_test::freshScreen();
  ui_test::loadDistinctFont();
  fillBox(0, 0, 30, 30, 3);
  // Only the low four bits of 0x10C count, which is colour 12.
  drawGlyph(4, 10, 10, 0x10C);
  // glyph 4: row 0 ink at bit 0 and 2 of 5, full bottom row.
  EXPECT_EQ(sim::pixel(10, 10), 12);
  EXPECT_EQ(sim::pixel(11, 10), 3);
  EXPECT_EQ(sim::pixel(12, 10), 12);
  EXPECT_EQ(ui_test::countColour(10, 17, 17, 17, 12), 8);
  EXPECT_EQ(ui_test::countColour(10, 11, 17, 16, 12), 0);
  // Glyph numbers run from 0 to 53, so both calls must draw nothing.
  drawGlyph(54, 20, 20, 12);  // no such glyph
  drawGlyph(-1, 20, 20, 12);
  EXPECT_EQ(ui_test::countColour(18, 18, 30, 30, 12), 0);
}

// Both letter cases share a glyph, and digits follow from 35. A result of -1 means no glyph, a
// number drawGlyph ignores. The cast keeps codes such as 132 from arriving as negative values.
TEST(Font, CharacterTable) {
  struct Case {
    int c, glyph;
  };
  const Case cases[] = {
      {'a', 0},   {'A', 0},   {'z', 25},  {'Z', 25},  {'m', 12},  {'M', 12},  {132, 26}, {148, 27},
      {'?', 28},  {'+', 29},  {'/', 30},  {'(', 31},  {')', 32},  {'.', 33},  {':', 34},  {'0', 35},
      {'9', 44},  {'\'', 45}, {'"', 46},  {'-', 47},  {'[', 48},  {'=', 49},  {']', 50},  {'^', 51},
      {'_', 52},  {'`', 53},  {' ', -1},  {',', -1},  {'!', -1},  {'\\', -1}, {'{', -1},  {'@', -1},
      {142, -1},  {153, -1},  {0x7F, -1}, {255, -1},  {'*', -1},  {';', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(glyphForChar(static_cast<unsigned char>(c.c)), c.glyph) << c.c;
}

TEST(Font, TextDrawsItsGlyphsNinePixelsApart) {
  struct Case {
    const char* text;
    std::vector<int> glyphs;  // -1: nothing drawn in that cell
  };
  const Case cases[] = {
      {"a1", {0, 36}},
      {"A1", {0, 36}},
      {" pause ", {-1, 15, 0, 20, 18, 4, -1}},
      {"x,y!z", {23, -1, 24, -1, 25}},
      {"\x84\x94?", {26, 27, 28}},
  };
  for (const Case& c : cases) {
    ui_test::freshScreen();
    ui_test::loadDistinctFont();
    // A character without a glyph still takes its 9 pixels: in "x,y!z" the y stands at 10 + 2 * 9
    // = 28.
    drawText(10, 20, 9, c.text);
    for (size_t k = 0; k < c.glyphs.size(); ++k)
      EXPECT_EQ(ui_test::glyphDrawnAt(10 + 9 * static_cast<int>(k), 20, 9), c.glyphs[k])
          << c.text << " character " << k;
    // Nothing beyond the text's cells.
    int end = 10 + 9 * static_cast<int>(c.glyphs.size());
    EXPECT_EQ(ui_test::countNonZero(end, 0, 639, 479), 0) << c.text;
  }
}

TEST(Font, TextEndingAtAndNumbers) {
  ui_test::freshScreen();
  ui_test::loadDistinctFont();
  // Three characters take 27 pixels, so "-42" starts at 100 - 27 = 73. The digit glyphs are 35 + 4
  // = 39 and 35 + 2 = 37.
  drawNumberEndingAt(100, 20, 9, -42);
  EXPECT_EQ(ui_test::glyphDrawnAt(73, 20, 9), 47);
  EXPECT_EQ(ui_test::glyphDrawnAt(82, 20, 9), 39);
  EXPECT_EQ(ui_test::glyphDrawnAt(91, 20, 9), 37);
  EXPECT_EQ(ui_test::countNonZero(100, 0, 639, 479), 0);
}

// --- The text field ----------------------------------------------------------

struct Field {
  static constexpr int kMaxLen = 40;
  static constexpr int kGuard = 8;
  char buffer[kMaxLen + 1 + kGuard];

  Field() { std::memset(buffer, '#', sizeof buffer); }
  bool guardIntact() const {
    for (int i = kMaxLen + 1; i < kMaxLen + 1 + kGuard; ++i)
      if (buffer[i] != '#') return false;
    return true;
  }
};

void freshField() {
  ui_test::freshScreen();
  ui_test::loadDistinctFont();
  sim::setIdleLimit(2000);
}

TEST(TextField, FullLengthEndsAtOnceAndNeverWritesPastTheBuffer) {
  freshField();
  Field f;
  // The 26 letters, 10 digits and ":/.-" make exactly 40 characters; the 'e' of "extra" is the
  // first one that must stay unread.
  for (const char* c = "abcdefghijklmnopqrstuvwxyz0123456789:/.-extra"; *c; ++c) sim::typeChar(1, *c);
  editText(10, 65, Field::kMaxLen, f.buffer);
  EXPECT_EQ(std::string(f.buffer), "abcdefghijklmnopqrstuvwxyz0123456789:/.-");
  EXPECT_TRUE(f.guardIntact());
  EXPECT_EQ(consoleReadChar(), 'e') << "the entry ends without reading further characters";
  EXPECT_EQ(ui_test::glyphDrawnAt(10 + 9 * 39, 65, 15), 47);
}

TEST(TextField, TakesOnlyItsCharactersAndTurnsBackslashIntoSlash) {
  freshField();
  Field f;
  // Capitals, the comma, the space and the tab are dropped without ending the entry, which leaves
  // five characters; Enter ends it.
  sim::typeText(1, "Ab, C\\d.MID\tx\r");
  editText(10, 65, Field::kMaxLen, f.buffer);
  EXPECT_EQ(std::string(f.buffer), "b/d.x");
  EXPECT_EQ(ui_test::glyphDrawnAt(19, 65, 15), 30);
  EXPECT_EQ(ui_test::glyphDrawnAt(10 + 9 * 5, 65, 15), -1);
  EXPECT_TRUE(f.guardIntact());
}

TEST(TextField, BackspaceErasesTheLastCellOnly) {
  freshField();
  Field f;
  // The fourth backspace meets an empty field and must do nothing. Then y is removed and z takes
  // its cell, giving "xz".
  sim::typeText(1, "abc\b\b\b\bxy\bz\r");
  editText(10, 65, Field::kMaxLen, f.buffer);
  EXPECT_EQ(std::string(f.buffer), "xz");
  EXPECT_EQ(f.buffer[2], 0);
  EXPECT_EQ(f.buffer[3], '#') << "bytes past the count stay as they were";
  EXPECT_EQ(ui_test::glyphDrawnAt(10, 65, 15), 23);
  EXPECT_EQ(ui_test::glyphDrawnAt(19, 65, 15), 25);
  EXPECT_EQ(ui_test::countNonZero(28, 65, 639, 72), 0);
}

TEST(TextField, BackspaceAfterThreeKeepsTheOldThirdByte) {
  freshField();
  Field f;
  sim::typeText(1, "abc\b\r");
  editText(10, 65, Field::kMaxLen, f.buffer);
  // The terminator has to land on the removed c, or the string would still read "abc".
  EXPECT_EQ(std::string(f.buffer), "ab");
  EXPECT_EQ(ui_test::glyphDrawnAt(10, 65, 15), 0);
  EXPECT_EQ(ui_test::glyphDrawnAt(19, 65, 15), 1);
  EXPECT_EQ(ui_test::glyphDrawnAt(28, 65, 15), -1);
}

TEST(TextField, ErasesTheFieldAndFourMoreCellsFirst) {
  freshField();
  fillBox(0, 60, 639, 80, 9);
  Field f;
  sim::typeChar(1, '\r');
  editText(10, 65, 3, f.buffer);
  EXPECT_EQ(f.buffer[0], 0);
  // A length of 3 plus four cells is 7 cells, or 63 pixels, and the right edge is inclusive: 64
  // columns by 8 rows, x 10 to 73. The checks below look just outside each side.
  EXPECT_EQ(ui_test::countColour(10, 65, 10 + 9 * 7, 72, 0), (9 * 7 + 1) * 8);
  EXPECT_EQ(sim::pixel(9, 65), 9);
  EXPECT_EQ(sim::pixel(10 + 9 * 7 + 1, 65), 9);
  EXPECT_EQ(sim::pixel(10, 64), 9);
  EXPECT_EQ(sim::pixel(10, 73), 9);
}

TEST(TextField, ZeroLengthAndQuitEndTheEntry) {
  freshField();
  char one[2] = {'#', '#'};
  // No key is queued, so the call has to return without waiting for one, and it writes only the
  // terminator.
  editText(10, 65, 0, one);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(one[1], '#');

  freshField();
  Field f;
  sim::typeText(1, "ab");
  // Quitting ends the entry as Enter does: the characters typed so far are kept and terminated.
  sim::requestQuit(10);
  editText(10, 65, Field::kMaxLen, f.buffer);
  EXPECT_EQ(std::string(f.buffer), "ab");
}

TEST(TextField, ShowsThePointerAgainAfterwards) {
  freshField();
  mouseService(kMouseOpReset, 0, 0);
  mouseService(kMouseOpMove, 300, 200);
  showPointer();
  Field f;
  sim::typeText(1, "a\r");
  editText(10, 65, Field::kMaxLen, f.buffer);
  // Hiding and showing must balance during the entry; a count left above 0 would keep the pointer
  // off the screen.
  EXPECT_EQ(vga.hideCount, 0);
  EXPECT_EQ(sim::pixel(300, 200), 6);
}

}  // namespace
