// The command map: every mouse region and key of the three transport loops
// with its command and gate, the click rule shared by the loops, the exit
// gesture, and the transport buttons turned into key codes.
#pragma once

#include <cstdint>

// The three polling loops; the ready loop serves the ready and record states.
enum class LoopKind : uint8_t { Ready, Play, PlayRecord };

enum class Gate : uint8_t {
  None,
  NotRecording,     // dataCount > 0
  HasEvents,        // dataCount > 1
  HasEventsOnArea,  // dataCount > 1 and dataUse = 1
};

// What a click asks of the running loop.
enum class ClickKind : uint8_t {
  None,   // nothing, or a command that was carried out in place
  Key,    // hand `code` to the loop's key dispatch as a new key event
  Ready,  // a confirmed edit or step recording: enter the ready state
  Exit,   // the exit gesture: run the shutdown
  Pause,  // hold playback while a button is held
};

// What a click's command asks of the loop's key reference.
enum class KeyReference : uint8_t {
  Keep,    // nothing was typed: the loop goes on with its reference
  Latest,  // a prompt took typed keys: a fresh reference from the latest byte
};

struct ClickOutcome {
  ClickKind kind;
  uint8_t code;
  KeyReference reference = KeyReference::Keep;
};

struct Rect {
  int16_t x1, y1, x2, y2;  // both corners included
};

// A region's command, given the button that clicked and the pointer's x (the
// bars, the strip and the digit fields act on where they are hit).
using RegionHandler = ClickOutcome (*)(int button, int x);

struct Region : Rect {
  RegionHandler handler;
  Gate gate;
};

struct RegionTable {
  const Region* regions;
  int count;
};

// The region table of a loop for the left (kMouseLeft) or right button.
RegionTable regionTable(LoopKind loop, int button);

// Region commands. Most rows point straight at a settings or navigation
// function, carried out in place: the click goes on to the next region.
template <void (*Command)()>
ClickOutcome inPlace(int, int) {
  Command();
  return {ClickKind::None, 0};
}
// ... a function that acts on where its region is hit;
template <void (*Command)(int x)>
ClickOutcome atX(int, int x) {
  Command(x);
  return {ClickKind::None, 0};
}
// ... on which button hit it, and where.
template <void (*Command)(int button, int x)>
ClickOutcome atButtonAndX(int button, int x) {
  Command(button, x);
  return {ClickKind::None, 0};
}
// The transport buttons do not act themselves: they hand on their key's
// scan code as a new key event.
template <uint8_t Code>
ClickOutcome keyOf(int, int) {
  return {ClickKind::Key, Code};
}

// The commands that are more than one call.
namespace click {
ClickOutcome exitButton(int button, int x);
// Play: the transposition changes, then All Notes Off on every channel.
ClickOutcome transpositionUpSilencing(int button, int x);
ClickOutcome transpositionDownSilencing(int button, int x);
ClickOutcome fileNameField(int button, int x);
ClickOutcome channelDigit(int button, int x);
// Play: a deselected channel falls silent.
ClickOutcome channelDigitSilencing(int button, int x);
ClickOutcome deselectAllChannelsSilencing(int button, int x);
// The edits and step recording ask first; confirmed, the ready state is
// entered afresh.
ClickOutcome deleteButton(int button, int x);
ClickOutcome transposeButton(int button, int x);
ClickOutcome speedButton(int button, int x);
ClickOutcome shiftButton(int button, int x);
ClickOutcome stepRecordButton(int button, int x);
ClickOutcome pauseButton(int button, int x);
}  // namespace click

// Armed once a poll has read the buttons up; a click needs it. Shared by the
// loops, so the press that started a loop cannot act again in the new one.
bool clickIsArmed();
void setClickArmed(bool armed);

// The click rule: reads the buttons once and, on a fresh press of the left
// or the right button alone, tests the loop's regions at the pointer.
ClickOutcome pollClick(LoopKind loop);
// The regions of one click, in table order.
ClickOutcome runClick(LoopKind loop, int button, int x, int y);
// After a left press on "-exit-": true when the right button joins while
// the left is still down.
bool exitGesture();

// Key table: what each scan code does in each state.
enum class KeyState : uint8_t { Ready, Record, Play, PlayRecord };
constexpr int kKeyStateCount = 4;

enum class KeyCommand : uint8_t {
  None,
  Note,          // note keys: press and record
  Release,       // release codes: end a held note
  Stop,          // Esc, and F8 outside play
  StopHere,      // F8 in play: stop and move the data index
  Play,          // F7: end a recording or play+record first
  Record,
  PlayRecord,
  Save,
  Load,
  Undo,
  Redo,          // F12: takes back the last undo
  Pause,         // F10 in play and play+record
  SustainToggle,
  OctaveDown,
  OctaveMiddle,
  OctaveUp,
  VolumeAddTen,
  VolumeAddOne,
  ChannelUp,
  PatchDown,
  ModulationSubtractTen,
  ModulationAddTen,
  PatchUp,
  VolumeSubtractTen,
  VolumeSubtractOne,
  ChannelDown,
  KeyTranspositionDown,
  KeyTranspositionUp,
  ManualSplit,   // F11: the manuals on two channels, or joined again
  CountInToggle, // ScrollLock: the count-in off, or on with the set-up's clicks
  Deroll,        // keypad 5: a chord's presses moved together (asks first)
  Quantize,      // keypad *: every press to the step grid (asks first)
  KeyLegends,    // Menu: the typing keys' legends on the on-screen keys, or none
  Count,  // not a command: how many there are, for the key table's check
};

struct KeyRow {
  uint8_t code;
  KeyCommand command[kKeyStateCount];  // ready, record, play, play+record
};

extern const KeyRow kKeyTable[];
extern const int kKeyTableSize;

KeyCommand keyCommandFor(int code, KeyState keyState);
// Carries out a settings command of the key table; false for any other.
bool runSettingKey(KeyCommand command);
