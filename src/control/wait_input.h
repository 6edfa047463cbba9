// What the keys and the MIDI input do while a question, the file name field
// or a message waits (see ui/waits.h).
#pragma once

void installWaitInput();
