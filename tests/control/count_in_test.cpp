// The count-in before F5 and F6, run as the whole program on the simulated
// machine: the clicks, the take's start where the next click would sound,
// the pickup notes, Esc, the lamp and ScrollLock.
#include <gtest/gtest.h>

#include <algorithm>

#include "control/transport_support.h"
#include "platform/common/vga.h"
#include "settings/count_in_setting.h"
#include "support/fresh_machine.h"
#include "support/message_line_pixels.h"
#include "ui/message_line.h"

namespace {

using namespace transport_test;
using testing_support::messageLine;
using testing_support::messageLineShowing;

constexpr uint8_t kScrollLock = 70;

std::vector<uint32_t> clickTicks() {
  std::vector<uint32_t> ticks;
  for (const sim::MidiByte& b : sim::midiLog())
    if (b.byte == 0x99) ticks.push_back(b.tick);
  return ticks;
}

// Four clicks at the metronome's 73 ticks from F5 at 100: 101, 174, 247,
// 320; the take's time 0 is at 393, where the fifth would sound. W, struck
// at 200 and held to 450, is a pickup: stored at 0, its release at 57.
TEST(CountIn, F5ClicksThenRecordsFromWhereTheNextClickWouldSound) {
  struct Case {
    const char* name;
    bool metronome;
    std::vector<uint32_t> clicks;  // from 100 to 560
  } cases[] = {
      {"metronome off: the count-in's clicks alone", false, {101, 174, 247, 320}},
      {"metronome on: it keeps the count-in's pace", true, {101, 174, 247, 320, 393, 466, 539}},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    setCountInSetting(4);
    if (c.metronome) sim::click(50, 490, 255);
    sim::tapKey(100, kF5);
    sim::keyDown(200, kW);
    sim::keyUp(450, kW);
    sim::tapKey(500, kE);
    sim::tapKey(600, kEsc);
    ASSERT_EQ(runUntil(700), -1) << c.name;
    EXPECT_EQ(song(), "0:48/1 57:-48/1 107:50/1 109:-50/1") << c.name;
    std::vector<uint32_t> clicks = clickTicks();
    clicks.erase(std::remove_if(clicks.begin(), clicks.end(), [](uint32_t t) { return t < 100 || t > 560; }),
                 clicks.end());
    EXPECT_EQ(clicks, c.clicks) << c.name;
    EXPECT_EQ(messageTicks(kWOn), (std::vector<uint32_t>{200})) << c.name << ": the pickup sounds when struck";
    EXPECT_EQ(messageTicks(kWOff), (std::vector<uint32_t>{450})) << c.name << ": and rings on into the take";
    EXPECT_EQ(state.undoCount, 1) << c.name << ": the empty song is kept for undo";
  }
}

TEST(CountIn, EscEndsItAndStartsNothing) {
  testing_support::freshMachine();
  setCountInSetting(4);
  sim::tapKey(100, kF5);
  sim::tapKey(150, kW);
  sim::tapKey(200, kEsc);
  sim::tapKey(300, kR);
  ASSERT_EQ(runUntil(500), -1);
  EXPECT_EQ(state.dataCount, 1) << "the empty song stays";
  EXPECT_EQ(state.undoCount, 0) << "no backup was taken";
  EXPECT_EQ(clickTicks(), (std::vector<uint32_t>{101, 174}));
  EXPECT_EQ(messageTicks(kWOn), (std::vector<uint32_t>{150}));
  EXPECT_EQ(messageTicks("90 34 7F"), (std::vector<uint32_t>{300})) << "the ready state plays on";
  EXPECT_EQ(lampColour(), 2);
}

TEST(CountIn, TheLampShowsTheTakeItLeadsTo) {
  struct Case {
    uint8_t key;
    int lamp;
  } cases[] = {{kF5, 4}, {kF6, 5}};
  for (const Case& c : cases) {
    testing_support::freshMachine();
    setCountInSetting(4);
    sim::tapKey(100, c.key);
    ASSERT_EQ(runUntil(200), -1);
    EXPECT_EQ(lampColour(), c.lamp) << int(c.key);
    EXPECT_EQ(state.dataCount, 1) << "nothing has begun yet";
  }
}

// A song of W and E recorded without the count-in, then F6 with two clicks:
// 601 and 674, the take's start at 747. From the song's start the take's
// time 0 falls there, so W (at 100) plays at 847; from the data index 2 its
// event, E at 160, plays there itself. R, tapped during the count-in, is
// stored at the data index's time, before the song's events of that time.
TEST(CountIn, F6ClicksThenPlaysAndRecordsOnTheBeat) {
  struct Case {
    int dataIndex;
    const char* song;
    uint32_t wAt, eAt;  // the second sounding of each (0: W not played again)
  } cases[] = {
      {0, "100:52/1 100:-52/1 100:48/1 130:-48/1 160:50/1 190:-50/1", 847, 907},
      {2, "100:48/1 130:-48/1 160:52/1 160:-52/1 160:50/1 190:-50/1", 0, 747},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    setCountInSetting(2);
    sim::tapKey(50, kScrollLock);
    scriptTakeOfWAndE();
    sim::tapKey(500, kScrollLock);
    for (int k = 0; k < c.dataIndex; ++k) sim::click(520 + 5 * k, 304, 140);  // the data index's last digit
    sim::tapKey(600, kF6);
    sim::tapKey(700, kR);
    sim::tapKey(1000, kEsc);
    ASSERT_EQ(runUntil(1100), -1);
    EXPECT_EQ(song(), c.song) << c.dataIndex;
    EXPECT_EQ(clickTicks(), (std::vector<uint32_t>{601, 674})) << c.dataIndex;
    std::vector<uint32_t> w = messageTicks(kWOn), e = messageTicks(kEOn);
    ASSERT_EQ(w.size(), c.wAt ? 2u : 1u) << c.dataIndex;
    if (c.wAt) {
      EXPECT_EQ(w[1], c.wAt) << c.dataIndex;
    }
    ASSERT_EQ(e.size(), 2u) << c.dataIndex;
    EXPECT_EQ(e[1], c.eAt) << c.dataIndex;
  }
}

TEST(CountIn, ScrollLockSwitchesBetweenOffAndTheSetUpValue) {
  struct Case {
    int setting;
    int presses;
    const char* shown;
    int clicks;
  } cases[] = {
      {4, 1, "count-in off", 0},
      {4, 2, "count-in 4", 4},
      {0, 1, "count-in off", 0},
      {3, 0, "", 3},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    setCountInSetting(c.setting);
    for (int k = 0; k < c.presses; ++k) sim::tapKey(100 + 10 * k, kScrollLock);
    ASSERT_EQ(runUntil(150), -1);
    EXPECT_EQ(countInClicks(), c.clicks) << c.setting << " " << c.presses;
    EXPECT_EQ(messageLine(), messageLineShowing(c.shown)) << c.setting << " " << c.presses;
  }
}

// With the set-up value 0 (the default) F5 records at once, as always.
TEST(CountIn, OffRecordsAtOnce) {
  testing_support::freshMachine();
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW);
  sim::tapKey(300, kEsc);
  ASSERT_EQ(runUntil(400), -1);
  EXPECT_EQ(song(), "100:48/1 102:-48/1");
  EXPECT_TRUE(clickTicks().empty());
}

}  // namespace
