#include "sequencer/keyboard_input.h"

#include <cstring>

#include "platform/platform.h"

KeyboardInput keyboard;

uint8_t readScanCode() { return keyboardReadDataPort(); }

void clearHeldKeys() { std::memset(keyboard.heldKeys, 0, sizeof keyboard.heldKeys); }
