// The keyboards found under a /sys of the test's own: a USB keyboard with a
// boot descriptor, a bitmap one, a mouse, and a PS/2 keyboard without one.
#include "platform/host/keyboard_devices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <string>

namespace {

// Creates the parent directories first, since opening an ofstream does not. The path stands in
// single quotes for the shell, so it must not contain one itself. The return type has to be void
// for ASSERT_EQ to compile.
void writeFile(const std::string& path, const std::string& bytes) {
  std::string dir = path.substr(0, path.rfind('/'));
  std::string command = "mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads two digits at a time: the step inside the loop moves to the second digit and the loop's
// own step moves past it. Blanks are allowed between pairs only, so "05 01" gives two bytes.
std::string fromHex(const char* hex) {
  std::string bytes;
  for (const char* p = hex; *p; ++p) {
    if (*p == ' ') continue;
    bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    ++p;
  }
  return bytes;
}

// Of the three descriptors the test expects this one to be reported with a limit of six keys, the
// next with no limit, and the mouse's not to be listed.
const char kBoot[] =
    "05 01 09 06 A1 01 05 07 19 E0 29 E7 15 00 25 01 75 01 95 08 81 02 95 01 75 08 81 01"
    " 95 06 75 08 15 00 25 65 05 07 19 00 29 65 81 00 C0";
const char kBitmap[] =
    "05 01 09 06 A1 01 05 07 19 E0 29 E7 15 00 25 01 95 08 75 01 81 02"
    " 19 00 29 7F 95 80 75 01 81 02 C0";
const char kMouse[] = "05 01 09 02 A1 01 05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02 C0";

TEST(KeyboardDevices, NamesEachKeyboardWithItsLimit) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/sontrix-sys-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  const std::string hid = root + "/bus/hid/devices/";
  writeFile(hid + "0003:046D:C31C.0001/report_descriptor", fromHex(kBoot));
  writeFile(hid + "0003:046D:C31C.0001/uevent", "DRIVER=hid-generic\nHID_NAME=Logitech USB Keyboard\n");
  writeFile(hid + "0003:3434:0121.0002/report_descriptor", fromHex(kBitmap));
  writeFile(hid + "0003:3434:0121.0002/uevent", "HID_NAME=Keychron K2\nHID_PHYS=usb-1/input1\n");
  writeFile(hid + "0003:046D:C077.0003/report_descriptor", fromHex(kMouse));
  // The name has to be picked out of several lines: the files differ in whether HID_NAME comes
  // first or last.
  writeFile(hid + "0003:046D:C077.0003/uevent", "HID_NAME=USB Optical Mouse\n");
  // The PS/2 keyboard has the letter keys (bits 16..25) and no HID device.
  writeFile(root + "/class/input/input0/name", "AT Translated Set 2 keyboard\n");
  writeFile(root + "/class/input/input0/capabilities/key",
            "402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n");
  // The power button has no letters.
  writeFile(root + "/class/input/input1/name", "Power Button\n");
  writeFile(root + "/class/input/input1/capabilities/key", "10000000000000 0\n");

  std::vector<KeyboardDevice> found = findKeyboards(root);
  std::vector<std::string> lines;
  for (const KeyboardDevice& k : found) lines.push_back(std::string(k.name) + ": " + keysAtOnceText(k.keysAtOnce));
  // Sorted so that the check does not depend on the order in which the devices are found.
  std::sort(lines.begin(), lines.end());
  // Five devices go in and three come out. The PS/2 keyboard has no report descriptor to take a
  // limit from, hence "unknown".
  EXPECT_EQ(lines, (std::vector<std::string>{"AT Translated Set 2 keyboard: unknown", "Keychron K2: every key at once",
                                             "Logitech USB Keyboard: 6 keys at once"}));
  // Reached even when the lists differ, because EXPECT_EQ does not leave the test, so the
  // temporary tree is removed then too.
  std::string command = "rm -rf '" + root + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// A missing root gives an empty list, not an error.
TEST(KeyboardDevices, NoSysfsFindsNothing) { EXPECT_TRUE(findKeyboards("/nonexistent-sys").empty()); }

}  // namespace
