/*
 * Draws key legends one character at a time. Text goes byte by byte from drawKeyText to
 * drawKeyCharacter, which looks for a glyph in the font first, then in the constant table of extra
 * pictures, and falls back to the font's question mark. Nothing is kept between calls. The extra
 * pictures paint only their ink, so the ground under them must be painted beforehand.
 */
#include "ui/key_glyphs.h"

#include <cstring>

#include "ui/font.h"
#include "ui/graphics.h"

namespace {

// Rows of 8 cells, '#' ink; row 7 and column 7 stay empty as in the font.
struct ExtraGlyph {
  uint32_t codePoint;
  // Each picture needs eight strings of at least eight characters, because the drawing loop reads
  // all 64 cells without checking lengths.
  const char* rows[8];
};

const ExtraGlyph kExtraGlyphs[] = {
    {'#', {"..#..#..", "..#..#..", "########", "..#..#..", "..#..#..", "########", "..#..#..", "..#..#.."}},
    {',', {"........", "........", "........", "........", "........", "...##...", "...##...", "..##...."}},
    {';', {"........", "...##...", "...##...", "........", "........", "...##...", "...##...", "..##...."}},
    {'\\', {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
    {'<', {"....##..", "...##...", "..##....", ".##.....", "..##....", "...##...", "....##..", "........"}},
    {'>', {".##.....", "..##....", "...##...", "....##..", "...##...", "..##....", ".##.....", "........"}},
    {'*', {"........", ".##.##..", "..###...", "#######.", "..###...", ".##.##..", "........", "........"}},
    {'!', {"...##...", "...##...", "...##...", "...##...", "...##...", "........", "...##...", "........"}},
    {'$', {"...#....", ".#####..", "##.#....", ".#####..", "...#.##.", ".#####..", "...#....", "........"}},
    {'&', {"..###...", ".##.##..", "..###...", ".###.##.", "##.###..", "##..##..", ".###.##.", "........"}},
    {'~', {"........", "........", ".###..#.", "##.####.", "#...##..", "........", "........", "........"}},
    {'@', {".#####..", "##...##.", "##.####.", "##.####.", "##.###..", "##......", ".#####..", "........"}},
    {'%', {"##...##.", "##..##..", "...##...", "..##....", ".##.....", "##..##..", "#...##..", "........"}},
    {'|', {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "........"}},
    {0xA7, {".#####..", "##......", ".####...", "##..##..", ".####...", "....##..", "#####...", "........"}},  // §
    {0xB0, {"..###...", ".##.##..", "..###...", "........", "........", "........", "........", "........"}},  // °
    {0xB2, {".####...", "....##..", "..##....", ".#####..", "........", "........", "........", "........"}},  // ²
    {0xB4, {"....##..", "...##...", "..##....", "........", "........", "........", "........", "........"}},  // ´
    {0xB5, {"........", "##...##.", "##...##.", "##...##.", "###.###.", "##.##...", "##......", "........"}},  // µ
    {0xDC, {"##...##.", "........", "##...##.", "##...##.", "##...##.", "##...##.", ".#####..", "........"}},  // Ü
    {0xDF, {".####...", "##..##..", "##.##...", "##..##..", "##...##.", "##..##..", "##.##...", "........"}},  // ß
    {kLegendBackspace,
     {"........", "..#.....", ".##.....", "#######.", ".##.....", "..#.....", "........", "........"}},
    {kLegendTab, {"........", "......#.", "..#...#.", "...#..#.", "#######.", "...#..#.", "..#...#.", "......#."}},
    {kLegendEnter,
     {"......#.", "......#.", "..#...#.", ".##...#.", "#######.", ".##.....", "..#.....", "........"}},
};

const ExtraGlyph* extraGlyph(uint32_t codePoint) {
  for (const ExtraGlyph& g : kExtraGlyphs)
    if (g.codePoint == codePoint) return &g;
  return nullptr;
}

// The font's glyph for a code point: ASCII as drawText reads it, and the two
// umlauts the font holds at their code page 437 places.
int fontGlyph(uint32_t codePoint) {
  // Capital and small letter share one glyph: 0xC4 and 0xE4 both give character 132.
  if (codePoint == 0xC4 || codePoint == 0xE4) return glyphForChar(132);
  if (codePoint == 0xD6 || codePoint == 0xF6) return glyphForChar(148);
  if (codePoint == 0xFC) codePoint = 0xDC;
  // Other code points from 128 up are refused here, because glyphForChar takes code page numbers;
  // 0xB0 therefore goes on to the extra table.
  return codePoint < 128 ? glyphForChar(static_cast<unsigned char>(codePoint)) : kNoGlyph;
}

}  // namespace

void drawKeyCharacter(int x, int y, int colour, uint32_t codePoint) {
  // Leaving here keeps a note without a typing key, passed as 0 by the legend code, from being
  // drawn as a question mark.
  if (codePoint == 0 || codePoint == ' ') return;
  int glyph = fontGlyph(codePoint);
  if (glyph != kNoGlyph) {
    drawGlyph(glyph, x, y, colour);
    return;
  }
  // The table holds only the capital, so 0xFC is looked up as 0xDC and prints as Ü.
  const ExtraGlyph* g = extraGlyph(codePoint == 0xFC ? 0xDC : codePoint);
  if (!g) {
    drawGlyph(glyphForChar('?'), x, y, colour);
    return;
  }
  for (int q = 0; q < kGlyphSize; ++q)
    for (int p = 0; p < kGlyphSize; ++p)
      if (g->rows[q][p] == '#') fillBox(x + p, y + q, x + p, y + q, colour);
}

void drawKeyText(int x, int y, int colour, const char* text) {
  // The cast makes a byte such as 0xDF the code point 223; a signed char would turn negative and
  // end up as a question mark. Blanks draw nothing but still advance x.
  for (int k = 0; text[k]; ++k, x += kCharWidth) drawKeyCharacter(x, y, colour, static_cast<unsigned char>(text[k]));
}

// The last character's spacing column is left off: "enter" gives 9 * 5 - 1 = 44, and an empty text
// gives -1.
int keyTextWidth(const char* text) { return kCharWidth * static_cast<int>(std::strlen(text)) - 1; }
