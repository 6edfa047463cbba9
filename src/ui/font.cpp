/*
 * Draws pictures and text pixel by pixel and reads a typed line. The font comes from the screen
 * itself: the glyph sheet has to be drawn at (0,0) before captureFont() copies its cells into
 * font, from which drawGlyph() draws. Text goes from drawText() through glyphForChar() to
 * drawGlyph(); the right-aligned forms only work out the starting x. drawPicture() and
 * glyphSheetHoldsFont() read files into one shared buffer, so each read overwrites the last.
 */
#include "ui/font.h"

#include <cstdio>
#include <cstring>

#include "core/data_files.h"
#include "platform/platform.h"
#include "ui/graphics.h"
#include "ui/waits.h"

BitmapFont font;

namespace {

constexpr long kPictureSkip = 1536;
constexpr long kPictureHeader = kPictureSkip + 4;
// The largest picture: 255 x 255 pixels of two bytes each after the header.
constexpr long kPictureMaxBytes = kPictureHeader + 2L * 255 * 255;

// The file is read whole into this buffer, so the drawing works on bytes
// that are known to be there.
uint8_t pictureBuffer[kPictureMaxBytes];

constexpr int kSheetColumns = 9;
constexpr int kSheetRows = 6;
static_assert(kSheetColumns * kSheetRows == kGlyphCount, "the glyph sheet holds every glyph");

}  // namespace

void drawPictureBytes(int x, int y, const uint8_t* bytes, long size) {
  if (size < kPictureHeader) return;
  // Width and height are single bytes at 1536 and 1538. The pixels follow from 1540, column by
  // column, two bytes each, of which the first is the colour: a picture of 2 x 2 takes 1548 bytes,
  // in the order (0,0), (0,1), (1,0), (1,1).
  int width = bytes[kPictureSkip];
  int height = bytes[kPictureSkip + 2];
  long at = kPictureHeader;
  for (int i = 0; i < width; ++i) {
    for (int j = 0; j < height; ++j) {
      // A picture cut short draws the pixels it holds and nothing more.
      if (at >= size) return;
      int colour = bytes[at];
      at += 2;
      if (colour == 0) continue;
      displaySetColour(colour & 15);
      displaySetPixel(x + i, y + j);
    }
  }
}

void drawPicture(int x, int y, const char* fileName) {
  FILE* f = openDataFile(fileName);
  if (!f) return;
  long size = static_cast<long>(std::fread(pictureBuffer, 1, sizeof pictureBuffer, f));
  std::fclose(f);
  drawPictureBytes(x, y, pictureBuffer, size);
}

bool glyphSheetHoldsFont(const char* path) {
  // Eight steps of 9 pixels and a last cell of 8 make 80 across; five steps and a cell make 53
  // down.
  constexpr int kGridWidth = kCharWidth * (kSheetColumns - 1) + kGlyphSize;
  constexpr int kGridHeight = kCharWidth * (kSheetRows - 1) + kGlyphSize;
  FILE* f = fileOpenForReading(path);
  if (!f) return false;
  long size = static_cast<long>(std::fread(pictureBuffer, 1, sizeof pictureBuffer, f));
  std::fclose(f);
  if (size < kPictureHeader) return false;
  int width = pictureBuffer[kPictureSkip];
  int height = pictureBuffer[kPictureSkip + 2];
  if (width < kGridWidth || height < kGridHeight) return false;
  // Columns are stored one after another, so the picture's own height counts here, not the grid's.
  // At height 53 the last pixel lies at 1540 + 2 * (79 * 53 + 52) = 10018, and the file needs at
  // least 10019 bytes.
  long lastPixel = kPictureHeader + 2L * ((kGridWidth - 1) * height + kGridHeight - 1);
  return size > lastPixel;
}

void captureFont() {
  for (int i = 0; i < kSheetColumns; ++i)
    for (int j = 0; j < kSheetRows; ++j) {
      // Glyphs are numbered along the rows: column 1 of row 1 is glyph 10, captured from x and y
      // 9..16.
      uint8_t* glyph = font.cells + (kSheetColumns * j + i) * kGlyphSize * kGlyphSize;
      for (int p = 0; p < kGlyphSize; ++p)
        for (int q = 0; q < kGlyphSize; ++q)
          glyph[p + kGlyphSize * q] =
              displayGetPixel(kCharWidth * i + p, kCharWidth * j + q) > 0 ? 1 : 0;
    }
}

int glyphForChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  // '0' is 48, so the digits take glyphs 35..44, between ':' and the apostrophe.
  if (c >= '0' && c <= '9') return c - 13;
  switch (c) {
    case 132: return 26;  // a with diaeresis (code page 437)
    case 148: return 27;  // o with diaeresis (code page 437)
    case '?': return 28;
    case '+': return 29;
    case '/': return 30;
    case '(': return 31;
    case ')': return 32;
    case '.': return 33;
    case ':': return 34;
    case '\'': return 45;
    case '"': return 46;
    case '-': return 47;
    case '[': return 48;
    case '=': return 49;
    case ']': return 50;
    case '^': return 51;
    case '_': return 52;
    case '`': return 53;
    default: return kNoGlyph;
  }
}

void drawGlyph(int glyph, int x, int y, int colour) {
  // This also turns away kNoGlyph. Only ink is drawn below, so old text stays visible unless the
  // caller clears the box first.
  if (glyph < 0 || glyph >= kGlyphCount) return;
  displaySetColour(colour & 0xFF);
  const uint8_t* cells = font.cells + glyph * kGlyphSize * kGlyphSize;
  for (int p = 0; p < kGlyphSize; ++p)
    for (int q = 0; q < kGlyphSize; ++q)
      if (cells[p + kGlyphSize * q]) displaySetPixel(x + p, y + q);
}

void drawText(int x, int y, int colour, const char* text) {
  for (int k = 0; text[k] != 0; ++k) {
    int glyph = glyphForChar(static_cast<unsigned char>(text[k]));
    // A character without a glyph, such as a space, still takes its 9 pixels.
    if (glyph != kNoGlyph) drawGlyph(glyph, x + kCharWidth * k, y, colour);
  }
}

void drawTextEndingAt(int endX, int y, int colour, const char* text) {
  drawText(endX - kCharWidth * static_cast<int>(std::strlen(text)), y, colour, text);
}

void drawNumberEndingAt(int endX, int y, int colour, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  drawTextEndingAt(endX, y, colour, digits);
}

namespace {

bool takenByTextField(int c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '/' || c == '.' ||
         c == '-';
}

}  // namespace

void editText(int x, int y, int maxLen, char* buffer) {
  if (maxLen < 0) maxLen = 0;
  hidePointer();
  fillBox(x, y, x + kCharWidth * (maxLen + 4), y + 7, kBackground);
  int count = 0;
  while (count < maxLen) {
    if (processQuitRequested()) break;
    serveWaitingInput();
    if (!consoleCharWaiting()) {
      waitReadScanCode();  // waits for the next input of any kind
      continue;
    }
    int c = consoleReadChar();
    // The window closing ends the entry as Enter would.
    if (processQuitRequested()) break;
    // Done before the filter, which takes '/' but not a backslash.
    if (c == '\\') c = '/';
    if (c == 13) break;
    if (c == 8) {
      if (count > 0) {
        --count;
        fillBox(x + kCharWidth * count, y, x + kCharWidth * count + 8, y + 7, kBackground);
      }
      continue;
    }
    if (!takenByTextField(c)) continue;
    buffer[count] = static_cast<char>(c);
    char shown[2] = {static_cast<char>(c), 0};
    drawText(x + kCharWidth * count, y, kWhite, shown);
    ++count;
  }
  // Every way out of the loop comes here, so the text is ended after 0..maxLen characters. A full
  // field ends the entry without Enter.
  buffer[count] = 0;
  showPointer();
}
