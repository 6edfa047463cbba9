/*
 * Lays out the typing keyboard as a table and paints single keys from it. The table is built once,
 * on the first call of keyboardMapKeys, by adding up key widths along each row. mapKeyBox turns a
 * key's place into pixels, and drawMapKey paints inside that box. The note a key plays is not
 * stored here but passed in with each drawing, so the table stays constant while notes change.
 */
#include "ui/keyboard_map.h"

#include <initializer_list>
#include <string>

#include "ui/graphics.h"
#include "ui/key_glyphs.h"

namespace {

const char* const kNoteNames[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

bool isBlackKey(int note) {
  int n = note % 12;
  return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

std::vector<MapKey> buildKeys() {
  std::vector<MapKey> keys;
  // Row and left in the lists are placeholders overwritten here; left is the running sum of the
  // widths before the key. Esc (4) and a gap (4) put f1 at 8. The widths of each row add up to 60
  // quarters, which keeps the right edges in line, so widening one key means narrowing another in
  // its row.
  auto row = [&keys](int r, int left, std::initializer_list<MapKey> list) {
    for (MapKey k : list) {
      k.row = r;
      k.left = left;
      left += k.width;
      keys.push_back(k);
    }
  };
  // The empty legend is what makes drawMapKey pass over a gap, which still stands in the list as
  // an entry with scan code 0.
  auto gap = [](int quarters) { return MapKey{0, "", 0, 0, quarters, nullptr}; };
  row(0, 0,
      {{1, "esc", 0, 0, 4, "stop"},   gap(4),
       {59, "f1", 0, 0, 4, "oct-"},   {60, "f2", 0, 0, 4, "oct"},   {61, "f3", 0, 0, 4, "oct+"},
       {62, "f4", 0, 0, 4, "save"},   gap(2),
       {63, "f5", 0, 0, 4, "rec"},    {64, "f6", 0, 0, 4, "p+r"},   {65, "f7", 0, 0, 4, "play"},
       {66, "f8", 0, 0, 4, "stop"},   gap(2),
       {67, "f9", 0, 0, 4, "load"},   {68, "f10", 0, 0, 4, "undo"}, {87, "f11", 0, 0, 4, "spl"},
       {88, "f12", 0, 0, 4, "redo"}});
  row(1, 0,
      {{41, "`", 0, 0, 4, nullptr}, {2, "1", 0, 0, 4, nullptr},  {3, "2", 0, 0, 4, nullptr},
       {4, "3", 0, 0, 4, nullptr},  {5, "4", 0, 0, 4, nullptr},  {6, "5", 0, 0, 4, nullptr},
       {7, "6", 0, 0, 4, nullptr},  {8, "7", 0, 0, 4, nullptr},  {9, "8", 0, 0, 4, nullptr},
       {10, "9", 0, 0, 4, nullptr}, {11, "0", 0, 0, 4, nullptr}, {12, "-", 0, 0, 4, nullptr},
       {13, "=", 0, 0, 4, nullptr}, {14, "bksp", 0, 0, 8, nullptr}});
  row(2, 0,
      {{15, "tab", 0, 0, 6, nullptr}, {16, "q", 0, 0, 4, nullptr},  {17, "w", 0, 0, 4, nullptr},
       {18, "e", 0, 0, 4, nullptr},   {19, "r", 0, 0, 4, nullptr},  {20, "t", 0, 0, 4, nullptr},
       {21, "y", 0, 0, 4, nullptr},   {22, "u", 0, 0, 4, nullptr},  {23, "i", 0, 0, 4, nullptr},
       {24, "o", 0, 0, 4, nullptr},   {25, "p", 0, 0, 4, nullptr},  {26, "[", 0, 0, 4, nullptr},
       {27, "]", 0, 0, 4, nullptr},   {43, "\\", 0, 0, 6, nullptr}});
  row(3, 0,
      {{58, "caps", 0, 0, 7, nullptr}, {30, "a", 0, 0, 4, nullptr}, {31, "s", 0, 0, 4, nullptr},
       {32, "d", 0, 0, 4, nullptr},    {33, "f", 0, 0, 4, nullptr}, {34, "g", 0, 0, 4, nullptr},
       {35, "h", 0, 0, 4, nullptr},    {36, "j", 0, 0, 4, nullptr}, {37, "k", 0, 0, 4, nullptr},
       {38, "l", 0, 0, 4, nullptr},    {39, ";", 0, 0, 4, nullptr}, {40, "'", 0, 0, 4, nullptr},
       {28, "enter", 0, 0, 9, nullptr}});
  row(4, 0,
      {{42, "shift", 0, 0, 5, nullptr}, {86, "iso", 0, 0, 4, nullptr}, {44, "z", 0, 0, 4, nullptr},
       {45, "x", 0, 0, 4, nullptr},     {46, "c", 0, 0, 4, nullptr},   {47, "v", 0, 0, 4, nullptr},
       {48, "b", 0, 0, 4, nullptr},     {49, "n", 0, 0, 4, nullptr},   {50, "m", 0, 0, 4, nullptr},
       {51, ",", 0, 0, 4, nullptr},     {52, ".", 0, 0, 4, nullptr},   {53, "/", 0, 0, 4, nullptr},
       {54, "shift", 0, 0, 11, nullptr}});
  // Codes 56 and 29 each stand on two keys, so a search by scan code must expect two entries.
  row(5, 0,
      {{29, "ctrl", 0, 0, 6, nullptr},  gap(5), {56, "alt", 0, 0, 5, "sus"}, {57, "space", 0, 0, 25, "step"},
       {56, "alt", 0, 0, 5, "sus"},     {93, "menu", 0, 0, 5, "keys"}, {29, "ctrl", 0, 0, 9, nullptr}});
  return keys;
}

}  // namespace

const std::vector<MapKey>& keyboardMapKeys() {
  static const std::vector<MapKey> keys = buildKeys();
  return keys;
}

MapBox mapKeyBox(const MapKey& k) {
  // A quarter is 10 pixels: "a" at left 7, width 4 spans x 90 to 128, and the next key starts at
  // 130, leaving column 129 free.
  int x1 = kMapLeft + k.left * kMapUnit / 4;
  int x2 = kMapLeft + (k.left + k.width) * kMapUnit / 4 - 2;
  int y1 = k.row == 0 ? kMapFunctionTop : kMapRowsTop + (k.row - 1) * kMapRowPitch;
  return {x1, y1, x2, y1 + kMapKeyHeight - 1};
}

void drawMapKey(const MapKey& k, int note, bool lowerManual, int litColour, const char* legend) {
  if (!k.legend[0]) return;
  MapBox box = mapKeyBox(k);
  int fill = kBackground, ink = kBlack;
  std::string second;
  if (note != kMapNoNote) {
    bool black = isBlackKey(note);
    fill = lowerManual ? (black ? kGreen : kLightGreen) : (black ? kBlue : kLightCyan);
    ink = black ? kWhite : kBlack;
    // Octaves count from -1, so note 60 reads c4 (60 / 12 - 1).
    second = std::string(kNoteNames[note % 12]) + std::to_string(note / 12 - 1);
  } else if (k.command) {
    fill = kYellow;
    second = k.command;
  } else if (k.row >= 1 && k.row <= 4 && k.width == 4) {
    ink = kDarkGrey;  // a key among the manuals' keys that plays nothing
    second = "-";
  }
  // Colour 0 counts as lit; only negative values leave the key its own colours.
  if (litColour >= 0) {
    fill = litColour;
    ink = kBlack;
  }
  fillBox(box.x1 + 2, box.y1 + 2, box.x2 - 2, box.y2 - 2, fill);
  drawButtonFrame(box.x1, box.y1, box.x2, box.y2);
  drawKeyText(box.x1 + 5, box.y1 + 6, k.scanCode == 0 ? kDarkGrey : ink, legend ? legend : k.legend);
  // Set from the right: "c#4" is 26 wide, so in a box ending at 128 it starts at 98.
  if (!second.empty()) drawKeyText(box.x2 - 4 - keyTextWidth(second.c_str()), box.y1 + 21, ink, second.c_str());
}
