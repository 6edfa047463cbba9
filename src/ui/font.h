// Picture files, the bitmap font captured from the glyph sheet, text drawing
// (9 pixels per character) and the one-line text field.
#pragma once

#include <cstdint>

constexpr int kGlyphCount = 54;
constexpr int kGlyphSize = 8;
constexpr int kCharWidth = 9;
constexpr int kNoGlyph = -1;

struct BitmapFont {
  uint8_t cells[kGlyphCount * kGlyphSize * kGlyphSize];  // 1 = ink; glyph g at 64 g, cell p + 8 q
};

extern BitmapFont font;

// Draws a picture file with its top-left pixel at (x,y); colour 0 is
// transparent. A missing file draws nothing. Returns nothing.
void drawPicture(int x, int y, const char* fileName);
// The same from bytes in memory (the file reader's core, also fuzzed).
void drawPictureBytes(int x, int y, const uint8_t* bytes, long size);
// Fills the font from the glyph sheet drawn at (0,0).
void captureFont();
// True when the picture file at path is big enough to hold every cell of the
// glyph sheet: the grid fits its width and height, and its bytes go on at
// least to the last pixel of the last cell.
bool glyphSheetHoldsFont(const char* path);
// Glyph for a character, or kNoGlyph.
int glyphForChar(unsigned char c);
void drawGlyph(int glyph, int x, int y, int colour);
void drawText(int x, int y, int colour, const char* text);
// Text right-aligned to end at x = endX: drawn from endX - 9 * length.
void drawTextEndingAt(int endX, int y, int colour, const char* text);
void drawNumberEndingAt(int endX, int y, int colour, int value);
// Lets the user type up to maxLen characters into buffer (maxLen + 1 bytes).
void editText(int x, int y, int maxLen, char* buffer);
