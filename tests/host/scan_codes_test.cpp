/*
 * Checks how HID key usages turn into the scan codes of a PC keyboard for press, release and
 * repeat, and the lookups from a make code back to a usage and from a key symbol to a legend. The
 * scan code functions fill the caller's buffer and return the number of bytes, 0 for a key that
 * sends nothing. Some tests compare with tables, while others sweep the usages 0 to 0xFF so that a
 * stray entry shows up too.
 */
#include "platform/host/scan_codes.h"

#include <gtest/gtest.h>

#include "hex_text.h"

#include <string>

namespace {

// The call that fills the buffer is itself the length argument, so it has finished before hex
// reads the bytes. A key that sends nothing gives an empty string.
std::string make(int hid) {
  uint8_t b[kMaxScanBytes];
  return hex(b, scanCodeBytes(hid, true, b));
}

std::string brk(int hid) {
  uint8_t b[kMaxScanBytes];
  return hex(b, scanCodeBytes(hid, false, b));
}

// The byte columns hold hex text as make and brk return it. The repeat test puts the repeated
// bytes in the make column and leaves brk unused.
struct KeyCase {
  int hid;
  const char* name;
  const char* make;
  const char* brk;
};

TEST(ScanCodes, KeysByPosition) {
  // Backslash and the ISO # key share make code 2B, so the way back from a code is not unique.
  // PrintScreen releases its two parts in reverse order. Pause sends its break bytes together with
  // the make, so its release is empty.
  const KeyCase cases[] = {
      {0x29, "Esc", "01", "81"},           {0x1E, "1", "02", "82"},
      {0x27, "0", "0B", "8B"},             {0x2D, "-", "0C", "8C"},
      {0x2A, "Backspace", "0E", "8E"},     {0x2B, "Tab", "0F", "8F"},
      {0x14, "Q", "10", "90"},             {0x1A, "W", "11", "91"},
      {0x13, "P", "19", "99"},             {0x30, "]", "1B", "9B"},
      {0x28, "Enter", "1C", "9C"},         {0xE0, "LCtrl", "1D", "9D"},
      {0x04, "A", "1E", "9E"},             {0x33, ";", "27", "A7"},
      {0x35, "`", "29", "A9"},             {0xE1, "LShift", "2A", "AA"},
      {0x31, "backslash", "2B", "AB"},     {0x32, "ISO #", "2B", "AB"},
      {0x1D, "Z", "2C", "AC"},             {0x38, "/", "35", "B5"},
      {0xE5, "RShift", "36", "B6"},        {0x55, "KP *", "37", "B7"},
      {0xE2, "LAlt", "38", "B8"},          {0x2C, "Space", "39", "B9"},
      {0x39, "CapsLock", "3A", "BA"},      {0x3A, "F1", "3B", "BB"},
      {0x43, "F10", "44", "C4"},           {0x53, "NumLock", "45", "C5"},
      {0x47, "ScrollLock", "46", "C6"},    {0x5F, "KP 7", "47", "C7"},
      {0x56, "KP -", "4A", "CA"},          {0x5D, "KP 5", "4C", "CC"},
      {0x57, "KP +", "4E", "CE"},          {0x59, "KP 1", "4F", "CF"},
      {0x62, "KP 0", "52", "D2"},          {0x63, "KP .", "53", "D3"},
      {0x64, "ISO 102nd", "56", "D6"},     {0x44, "F11", "57", "D7"},
      {0x45, "F12", "58", "D8"},           {0x58, "KP Enter", "E0 1C", "E0 9C"},
      {0xE4, "RCtrl", "E0 1D", "E0 9D"},   {0x54, "KP /", "E0 35", "E0 B5"},
      {0xE6, "RAlt", "E0 38", "E0 B8"},    {0x4A, "Home", "E0 47", "E0 C7"},
      {0x52, "Up", "E0 48", "E0 C8"},      {0x4B, "PgUp", "E0 49", "E0 C9"},
      {0x50, "Left", "E0 4B", "E0 CB"},    {0x4F, "Right", "E0 4D", "E0 CD"},
      {0x4D, "End", "E0 4F", "E0 CF"},     {0x51, "Down", "E0 50", "E0 D0"},
      {0x4E, "PgDn", "E0 51", "E0 D1"},    {0x49, "Insert", "E0 52", "E0 D2"},
      {0x4C, "Delete", "E0 53", "E0 D3"},  {0xE3, "LGUI", "E0 5B", "E0 DB"},
      {0xE7, "RGUI", "E0 5C", "E0 DC"},    {0x65, "Menu", "E0 5D", "E0 DD"},
      {0x46, "PrintScreen", "E0 2A E0 37", "E0 B7 E0 AA"},
      {0x48, "Pause", "E1 1D 45 E1 9D C5", ""},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(make(c.hid), c.make) << c.name;
    EXPECT_EQ(brk(c.hid), c.brk) << c.name;
  }
}

TEST(ScanCodes, LettersFollowTheRows) {
  // The rows of a PC keyboard: Q..P from 10, A..L from 1E, Z..M from 2C.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i) {
      // HID numbers the letters alphabetically from 0x04, while scan codes follow the rows. W is
      // 0x04 + 22 = 0x1A and stands second in the top row, so its code is 0x10 + 1 = 0x11.
      int hid = 0x04 + (rows[r][i] - 'A');
      uint8_t b[kMaxScanBytes];
      ASSERT_EQ(scanCodeBytes(hid, true, b), 1) << rows[r][i];
      EXPECT_EQ(b[0], first[r] + i) << rows[r][i];
    }
}

TEST(ScanCodes, EveryBreakIsItsMakePlus128) {
  for (int hid = 0; hid < 0x100; ++hid) {
    // These two send sequences of several codes, for which the rule of one differing last byte
    // does not hold.
    if (hid == kHidPause || hid == kHidPrintScreen) continue;
    uint8_t m[kMaxScanBytes], b[kMaxScanBytes];
    int nm = scanCodeBytes(hid, true, m), nb = scanCodeBytes(hid, false, b);
    ASSERT_EQ(nm, nb) << hid;
    // Without this a key that sends nothing would read m[-1] below.
    if (nm == 0) continue;
    // A make code below 0x80 leaves the top bit free to mark the release, as in 0x58 and 0xD8.
    EXPECT_LT(m[nm - 1], 0x80) << hid;
    EXPECT_EQ(b[nb - 1], m[nm - 1] + 0x80) << hid;
    if (nm == 2) {
      EXPECT_EQ(m[0], 0xE0) << hid;
    }
  }
}

TEST(ScanCodes, KeysAPcKeyboardLacksSendNothing) {
  uint8_t b[kMaxScanBytes];
  // The last two values lie outside the one-byte range of the table and must also give 0.
  for (int hid : {0x00, 0x03, 0x68 /* F13 */, 0x7F /* mute */, 0xE8, 0x200, -1})
    EXPECT_EQ(scanCodeBytes(hid, true, b), 0) << hid;
}

TEST(ScanCodes, OnlyTheNavigationKeysRepeat) {
  // A held navigation key repeats its prefixed make code; every other key,
  // the other prefixed ones included, repeats nothing.
  const KeyCase repeating[] = {
      {0x52, "Up", "E0 48", ""},     {0x51, "Down", "E0 50", ""},   {0x50, "Left", "E0 4B", ""},
      {0x4F, "Right", "E0 4D", ""},  {0x4A, "Home", "E0 47", ""},   {0x4D, "End", "E0 4F", ""},
      {0x4B, "PgUp", "E0 49", ""},   {0x4E, "PgDn", "E0 51", ""},   {0x49, "Insert", "E0 52", ""},
      {0x4C, "Delete", "E0 53", ""},
  };
  // Begins at -1 so that an invalid usage is covered as well. A usage not found in the list is
  // expected to give an empty string.
  for (int hid = -1; hid < 0x100; ++hid) {
    const char* expected = "";
    for (const KeyCase& c : repeating)
      if (c.hid == hid) expected = c.make;
    uint8_t b[kMaxScanBytes];
    EXPECT_EQ(hex(b, scanCodeRepeatBytes(hid, b)), expected) << hid;
  }
}

TEST(ScanCodes, CtrlBreak) {
  uint8_t b[kMaxScanBytes];
  // The press sends make and break in one go, 46 + 80 = C6 in hex, which leaves nothing for the
  // release.
  EXPECT_EQ(hex(b, ctrlBreakBytes(true, b)), "E0 46 E0 C6");
  EXPECT_EQ(ctrlBreakBytes(false, b), 0);
}

}  // namespace

namespace {

// The key legends come from the window system's key symbol of the key at
// each make code's place.
TEST(ScanCodes, MakeCodeToTheKeyAtItsPlace) {
  // A usage of 0 means that no key has this make code. 0x5D gives 0 because Menu sends it only
  // behind the prefix E0. For the shared code 0x2B the backslash key is chosen over the ISO # key.
  struct Case {
    int make, hid;
  } cases[] = {{0x10, 0x14}, {0x15, 0x1C}, {0x2C, 0x1D}, {0x0E, 0x2A}, {0x1C, 0x28},
               {0x2B, 0x31}, {0x56, 0x64}, {0x29, 0x35}, {0x5D, 0},    {0x00, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(hidUsageForMakeCode(c.make), c.hid) << c.make;
    if (c.hid == 0) continue;
    uint8_t b[kMaxScanBytes];
    // Exactly one byte, so a prefixed key cannot be returned for a plain code.
    ASSERT_EQ(scanCodeBytes(c.hid, true, b), 1) << c.make;
    EXPECT_EQ(b[0], c.make);
  }
}

TEST(ScanCodes, LegendOfAKeySymbol) {
  // Small letters become capitals, also beyond ASCII: 0xFC becomes 0xDC, while ß stays as it is.
  // Backspace, Tab and Enter (8, 9 and 13) get arrow symbols. A legend of 0 means there is none to
  // show, as for Space, Esc and the function keys.
  struct Case {
    int32_t symbol;
    uint32_t legend;
  } cases[] = {
      {'q', 'Q'},    {'z', 'Z'},         {'1', '1'},     {'#', '#'},          {0xDF, 0xDF} /* ß */,
      {0xFC, 0xDC} /* ü */, {0xB4, 0xB4} /* ´ */, {8, 0x2190}, {9, 0x21E5}, {13, 0x21B5}, {' ', 0},
      {27, 0},       {(1 << 30) | 0x3A, 0} /* F1 */,
  };
  for (const Case& c : cases) EXPECT_EQ(legendForKeySymbol(c.symbol), c.legend) << c.symbol;
}

TEST(ScanCodes, LegendOfADeadKey) {
  // A dead key gets the spacing form of its accent as legend. The ordinary '^' symbol gives 0,
  // because this lookup answers for dead keys only.
  struct Case {
    uint32_t xKeySymbol;
    uint32_t legend;
  } cases[] = {
      {0xFE52, '^'} /* dead_circumflex */, {0xFE51, 0xB4} /* dead_acute */, {0xFE50, '`'} /* dead_grave */,
      {0xFE58, 0xB0} /* dead_abovering, as the key shows it */, {0xFE5C, 0x2DB} /* dead_ogonek */,
      {'^', 0} /* asciicircum: no dead key */, {0xFE5D, 0} /* dead_iota: no spacing form here */, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(legendForDeadKeySymbol(c.xKeySymbol), c.legend) << c.xKeySymbol;
}

}  // namespace
