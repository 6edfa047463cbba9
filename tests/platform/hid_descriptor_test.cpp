#include "platform/common/hid_descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A descriptor kept as hex pairs; '#' starts a comment.
std::vector<uint8_t> readHexFile(const std::string& name) {
  std::ifstream in(std::string(SONTRIX_TEST_DATA) + "/hid/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    while (words >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

TEST(HidDescriptor, TellsHowManyKeysAKeyboardReports) {
  struct Case {
    const char* file;
    HidKeys keys;
    int slots;
  } cases[] = {
      {"boot_keyboard.hex", HidKeys::Array, 6},
      {"nkro_bitmap.hex", HidKeys::Bitmap, 0},
      {"keyboard_consumer.hex", HidKeys::Array, 6},  // the consumer array holds no keys
      {"mouse.hex", HidKeys::None, 0},
      {"truncated.hex", HidKeys::Damaged, 0},
      {"unclosed.hex", HidKeys::Damaged, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = readHexFile(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    HidKeyboardReport report = readHidKeyboardDescriptor(bytes.data(), bytes.size());
    EXPECT_EQ(report.keys, c.keys) << c.file;
    EXPECT_EQ(report.slots, c.slots) << c.file;
  }
}

// The modifiers are a bitmap on every keyboard; alone they make no bitmap
// keyboard, and a constant field (the boot slots kept as padding) holds no keys.
TEST(HidDescriptor, ModifierBitsAndPaddingAreNoKeys) {
  std::vector<uint8_t> boot = readHexFile("boot_keyboard.hex");
  std::vector<uint8_t> padded = boot;
  // The key array's Input (Data, Array) made Input (Constant): 81 00 C0 -> 81 01 C0.
  ASSERT_EQ(padded[padded.size() - 3], 0x81);
  padded[padded.size() - 2] = 0x01;
  HidKeyboardReport report = readHidKeyboardDescriptor(padded.data(), padded.size());
  EXPECT_EQ(report.keys, HidKeys::None);
}

// Cut inside the keyboard's collection, the descriptor is damaged; cut right
// after it, the keyboard stands and what follows is not read.
TEST(HidDescriptor, AnArrayNoReportCanHoldIsDamaged) {
  std::vector<uint8_t> bytes = readHexFile("boot_keyboard.hex");
  // The key array's Report Count (95 06) made 4,294,967,295 (97 FF FF FF FF).
  const std::vector<uint8_t> six = {0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65};
  auto at = std::search(bytes.begin(), bytes.end(), six.begin(), six.end());
  ASSERT_NE(at, bytes.end());
  at = bytes.erase(at, at + 2);
  bytes.insert(at, {0x97, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(readHidKeyboardDescriptor(bytes.data(), bytes.size()).keys, HidKeys::Damaged);
}

TEST(HidDescriptor, ADescriptorCutInsideACollectionIsDamaged) {
  std::vector<uint8_t> bytes = readHexFile("keyboard_consumer.hex");
  const size_t opened = 6;  // 05 01 09 06 A1 01
  size_t closed = opened;
  while (closed < bytes.size() && bytes[closed] != 0xC0) ++closed;
  ASSERT_LT(closed, bytes.size());
  for (size_t n = opened; n <= closed; ++n)
    EXPECT_EQ(readHidKeyboardDescriptor(bytes.data(), n).keys, HidKeys::Damaged) << n;
  HidKeyboardReport keyboardOnly = readHidKeyboardDescriptor(bytes.data(), closed + 1);
  EXPECT_EQ(keyboardOnly.keys, HidKeys::Array);
  EXPECT_EQ(keyboardOnly.slots, 6);
  for (size_t n = closed + 1; n < bytes.size(); ++n) readHidKeyboardDescriptor(bytes.data(), n);
}

}  // namespace
