// Fuzz target: the HID report descriptor reader. Whatever the bytes, it
// answers one of its four readings, and an array's slots are counted only
// for an array.
#include <cstdint>
#include <cstdlib>

#include "platform/common/hid_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HidKeyboardReport r = readHidKeyboardDescriptor(data, size);
  if ((r.keys == HidKeys::Array) != (r.slots > 0)) std::abort();
  return 0;
}
