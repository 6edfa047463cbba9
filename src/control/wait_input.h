// What the keys and the MIDI input do while a question, the file name field
// or a message waits (see ui/waits.h).
#pragma once

void installWaitInput();
// Takes the MIDI input messages that wait: a press is dropped, the pedal
// sets the sustain, a Note Off or the focus loss only sounds.
void soundInputEndings();
