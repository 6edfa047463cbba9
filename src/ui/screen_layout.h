// The one screen, built once at start-up.
#pragma once

// Video mode, palette, font capture, mouse set-up and the whole static
// layout. Leaves the pointer hidden.
void buildMainScreen();
// The font captured from the glyph sheet (the first step of buildMainScreen),
// for a screen of another mode of the program.
void loadFontFromSheet();
