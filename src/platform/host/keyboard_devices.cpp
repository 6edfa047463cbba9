/*
 * Finds keyboards in two sysfs trees and puts the result into words. findKeyboards first takes the
 * HID devices whose report descriptor describes a keyboard, then the input devices that have the
 * letter keys and no HID device above them, so that a HID keyboard is not listed a second time
 * through its input device. Nothing is kept between calls: hostKeyboardList and keyboardDevices
 * each read the tree afresh.
 */
#include "platform/host/keyboard_devices.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/common/hid_descriptor.h"

namespace {

constexpr size_t kMaxDescriptorSize = 4096;  // the kernel's own limit
constexpr int kFirstLetterKey = 16;          // KEY_Q .. KEY_P: a keyboard has them
constexpr int kLastLetterKey = 25;

// A directory that cannot be opened gives an empty list, so a system without one of the trees just
// adds no keyboards from it.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// An unreadable file gives empty text, which hasLetterKeys takes as no keys and device as no name.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Without a newline find returns npos, and substr then gives the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The value of KEY=value in a uevent file.
std::string ueventValue(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  // The equals sign is part of the comparison, so HID_NAME does not match a longer key that begins
  // the same way.
  while (std::getline(lines, line))
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  return "";
}

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

// The key capability bitmap: hex words, the last one holding keys 0..63.
bool hasLetterKeys(const std::string& keyBits) {
  std::istringstream words(keyBits);
  std::string word, last;
  while (words >> word) last = word;
  if (last.empty()) return false;
  unsigned long long bits = std::strtoull(last.c_str(), nullptr, 16);
  // All ten bits, 16 to 25, must be set: a last word of 3ff0000 passes, while a device with just a
  // few buttons does not.
  for (int k = kFirstLetterKey; k <= kLastLetterKey; ++k)
    if (!(bits >> k & 1)) return false;
  return true;
}

KeyboardDevice device(const std::string& name, int keysAtOnce) {
  KeyboardDevice d{};
  // snprintf cuts a long name to the field and still ends it with a zero.
  std::snprintf(d.name, sizeof d.name, "%s", name.empty() ? "keyboard" : name.c_str());
  d.keysAtOnce = keysAtOnce;
  return d;
}

// An array report lists pressed keys in slots, so six slots mean 6 keys. A bitmap has a bit for
// each key and sets no such limit.
int keysAtOnceOf(const std::string& descriptor, bool& keyboard) {
  HidKeyboardReport r = readHidKeyboardDescriptor(reinterpret_cast<const uint8_t*>(descriptor.data()),
                                                  descriptor.size() > kMaxDescriptorSize ? kMaxDescriptorSize
                                                                                         : descriptor.size());
  keyboard = r.keys != HidKeys::None;
  switch (r.keys) {
    case HidKeys::Array: return r.slots;
    case HidKeys::Bitmap: return kKeysAtOnceEvery;
    default: return kKeysAtOnceUnknown;
  }
}

}  // namespace

std::vector<KeyboardDevice> findKeyboards(const std::string& root) {
  std::vector<KeyboardDevice> found;
  const std::string hid = root + "/bus/hid/devices/";
  for (const std::string& name : entriesOf(hid)) {
    std::string descriptor = fileText(hid + name + "/report_descriptor");
    bool keyboard = false;
    int keys = keysAtOnceOf(descriptor, keyboard);
    if (keyboard) found.push_back(device(ueventValue(fileText(hid + name + "/uevent"), "HID_NAME"), keys));
  }
  // The input devices that have the letter keys and no HID device above
  // them (a HID device's input lies at <hid device>/input/inputN).
  const std::string input = root + "/class/input/";
  for (const std::string& name : entriesOf(input)) {
    // The directory also holds entries such as event0 and mouse0, which belong to the same
    // devices.
    if (name.compare(0, 5, "input") != 0) continue;
    if (!hasLetterKeys(fileText(input + name + "/capabilities/key"))) continue;
    char real[PATH_MAX];
    // The entries are symbolic links, so the path is resolved before going up two levels: from
    // <hid device>/input/input5 to <hid device>. When it cannot be resolved, the device is listed.
    if (realpath((input + name).c_str(), real) && fileExists(std::string(real) + "/../../report_descriptor"))
      continue;
    found.push_back(device(firstLine(fileText(input + name + "/name")), kKeysAtOnceUnknown));
  }
  return found;
}

std::string keysAtOnceText(int keysAtOnce) {
  // The two special values are tested before the number is printed.
  if (keysAtOnce == kKeysAtOnceUnknown) return "unknown";
  if (keysAtOnce == kKeysAtOnceEvery) return "every key at once";
  return std::to_string(keysAtOnce) + (keysAtOnce == 1 ? " key at once" : " keys at once");
}

std::string hostKeyboardList() {
  std::string text = "Keyboards (the keys each reports at once, besides the modifiers):\n";
  std::vector<KeyboardDevice> keyboards = findKeyboards("/sys");
  if (keyboards.empty()) text += "  none found (sontrix --keyboard-test tries the keyboard itself)\n";
  for (const KeyboardDevice& k : keyboards) text += std::string("  ") + k.name + ": " + keysAtOnceText(k.keysAtOnce) + "\n";
  return text;
}

int keyboardDevices(KeyboardDevice* out, int max) {
  std::vector<KeyboardDevice> keyboards = findKeyboards("/sys");
  // At most max entries are written, but the full number is returned: with 3 keyboards and max 2,
  // two are filled and 3 comes back.
  for (size_t i = 0; i < keyboards.size() && static_cast<int>(i) < max; ++i) out[i] = keyboards[i];
  return static_cast<int>(keyboards.size());
}
