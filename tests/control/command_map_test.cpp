// Every region of every loop's tables, clicked with its button at its four
// corners and just outside each side, and every key of the key table in
// every state: exactly the row's command must happen, seen through what it
// changes (settings, positions, selection, MIDI bytes, a prompt answered).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/program_state.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "sequencer/keyboard_input.h"
#include "control/command_map.h"
#include "control/transport.h"
#include "control/transport_support.h"
#include "editing/navigation.h"
#include "settings/channel_settings.h"
#include "settings/metronome.h"
#include "settings/performance_options.h"

namespace {

using namespace transport_test;
using Changes = std::set<std::string>;

// Holds copies, not references, so a snapshot taken before a command stays as it was while the
// command changes the live state. The MIDI log is kept only as its length.
struct Snapshot {
  int16_t octave, keyTransposition, transposition, speed, master, channel;
  int16_t patch[kChannelCount], volume[kChannelCount], modulation[kChannelCount], sustain[kChannelCount];
  int16_t metronomeOn, metronomeTicks, dataIndex, timeIndex, areaFrom, areaTo, dataUse, shiftUse;
  int16_t mask[kChannelCount], stepTicks, dataCount, undoCount;
  std::string fileName;
  size_t midi;
  // True while a scripted answer has not been read. It is how a test sees that a command asked a
  // question.
  bool charsWaiting;
  int held;
};

// Reads the state without changing it, so it can stand on both sides of a command. Each memcpy
// takes its size from the snapshot's own array, so a field's type here must match the one in the
// state.
Snapshot take() {
  Snapshot s{};
  s.octave = state.octavePosition;
  s.keyTransposition = state.keyTransposition;
  s.transposition = state.transposition;
  s.speed = state.playbackSpeed;
  s.master = state.masterVolume;
  s.channel = state.currentChannel;
  std::memcpy(s.patch, state.channel.patch, sizeof s.patch);
  std::memcpy(s.volume, state.channel.volume, sizeof s.volume);
  std::memcpy(s.modulation, state.channel.modulation, sizeof s.modulation);
  std::memcpy(s.sustain, state.channel.sustain, sizeof s.sustain);
  s.metronomeOn = state.metronomeOn.load();
  s.metronomeTicks = state.metronomeTicks.load();
  s.dataIndex = state.dataIndex;
  s.timeIndex = state.timeIndex;
  s.areaFrom = state.areaFrom;
  s.areaTo = state.areaTo;
  s.dataUse = state.dataUse;
  s.shiftUse = state.shiftUse;
  std::memcpy(s.mask, state.channelMask, sizeof s.mask);
  s.stepTicks = state.stepTicks;
  s.dataCount = state.dataCount;
  s.undoCount = state.undoCount;
  s.fileName = state.fileName;
  s.midi = sim::midiLog().size();
  s.charsWaiting = consoleCharWaiting();
  s.held = heldKeyCount();
  return s;
}

// Reduces two snapshots to the names of what differs, not by how much, so a set comparison fails
// on an effect that is missing as well as on one too many. A new Snapshot field is not judged
// until it gets its line here.
Changes diff(const Snapshot& a, const Snapshot& b) {
  Changes c;
  // The length is in bytes: two for each int16_t element.
  auto arr = [](const int16_t* x, const int16_t* y) { return std::memcmp(x, y, kChannelCount * 2) != 0; };
  if (a.octave != b.octave) c.insert("octave");
  if (a.keyTransposition != b.keyTransposition) c.insert("keyTransposition");
  if (a.transposition != b.transposition) c.insert("transposition");
  if (a.speed != b.speed) c.insert("speed");
  if (a.master != b.master) c.insert("master");
  if (a.channel != b.channel) c.insert("channel");
  if (arr(a.patch, b.patch)) c.insert("patch");
  if (arr(a.volume, b.volume)) c.insert("volume");
  if (arr(a.modulation, b.modulation)) c.insert("modulation");
  if (arr(a.sustain, b.sustain)) c.insert("sustain");
  if (a.metronomeOn != b.metronomeOn) c.insert("metronomeOn");
  if (a.metronomeTicks != b.metronomeTicks) c.insert("metronomeTicks");
  // Either index counts as a move, and a command that changes both still gives one name, because
  // the changes form a set.
  if (a.dataIndex != b.dataIndex || a.timeIndex != b.timeIndex) c.insert("position");
  if (a.areaFrom != b.areaFrom || a.areaTo != b.areaTo) c.insert("area");
  if (a.dataUse != b.dataUse) c.insert("dataUse");
  if (a.shiftUse != b.shiftUse) c.insert("shiftUse");
  if (arr(a.mask, b.mask)) c.insert("mask");
  if (a.stepTicks != b.stepTicks) c.insert("stepTicks");
  if (a.dataCount != b.dataCount) c.insert("dataCount");
  if (a.undoCount != b.undoCount) c.insert("undoCount");
  if (a.fileName != b.fileName) c.insert("fileName");
  // A longer log means bytes were sent. Which bytes they were is not looked at.
  if (a.midi != b.midi) c.insert("midi");
  // The scripted character must already be waiting in the first snapshot. If the command reads it,
  // the flag falls and the name appears; if nothing is asked, it stays waiting in both.
  if (a.charsWaiting != b.charsWaiting) c.insert("prompt");
  if (a.held != b.held) c.insert("held");
  return c;
}

// A program in the middle of its life: a song of nine events far apart, and
// every value away from its limits, so that each command changes something.
void baseline(int dataCount = 10) {
  // Everything starts anew here, so the order of the clicks and keys tested does not matter. The
  // settings below must follow it, or it would undo them.
  freshProgram();
  std::vector<Ev> events;
  // dataCount is one more than the number of events: 10 gives events at 0, 1000, up to 8000, and 1
  // gives none. Even k strikes note 60, odd k releases it.
  for (int k = 0; k < dataCount - 1; ++k) events.push_back({1000u * k, k % 2 ? -60 : 60, 1});
  if (dataCount > 0) {
    setSong(events);
  } else {
    // A count of 0 is the mark of a recording in progress, not of an empty song, so it is set
    // directly and not through setSong.
    state.dataCount = 0;
  }
  state.octavePosition = -1;
  // Channels count from 1 and the arrays from 0, so channel 5 has its values at index 4 in the
  // lines below.
  state.currentChannel = 5;
  state.channel.patch[4] = 50;
  state.channel.volume[4] = 64;
  state.channel.modulation[4] = 64;
  state.channel.sustain[4] = 0;
  state.transposition = 3;
  state.playbackSpeed = 120;
  state.masterVolume = 50;
  // In the small songs the positions stand where the next refresh would
  // repair them.
  state.dataIndex = dataCount > 5 ? 4 : 3;
  // Follows from the data index, so that both name the same event: index 4 is the event at time
  // 4000.
  state.timeIndex = dataCount > 5 ? tenthsOf(songEvent(4).time) : 7;
  state.areaFrom = dataCount > 5 ? 2 : 0;
  state.areaTo = dataCount > 5 ? 5 : 0;
  // The gate HasEventsOnArea opens only with this at 1, so the buttons behind it depend on this
  // line.
  state.dataUse = 1;
  state.shiftUse = 0;
  // One channel off lets "select all" change the mask, and the ones left on let "deselect all"
  // change it too.
  state.channelMask[14] = 0;
  state.stepTicks = 18;
  std::strcpy(state.fileName, "song.mid");
  // Comes after dataCount is set, since the loop is placed from it.
  placeLoop(state.dataCount, 0);
  setKeyReference(0);
  sim::clearMidiLog();
}

// What one click must do: the state it changes and the outcome it returns. The code matters only
// when the kind is Key; a row that names no reference expects Keep.
struct Expect {
  Changes changes;
  ClickKind kind;
  uint8_t code;
  KeyReference reference = KeyReference::Keep;
};

// For commands that do all their work inside the click and hand the loop nothing further.
Expect just(Changes changes) { return {changes, ClickKind::None, 0}; }
// For regions that stand for a key: the click itself changes nothing and only returns the scan
// code for the loop to act on.
Expect keyGiven(uint8_t code) { return {{}, ClickKind::Key, code}; }

// Pairs a handler with its effect, so a handler used by several regions or loops needs only one
// row.
struct HandlerExpect {
  RegionHandler handler;
  Expect expect;
};

// Looked up by function address. Each instantiation such as inPlace<channelUp> is a function of
// its own and so has its own row. A silencing variant differs from the plain one by "midi" alone.
// A region with a new handler needs a row here, or expectFor reports a failure.
const HandlerExpect kHandlerExpects[] = {
    {atX<octaveSetFromStrip>, just({"octave"})},
    {click::exitButton, {{}, ClickKind::Exit, 0}},
    {atX<volumeSetFromBar>, just({"volume", "midi"})},
    {atX<modulationSetFromBar>, just({"modulation", "midi"})},
    {inPlace<sustainToggle>, just({"sustain", "midi"})},
    {inPlace<channelUp>, just({"channel"})},
    {inPlace<channelDown>, just({"channel"})},
    {inPlace<patchUp>, just({"patch", "midi"})},
    {inPlace<patchDown>, just({"patch", "midi"})},
    {atX<keyTranspositionSetFromSlider>, just({"keyTransposition"})},
    {inPlace<playbackSpeedUp>, just({"speed"})},
    {inPlace<playbackSpeedDown>, just({"speed"})},
    {inPlace<masterVolumeUp>, just({"master", "midi"})},
    {inPlace<masterVolumeDown>, just({"master", "midi"})},
    {inPlace<transpositionUp>, just({"transposition"})},
    {inPlace<transpositionDown>, just({"transposition"})},
    {click::transpositionUpSilencing, just({"transposition", "midi"})},
    {click::transpositionDownSilencing, just({"transposition", "midi"})},
    {keyOf<kScanF9>, keyGiven(kScanF9)},
    {keyOf<kScanF4>, keyGiven(kScanF4)},
    {keyOf<kScanF7>, keyGiven(kScanF7)},
    {keyOf<kScanF5>, keyGiven(kScanF5)},
    {keyOf<kScanF6>, keyGiven(kScanF6)},
    {keyOf<kScanEsc>, keyGiven(kScanEsc)},
    {keyOf<kScanF8>, keyGiven(kScanF8)},
    {keyOf<kScanF10>, keyGiven(kScanF10)},
    // The Enter that ended the entry becomes the loop's reference.
    {click::fileNameField, {{"fileName", "prompt"}, ClickKind::None, 0, KeyReference::Latest}},
    {atButtonAndX<dataIndexClick>, just({"position"})},
    {atButtonAndX<timeIndexClick>, just({"position"})},
    {atButtonAndX<areaToClick>, just({"area"})},
    {atButtonAndX<areaFromClick>, just({"area"})},
    {inPlace<dataUseToggle>, just({"dataUse"})},
    {inPlace<shiftUseToggle>, just({"shiftUse"})},
    {click::channelDigit, just({"mask"})},
    {inPlace<selectAllChannels>, just({"mask"})},
    {inPlace<deselectAllChannels>, just({"mask"})},
    {click::channelDigitSilencing, just({"mask", "midi"})},
    {click::deselectAllChannelsSilencing, just({"mask", "midi"})},
    // Asked, answered no: the loop takes a fresh reference from the latest
    // byte.
    {click::deleteButton, {{"prompt"}, ClickKind::None, 0, KeyReference::Latest}},
    {click::transposeButton, {{"prompt"}, ClickKind::None, 0, KeyReference::Latest}},
    {click::speedButton, {{"prompt"}, ClickKind::None, 0, KeyReference::Latest}},
    {click::shiftButton, {{"prompt"}, ClickKind::None, 0, KeyReference::Latest}},
    {click::stepRecordButton, {{"prompt"}, ClickKind::None, 0, KeyReference::Latest}},
    {inPlace<metronomeToggle>, just({"metronomeOn"})},
    {atX<metronomeTicksUp>, just({"metronomeTicks"})},
    {atX<metronomeTicksDown>, just({"metronomeTicks"})},
    {atButtonAndX<stepTicksClick>, just({"stepTicks"})},
    {click::pauseButton, {{}, ClickKind::Pause, 0}},
};

// The first row with the same function pointer wins. Without one, the failure is recorded but the
// test runs on with an empty expectation, so the remaining regions are still clicked.
Expect expectFor(RegionHandler handler) {
  for (const HandlerExpect& e : kHandlerExpects)
    if (e.handler == handler) return e.expect;
  ADD_FAILURE() << "a region command without its expectation";
  return {};
}

// All four edges belong to the region: with x1 = 10 and x2 = 20, both 10 and 20 hit and 21 misses.
// The first match is the only one as long as the regions of a table do not overlap, which a test
// below checks.
const Region* regionAt(RegionTable t, int x, int y) {
  for (int r = 0; r < t.count; ++r)
    if (x >= t.regions[r].x1 && x <= t.regions[r].x2 && y >= t.regions[r].y1 && y <= t.regions[r].y2)
      return &t.regions[r];
  return nullptr;
}

// One click at (x,y) with `button` on a fresh baseline; the prompts get "n"
// (the file name field "ab" and Enter), the exit gesture its right button.
void checkClick(LoopKind loop, int button, int x, int y, int dataCount, const char* where) {
  // Must come before the gate is worked out, which reads state.dataUse.
  baseline(dataCount);
  RegionTable table = regionTable(loop, button);
  const Region* hit = regionAt(table, x, y);
  // A dataCount of 10 opens all these gates. 1, the empty song, closes HasEvents and
  // HasEventsOnArea, and 0, recording, closes NotRecording as well.
  bool gateOpen = hit && (hit->gate == Gate::None || (hit->gate == Gate::NotRecording && dataCount > 0) ||
                          (hit->gate == Gate::HasEvents && dataCount > 1) ||
                          (hit->gate == Gate::HasEventsOnArea && dataCount > 1 && state.dataUse == 1));
  // A point outside the regions and one behind a closed gate expect the same: no change and no
  // outcome.
  Expect want = gateOpen ? expectFor(hit->handler) : Expect{{}, ClickKind::None, 0};
  // The name is typed only when the field will really be opened. Everywhere else a single "n"
  // waits, which declines a question or, if none comes, stays unread and so shows that none was
  // asked.
  if (gateOpen && hit->handler == click::fileNameField)
    sim::typeText(sim::now(), "ab\r");
  else
    sim::typeChar(sim::now(), 'n');
  sim::mouseMove(sim::now(), x, y);
  // The button goes down now, both are down one tick later and none after three. The second button
  // completes the exit gesture, and the release lets a command that waits for it finish.
  sim::mouseButtons(sim::now(), static_cast<uint16_t>(button));
  sim::mouseButtons(sim::now() + 1, 3);
  sim::mouseButtons(sim::now() + 3, 0);
  // Moves no time but lets what is scripted for this tick arrive, so that the typed character is
  // already waiting in the first snapshot.
  sim::advance(0);
  Snapshot before = take();
  ClickOutcome got = runClick(loop, button, x, y);
  Changes changes = diff(before, take());
  std::string label = std::string(where) + " at (" + std::to_string(x) + "," + std::to_string(y) + ") button " +
                      std::to_string(button) + " loop " + std::to_string(int(loop)) + " dataCount " +
                      std::to_string(dataCount);
  EXPECT_EQ(changes, want.changes) << label;
  EXPECT_EQ(int(got.kind), int(want.kind)) << label;
  // For other kinds the code has no meaning and is not compared.
  if (want.kind == ClickKind::Key) {
    EXPECT_EQ(got.code, want.code) << label;
  }
  EXPECT_EQ(int(got.reference), int(want.reference)) << label;
}

TEST(CommandMap, EveryRegionAtItsCornersAndJustOutside) {
  for (LoopKind loop : {LoopKind::Ready, LoopKind::Play, LoopKind::PlayRecord}) {
    for (int button : {kMouseLeft, kMouseRight}) {
      RegionTable table = regionTable(loop, button);
      // An empty table would leave the loops below without a single click, and the test would pass
      // having checked nothing.
      ASSERT_GT(table.count, 0);
      for (int r = 0; r < table.count; ++r) {
        const Region& g = table.regions[r];
        const int corners[4][2] = {{g.x1, g.y1}, {g.x2, g.y1}, {g.x1, g.y2}, {g.x2, g.y2}};
        // Each point lies one pixel beyond one side and level with a corner. It may fall into a
        // neighbouring region; checkClick then looks that region up and expects its command
        // instead of nothing.
        const int outside[4][2] = {{g.x1 - 1, g.y1}, {g.x2 + 1, g.y2}, {g.x1, g.y1 - 1}, {g.x2, g.y2 + 1}};
        for (auto& p : corners) checkClick(loop, button, p[0], p[1], 10, "corner");
        for (auto& p : outside) checkClick(loop, button, p[0], p[1], 10, "outside");
        // The counts 0 and 1 are states of the ready loop only, so the other two loops are clicked
        // with the full song alone.
        if (loop == LoopKind::Ready) {
          // The gates: recording (0) and the empty song (1).
          checkClick(loop, button, g.x1, g.y1, 0, "recording");
          checkClick(loop, button, g.x2, g.y2, 1, "empty song");
        }
      }
    }
  }
}

TEST(CommandMap, TheOtherButtonOfTheLoopDoesNothingWhereOnlyOneActs) {
  // Play+record: the right button acts only on the master volume.
  checkClick(LoopKind::PlayRecord, kMouseRight, 40, 207, 10, "stop, right");
  // The expectation again comes from the table of this loop and button: where it has no region, no
  // change and ClickKind::None.
  checkClick(LoopKind::PlayRecord, kMouseLeft, 540, 352, 10, "speed, left");
  checkClick(LoopKind::PlayRecord, kMouseLeft, 200, 346, 10, "volume bar");
  checkClick(LoopKind::Play, kMouseLeft, 480, 323, 10, "key transposition slider");
  checkClick(LoopKind::Play, kMouseLeft, 500, 245, 10, "metronome");
}

// The lookup stops at the first match, so with an overlap the order of the rows would decide which
// command a click gives.
TEST(CommandMap, RegionsOfOneLoopNeverOverlap) {
  for (LoopKind loop : {LoopKind::Ready, LoopKind::Play, LoopKind::PlayRecord})
    for (int button : {kMouseLeft, kMouseRight}) {
      RegionTable t = regionTable(loop, button);
      for (int a = 0; a < t.count; ++a)
        for (int b = a + 1; b < t.count; ++b) {
          const Region &p = t.regions[a], &q = t.regions[b];
          // Two rectangles are apart if one ends before the other begins, across or down. The
          // comparison is strict because the edges belong to the regions: x2 = 20 beside x1 = 20
          // shares a column, x1 = 21 does not.
          bool apart = p.x2 < q.x1 || q.x2 < p.x1 || p.y2 < q.y1 || q.y2 < p.y1;
          EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
}

// The ready loop's polling of the mouse, until the machine stops at `tick`.
void pollClickUntil(uint32_t tick) {
  // The stop must be set first: the loop below has no end of its own and is left only by the
  // exception thrown at that tick. The state stays as it was then, ready to be checked.
  sim::stopAt(tick);
  try {
    for (;;) pollClick(LoopKind::Ready);
  } catch (const sim::Stopped&) {
  }
}

TEST(CommandMap, HeldButtonActsOnceAndNeedsAReleaseFirst) {
  baseline();
  sim::mouseMove(0, 540, 352);
  // Pressed from 0 to 20 and again from 30 on. Disarmed, the loop ignores the first press; the
  // release at 20 arms it and the press at 30 acts.
  sim::mouseButtons(0, 1);
  sim::mouseButtons(20, 0);
  sim::mouseButtons(30, 1);
  sim::advance(0);
  setClickArmed(false);  // the press that started this loop
  pollClickUntil(40);
  // One step up from the baseline's 120. Acting on both presses, or repeating while the button is
  // held until 40, would give more.
  EXPECT_EQ(state.playbackSpeed, 130) << "only the press after the release acts";
  // Dragging does not follow the pointer: one change at the press position.
  baseline();
  setClickArmed(true);
  sim::mouseMove(sim::now(), 170, 346);
  sim::mouseButtons(sim::now(), 1);
  // The pointer moves with the button still down, so a loop that followed it would set the volume
  // again from x = 250.
  sim::mouseMove(sim::now() + 2, 250, 346);
  pollClickUntil(sim::now() + 10);
  // The value that belongs to x = 170, away from the baseline's 64, so the press itself is seen to
  // have acted.
  EXPECT_EQ(state.channel.volume[4], 10);
}

// --- Keys ------------------------------------------------------------------------

struct KeyExpect {
  // Holds for the state that setUpState leaves and for a question answered with "n"; from other
  // values the same command could change something else.
  Changes changes;
  Next next;
};

// Only Stop and Play depend on the state. The others are expected to do the same wherever the
// table offers them.
KeyExpect keyExpectFor(KeyCommand c, KeyState ks) {
  using K = KeyCommand;
  switch (c) {
    case K::None: return {{}, Next::Stay};
    // Ending a take settles the event count, which setUpState left at 0 or 3. Without a take,
    // stopping changes none of the values watched.
    case K::Stop: return {ks == KeyState::Record || ks == KeyState::PlayRecord ? Changes{"dataCount"} : Changes{}, Next::Ready};
    case K::StopHere: return {{"position"}, Next::Ready};
    case K::Play: return {ks == KeyState::Ready ? Changes{} : Changes{"dataCount"}, Next::Play};
    // The count falls to 0, the mark of recording, and the song replaced is kept as an undo step.
    // The next state is Ready because the ready loop also serves recording.
    case K::Record: return {{"dataCount", "undoCount"}, Next::Ready};
    case K::PlayRecord: return {{}, Next::PlayRecord};
    case K::Save: return {{"midi", "prompt"}, Next::Stay};  // All Notes Off, then the question
    case K::Load: return {{"midi", "prompt"}, Next::Stay};
    // setUpState has left a step to undo, so the question comes; the "n" leaves the song and the
    // undo count alone.
    case K::Undo: return {{"prompt"}, Next::Stay};
    case K::Redo: return {{}, Next::Stay};  // nothing undone: nothing to redo
    // Leaves no trace once it is over; the test scripts the key release that ends it.
    case K::Pause: return {{}, Next::Stay};
    case K::SustainToggle: return {{"sustain", "midi"}, Next::Stay};
    case K::OctaveDown:
    case K::OctaveUp: return {{"octave"}, Next::Stay};
    case K::OctaveMiddle: return {{}, Next::Stay};  // already -1: only redrawn
    case K::VolumeAddTen:
    case K::VolumeAddOne:
    case K::VolumeSubtractTen:
    case K::VolumeSubtractOne: return {{"volume", "midi"}, Next::Stay};
    case K::ChannelUp:
    case K::ChannelDown: return {{"channel"}, Next::Stay};
    case K::PatchUp:
    case K::PatchDown: return {{"patch", "midi"}, Next::Stay};
    case K::ModulationAddTen:
    case K::ModulationSubtractTen: return {{"modulation", "midi"}, Next::Stay};
    case K::KeyTranspositionDown:
    case K::KeyTranspositionUp: return {{"keyTransposition"}, Next::Stay};
    case K::Note: return {{"midi", "held"}, Next::Stay};
    case K::Release: return {{"midi", "held"}, Next::Stay};
    case K::ManualSplit: return {{}, Next::Stay};  // the manuals' channels and the message line alone
    case K::CountInToggle: return {{}, Next::Stay};  // the count-in's setting and the message line alone
    case K::Deroll:
    case K::Quantize: return {{"prompt"}, Next::Stay};
    case K::KeyLegends: return {{}, Next::Stay};  // the on-screen keys alone
    case K::Count: break;
  }
  return {};
}

void setUpState(KeyState ks) {
  baseline();
  // Something to undo: a step of five events, shorter than the song.
  const int16_t count = state.dataCount;
  // Lowered only while the step is recorded and restored right after, so the song goes on with its
  // full count. Without a step Undo would have nothing to ask about.
  state.dataCount = 5;
  recordUndoStep();
  state.dataCount = count;
  switch (ks) {
    case KeyState::Ready: placeLoop(state.dataCount, 0); break;
    case KeyState::Record:
      // Record has no flag of its own here: a count of 0 is what tells it from Ready, as both go
      // to the same handler.
      state.dataCount = 0;
      placeLoop(3, 0);
      break;
    case KeyState::Play: placeLoop(6, 0); break;
    case KeyState::PlayRecord:
      // Called while dataCount still covers the whole song; only afterwards is it cut to the 3
      // events of the take.
      keepTakeSource();
      placeLoop(3, 3);
      state.dataCount = 3;
      break;
  }
}

// Sends the code to the handler of the loop that serves the state. Ready and Record share one, so
// setUpState must have run before.
Next dispatch(KeyState ks, int code) {
  switch (ks) {
    case KeyState::Ready:
    case KeyState::Record: return readyKeyEvent(code);
    case KeyState::Play: return playKeyEvent(code);
    case KeyState::PlayRecord: return playRecordKeyEvent(code);
  }
  return Next::Stay;
}

TEST(CommandMap, EveryKeyInEveryState) {
  // In the order of the KeyState values, since the same number s picks the name, the state and the
  // column of the key table.
  const char* names[] = {"ready", "record", "play", "play+record"};
  for (int s = 0; s < kKeyStateCount; ++s) {
    KeyState ks = static_cast<KeyState>(s);
    for (int r = 0; r < kKeyTableSize; ++r) {
      const KeyRow& row = kKeyTable[r];
      KeyCommand command = row.command[s];
      // Gates of the ready state that the baseline song opens.
      EXPECT_EQ(keyCommandFor(row.code, ks), command);
      // Set up again for every key, because the one before may have changed the song, the settings
      // or the state.
      setUpState(ks);
      sim::typeChar(sim::now(), 'n');
      // The release has to be scripted beforehand: the pause runs inside dispatch, and nothing
      // could be added while it waits.
      if (command == KeyCommand::Pause) sim::scanByte(sim::now() + 5, kScanF10Release);
      sim::advance(0);
      Snapshot before = take();
      Next next = dispatch(ks, row.code);
      Changes changes = diff(before, take());
      // Taken out on both sides, so held keys are not judged for the table's rows. The note keys
      // below are.
      changes.erase("held");
      KeyExpect want = keyExpectFor(command, ks);
      want.changes.erase("held");
      EXPECT_EQ(changes, want.changes) << "key " << int(row.code) << " in " << names[s];
      EXPECT_EQ(int(next), int(want.next)) << "key " << int(row.code) << " in " << names[s];
    }
    // The note keys and their releases.
    setUpState(ks);
    Snapshot before = take();
    dispatch(ks, kW);
    Changes pressed = diff(before, take());
    // A second starting point, so that the release is compared with the state after the press and
    // not with the one before it.
    Snapshot middle = take();
    // A release is the key's code plus 128. It must follow the press without a new set-up, or no
    // held key would match it.
    dispatch(ks, kW + 128);
    Changes released = diff(middle, take());
    // While recording, a note may also be stored and change the count; that is not the question
    // here.
    for (Changes* c : {&pressed, &released}) c->erase("dataCount");
    // During play the note keys neither sound nor count as held, so the release finds nothing to
    // end either.
    Changes want = ks == KeyState::Play ? Changes{} : Changes{"midi", "held"};
    EXPECT_EQ(pressed, want) << names[s];
    EXPECT_EQ(released, want) << names[s];
  }
}

TEST(CommandMap, ReadyGatesOfTheTransportKeys) {
  // Empty song: F4 (save) needs an event; F10 needs something to undo.
  baseline(1);
  // Bait for a question that should not come: if either key asked one, the character would be read
  // and diff would report "prompt".
  sim::typeChar(sim::now(), 'n');
  sim::advance(0);
  Snapshot before = take();
  EXPECT_EQ(readyKeyEvent(kScanF4), Next::Stay);
  EXPECT_EQ(readyKeyEvent(kScanF10), Next::Stay);
  EXPECT_EQ(diff(before, take()), Changes{}) << "nothing asked, nothing sent";
  // Recording needs no events: F5 acts on the empty song too, and the count goes from 1 to 0.
  EXPECT_EQ(readyKeyEvent(kScanF5), Next::Ready);
  EXPECT_EQ(state.dataCount, 0);
  // A repeat of the last pressed key is ignored altogether.
  setUpState(KeyState::Ready);
  readyKeyEvent(kW);
  size_t midi = sim::midiLog().size();
  // No release lies between the two presses, as when a held key repeats, so the log must not grow.
  readyKeyEvent(kW);
  EXPECT_EQ(sim::midiLog().size(), midi);
}

TEST(CommandMap, PlayKeysF1AndInsDoNothingWhilePlayRecordTakesF1) {
  EXPECT_EQ(keyCommandFor(kScanF1, KeyState::Play), KeyCommand::None);
  EXPECT_EQ(keyCommandFor(82, KeyState::Play), KeyCommand::None);
  EXPECT_EQ(keyCommandFor(82, KeyState::PlayRecord), KeyCommand::None);
  EXPECT_EQ(keyCommandFor(kScanF1, KeyState::PlayRecord), KeyCommand::OctaveDown);
  // 224 is 96 + 128 and so reads as the release of code 96, which does nothing unless that key is
  // held.
  EXPECT_EQ(keyCommandFor(224, KeyState::Ready), KeyCommand::Release) << "the E0 prefix finds no held key";
  // 128 would be the release of code 0, which is no key, so the releases begin above it.
  EXPECT_EQ(keyCommandFor(128, KeyState::Ready), KeyCommand::None);
}

}  // namespace
