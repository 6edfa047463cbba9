// The MIDI input run as the whole program on the simulated machine: its
// notes against the W and E keys in every state, the capacity rule, a note
// held across a stop and the focus loss; velocity, sustain from controller
// 64, and what passes through or is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control/transport.h"
#include "control/transport_support.h"
#include "core/program_state.h"
#include "platform/common/vga.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/midi_input.h"
#include "support/fresh_machine.h"
#include "support/sim_program.h"

namespace {

using namespace transport_test;
using testing_support::runProgramUntilStopped;

constexpr uint8_t kSpace = 57;

// One note of a scenario: note 0 is the W key or input note 48, note 1 the
// E key or input note 50.
using NoteAt = std::function<void(uint32_t tick, int which, bool press)>;

void byKeys(uint32_t tick, int which, bool press) {
  uint8_t key = which == 0 ? kW : kE;
  if (press) sim::keyDown(tick, key);
  else sim::keyUp(tick, key);
}

void byInput(uint32_t tick, int which, bool press) {
  sim::midiIn(tick, press ? 0x90 : 0x80, which == 0 ? 48 : 50, press ? 127 : 0);
}

void tap(const NoteAt& note, uint32_t tick, int which, uint32_t hold = 30) {
  note(tick, which, true);
  note(tick + hold, which, false);
}

// A take of W made with the keys, whatever the scenario plays with.
void typedTake() {
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW, 30);
  sim::tapKey(300, kEsc);
}

struct Scenario {
  const char* name;
  bool keysSound;  // the note keys sound in this state (not in play)
  std::vector<std::string> args;
  uint32_t stop;
  std::function<void(const NoteAt&)> script;
};

const Scenario kScenarios[] = {
    {"record", true, {}, 500,
     [](const NoteAt& n) {
       sim::tapKey(100, kF5);
       tap(n, 200, 0);
       tap(n, 260, 1);
       sim::tapKey(400, kEsc);
     }},
    {"ready after a take, then play", true, {}, 800,
     [](const NoteAt& n) {
       typedTake();
       tap(n, 400, 1);
       sim::tapKey(500, kF7);
     }},
    {"play", false, {}, 700,
     [](const NoteAt& n) {
       typedTake();
       sim::tapKey(400, kF7);
       tap(n, 405, 1, 20);
     }},
    {"play+record", true, {}, 800,
     [](const NoteAt& n) {
       typedTake();
       sim::tapKey(400, kF6);
       tap(n, 420, 1);
       sim::tapKey(600, kEsc);
       sim::tapKey(650, kF7);
     }},
    {"step record, a chord and a step", true, {}, 800,
     [](const NoteAt& n) {
       typedTake();
       sim::click(400, 40, 260);  // " step  "
       sim::typeChar(410, 'y');
       n(420, 0, true);
       n(425, 1, true);
       n(430, 0, false);
       n(431, 1, false);
       sim::tapKey(440, kSpace);
       tap(n, 450, 1, 5);
       sim::tapKey(470, kEsc);
     }},
    {"record until the store is nearly full", true, {"40"}, 900,
     [](const NoteAt& n) {
       sim::tapKey(100, kF5);
       for (int k = 0; k < 20; ++k) tap(n, 200 + 20 * static_cast<uint32_t>(k), k % 2, 10);
       sim::tapKey(800, kEsc);
     }},
    {"play+record, a note released while F10 holds playback", true, {}, 800,
     [](const NoteAt& n) {
       typedTake();
       sim::tapKey(400, kF6);
       n(420, 1, true);
       sim::keyDown(450, kF10);
       n(470, 1, false);
       sim::keyUp(500, kF10);
       sim::tapKey(700, kEsc);
     }},
    {"a note held across a stop", true, {}, 800,
     [](const NoteAt& n) {
       sim::tapKey(100, kF5);
       n(200, 0, true);
       sim::tapKey(300, kEsc);
       n(400, 0, false);
       sim::tapKey(500, kF7);
     }},
};

struct Outcome {
  std::string song, midi;
  std::vector<uint8_t> screen;
};

Outcome run(const Scenario& s, const NoteAt& note) {
  testing_support::freshMachine();
  s.script(note);
  sim::stopAt(s.stop);
  EXPECT_EQ(runProgramUntilStopped(s.args), -1) << s.name;
  Outcome o{song(), sim::midiHex(), {}};
  o.screen.assign(&vga.pixels[0][0], &vga.pixels[0][0] + sizeof vga.pixels);
  return o;
}

TEST(MidiInput, NotesActAsTheNoteKeysInEveryState) {
  for (const Scenario& s : kScenarios) {
    if (!s.keysSound) continue;
    Outcome keys = run(s, byKeys);
    Outcome input = run(s, byInput);
    EXPECT_EQ(input.song, keys.song) << s.name;
    EXPECT_EQ(input.midi, keys.midi) << s.name;
    EXPECT_TRUE(input.screen == keys.screen) << s.name << ": the key marks and the rest of the screen";
  }
}

TEST(MidiInput, TheScenariosReachWhatTheyAreAbout) {
  // The comparison above would also hold if the input did nothing at all
  // and the keys did nothing either: each scenario's own result.
  const char* const expected[] = {
      "100:48/1 130:-48/1 160:50/1 190:-50/1",
      "100:48/1 130:-48/1",
      "100:48/1 130:-48/1",
      "20:50/1 50:-50/1 100:48/1 130:-48/1",
      "100:48/1 100:48/1 100:50/1 100:-48/1 100:-50/1 118:50/1 118:-50/1 130:-48/1",
      nullptr,
      "20:50/1 50:-50/1 100:48/1 130:-48/1",
      "100:48/1",
  };
  static_assert(sizeof expected / sizeof expected[0] == sizeof kScenarios / sizeof kScenarios[0], "one each");
  for (size_t i = 0; i < sizeof kScenarios / sizeof kScenarios[0]; ++i) {
    Outcome input = run(kScenarios[i], byInput);
    if (!kScenarios[i].keysSound) {
      // Play: the note sounds through, with its release, while the song plays.
      EXPECT_EQ(messageTicks("90 32 7F"), (std::vector<uint32_t>{405}));
      EXPECT_EQ(messageTicks("90 32 00"), (std::vector<uint32_t>{425}));
    }
    if (i == 6) {
      EXPECT_EQ(messageTicks("90 32 00"), (std::vector<uint32_t>{470})) << "ended during the hold";
    }
    if (expected[i]) {
      EXPECT_EQ(input.song, expected[i]) << kScenarios[i].name;
      continue;
    }
    // Capacity 40: the note events stop past 30, the last 20 are dropped.
    EXPECT_EQ(state.dataCount, 12) << kScenarios[i].name;
    EXPECT_EQ(lampColour(), 2) << "the take ended by itself";
  }
}

TEST(MidiInput, AHeldNoteIsSilencedByTheStopAndItsLateNoteOffSendsNothing) {
  const Scenario& s = kScenarios[7];
  run(s, byInput);
  std::vector<uint32_t> offs = messageTicks("90 30 00");
  EXPECT_TRUE(offs.empty()) << "the stop's All Notes Off ends it; nothing follows at 400";
  EXPECT_FALSE(messageTicks("B0 7B 00").empty());
  EXPECT_FALSE(inputNoteHeld(48));
}

TEST(MidiInput, InPlayANoteEndsWhilePlaybackIsHeld) {
  testing_support::freshMachine();
  typedTake();
  sim::tapKey(400, kF7);
  sim::midiIn(405, 0x90, 50, 90);
  sim::keyDown(410, kF10);
  sim::midiIn(420, 0x80, 50, 0);
  sim::midiIn(425, 0x90, 52, 90);  // dropped, as a key pressed meanwhile
  sim::keyUp(450, kF10);
  ASSERT_EQ(runUntil(600), -1);
  EXPECT_EQ(messageTicks("90 32 00"), (std::vector<uint32_t>{420})) << "not only when playback goes on";
  EXPECT_TRUE(messageTicks("90 34 5A").empty());
  EXPECT_EQ(song(), "100:48/1 130:-48/1");
}

TEST(MidiInput, FocusLossEndsTheHeldNotesAsTheKeysRelease) {
  auto script = [](bool input) {
    testing_support::freshMachine();
    sim::tapKey(100, kF5);
    if (input) {
      sim::midiIn(200, 0x90, 48, 127);
      sim::midiInLost(230);
    } else {
      sim::keyDown(200, kW);
      sim::keyUp(230, kW);  // the break code the host sends at the focus loss
    }
    sim::tapKey(400, kEsc);
    sim::stopAt(500);
    EXPECT_EQ(runProgramUntilStopped(), -1);
    return song() + " | " + sim::midiHex();
  };
  std::string keys = script(false);
  EXPECT_EQ(script(true), keys);
  EXPECT_EQ(keys.substr(0, 18), "100:48/1 130:-48/1");
}

// Runs the program in record with the current channel 3 and the given
// input; returns the messages after the input began.
std::vector<std::string> recordWithInput(const std::function<void()>& input) {
  testing_support::freshMachine();
  sim::tapKey(50, kPgUp);
  sim::tapKey(60, kPgUp);
  sim::tapKey(100, kF5);
  input();
  sim::stopAt(199);
  EXPECT_EQ(runProgramUntilStopped(), -1);
  std::vector<std::string> all = sim::midiMessages();
  std::vector<std::string> after;
  size_t from = 0;
  const auto& log = sim::midiLog();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].tick >= 150) {
      from = i;
      break;
    }
  if (from > 0) after = sim::midiMessages(from);
  return after;
}

TEST(MidiInput, VelocityAndChannelOfANote) {
  std::vector<std::string> sent = recordWithInput([] {
    sim::midiIn(150, 0x95, 60, 90);
    sim::midiIn(160, 0x95, 60, 0);
  });
  EXPECT_EQ(sent, (std::vector<std::string>{"92 3C 5A", "92 3C 00"}))
      << "on the current channel with the velocity played, whatever channel it came on";
  EXPECT_EQ(songEvent(0).note, 60);
  EXPECT_EQ(songEvent(0).channel, 3);
  EXPECT_EQ(songEvent(1).note, 60 | 0x80);
}

TEST(MidiInput, PassThroughAndDropped) {
  struct Case {
    uint8_t status, data1, data2;
    std::vector<std::string> sent;
  } cases[] = {
      {0xE5, 0x00, 0x50, {"E2 00 50"}},  // pitch bend
      {0xB0, 0x01, 0x40, {"B2 01 40"}},  // modulation wheel
      {0xD7, 0x30, 0x00, {"D2 30"}},     // channel pressure
      {0xA0, 0x30, 0x40, {}},            // polyphonic pressure
      {0xC4, 0x05, 0x00, {}},            // program change
      {0xB0, 0x07, 0x10, {}},            // volume
      {0xB0, 0x7B, 0x00, {}},            // all notes off
      {0x81, 0x30, 0x00, {}},            // a note off for no note held
  };
  for (const Case& c : cases) {
    std::vector<std::string> sent = recordWithInput([&] { sim::midiIn(150, c.status, c.data1, c.data2); });
    EXPECT_EQ(sent, c.sent) << std::hex << int(c.status) << " " << int(c.data1);
    EXPECT_EQ(state.dataCount, 0);
    EXPECT_EQ(loopWriteIndex(), 0) << "nothing is stored";
  }
}

TEST(MidiInput, SustainPedalSetsTheCurrentChannelsSustainAsAltDoes) {
  struct Case {
    std::vector<uint8_t> values;
    int sustain;
    std::vector<std::string> sent;
  } cases[] = {
      {{127}, 127, {"B2 40 7F"}},
      {{64}, 127, {"B2 40 7F"}},
      {{63}, 0, {}},
      {{127, 100, 0}, 0, {"B2 40 7F", "B2 40 00"}},  // moving within the down half changes nothing
  };
  for (const Case& c : cases) {
    std::vector<std::string> sent = recordWithInput([&] {
      uint32_t t = 150;
      for (uint8_t v : c.values) sim::midiIn(t++, 0xB9, 0x40, v);
    });
    EXPECT_EQ(sent, c.sent) << int(c.values[0]);
    EXPECT_EQ(state.channel.sustain[2], c.sustain);
    EXPECT_EQ(state.channel.sustain[9], 0) << "not the channel it came on";
  }
  // The same as Alt: the display too.
  recordWithInput([] { sim::midiIn(150, 0xB0, 0x40, 127); });
  std::vector<uint8_t> pedal(&vga.pixels[0][0], &vga.pixels[0][0] + sizeof vga.pixels);
  testing_support::freshMachine();
  sim::tapKey(50, kPgUp);
  sim::tapKey(60, kPgUp);
  sim::tapKey(100, kF5);
  sim::tapKey(150, kScanAlt);
  sim::stopAt(199);
  runProgramUntilStopped();
  EXPECT_EQ(std::memcmp(pedal.data(), vga.pixels, sizeof vga.pixels), 0);
}

TEST(MidiInput, ANoteOnThatWaitedThroughAPromptIsDropped) {
  testing_support::freshMachine();
  typedTake();
  sim::tapKey(400, 67);             // F9: load, and its question
  sim::midiIn(410, 0x90, 50, 100);  // played while the question waits
  sim::midiIn(420, 0x80, 50, 0);
  sim::typeChar(500, 'n');
  sim::midiIn(550, 0x90, 52, 100);
  sim::stopAt(600);
  ASSERT_EQ(runProgramUntilStopped(), -1);
  EXPECT_TRUE(messageTicks("90 32 64").empty()) << "not played late";
  EXPECT_TRUE(messageTicks("90 32 00").empty()) << "and not ended, since it never began";
  EXPECT_EQ(messageTicks("90 34 64"), (std::vector<uint32_t>{550}));
}

}  // namespace
