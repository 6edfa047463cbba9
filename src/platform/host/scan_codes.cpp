#include "platform/host/scan_codes.h"

#include <X11/keysym.h>

namespace {

constexpr uint16_t kExtended = 0x100;  // sent with the E0 prefix
constexpr int kHidCount = 0xE8;        // up to Right GUI (E7)

// Make codes by HID usage; 0 = no such key on a PC keyboard.
struct Table {
  uint16_t make[kHidCount];
};

constexpr Table buildTable() {
  Table t{};
  // Letters A..Z (HID 04..1D).
  const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                               0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) t.make[0x04 + i] = letters[i];
  for (int i = 0; i < 9; ++i) t.make[0x1E + i] = static_cast<uint16_t>(0x02 + i);  // 1..9
  t.make[0x27] = 0x0B;                                                            // 0
  t.make[0x28] = 0x1C;  // Enter
  t.make[0x29] = 0x01;  // Esc
  t.make[0x2A] = 0x0E;  // Backspace
  t.make[0x2B] = 0x0F;  // Tab
  t.make[0x2C] = 0x39;  // Space
  t.make[0x2D] = 0x0C;  // -
  t.make[0x2E] = 0x0D;  // =
  t.make[0x2F] = 0x1A;  // [
  t.make[0x30] = 0x1B;  // ]
  t.make[0x31] = 0x2B;  // backslash
  t.make[0x32] = 0x2B;  // ISO # sits where the backslash is
  t.make[0x33] = 0x27;  // ;
  t.make[0x34] = 0x28;  // '
  t.make[0x35] = 0x29;  // `
  t.make[0x36] = 0x33;  // ,
  t.make[0x37] = 0x34;  // .
  t.make[0x38] = 0x35;  // /
  t.make[0x39] = 0x3A;  // CapsLock
  for (int i = 0; i < 10; ++i) t.make[0x3A + i] = static_cast<uint16_t>(0x3B + i);  // F1..F10
  t.make[0x44] = 0x57;  // F11
  t.make[0x45] = 0x58;  // F12
  t.make[0x47] = 0x46;  // ScrollLock
  t.make[0x49] = kExtended | 0x52;  // Insert
  t.make[0x4A] = kExtended | 0x47;  // Home
  t.make[0x4B] = kExtended | 0x49;  // PgUp
  t.make[0x4C] = kExtended | 0x53;  // Delete
  t.make[0x4D] = kExtended | 0x4F;  // End
  t.make[0x4E] = kExtended | 0x51;  // PgDn
  t.make[0x4F] = kExtended | 0x4D;  // Right
  t.make[0x50] = kExtended | 0x4B;  // Left
  t.make[0x51] = kExtended | 0x50;  // Down
  t.make[0x52] = kExtended | 0x48;  // Up
  t.make[0x53] = 0x45;              // NumLock
  t.make[0x54] = kExtended | 0x35;  // KP /
  t.make[0x55] = 0x37;              // KP *
  t.make[0x56] = 0x4A;              // KP -
  t.make[0x57] = 0x4E;              // KP +
  t.make[0x58] = kExtended | 0x1C;  // KP Enter
  const uint8_t keypad[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52};  // KP 1..9, 0
  for (int i = 0; i < 10; ++i) t.make[0x59 + i] = keypad[i];
  t.make[0x63] = 0x53;              // KP .
  t.make[0x64] = 0x56;              // ISO 102nd key
  t.make[0x65] = kExtended | 0x5D;  // Menu
  t.make[0xE0] = 0x1D;              // LCtrl
  t.make[0xE1] = 0x2A;              // LShift
  t.make[0xE2] = 0x38;              // LAlt
  t.make[0xE3] = kExtended | 0x5B;  // LGUI
  t.make[0xE4] = kExtended | 0x1D;  // RCtrl
  t.make[0xE5] = 0x36;              // RShift
  t.make[0xE6] = kExtended | 0x38;  // RAlt
  t.make[0xE7] = kExtended | 0x5C;  // RGUI
  return t;
}

constexpr Table kTable = buildTable();

int copy(const uint8_t* bytes, int n, uint8_t* out) {
  for (int i = 0; i < n; ++i) out[i] = bytes[i];
  return n;
}

}  // namespace

int scanCodeBytes(int hidUsage, bool pressed, uint8_t out[kMaxScanBytes]) {
  if (hidUsage == kHidPrintScreen) {
    static const uint8_t make[] = {0xE0, 0x2A, 0xE0, 0x37};
    static const uint8_t brk[] = {0xE0, 0xB7, 0xE0, 0xAA};
    return copy(pressed ? make : brk, 4, out);
  }
  if (hidUsage == kHidPause) {
    // The Pause key has no break code.
    static const uint8_t make[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    return pressed ? copy(make, 6, out) : 0;
  }
  if (hidUsage < 0 || hidUsage >= kHidCount || kTable.make[hidUsage] == 0) return 0;
  uint16_t entry = kTable.make[hidUsage];
  uint8_t code = static_cast<uint8_t>((entry & 0x7F) | (pressed ? 0 : 0x80));
  int n = 0;
  if (entry & kExtended) out[n++] = 0xE0;
  out[n++] = code;
  return n;
}

int scanCodeRepeatBytes(int hidUsage, uint8_t out[kMaxScanBytes]) {
  // Insert (49) to Up (52): the navigation block and the arrows.
  if (hidUsage < 0x49 || hidUsage > 0x52) return 0;
  return scanCodeBytes(hidUsage, true, out);
}

int ctrlBreakBytes(bool pressed, uint8_t out[kMaxScanBytes]) {
  static const uint8_t bytes[] = {0xE0, 0x46, 0xE0, 0xC6};
  return pressed ? copy(bytes, 4, out) : 0;
}

int hidUsageForMakeCode(int makeCode) {
  if (makeCode == 0x2B) return 0x31;
  for (int usage = 0; usage < kHidCount; ++usage)
    if (kTable.make[usage] == makeCode) return usage;
  return 0;
}

uint32_t legendForKeySymbol(int32_t keySymbol) {
  constexpr int32_t kBackspace = 8, kTab = 9, kReturn = 13, kDelete = 127, kWithoutCharacter = 1 << 30;
  if (keySymbol == kBackspace) return 0x2190;
  if (keySymbol == kTab) return 0x21E5;
  if (keySymbol == kReturn) return 0x21B5;
  if (keySymbol <= ' ' || keySymbol == kDelete || (keySymbol & kWithoutCharacter)) return 0;
  uint32_t c = static_cast<uint32_t>(keySymbol);
  if (c >= 'a' && c <= 'z') return c - 32;
  // Latin-1's small letters with accents; the sharp s has no capital here.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

uint32_t legendForDeadKeySymbol(uint32_t xKeySymbol) {
  static const struct {
    uint32_t symbol;
    uint32_t legend;
  } kAccents[] = {
      {XK_dead_grave, '`'},      {XK_dead_acute, 0xB4},       {XK_dead_circumflex, '^'}, {XK_dead_tilde, '~'},
      {XK_dead_macron, 0xAF},    {XK_dead_breve, 0x2D8},      {XK_dead_abovedot, 0x2D9}, {XK_dead_diaeresis, 0xA8},
      {XK_dead_abovering, 0xB0}, {XK_dead_doubleacute, 0x2DD}, {XK_dead_caron, 0x2C7},    {XK_dead_cedilla, 0xB8},
      {XK_dead_ogonek, 0x2DB},
  };
  for (const auto& a : kAccents)
    if (a.symbol == xKeySymbol) return a.legend;
  return 0;
}
