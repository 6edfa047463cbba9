// A song file as sound: the song loaded as F9 loads it, then sent as play
// sends it, event by event, for a machine that renders it faster than time.
#pragma once

#include <cstdint>

// Start-up without a screen (the settings the program starts with, the MIDI
// interface set up, the store at its largest), then the file read with the
// channel settings it carries. Returns the file result code.
int loadSongToRender(const char* name);
// The song's events before its end marker.
int renderEventCount();
uint32_t renderEventTime(int i);
// What the start of play sends: every channel's settings.
void sendRenderStart();
// Event i as play sounds it.
void sendRenderEvent(int i);
// What the end of play sends: every channel silenced and its settings resent.
void sendRenderEnd();
