// The transport run as the whole program on the simulated machine, and its
// loops run alone where a test needs a song the keys cannot make.
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "sequencer/keyboard_input.h"
#include "control/transport.h"
#include "control/transport_support.h"
#include "support/sim_program.h"
#include "control/command_map.h"
#include "support/fresh_machine.h"

namespace {

using namespace transport_test;
using testing_support::runProgramUntilStopped;
using testing_support::scriptExitGesture;

TEST(Transport, RecordAndPlayBackWithTheRecordedSpacingAfterTheLeadIn) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(600, kF7);
  ASSERT_EQ(runUntil(1000), -1);
  EXPECT_EQ(state.dataCount, 5);
  EXPECT_EQ(song(), "100:48/1 130:-48/1 160:50/1 190:-50/1");
  EXPECT_EQ(lampColour(), 2) << "the song is over: ready again";
  std::vector<uint32_t> w = messageTicks(kWOn), e = messageTicks(kEOn);
  ASSERT_EQ(w.size(), 2u);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(w[1], 610u) << "10 ticks after F7";
  EXPECT_EQ(messageTicks(kWOff).back(), 640u);
  EXPECT_EQ(e[1], 670u);
}

TEST(Transport, F8DuringPlayMovesTheDataIndexToTheNextEvent) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(600, kF7);
  sim::tapKey(650, kF8);  // after the W release (640), before E (670)
  sim::tapKey(700, kF7);
  ASSERT_EQ(runUntil(900), -1);
  EXPECT_EQ(state.dataIndex, 2);
  std::vector<uint32_t> e = messageTicks(kEOn);
  ASSERT_EQ(e.size(), 2u) << "E recorded, then played once from the new index";
  EXPECT_EQ(e[1], 710u);
  EXPECT_EQ(messageTicks(kWOn).size(), 2u);
}

TEST(Transport, EscDuringPlayKeepsTheDataIndex) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(600, kF7);
  sim::tapKey(650, kEsc);
  ASSERT_EQ(runUntil(800), -1);
  EXPECT_EQ(state.dataIndex, 0);
  EXPECT_EQ(messageTicks(kEOn).size(), 1u);
}

TEST(Transport, SpeedTwoHundredPlaysTwiceAsFast) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  for (int k = 0; k < 10; ++k) sim::click(450 + 6 * k, 540, 352);  // playback speed + 10
  sim::tapKey(600, kF7);
  ASSERT_EQ(runUntil(900), -1);
  EXPECT_EQ(state.playbackSpeed, 200);
  std::vector<uint32_t> w = messageTicks(kWOn), e = messageTicks(kEOn);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1] - w[1], 30u);
}

TEST(Transport, SpeedChangeWhilePlayingKeepsThePosition) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(600, kF7);
  // 615: W has played (610); E is due 60 play ticks after W. At 110 % the
  // remaining 55 ticks of play time take 50 ticks.
  sim::click(615, 540, 352);
  ASSERT_EQ(runUntil(900), -1);
  std::vector<uint32_t> e = messageTicks(kEOn);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(static_cast<double>(e[1]), 615 + 55 * 100.0 / 110, 1.0);
}

TEST(Transport, SpeedChangeWhileRecordingDoesNotRescaleTheTake) {
  testing_support::freshMachine();
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW);
  sim::click(300, 540, 352);
  sim::tapKey(400, kE);
  sim::tapKey(500, kEsc);
  ASSERT_EQ(runUntil(600), -1);
  EXPECT_EQ(state.playbackSpeed, 110);
  EXPECT_EQ(song(), "100:48/1 102:-48/1 300:50/1 302:-50/1");
}

TEST(Transport, InPlayTheLetterKeysMakeNoSound) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(600, kF7);
  sim::tapKey(605, kR);
  ASSERT_EQ(runUntil(800), -1);
  EXPECT_TRUE(messageTicks("90 34 7F").empty());
}

TEST(Transport, EscInTheReadyStateSilencesAndNeverChangesTheSong) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::keyDown(500, kR);
  sim::tapKey(520, kEsc);
  sim::tapKey(540, kF8);
  ASSERT_EQ(runUntil(700), -1);
  EXPECT_EQ(song(), "100:48/1 130:-48/1 160:50/1 190:-50/1");
  EXPECT_EQ(messageTicks("90 34 7F").size(), 1u);
  EXPECT_EQ(messageTicks("B0 7B 00").back(), 540u) << "every re-entry resyncs";
}

TEST(Transport, UndoRestoresTheEmptySongAndASecondUndoAsksNothing) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(500, kF10);
  sim::typeChar(510, 'y');
  sim::tapKey(600, kF10);
  sim::typeChar(610, 'y');
  ASSERT_EQ(runUntil(700), -1);
  EXPECT_EQ(state.dataCount, 1);
  EXPECT_EQ(state.undoCount, 0);
  std::vector<uint32_t> resyncs = messageTicks("B0 7B 00");
  EXPECT_GE(resyncs.back(), 510u) << "the first undo entered the ready state afresh";
  EXPECT_LT(resyncs.back(), 600u) << "the second did nothing";
}

TEST(Transport, KeysRightBehindATransportKeyAreNotLost) {
  testing_support::freshMachine();
  // F5 and W in the same tick: the queued W is the first event of the take.
  sim::keyDown(100, kF5);
  sim::keyDown(100, kW);
  sim::keyUp(101, kF5);
  sim::keyUp(104, kW);
  sim::tapKey(200, kEsc);
  ASSERT_EQ(runUntil(300), -1);
  EXPECT_EQ(state.dataCount, 3);
  EXPECT_EQ(songEvent(0).note, 48);
  EXPECT_EQ(songEvent(1).note, 48 | 0x80);
}

TEST(Transport, AButtonHeldAtStartIsNoClickWhateverTheRunBeforeLeft) {
  // A run that ends with the buttons read up: the click rule is armed.
  testing_support::freshMachine();
  ASSERT_EQ(runUntil(100), -1);
  ASSERT_TRUE(clickIsArmed());
  // The next program starts with the left button held over " record ".
  testing_support::freshMachine();
  setClickArmed(true);  // as the run before left it
  sim::mouseMove(0, 40, 163);
  sim::mouseButtons(0, 1);
  sim::mouseButtons(50, 0);
  ASSERT_EQ(runUntil(100), -1);
  EXPECT_EQ(state.dataCount, 1) << "the press from before the start did not start a recording";
  EXPECT_EQ(lampColour(), 2);
}

// --- Play+record ---------------------------------------------------------------

TEST(PlayRecord, DeselectedChannelIsCopiedButNotHeard) {
  testing_support::freshMachine();
  sim::tapKey(100, kF5);
  sim::tapKey(200, kW);
  sim::tapKey(210, kPgUp);
  sim::tapKey(220, kE);
  sim::tapKey(300, kEsc);
  sim::click(350, 174, 208);  // channel digit 2 off
  sim::tapKey(400, kF6);
  sim::tapKey(460, kR, 4);
  sim::tapKey(600, kEsc);
  ASSERT_EQ(runUntil(700), -1);
  EXPECT_EQ(state.channelMask[1], 0);
  EXPECT_EQ(song(), "60:52/2 64:-52/2 100:48/1 102:-48/1 120:50/2 122:-50/2");
  EXPECT_EQ(messageTicks(kWOn).size(), 2u) << "recorded and merged";
  EXPECT_EQ(messageTicks("91 32 7F").size(), 1u) << "E on channel 2 sounds only when recorded";
  EXPECT_EQ(state.undoCount, 5);
}

TEST(PlayRecord, StopBeforeTheOldSongEndsAppendsTheRestUnchanged) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(500, kF6);
  sim::tapKey(520, kR, 4);  // clock 0 at 500: R at 20
  sim::tapKey(560, kEsc);   // before E (160)
  ASSERT_EQ(runUntil(700), -1);
  EXPECT_EQ(song(), "20:52/1 24:-52/1 100:48/1 130:-48/1 160:50/1 190:-50/1");
  EXPECT_EQ(lampColour(), 2);
}

TEST(PlayRecord, PastTheEndTheLampTurnsRedAndKeysGoOnRecording) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(500, kF6);
  sim::tapKey(800, kT, 4);  // the old song ended at 190
  ASSERT_EQ(runUntil(900), -1);
  EXPECT_EQ(lampColour(), 4);
  EXPECT_EQ(state.dataCount, 6);
  EXPECT_EQ(songEvent(4).note, 53);
  EXPECT_EQ(songEvent(4).time, 300u);
}

TEST(PlayRecord, F7ClosesTheTakeAndPlaysIt) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(500, kF6);
  sim::tapKey(520, kR, 4);
  sim::tapKey(540, kF7);
  ASSERT_EQ(runUntil(900), -1);
  EXPECT_EQ(song(), "20:52/1 24:-52/1 100:48/1 130:-48/1 160:50/1 190:-50/1");
  std::vector<uint32_t> r = messageTicks("90 34 7F");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1], 550u) << "play from data index 0, R 10 ticks after F7";
}

// A song of `n` events, all at time t, channel 1.
std::vector<Ev> chordAt(uint32_t t, int n) {
  std::vector<Ev> events;
  for (int i = 0; i < n; ++i) events.push_back({t, i % 2 ? -(40 + i / 2) : 40 + i / 2, 1});
  return events;
}

TEST(PlayRecord, KeyInTheLeadInIsNotStampedBeforeTheEventInFrontOfIt) {
  freshProgram();
  setSong({{500, 60, 1}, {997, -60, 1}, {1000, 62, 1}, {1100, -62, 1}});
  state.dataIndex = 2;
  startPlayRecord();  // clock 990
  sim::tapKey(sim::now() + 2, kW);
  sim::stopAt(sim::now() + 50);
  EXPECT_THROW(playRecordLoop(), sim::Stopped);
  EXPECT_EQ(songEvent(2).note, 48);
  EXPECT_EQ(songEvent(2).time, 997u);
  for (int i = 1; i < state.dataCount; ++i) EXPECT_LE(songEvent(i - 1).time, songEvent(i).time) << i;
}

TEST(PlayRecord, AChordFallingDueAtTheLimitNeverWritesPastTheArrays) {
  freshProgram(100);
  setSong(chordAt(300, 50));  // dataCount 51
  state.dataIndex = 0;
  startPlayRecord();
  // 46 live events before the chord falls due; the chord then crosses the
  // limit in the middle.
  for (int k = 0; k < 23; ++k) sim::tapKey(10 + 10 * k, kW, 4);
  sim::stopAt(1000);
  EXPECT_EQ(playRecordLoop(), Next::Ready);
  EXPECT_LE(state.dataCount, state.capacity);
  EXPECT_EQ(songEvent(state.dataCount - 1).note, kEndMarker);
  EXPECT_GE(sim::now(), 300u) << "the take ended when the chord fell due";
  EXPECT_LE(sim::now(), 302u);
  // Set back by 20 from 91; then the five chord events not merged yet and
  // the end marker.
  EXPECT_EQ(state.dataCount, 77);
  EXPECT_EQ(songEvent(75).note, 64 | 0x80) << "the chord's last event is kept";
}

// A stop right after F6 never shortens the song: with capacity 200, a take
// of 184 events, then F6 and Esc at once.
TEST(PlayRecord, AStopRightAfterTheStartKeepsTheWholeSong) {
  testing_support::freshMachine();
  sim::tapKey(100, kF5);
  std::string want;
  for (uint32_t k = 0; k < 92; ++k) {
    sim::tapKey(200 + 4 * k, kW, 2);
    want += (k ? " " : "") + std::to_string(100 + 4 * k) + ":48/1 " + std::to_string(102 + 4 * k) + ":-48/1";
  }
  sim::tapKey(600, kEsc);
  sim::tapKey(700, kF6, 1);
  sim::tapKey(702, kEsc, 1);
  ASSERT_EQ(runUntil(800, {"200"}), -1);
  EXPECT_EQ(state.capacity, 200);
  EXPECT_EQ(state.dataCount, 185);
  EXPECT_EQ(song(), want);
  EXPECT_EQ(lampColour(), 2);
}

// The closing copy goes on while the old song's events fit; the last entry
// stays for the end marker. A take that made the song too long loses only
// what does not fit.
TEST(PlayRecord, TheClosingCopyFillsTheStoreUpToTheEndMarker) {
  struct Case {
    int taps;       // live notes before the stop, two events each
    int dataCount;  // after the stop
    int copied;     // old events that follow the take
  } cases[] = {{9, 99, 80}, {10, 100, 79}, {11, 100, 77}};
  for (const Case& c : cases) {
    freshProgram(100);
    setSong(chordAt(1000, 80));  // dataCount 81
    state.dataIndex = 0;
    startPlayRecord();
    for (int k = 0; k < c.taps; ++k) sim::tapKey(10 + 10 * k, kW, 4);
    sim::tapKey(500, kEsc);
    sim::stopAt(900);
    EXPECT_EQ(playRecordLoop(), Next::Ready) << c.taps;
    EXPECT_EQ(state.dataCount, c.dataCount) << c.taps;
    EXPECT_EQ(songEvent(state.dataCount - 1).note, kEndMarker) << c.taps;
    for (int i = 0; i < c.copied; ++i)
      ASSERT_EQ(songEvent(2 * c.taps + i).note, sourceEvent(i).note) << c.taps << " at " << i;
  }
}

// A song longer than the limit of live events, played through in
// play+record without a key and then stopped, is kept whole.
TEST(PlayRecord, ALongSongMergedWithoutKeysKeepsAllItsEvents) {
  freshProgram(100);
  setSong(chordAt(300, 98));  // dataCount 99
  state.dataIndex = 0;
  startPlayRecord();
  sim::tapKey(500, kEsc);
  sim::stopAt(900);
  EXPECT_EQ(playRecordLoop(), Next::Ready);
  EXPECT_EQ(state.dataCount, 99);
  for (int i = 0; i < 99; ++i) ASSERT_EQ(songEvent(i).note, sourceEvent(i).note) << i;
}

TEST(PlayRecord, ReleasesDuringAPauseEndTheirNotesWithThePausedTime) {
  freshProgram();
  setSong({{2000, 60, 1}, {2100, -60, 1}});
  state.dataIndex = 0;
  startPlayRecord();
  sim::keyDown(20, kW);
  sim::mouseMove(30, 40, 228);
  sim::mouseButtons(30, 1);  // " pause "
  sim::keyUp(100, kW);
  sim::mouseButtons(400, 0);
  sim::keyDown(450, kF10);
  sim::keyDown(460, kE);
  sim::keyUp(470, kE);
  sim::keyUp(700, kF10);
  sim::stopAt(750);
  EXPECT_THROW(playRecordLoop(), sim::Stopped);
  std::vector<uint32_t> off = messageTicks(kWOff);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0], 100u) << "the note ends during the hold";
  EXPECT_EQ(songEvent(1).note, 48 | 0x80);
  EXPECT_EQ(songEvent(1).time, 30u) << "stamped with the paused time";
  EXPECT_TRUE(messageTicks(kEOn).empty()) << "presses during the F10 hold are not acted on";
  EXPECT_EQ(state.tickCounter.load(), 30u + (450 - 400) + (750 - 700)) << "both holds froze the clock";
}

// --- Pause in play -------------------------------------------------------------

TEST(Pause, ButtonHeldFiveSecondsDelaysTheNextEventByFiveSeconds) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(600, kF7);
  sim::click(620, 40, 228, 1, 728);
  ASSERT_EQ(runUntil(1600), -1);
  std::vector<uint32_t> e = messageTicks(kEOn);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1], 670u + 728);
  EXPECT_EQ(messageTicks(kWOff).back(), 640u + 728);
  for (const sim::MidiByte& b : sim::midiLog())
    EXPECT_FALSE(b.tick > 620 && b.tick < 620 + 728) << "nothing is sent while held";
}

TEST(Pause, F10HeldFiveSecondsDelaysTheNextEventByFiveSeconds) {
  testing_support::freshMachine();
  scriptTakeOfWAndE();
  sim::tapKey(600, kF7);
  sim::tapKey(620, kF10, 728);
  ASSERT_EQ(runUntil(1600), -1);
  std::vector<uint32_t> e = messageTicks(kEOn);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1], 670u + 728);
}

// --- Play alone ----------------------------------------------------------------

TEST(Play, StopsAtTheEndMarkerWhateverItsTime) {
  freshProgram();
  setSong({{50, 60, 1}});
  state.dataIndex = 0;
  startPlay();
  // As when a late song's arithmetic wraps: the end marker falls due.
  setEventTime(1, 0);
  sim::stopAt(sim::now() + 100);
  EXPECT_EQ(playLoop(), Next::Ready);
  EXPECT_EQ(loopWriteIndex(), 1);
  EXPECT_EQ(messageTicks("90 3C 7F").size(), 1u);
  EXPECT_TRUE(messageTicks("90 00 7F").empty());
}

TEST(Play, DeselectingAChannelSendsAllNotesOffWithItsIndex) {
  freshProgram();
  setSong({{10, 60, 3}, {1000, -60, 3}});
  state.dataIndex = 0;
  startPlay();
  sim::advance(12);
  sim::clearMidiLog();
  sim::click(sim::now() + 5, 165 + 9 * 2, 208);  // channel digit 3
  sim::stopAt(sim::now() + 20);
  EXPECT_THROW(playLoop(), sim::Stopped);
  EXPECT_EQ(state.channelMask[2], 0);
  EXPECT_EQ(sim::midiMessages(), (std::vector<std::string>{"92 3C 7F", "B2 7B 00"}));
}

// --- The full store --------------------------------------------------------------

TEST(FullStore, RecordingEndsByItselfAndDropsTheLastTwentyEvents) {
  testing_support::freshMachine();
  sim::tapKey(10, kF5);
  for (int k = 0; k < 12; ++k) sim::tapKey(20 + 10 * k, kW, 4);  // 24 events
  ASSERT_EQ(runUntil(300, {"30"}), -1);
  // Events 0..20 written; the next key event (index 21) is the stop, set
  // back to 1: the end marker stands at 1.
  EXPECT_EQ(state.dataCount, 2);
  EXPECT_EQ(songEvent(1).note, kEndMarker);
  EXPECT_EQ(songEvent(0).note, 48);
  EXPECT_EQ(lampColour(), 2);
}

TEST(FullStore, LiveKeysOfTheReadyStateNeverCutTheSong) {
  testing_support::freshMachine();
  sim::tapKey(10, kF5);
  for (int k = 0; k < 9; ++k) sim::tapKey(20 + 10 * k, kW, 4);  // 18 events
  sim::tapKey(120, kEsc);
  for (int k = 0; k < 4; ++k) sim::tapKey(200 + 10 * k, kE, 4);  // ready: from 19 on
  sim::tapKey(300, kF7);
  ASSERT_EQ(runUntil(600, {"30"}), -1);
  EXPECT_EQ(state.dataCount, 19);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(songEvent(i).note & 0x7F, 48) << i;
  EXPECT_EQ(messageTicks(kWOn).size(), 18u) << "play went through the whole song";
}

// A song that fills the store to its last entry (step recording can make
// one): the live key events of the ready state have no entry left, and
// their time stamps must not be written past the arrays either.
TEST(FullStore, ASongFillingEveryEntryLeavesTheArraysAlone) {
  constexpr int kCapacity = 40;
  // The store holds one guard entry behind the capacity the program knows.
  freshProgram(kCapacity + 1);
  state.capacity = kCapacity;
  const SongEvent guard{0xA5A5A5A5u, 0x5A, 0xA5, 0x5A};
  putEvent(kCapacity, guard);
  setSong(chordAt(100, kCapacity - 1));  // dataCount 40
  ASSERT_EQ(state.dataCount, kCapacity);
  enterReady();
  const std::string before = song();
  struct Case {
    int code;
    Next next;
  } cases[] = {{kW, Next::Stay}, {kW + 128, Next::Stay}, {kF7, Next::Play}, {kEsc, Next::Ready}};
  for (const Case& c : cases) {
    EXPECT_EQ(readyKeyEvent(c.code), c.next) << c.code;
    const SongEvent& behind = songEvent(kCapacity);
    EXPECT_TRUE(behind.time == guard.time && behind.note == guard.note && behind.channel == guard.channel &&
                behind.velocity == guard.velocity)
        << c.code << ": written past the store";
    EXPECT_EQ(loopWriteIndex(), kCapacity) << c.code;
  }
  EXPECT_EQ(song(), before);
  EXPECT_EQ(messageTicks("90 30 7F").size(), 1u) << "the live W still sounds";
}

// A take stopped with its write index at capacity - 10 leaves a song whose
// end lies past the limit. The ready state has no live events to drop then:
// the keys must still play and undo the song instead of acting as a stop.
TEST(FullStore, ASongReachingTheLimitStillPlaysAndUndoes) {
  testing_support::freshMachine();
  sim::tapKey(10, kF5);
  for (int k = 0; k < 10; ++k) sim::tapKey(20 + 10 * k, kW, 4);  // 20 events: write index 20
  sim::tapKey(130, kEsc);
  sim::tapKey(200, kF7);
  sim::tapKey(400, kF10);
  sim::typeChar(410, 'y');
  ASSERT_EQ(runUntil(500, {"30"}), -1);
  std::vector<uint32_t> w = messageTicks(kWOn);
  ASSERT_EQ(w.size(), 20u) << "ten recorded, then ten played";
  EXPECT_EQ(w[10], 210u);
  EXPECT_EQ(state.dataCount, 1) << "the undo brought the empty song back";
}

// Play+record's closing copy keeps what fits: the song may end up a few
// entries short of the capacity, past the limit of the live events. The
// ready state's keys then play as usual: a held note is not cut and the next
// key sounds, with no stop and no resync.
TEST(FullStore, ASongThatTheClosingCopyLeftNearlyFullPlaysItsKeys) {
  testing_support::freshMachine();
  sim::tapKey(100, kF5);
  for (int k = 0; k < 8; ++k) sim::tapKey(200 + 20 * k, kW, 5);  // 16 events at 100..245
  sim::tapKey(400, kEsc);
  sim::tapKey(500, kF6);
  for (int k = 0; k < 3; ++k) sim::tapKey(510 + 10 * k, kE, 3);  // 6 events of the take
  sim::tapKey(650, kEsc);  // 6 old events merged; the copy adds the other 10
  sim::keyDown(700, kW);
  sim::tapKey(720, kE, 5);
  sim::tapKey(740, kR, 5);
  sim::keyUp(760, kW);
  sim::mouseMove(800, 0, 0);  // something to look at after the keys
  ASSERT_EQ(runUntil(900, {"30"}), -1);
  ASSERT_EQ(state.dataCount, 23) << "16 old events, 6 of the take and the end marker";
  EXPECT_EQ(lampColour(), 2);
  const std::vector<uint32_t> noResync = messageTicks("B0 7B 00");
  ASSERT_FALSE(noResync.empty());
  EXPECT_LT(noResync.back(), 700u) << "a live key acted as a stop";
  EXPECT_EQ(messageTicks(kWOn).back(), 700u);
  EXPECT_EQ(messageTicks(kWOff).back(), 760u) << "the held W ends at its release";
  EXPECT_EQ(messageTicks(kEOn).back(), 720u);
  EXPECT_EQ(messageTicks("90 32 00").back(), 725u);
  EXPECT_EQ(messageTicks("90 34 7F"), std::vector<uint32_t>{740});
  EXPECT_EQ(messageTicks("90 34 00"), std::vector<uint32_t>{745});
  EXPECT_EQ(state.dataCount, 23) << "the live keys are not part of the song";
}

// Whatever room the song leaves, a held note is not cut while other keys
// play: the stop needs twenty live events to drop. A song that leaves room
// for them still stops at the next key after them.
TEST(FullStore, ASongOfAnySizePlaysTheReadyStatesKeys) {
  constexpr int kCapacity = 40;
  for (int count : {11, 20, 30, 31, 39, 40}) {
    freshProgram(kCapacity);
    setSong(chordAt(100, count - 1));
    ASSERT_EQ(state.dataCount, count);
    const std::string before = song();
    enterReady();
    sim::clearMidiLog();
    std::vector<Next> nexts;
    nexts.push_back(readyKeyEvent(kW));
    for (int k = 0; k < 9; ++k) {
      nexts.push_back(readyKeyEvent(kE));
      nexts.push_back(readyKeyEvent(kE + 128));
    }
    nexts.push_back(readyKeyEvent(kW + 128));  // the twentieth live event
    EXPECT_EQ(nexts, std::vector<Next>(20, Next::Stay)) << count;
    EXPECT_TRUE(messageTicks("B0 7B 00").empty()) << count << ": a key acted as a stop";
    EXPECT_EQ(messageTicks(kWOff).size(), 1u) << count;
    EXPECT_EQ(messageTicks("90 32 00").size(), 9u) << count;
    EXPECT_EQ(song(), before) << count;
    if (count == 11) {
      EXPECT_EQ(readyKeyEvent(kE), Next::Ready) << "the store is full of live events";
    }
  }
}

// --- Exit gesture ----------------------------------------------------------------

TEST(ExitGesture, LeftPressThenRightPressWhileHeldEndsTheProgram) {
  testing_support::freshMachine();
  scriptExitGesture(100);
  EXPECT_EQ(runUntil(1000), 0);
  EXPECT_NE(sim::stdoutText().find("Hope you had fun"), std::string::npos);
}

TEST(ExitGesture, NearMissesDoNothing) {
  struct Case {
    const char* name;
    void (*script)();
  } cases[] = {
      {"left click, release, then right click",
       [] {
         sim::click(100, 20, 8, 1, 5);
         sim::click(110, 20, 8, 2, 5);
       }},
      {"right press first, then left",
       [] {
         sim::mouseMove(100, 20, 8);
         sim::mouseButtons(100, 2);
         sim::mouseButtons(105, 3);
         sim::mouseButtons(110, 0);
       }},
      {"both buttons just outside the region",
       [] {
         sim::mouseMove(100, 64, 8);
         sim::mouseButtons(100, 1);
         sim::mouseButtons(105, 3);
         sim::mouseButtons(110, 0);
       }},
  };
  for (const Case& c : cases) {
    testing_support::freshMachine();
    c.script();
    EXPECT_EQ(runUntil(300), -1) << c.name;
  }
  // During play and play+record the gesture works as well.
  for (uint8_t key : {kF7, kF6}) {
    testing_support::freshMachine();
    scriptTakeOfWAndE();
    sim::tapKey(500, key);
    scriptExitGesture(520);
    EXPECT_EQ(runUntil(2000), 0) << int(key);
  }
}

}  // namespace
