// The two manuals of the typing keyboard on one channel or on two. Joined,
// every note key plays on the current channel. Split (F11), the lower manual
// (the home and bottom rows) keeps the channel that was current at the
// split, while the upper manual (the digit and Q rows, with Enter and the
// key left of 1) and the MIDI input go on following the current channel.
#pragma once

bool onLowerManual(int scanCode);
// The channel a note key (make code) sounds on now.
int manualChannel(int scanCode);
// The lower manual's own channel while split; 0 while joined.
int lowerManualChannel();
// F11: splits at the current channel, or joins; says which on the message
// line.
void toggleManualSplit();
// Joined, as at the start.
void resetManuals();
