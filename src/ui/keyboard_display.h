// The on-screen keyboard (48 white keys, notes 20..100) with its key marks,
// and the status lamp.
#pragma once

#include <cstdint>

constexpr int kLowestShownNote = 20;
constexpr int kHighestShownNote = 100;
constexpr int kWhiteKeyCount = 48;

void fillKeyPositions();
// The white key a shown note lies on, or for a black key the white key on its
// left, counted from the G of note 19 (0); fillKeyPositions computes them.
int keyPosition(int note);
// The two frames, the white keys and the black keys of the strip.
void drawKeyboardStrip();
// Marks (on = 1) or unmarks (on = 0) the key of a note; notes outside 20..100
// are ignored. Does not hide the pointer.
void showKeyHighlight(int note, int on);
void unmarkAllKeys();

// The legends of the typing keys on the on-screen keys: for each note the
// character printed on the upper and on the lower manual's key that plays it
// (a Unicode code point; 0 for none).
struct KeyLegends {
  uint32_t upper[128];
  uint32_t lower[128];
};
// Draws the strip's keys anew with the legends, or without them (null): as
// they were before, marks included. While legends are shown, the white
// keys' marks sit at their foot, under the two legends.
void showKeyLegends(const KeyLegends* legends);
// No legends, no marks: the strip's records as at start-up.
void resetKeyboardDisplay();
bool keyLegendsShown();
// True when the legends shown are these.
bool sameKeyLegends(const KeyLegends& legends);
// Status lamp codes.
enum StatusCode : int {
  kStatusPlay = 1,
  kStatusReady = 2,
  kStatusBusy = 3,
  kStatusRecord = 4,
  kStatusPlayRecord = 5,
};

// Lights the status lamp in the colours of a status code 1..5.
void showStatus(int code);
