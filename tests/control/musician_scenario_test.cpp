// One long session of a musician, run as the whole program: play live,
// record a take, play it back, overdub with play+record, undo the overdub,
// change settings with keys and mouse, play again faster, leave with the exit
// gesture. The MIDI log must make sense from the first byte to the last.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "control/transport_support.h"
#include "support/sim_program.h"
#include "support/fresh_machine.h"

namespace {

using namespace transport_test;
using testing_support::runProgramUntilStopped;
using testing_support::scriptExitGesture;

constexpr uint8_t kY = 21, kPadPlus = 78, kHome = 71;

struct Message {
  uint32_t tick;
  std::vector<uint8_t> bytes;
};

// The data bytes of the log cut into messages by their status bytes.
std::vector<Message> messages() {
  std::vector<Message> out;
  for (const sim::MidiByte& b : sim::midiLog()) {
    if (b.command) continue;
    if (b.byte & 0x80 || out.empty()) out.push_back({b.tick, {}});
    out.back().bytes.push_back(b.byte);
  }
  return out;
}

std::string text(const std::vector<uint8_t>& bytes) {
  std::string s;
  char hex[4];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, s.empty() ? "%02X" : " %02X", b);
    s += hex;
  }
  return s;
}

// Notes sent between two ticks, "on 30/1" or "off 30/1", in order, with the
// metronome's clicks left out.
std::vector<std::string> notesBetween(uint32_t from, uint32_t to) {
  std::vector<std::string> out;
  for (const Message& m : messages()) {
    if (m.tick < from || m.tick >= to || (m.bytes[0] & 0xF0) != 0x90 || m.bytes[0] == 0x99) continue;
    char s[24];
    std::snprintf(s, sizeof s, "%s %02X/%d@%u", m.bytes[2] ? "on" : "off", m.bytes[1], (m.bytes[0] & 15) + 1,
                  m.tick);
    out.push_back(s);
  }
  return out;
}

TEST(MusicianScenario, PlayRecordOverdubUndoSettingsAndExit) {
  testing_support::freshMachine();
  // Live in the empty song.
  sim::tapKey(50, kW, 10);
  // A take of W, E and R (clock 0 at the F5 at 100).
  sim::tapKey(100, kF5);
  sim::tapKey(150, kW, 30);
  sim::tapKey(200, kE, 30);
  sim::tapKey(260, kR, 30);
  sim::tapKey(350, kEsc);
  // Played back: the first event 10 ticks after F7.
  sim::tapKey(400, kF7);
  // Overdub T into it from the start (clock 0 at 700).
  sim::tapKey(700, kF6);
  sim::tapKey(770, kT, 20);
  sim::tapKey(950, kEsc);
  // Undo the overdub, answered with the y key.
  sim::tapKey(1000, kF10);
  sim::keyDown(1010, kY);
  sim::typeChar(1010, 'y');
  sim::keyUp(1030, kY);
  // Settings: channel 2, its patch up, volume + 10 at the limit, master
  // volume down, the metronome on, playback speed up.
  sim::tapKey(1100, kPgUp);
  sim::tapKey(1110, kPadPlus);
  sim::tapKey(1120, kHome);
  sim::click(1130, 540, 368, 2);
  sim::click(1150, 500, 245);
  sim::click(1170, 540, 352);
  // Play at 110 %, then leave.
  sim::tapKey(1200, kF7);
  scriptExitGesture(1500);
  sim::stopAt(3000);
  ASSERT_EQ(runProgramUntilStopped(), 0) << "the exit gesture ended the program";

  if (const char* png = std::getenv("SONTRIX_SCENARIO_PNG")) sim::savePng(png);

  // Live note in the empty song, then the take, its playback.
  EXPECT_EQ(notesBetween(0, 100), (std::vector<std::string>{"on 30/1@50", "off 30/1@60"}));
  EXPECT_EQ(notesBetween(100, 350), (std::vector<std::string>{"on 30/1@150", "off 30/1@180", "on 32/1@200",
                                                              "off 32/1@230", "on 34/1@260", "off 34/1@290"}));
  EXPECT_EQ(notesBetween(400, 700), (std::vector<std::string>{"on 30/1@410", "off 30/1@440", "on 32/1@460",
                                                              "off 32/1@490", "on 34/1@520", "off 34/1@550"}));
  // The overdub: the old song at its times, T live in between.
  EXPECT_EQ(notesBetween(700, 1000),
            (std::vector<std::string>{"on 30/1@750", "on 35/1@770", "off 30/1@780", "off 35/1@790", "on 32/1@800",
                                      "off 32/1@830", "on 34/1@860", "off 34/1@890"}));
  // Undo: the y key answered and sounded nothing.
  EXPECT_TRUE(notesBetween(1000, 1100).empty());
  // Played at 110 %: the events come 10 % sooner; the patch and the volume
  // of channel 2 do not touch channel 1's notes.
  std::vector<std::string> fast = notesBetween(1200, 1500);
  ASSERT_EQ(fast.size(), 6u);
  EXPECT_EQ(fast[0], "on 30/1@1211") << "50 play ticks are reached at counter 46, 11 ticks after F7";
  EXPECT_EQ(fast.back().substr(0, 9), "off 34/1@");

  // The song after the undo is the take alone.
  EXPECT_EQ(song(), "50:48/1 80:-48/1 100:50/1 130:-50/1 160:52/1 190:-52/1");
  EXPECT_EQ(state.undoCount, 1) << "the take itself can still be undone, back to the empty song";
  EXPECT_EQ(state.currentChannel, 2);
  EXPECT_EQ(state.channel.patch[1], 10) << "9 at start";
  EXPECT_EQ(state.masterVolume, 90);
  EXPECT_EQ(state.playbackSpeed, 110);
  EXPECT_EQ(state.metronomeOn.load(), 0) << "play switched the click off";

  // Settings messages, in order, between 1100 and 1200.
  std::vector<std::string> settings;
  for (const Message& m : messages())
    if (m.tick >= 1100 && m.tick < 1200 && m.bytes[0] != 0x99) settings.push_back(text(m.bytes));
  ASSERT_EQ(settings.size(), 2u + 16u);
  EXPECT_EQ(settings[0], "C1 09") << "patch 10 on channel 2";
  EXPECT_EQ(settings[1], "B1 07 7F") << "Home at 127 still sends the volume";
  for (int k = 0; k < 16; ++k) {
    char want[12];
    std::snprintf(want, sizeof want, "B%X 07 72", k);
    EXPECT_EQ(settings[2 + k], want) << "master volume 90 %: channel " << k + 1;
  }
  // The metronome clicked from its switch-on until play switched it off.
  int clicks = 0;
  for (const Message& m : messages())
    if (m.bytes[0] == 0x99) {
      ++clicks;
      EXPECT_GE(m.tick, 1150u);
      EXPECT_LT(m.tick, 1200u);
    }
  EXPECT_EQ(clicks, 1) << "on the tick after the switch; the next would be 73 ticks later";

  // Every note that went on went off again before the program ended.
  std::map<int, int> sounding;
  for (const Message& m : messages()) {
    if ((m.bytes[0] & 0xF0) != 0x90 || m.bytes[0] == 0x99 || m.bytes.size() < 3) continue;
    int key = (m.bytes[0] & 15) * 128 + m.bytes[1];
    sounding[key] += m.bytes[2] ? 1 : -1;
  }
  for (const auto& [key, n] : sounding) EXPECT_EQ(n, 0) << "channel " << key / 128 + 1 << " note " << key % 128;
  // The shutdown resynchronised every channel last of all.
  std::vector<Message> all = messages();
  ASSERT_GE(all.size(), 112u);
  EXPECT_EQ(text(all[all.size() - 112].bytes), "B0 7B 00");
  EXPECT_EQ(text(all.back().bytes), "CF 70") << "channel 16 keeps its patch 113";
  EXPECT_NE(sim::stdoutText().find("Hope you had fun"), std::string::npos);
}

}  // namespace
