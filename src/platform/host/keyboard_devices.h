// The keyboards of the system as Linux shows them under /sys: each HID
// keyboard with what its report descriptor says of the keys it reports at
// once, each other keyboard (PS/2, most laptops) as unknown.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// `root` is "/sys" but for tests.
std::vector<KeyboardDevice> findKeyboards(const std::string& root);
// "6 keys at once", "every key at once", "unknown".
std::string keysAtOnceText(int keysAtOnce);
// The keyboards' part of the --list-ports text.
std::string hostKeyboardList();
