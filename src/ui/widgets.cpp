/*
 * Draws the text first, then a frame whose right edge follows from the character count; the two
 * functions differ only in the frame primitive called.
 */
#include "ui/widgets.h"

#include <cstring>

#include "ui/font.h"
#include "ui/graphics.h"

void drawLabel(int x, int y, int colour, const char* text) {
  drawText(x, y, colour, text);
  int len = static_cast<int>(std::strlen(text));
  drawLabelFrame(x - 4, y - 4, x + kCharWidth * len + 3, y + 11);
}

void drawButton(int x, int y, int colour, const char* text) {
  drawText(x, y, colour, text);
  int len = static_cast<int>(std::strlen(text));
  drawButtonFrame(x - 4, y - 4, x + kCharWidth * len + 3, y + 11);
}
