// Labels and buttons: text in a bevelled frame. Above the drawing primitives
// (graphics.h) and the text (font.h), which know nothing of them.
#pragma once

// Text at (x,y), then its frame from (x-4,y-4) to (x+9*len+3,y+11).
void drawLabel(int x, int y, int colour, const char* text);
void drawButton(int x, int y, int colour, const char* text);
