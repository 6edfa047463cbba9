// Velocities as the program keeps them: the MIDI input's, the mouse wheel's
// live velocity of the typing keys, and what play, save and load do with
// them under either rule, run as the whole program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control/transport_support.h"
#include "files/files_test_support.h"
#include "sequencer/velocity.h"
#include "support/fresh_machine.h"
#include "ui/graphics.h"
#include "ui/message_line.h"

namespace {

using namespace transport_test;

constexpr uint8_t kF4 = 62, kF9 = 67, kY = 21;

// A key that asks, answered with the y key.
void askedKey(uint32_t tick, uint8_t key) {
  sim::tapKey(tick, key);
  sim::keyDown(tick + 10, kY);
  sim::typeChar(tick + 10, 'y');
  sim::keyUp(tick + 20, kY);
}

// The velocities of the Note Ons (velocity above 0) of a Standard MIDI File
// as the writer makes it, track after track.
std::vector<int> savedVelocities(const std::string& path) {
  const files_test::Bytes b = files_test::readFileBytes(path);
  std::vector<int> out;
  size_t at = 14;  // after the header
  while (at + 8 <= b.size()) {
    const size_t end = at + 8 + (size_t{b[at + 4]} << 24 | size_t{b[at + 5]} << 16 | size_t{b[at + 6]} << 8 | b[at + 7]);
    size_t i = at + 8;
    uint8_t status = 0;
    while (i < end && i < b.size()) {
      while (b[i] & 0x80) ++i;  // delta
      ++i;
      if (b[i] & 0x80) status = b[i++];
      if (status == 0xFF) {
        i += 2 + b[i + 1];
        continue;
      }
      const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if ((status & 0xF0) == 0x90 && b[i + 1] > 0) out.push_back(b[i + 1]);
      i += data;
    }
    at = end;
  }
  return out;
}

std::string songFile(const char* name) { return "velocity_test_" + std::to_string(getpid()) + "_" + name + ".mid"; }

// Ticks of the whole message (e.g. "90 3C 14") in the MIDI log between two
// ticks.
size_t sentBetween(const char* message, uint32_t from, uint32_t to) {
  size_t n = 0;
  for (uint32_t t : messageTicks(message)) n += t >= from && t < to;
  return n;
}

// Notes at 20, 60 and 100 from the MIDI input recorded with F5, played with
// F7, saved, loaded again and played.
TEST(Velocity, TheInputsVelocitiesAreKeptOrStoredAsTyped) {
  struct Case {
    bool keep;
    const char* played[3];  // the Note Ons of play, before and after the load
    std::vector<int> saved;
  } cases[] = {
      {true, {"90 3C 14", "90 3E 3C", "90 40 64"}, {20, 60, 100}},
      {false, {"90 3C 7F", "90 3E 7F", "90 40 7F"}, {110, 110, 110}},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    setKeepVelocity(c.keep);
    const std::string name = songFile(c.keep ? "keep" : "typed");
    std::remove(name.c_str());
    sim::tapKey(100, kF5);
    const uint8_t notes[] = {60, 62, 64}, velocities[] = {20, 60, 100};
    for (int k = 0; k < 3; ++k) {
      sim::midiIn(150 + 50 * k, 0x90, notes[k], velocities[k]);
      sim::midiIn(170 + 50 * k, 0x80, notes[k], 0);
    }
    sim::tapKey(350, kEsc);
    sim::tapKey(400, kF7);
    askedKey(700, kF4);
    // An empty take: only the load can bring the notes back.
    sim::tapKey(750, kF5);
    sim::tapKey(770, kEsc);
    askedKey(800, kF9);
    sim::tapKey(900, kF7);
    runUntil(1200, {"2000", name});
    const char* live[] = {"90 3C 14", "90 3E 3C", "90 40 64"};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(sentBetween(live[k], 100, 350), 1u) << "sounds as played: " << live[k];
      EXPECT_EQ(sentBetween(c.played[k], 400, 700), 1u) << c.keep << " play: " << c.played[k];
      EXPECT_EQ(sentBetween(c.played[k], 900, 1200), 1u) << c.keep << " play after the load: " << c.played[k];
    }
    EXPECT_EQ(savedVelocities(name), c.saved) << c.keep;
    std::remove(name.c_str());
  }
}

// Where the message line's text is inked.
std::vector<bool> messageInk() {
  std::vector<bool> ink;
  for (int y = 23; y <= 30; ++y)
    for (int x = 80; x <= 600; ++x) ink.push_back(sim::pixel(x, y) == kBlue);
  return ink;
}

std::vector<bool> shown(const char* text) {
  freshProgram();
  showTimedMessage(text);
  return messageInk();
}

// Four steps down: W sounds at 95, and is stored with it only by keep.
TEST(Velocity, FourWheelStepsDownMakeTheTypingKeysSoftAndKeepStoresIt) {
  const std::vector<bool> said = shown("velocity 95");
  const std::vector<bool> none = shown("");
  struct Case {
    bool keep;
    const char* played;
    std::vector<int> saved;
  } cases[] = {{true, "90 30 5F", {95}}, {false, "90 30 7F", {110}}};
  for (const Case& c : cases) {
    testing_support::freshMachine();
    setKeepVelocity(c.keep);
    const std::string name = songFile(c.keep ? "wheel_keep" : "wheel_typed");
    std::remove(name.c_str());
    for (int k = 0; k < 4; ++k) sim::wheel(50 + k, -1);
    runUntil(80);
    EXPECT_EQ(messageInk(), said) << c.keep;
    testing_support::freshMachine();
    setKeepVelocity(c.keep);
    for (int k = 0; k < 4; ++k) sim::wheel(50 + k, -1);
    sim::tapKey(100, kF5);
    sim::tapKey(150, kW, 20);
    sim::tapKey(200, kEsc);
    sim::tapKey(250, kF7);
    askedKey(500, kF4);
    runUntil(600, {"2000", name});
    EXPECT_EQ(sentBetween("90 30 5F", 100, 250), 1u) << c.keep << ": W sounds at 95";
    EXPECT_EQ(sentBetween(c.played, 250, 500), 1u) << c.keep;
    EXPECT_EQ(savedVelocities(name), c.saved) << c.keep;
    // The message goes after its ten seconds.
    testing_support::freshMachine();
    sim::wheel(50, -1);
    runUntil(50 + 1460);
    EXPECT_EQ(messageInk(), none) << c.keep;
    std::remove(name.c_str());
  }
}

// The live velocity moves by 8 a step and stays within 1..127.
TEST(Velocity, WheelStepsAreHeldWithinTheRange) {
  struct Case {
    std::vector<int> steps;
    int velocity;
  } cases[] = {{{}, 127}, {{1}, 127}, {{-1}, 119}, {{-4, 2}, 111}, {{-15}, 7}, {{-16}, 1}, {{-20, 1}, 9}, {{-3, -1}, 95}};
  for (const Case& c : cases) {
    testing_support::freshMachine();
    uint32_t t = 10;
    for (int s : c.steps) sim::wheel(t++, s);
    sim::tapKey(100, kW, 10);
    runUntil(200);
    char on[12];
    std::snprintf(on, sizeof on, "90 30 %02X", c.velocity);
    EXPECT_EQ(messageTicks(on).size(), 1u) << c.velocity;
    EXPECT_EQ(liveVelocity(), c.velocity);
  }
}

}  // namespace
