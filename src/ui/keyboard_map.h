// The keyboard map: the typing keyboard drawn key by key, each key with its
// legend of a US keyboard and what it does (the note it plays, coloured by
// manual, or its command). The README's picture and the keyboard test draw
// their keys with it.
#pragma once

#include <vector>

// A key of the map: its scan code (0 for none the program reads as a note or
// command), the legend of a US keyboard, and its place in key widths of a
// quarter unit (a unit is a letter key).
struct MapKey {
  int scanCode;
  const char* legend;
  int row;              // 0 the function keys, 1 the digit row .. 5 the space bar row
  int left, width;      // in quarter units
  const char* command;  // what a command key does, or null
};

constexpr int kMapUnit = 40;  // pixels per key width
constexpr int kMapLeft = 20;
constexpr int kMapFunctionTop = 40;
constexpr int kMapRowsTop = 84;
constexpr int kMapRowPitch = 40;
constexpr int kMapKeyHeight = 36;
constexpr int kMapNoNote = -1;

const std::vector<MapKey>& keyboardMapKeys();

struct MapBox {
  int x1, y1, x2, y2;  // the key's frame, both corners included
};
MapBox mapKeyBox(const MapKey& key);

// What a key shows: the note it plays now (kMapNoNote for none) and on which
// manual; a key drawn lit is filled with `litColour` instead (-1: not lit).
// `legend`, in Latin-1, is printed in place of the US one (null: the US one).
void drawMapKey(const MapKey& key, int note, bool lowerManual, int litColour = -1, const char* legend = nullptr);
