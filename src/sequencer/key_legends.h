// The Menu key's legends: on the on-screen keyboard, the character printed
// on the typing key that plays each note, in the user's layout, for both
// manuals at the current octave position and key transposition. Hidden at
// start-up.
#pragma once

void toggleKeyLegends();
// After the octave position or the key transposition changed: the legends
// move with the notes (nothing happens while they are hidden).
void refreshKeyLegends();
// At a key event: the legends follow the window system's key map when the
// user switched layouts (nothing is drawn unless a legend changed).
void followKeyLayout();
