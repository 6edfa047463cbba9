// SDL scancodes (USB HID usage numbers) to PC scan code set 1, by key
// position, so that every keyboard layout plays the same physical keys.
#pragma once

#include <cstdint>

constexpr int kMaxScanBytes = 6;  // Pause: E1 1D 45 E1 9D C5

// The set 1 bytes a key sends when pressed (make) or released (break);
// returns how many were written to out (0 for a key the PC keyboard lacks).
int scanCodeBytes(int hidUsage, bool pressed, uint8_t out[kMaxScanBytes]);

// The bytes a desktop auto-repeat of a held key sends: the make code again
// for Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins and Del, whose E0
// prefix changes the port's value with every repeat and so repeats their
// command; 0 for every other key, whose repeats leave the port as it is.
int scanCodeRepeatBytes(int hidUsage, uint8_t out[kMaxScanBytes]);

// Ctrl+Break: E0 46 E0 C6 on press, nothing on release.
int ctrlBreakBytes(bool pressed, uint8_t out[kMaxScanBytes]);

constexpr int kHidPause = 0x48;
constexpr int kHidPrintScreen = 0x46;

// The HID usage of the key that sends a make code without a prefix (the
// backslash for 2B, where ISO keyboards have their #); 0 for none.
int hidUsageForMakeCode(int makeCode);

// The legend of a key from its key symbol in the window system's layout
// (SDL's keycode: the character's code point, or a scancode with bit 30
// set for keys without one): letters in upper case, arrows for Backspace,
// Tab and Enter, 0 for a key without a character.
uint32_t legendForKeySymbol(int32_t keySymbol);

// The legend of a dead key from its X key symbol: the accent it puts on the
// next letter, in its spacing form (^ for dead_circumflex, as printed on the
// key); 0 for a key symbol that is not a dead key's.
uint32_t legendForDeadKeySymbol(uint32_t xKeySymbol);
