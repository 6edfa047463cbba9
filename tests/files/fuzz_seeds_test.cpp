// The fuzz targets' seed inputs and the public MIDI corpus as a regression
// run of the three readers: every input ends with a result code and leaves
// well-formed state behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "files/midi_file.h"
#include "files/patch_names.h"
#include "files_test_support.h"
#include "platform/common/hid_descriptor.h"
#include "platform/platform.h"
#include "ui/font.h"
#include "support/fresh_machine.h"

using namespace files_test;

namespace {

// Reads seed files into memory and hands them to the MIDI, patch name, picture and HID descriptor
// readers, checking limits and structure rather than exact results. The sorted path lists come
// from filesIn; a folder that cannot be opened gives an empty list, so each test first asserts a
// minimum count, without which it would pass on no input. The MIDI test resets the shared store
// before each load, so one file's song cannot pass for the next one's.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> paths;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') paths.push_back(folder + "/" + e->d_name);
    }
    closedir(d);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(FuzzSeeds, MidiReaderTakesEverySeedAndCorpusFile) {
  std::vector<std::string> inputs = filesIn(testData("fuzz-seeds/midi"));
  ASSERT_GE(inputs.size(), 5u);
  for (const std::string& p : filesIn(SONTRIX_MIDI_CORPUS)) {
    // The size test keeps size() - 4 from wrapping below zero. The match is exact, so a name in
    // ".MID" is not taken.
    if (p.size() > 4 && p.compare(p.size() - 4, 4, ".mid") == 0) inputs.push_back(p);
  }
  for (const std::string& path : inputs) {
    Bytes bytes = readFileBytes(path);
    // At 30 the count may reach 2, one event and the end marker; at 100 it may reach 72.
    for (int capacity : {30, 100, 32767}) {
      freshStore(capacity);
      int result = readMidiBytes(bytes.data(), bytes.size());
      EXPECT_TRUE(result >= kFileLoaded && result <= kFileStoreFull) << path;
      // A refused file leaves the fresh store's lone end marker, so the count is at least 1 and
      // dataCount - 1 below is a valid index.
      ASSERT_GE(state.dataCount, 1) << path;
      EXPECT_LE(state.dataCount, capacity - 28) << path;
      EXPECT_EQ(songEvent(state.dataCount - 1).note, kEndMarker) << path;
      for (int i = 0; i + 1 < state.dataCount; ++i) {
        ASSERT_NE(songEvent(i).note, kEndMarker) << path << " " << i;
        ASSERT_TRUE(songEvent(i).channel >= 1 && songEvent(i).channel <= 16) << path << " " << i;
        if (i > 0) {
          ASSERT_LE(songEvent(i - 1).time, songEvent(i).time) << path << " " << i;
        }
      }
      for (int k = 0; k < kChannelCount; ++k) {
        // k counts from 0, kDrumChannel from 1. Drum patches run from 129 to 129 + 63 = 192, the
        // others from 1 to 128.
        int lowest = k == kDrumChannel - 1 ? 129 : 1;
        EXPECT_GE(state.channel.patch[k], lowest) << path;
        EXPECT_LE(state.channel.patch[k], lowest + (k == kDrumChannel - 1 ? 63 : 127)) << path;
      }
    }
  }
}

TEST(FuzzSeeds, PatchListReaderTakesEverySeed) {
  std::vector<std::string> inputs = filesIn(testData("fuzz-seeds/patches"));
  ASSERT_GE(inputs.size(), 2u);
  for (const std::string& path : inputs) {
    Bytes bytes = readFileBytes(path);
    loadPatchNamesFromText(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    for (int i = 0; i < kPatchNameCount; ++i) {
      EXPECT_NE(std::memchr(patchName(i + 1), 0, kPatchNameSize), nullptr) << path << " " << i;
    }
  }
}

TEST(FuzzSeeds, PictureReaderTakesEverySeed) {
  std::vector<std::string> inputs = filesIn(testData("fuzz-seeds/picture"));
  ASSERT_GE(inputs.size(), 2u);
  testing_support::freshMachine();
  displaySetVideoMode(kVideoModeGraphics);
  for (const std::string& path : inputs) {
    Bytes bytes = readFileBytes(path);
    // Nothing is expected of the pixels: a seed passes when both draws return.
    drawPictureBytes(630, 470, bytes.data(), static_cast<long>(bytes.size()));
    drawPictureBytes(-10, -10, bytes.data(), static_cast<long>(bytes.size()));
  }
}

TEST(FuzzSeeds, HidDescriptorReaderTakesEverySeed) {
  std::vector<std::string> inputs = filesIn(testData("fuzz-seeds/hid"));
  ASSERT_GE(inputs.size(), 2u);
  for (const std::string& path : inputs) {
    Bytes bytes = readFileBytes(path);
    HidKeyboardReport r = readHidKeyboardDescriptor(bytes.data(), bytes.size());
    // Holds for refused descriptors too: slots must be positive exactly when the keys come as an
    // array.
    EXPECT_EQ(r.keys == HidKeys::Array, r.slots > 0) << path;
  }
}

}  // namespace
