// What a USB keyboard's HID report descriptor says of how many keys it can
// report at once: an array of N key codes (the boot keyboard's six), or a
// bitmap with a bit for every key. A pure reading of the bytes, so that the
// descriptors of real keyboards can be tried without the keyboards.
#pragma once

#include <cstddef>
#include <cstdint>

enum class HidKeys : uint8_t {
  None,     // no keyboard collection with keys in it (a mouse, a consumer control)
  Array,    // `slots` key codes at once, besides the modifiers
  Bitmap,   // a bit for every key: every key at once
  Damaged,  // an item runs past the end, the collections do not close, a count no report holds
};

struct HidKeyboardReport {
  HidKeys keys;
  int slots;  // Array: the key codes one report holds; 0 otherwise
};

HidKeyboardReport readHidKeyboardDescriptor(const uint8_t* bytes, size_t size);
