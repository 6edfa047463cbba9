// sontrix --keyboard-test: a screen of its own that shows which keys the
// keyboard reports as held, how many at once, and asks for the chords the
// manuals need one after another. Esc leaves; the result goes to standard
// output.
#pragma once

// Returns the process exit status.
int runKeyboardTest();
