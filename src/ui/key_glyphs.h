// The characters printed on typing keys, drawn in the program's font and, for
// the ones it lacks (# , ; \ and what other layouts print: ß, Ü, <, the
// arrows of Backspace and Enter), in glyphs of the same 8 x 8 shape.
#pragma once

#include <cstdint>

// Code points that name the keys with a word rather than a character.
constexpr uint32_t kLegendBackspace = 0x2190;  // leftwards arrow
constexpr uint32_t kLegendEnter = 0x21B5;      // downwards arrow with corner leftwards
constexpr uint32_t kLegendTab = 0x21E5;        // rightwards arrow to bar

// Draws one character by its Unicode code point with its top-left pixel at
// (x,y); one the program has no glyph for draws as "?"; 0 and the blank
// draw nothing.
void drawKeyCharacter(int x, int y, int colour, uint32_t codePoint);
// An ASCII text of key names, 9 pixels per character as drawText.
void drawKeyText(int x, int y, int colour, const char* text);
// Pixels from the first column of the text to its last ink column.
int keyTextWidth(const char* text);
