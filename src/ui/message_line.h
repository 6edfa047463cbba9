// The message line at the top of the screen: confirmation prompts and
// messages.
#pragma once

// Shows the question and waits for y/n or a click on "yes"/"no".
// Returns 1 for yes, 0 for no.
int askYesNo(const char* text);
// Shows a message until the right button, Esc, or 1450 ticks.
void showMessage(const char* text);
// Shows a message without waiting: it stands for the same ten seconds,
// until another timed message replaces it or a prompt takes the line. The
// polling loops call expireTimedMessage to take it away when its time is up;
// it also shows the machine's notice (processTakeNotice) when one came.
void showTimedMessage(const char* text);
void expireTimedMessage();
// No timed message, as at the start.
void resetTimedMessage();
