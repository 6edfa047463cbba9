// The keyboard test screen on the simulated machine: its counting of the
// keys held, its guided chords, and what it prints at the end.
#include <gtest/gtest.h>

#include <string>

#include "control/chord_check.h"
#include "control/keyboard_test.h"
#include "platform/common/vga.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "support/fresh_machine.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/keyboard_map.h"

namespace {

constexpr uint8_t kQ = 16, kW = 17, kE = 18, kR = 19, kT = 20, kY = 21, kU = 22, kI = 23, kO = 24, kP = 25;
constexpr uint8_t kSemicolon = 39, kZ = 44;

int runUntilStopped() {
  try {
    return runKeyboardTest();
  } catch (const sim::Stopped&) {
    return -1;
  }
}

// The centre of the map's key for a scan code (its first place on the map).
int keyColour(int scanCode) {
  for (const MapKey& k : keyboardMapKeys())
    if (k.scanCode == scanCode) {
      MapBox b = mapKeyBox(k);
      return sim::pixel(b.x1 + 3, b.y1 + 3);
    }
  return -1;
}

void holdTogether(uint32_t tick, std::initializer_list<uint8_t> keys, uint32_t holdTicks = 10) {
  for (uint8_t k : keys) sim::keyDown(tick, k);
  for (uint8_t k : keys) sim::keyUp(tick + holdTicks, k);
}

TEST(KeyboardTest, LightsTheKeysHeldAndCountsThem) {
  testing_support::freshMachine();
  for (uint8_t k : {kQ, kW, kE, kR, kT, kY, kU}) sim::keyDown(10, k);
  sim::keyUp(20, kU);
  sim::stopAt(30);
  EXPECT_EQ(runUntilStopped(), -1);
  EXPECT_EQ(vga.mode, kVideoModeGraphics);
  EXPECT_EQ(keyColour(kQ), kLightRed);
  EXPECT_EQ(keyColour(kT), kLightRed);
  EXPECT_NE(keyColour(kU), kLightRed) << "a key let go is no longer lit";
  EXPECT_EQ(keyColour(kI), kLightCyan) << "a key never pressed shows its manual";
}

TEST(KeyboardTest, MarksEachChordAndPrintsTheResult) {
  testing_support::freshMachine();
  // The first chord asked is Q W E: it arrives whole. The second, W E R,
  // arrives without R (as from a keyboard that ghosts it): not whole.
  holdTogether(10, {kQ, kW, kE});
  holdTogether(40, {kW, kE});
  sim::tapKey(80, kScanEsc);
  EXPECT_EQ(runUntilStopped(), 0);
  EXPECT_EQ(vga.mode, kVideoModeText);
  std::string out = sim::stdoutText();
  EXPECT_NE(out.find("most keys held at once: 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("largest chord that arrived whole: 3 keys (q w e)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  w e r  (r)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("keyboards:\n  none found\n"), std::string::npos) << out;
}

TEST(KeyboardTest, NamesTheKeyboardsWithTheirLimits) {
  testing_support::freshMachine();
  sim::setKeyboards({{"Boot Keyboard", 6}, {"Bitmap Keyboard", kKeysAtOnceEvery}, {"AT keyboard", kKeysAtOnceUnknown}});
  sim::tapKey(10, kScanEsc);
  EXPECT_EQ(runUntilStopped(), 0);
  std::string out = sim::stdoutText();
  EXPECT_NE(out.find("  Boot Keyboard: 6 keys at once besides shift, ctrl, alt\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Bitmap Keyboard: every key at once\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  AT keyboard: unknown: the chords tell\n"), std::string::npos) << out;
}

// The ink of a character cell at (x,y): the pixels unlike the cell's
// surroundings at (x-2,y-3).
std::string cell(int x, int y) {
  const int around = sim::pixel(x - 2, y - 3);
  std::string ink;
  for (int q = 0; q < 8; ++q)
    for (int p = 0; p < 9; ++p) ink += sim::pixel(x + p, y + q) != around ? '#' : '.';
  return ink;
}

// The legend of the map's key for a scan code.
std::string keyLegendCell(int scanCode) {
  for (const MapKey& k : keyboardMapKeys())
    if (k.scanCode == scanCode) {
      MapBox b = mapKeyBox(k);
      return cell(b.x1 + 5, b.y1 + 6);
    }
  return "";
}

// The first key of the chord asked for, after "play together: ".
std::string askedKeyCell() { return cell(kMapLeft + 15 * kCharWidth, 304); }  // the prompt line

struct LayoutScreen {
  std::string y, z, semicolon;  // the keys' legends: the US Y and Z keys, the key right of L
  std::string askedAt7, askedAt15;  // the chord's first key asked for, 7th chord ("z x c") and 15th ("y u i")
};

// The test's screen under a layout: its keys, and the prompt after Space
// passed over 6 chords, and over 14.
LayoutScreen layoutScreen(bool german) {
  auto start = [german] {
    testing_support::freshMachine();
    if (!german) return;
    sim::setKeyLegend(kY, 'Z');
    sim::setKeyLegend(kZ, 'Y');
    sim::setKeyLegend(kSemicolon, 0xD6);
  };
  LayoutScreen s;
  start();
  for (uint32_t i = 0; i < 6; ++i) sim::tapKey(10 + 4 * i, kScanSpace);
  sim::stopAt(40);
  EXPECT_EQ(runUntilStopped(), -1);
  s.y = keyLegendCell(kY);
  s.z = keyLegendCell(kZ);
  s.semicolon = keyLegendCell(kSemicolon);
  s.askedAt7 = askedKeyCell();
  start();
  for (uint32_t i = 0; i < 14; ++i) sim::tapKey(10 + 4 * i, kScanSpace);
  sim::stopAt(80);
  EXPECT_EQ(runUntilStopped(), -1);
  s.askedAt15 = askedKeyCell();
  return s;
}

TEST(KeyboardTest, ShowsTheKeysAndTheChordsInTheUsersLayout) {
  const LayoutScreen us = layoutScreen(false), german = layoutScreen(true);
  EXPECT_NE(us.y, us.z);
  EXPECT_EQ(german.y, us.z) << "a German keyboard has its Z where a US one has its Y";
  EXPECT_EQ(german.z, us.y);
  EXPECT_NE(german.semicolon, us.semicolon) << "the key right of L is the o with umlaut";
  EXPECT_NE(us.askedAt7, us.askedAt15);
  EXPECT_EQ(german.askedAt7, us.askedAt15) << "the chord \"z x c\" of a US keyboard asks for y x c";
  EXPECT_EQ(german.askedAt15, us.askedAt7);
}

// The user switches layouts while the test runs: the keys show the new
// layout after the next key.
TEST(KeyboardTest, FollowsALayoutSwitchAtTheNextKey) {
  testing_support::freshMachine();
  sim::stopAt(20);
  EXPECT_EQ(runUntilStopped(), -1);
  const std::string usY = keyLegendCell(kY), usZ = keyLegendCell(kZ);
  testing_support::freshMachine();
  sim::changeKeyLegend(15, kY, 'Z');
  sim::changeKeyLegend(15, kZ, 'Y');
  sim::tapKey(20, kQ);
  sim::stopAt(30);
  EXPECT_EQ(runUntilStopped(), -1);
  EXPECT_EQ(keyLegendCell(kY), usZ);
  EXPECT_EQ(keyLegendCell(kZ), usY);
}

// The counting alone, as a table of key events.
TEST(ChordCheck, JudgesAChordByTheKeysHeldAtOneMoment) {
  struct Event {
    int code;
    bool down;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    ChordResult result;
    std::string missing;
    int mostHeld;
  } cases[] = {
      {"all three held", {{kQ, true}, {kW, true}, {kE, true}, {kQ, false}, {kW, false}, {kE, false}},
       ChordResult::Whole, "", 3},
      {"rolled, never all three", {{kQ, true}, {kW, true}, {kQ, false}, {kE, true}, {kW, false}, {kE, false}},
       ChordResult::NotWhole, "e", 2},  // the first moment with the most of them held
      {"one key lost", {{kQ, true}, {kE, true}, {kQ, false}, {kE, false}}, ChordResult::NotWhole, "w", 2},
      {"other keys only: still asked", {{kP, true}, {kO, true}, {kP, false}, {kO, false}}, ChordResult::Untried, "",
       2},
      {"an extended key is another key", {{kQ + 128, true}, {kQ + 128, false}}, ChordResult::Untried, "", 1},
  };
  for (const Case& c : cases) {
    ChordCheck check;
    startChordCheck(check, {Chord{{kQ, kW, kE}, 3}, Chord{{kI, kO, kP}, 3}});
    for (const Event& e : c.events) chordCheckKey(check, e.code, e.down);
    EXPECT_EQ(check.results[0], c.result) << c.name;
    EXPECT_EQ(chordText(check.missingKeys[0]), c.missing) << c.name;
    EXPECT_EQ(check.mostHeld, c.mostHeld) << c.name;
    EXPECT_EQ(check.heldCount, 0) << c.name;
    EXPECT_EQ(check.current, c.result == ChordResult::Untried ? 0 : 1) << c.name;
  }
}

TEST(ChordCheck, AsksForEveryShapeOfOneHandThenBothHands) {
  std::vector<Chord> chords = guidedChords();
  ASSERT_FALSE(chords.empty());
  int threes = 0, fours = 0;
  for (size_t i = 0; i < chords.size(); ++i) {
    threes += chords[i].count == 3;
    fours += chords[i].count == 4;
    if (i > 0) {
      EXPECT_LE(chords[i - 1].count, chords[i].count) << "smallest first";
    }
  }
  // Per hand: 3 rows x 3 runs of three and 5 columns; 3 rows x 2 runs of four and 2 x 4 squares.
  EXPECT_EQ(threes, 2 * (9 + 5));
  EXPECT_EQ(fours, 2 * (6 + 8));
  EXPECT_EQ(chordText(chords.front()), "q w e");
  EXPECT_EQ(chordText(chords.back()), "q w e r t y u i o p");
}

}  // namespace
