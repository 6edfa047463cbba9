// The message line at the top of the screen: confirmation prompts and
// messages.
#pragma once

// Shows the question and waits for y/n or a click on "yes"/"no".
// Returns 1 for yes, 0 for no.
int askYesNo(const char* text);
// Shows a message until the right button, Esc, or 1450 ticks.
void showMessage(const char* text);
