#include "control/command_map.h"

#include "core/program_state.h"
#include "editing/edits.h"
#include "editing/navigation.h"
#include "files/load_save.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "settings/channel_settings.h"
#include "settings/metronome.h"
#include "settings/performance_options.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"

namespace {
int16_t clickArmed;  // 1 once a poll has read the buttons up
}  // namespace

bool clickIsArmed() { return clickArmed != 0; }
void setClickArmed(bool armed) { clickArmed = armed ? 1 : 0; }

// [SECTION] Region tables
// Regions of one loop never overlap; each table is tested in its order.
namespace {

using C = RegionCommand;
using G = Gate;

const Region kReadyLeft[] = {
    {6, 399, 584, 408, C::OctaveSet, G::None},
    {0, 0, 63, 18, C::ExitGesture, G::None},
    {160, 343, 287, 350, C::VolumeSet, G::None},
    {160, 358, 287, 365, C::ModulationSet, G::None},
    {299, 373, 326, 380, C::SustainToggle, G::None},
    {120, 314, 214, 321, C::ChannelUp, G::None},
    {237, 314, 326, 321, C::PatchUp, G::None},
    {470, 320, 515, 327, C::KeyTranspositionSet, G::None},
    {530, 349, 562, 358, C::SpeedUp, G::None},
    {10, 79, 71, 94, C::KeyF9, G::None},            // "-load-"
    {86, 79, 147, 94, C::KeyF4, G::None},           // "-save-"
    {10, 63, 410, 72, C::FileName, G::NotRecording},
    {530, 364, 562, 373, C::MasterVolumeUp, G::None},
    {530, 334, 562, 343, C::TranspositionUp, G::None},
    {9, 134, 88, 149, C::KeyF7, G::None},           // "  play  "
    {9, 156, 88, 171, C::KeyF5, G::None},           // " record "
    {9, 178, 88, 193, C::KeyF6, G::None},           // " pl+rec "
    {9, 200, 88, 215, C::KeyEsc, G::None},          // "  stop  "
    {328, 255, 407, 270, C::KeyF10, G::None},       // "  undo  "
    {264, 137, 308, 146, C::DataIndexStep, G::HasEvents},
    {264, 152, 308, 161, C::TimeIndexStep, G::HasEvents},
    {264, 169, 308, 178, C::AreaToStep, G::HasEvents},
    {210, 169, 254, 178, C::AreaFromStep, G::HasEvents},
    {272, 184, 308, 193, C::DataUseToggle, G::None},
    {272, 224, 308, 233, C::ShiftUseToggle, G::None},
    {165, 204, 308, 213, C::ChannelDigit, G::None},
    {112, 204, 148, 213, C::SelectAllChannels, G::None},
    {328, 134, 407, 149, C::Delete, G::HasEvents},
    {328, 156, 407, 171, C::Transpose, G::HasEvents},
    {328, 178, 407, 193, C::Speed, G::HasEvents},
    {328, 200, 407, 215, C::Shift, G::HasEventsOnArea},
    {455, 240, 534, 270, C::MetronomeToggle, G::None},
    {500, 136, 560, 147, C::MetronomeTicksUp, G::None},
    {9, 255, 88, 270, C::StepRecord, G::NotRecording},
    {264, 243, 309, 254, C::StepTicksStep, G::None},
};

const Region kReadyRight[] = {
    {120, 314, 214, 321, C::ChannelDown, G::None},
    {237, 314, 326, 321, C::PatchDown, G::None},
    {530, 349, 562, 358, C::SpeedDown, G::None},
    {530, 364, 562, 373, C::MasterVolumeDown, G::None},
    {530, 334, 562, 343, C::TranspositionDown, G::None},
    {264, 137, 308, 146, C::DataIndexStep, G::None},
    {264, 152, 308, 161, C::TimeIndexStep, G::None},
    {264, 169, 308, 178, C::AreaToStep, G::HasEvents},
    {210, 169, 254, 178, C::AreaFromStep, G::HasEvents},
    {112, 204, 148, 213, C::DeselectAllChannels, G::None},
    {500, 136, 560, 147, C::MetronomeTicksDown, G::None},
    {264, 243, 309, 254, C::StepTicksStep, G::None},
};

const Region kPlayLeft[] = {
    {6, 399, 584, 408, C::OctaveSet, G::None},
    {0, 0, 63, 18, C::ExitGesture, G::None},
    {160, 343, 287, 350, C::VolumeSet, G::None},
    {160, 358, 287, 365, C::ModulationSet, G::None},
    {299, 373, 326, 380, C::SustainToggle, G::None},
    {120, 314, 214, 321, C::ChannelUp, G::None},
    {237, 314, 326, 321, C::PatchUp, G::None},
    {530, 349, 562, 358, C::SpeedUp, G::None},
    {530, 364, 562, 373, C::MasterVolumeUp, G::None},
    {530, 334, 562, 343, C::TranspositionUpSilencing, G::None},
    {9, 200, 88, 215, C::KeyEsc, G::None},          // "  stop  "
    {9, 222, 88, 237, C::Pause, G::None},           // " pause "
    {165, 204, 308, 213, C::ChannelDigitSilencing, G::None},
    {112, 204, 148, 213, C::SelectAllChannels, G::None},
};

const Region kPlayRight[] = {
    {120, 314, 214, 321, C::ChannelDown, G::None},
    {237, 314, 326, 321, C::PatchDown, G::None},
    {530, 349, 562, 358, C::SpeedDown, G::None},
    {530, 364, 562, 373, C::MasterVolumeDown, G::None},
    {530, 334, 562, 343, C::TranspositionDownSilencing, G::None},
    {9, 200, 88, 215, C::KeyF8, G::None},           // "  stop  "
    {112, 204, 148, 213, C::DeselectAllChannelsSilencing, G::None},
};

const Region kPlayRecordLeft[] = {
    {6, 399, 584, 408, C::OctaveSet, G::None},
    {0, 0, 63, 18, C::ExitGesture, G::None},
    {470, 320, 515, 327, C::KeyTranspositionSet, G::None},
    {530, 364, 562, 373, C::MasterVolumeUp, G::None},
    {9, 200, 88, 215, C::KeyEsc, G::None},          // "  stop  "
    {9, 222, 88, 237, C::Pause, G::None},           // " pause "
};

const Region kPlayRecordRight[] = {
    {530, 364, 562, 373, C::MasterVolumeDown, G::None},
};

template <int N>
constexpr RegionTable tableOf(const Region (&regions)[N]) {
  return {regions, N};
}

bool gateOpen(Gate gate) {
  switch (gate) {
    case Gate::None: return true;
    case Gate::NotRecording: return state.dataCount > 0;
    case Gate::HasEvents: return state.dataCount > 1;
    case Gate::HasEventsOnArea: return state.dataCount > 1 && state.dataUse == 1;
  }
  return false;
}

constexpr ClickOutcome kNothing{ClickKind::None, 0};

ClickOutcome key(uint8_t code) { return {ClickKind::Key, code}; }

// An edit asked its question: confirmed, the ready state is entered afresh;
// declined, the click ends here. Either way the keys typed into the prompt
// must not be replayed.
ClickOutcome afterEdit(int done) {
  return {done ? ClickKind::Ready : ClickKind::None, 0, KeyReference::Latest};
}

}  // namespace

RegionTable regionTable(LoopKind loop, int button) {
  bool left = button == kMouseLeft;
  switch (loop) {
    case LoopKind::Ready: return left ? tableOf(kReadyLeft) : tableOf(kReadyRight);
    case LoopKind::Play: return left ? tableOf(kPlayLeft) : tableOf(kPlayRight);
    case LoopKind::PlayRecord: return left ? tableOf(kPlayRecordLeft) : tableOf(kPlayRecordRight);
  }
  return {nullptr, 0};
}

// [SECTION] Click rule and region commands
bool exitGesture() {
  uint16_t buttons;
  do {
    buttons = mouseReadButtons();
  } while (buttons == kMouseLeft && !processQuitRequested());
  if (processQuitRequested()) return true;
  return mouseReadButtons() == (kMouseLeft | kMouseRight);
}

ClickOutcome pollClick(LoopKind loop) {
  uint16_t buttons = mouseReadButtons();
  if (buttons == 0) clickArmed = 1;
  if ((buttons != kMouseLeft && buttons != kMouseRight) || !clickArmed) return kNothing;
  int x = static_cast<int16_t>(mouseReadX());
  int y = static_cast<int16_t>(mouseReadY());
  clickArmed = 0;
  return runClick(loop, buttons, x, y);
}

ClickOutcome runClick(LoopKind loop, int button, int x, int y) {
  RegionTable table = regionTable(loop, button);
  for (int r = 0; r < table.count; ++r) {
    const Region& region = table.regions[r];
    if (!pointInRect(x, y, region.x1, region.y1, region.x2, region.y2)) continue;
    if (!gateOpen(region.gate)) continue;
    switch (region.command) {
      case C::OctaveSet: octaveSetFromStrip(x); break;
      case C::ExitGesture:
        if (exitGesture()) return {ClickKind::Exit, 0};
        break;
      case C::VolumeSet: volumeSetFromBar(x); break;
      case C::ModulationSet: modulationSetFromBar(x); break;
      case C::SustainToggle: sustainToggle(); break;
      case C::ChannelUp: channelUp(); break;
      case C::ChannelDown: channelDown(); break;
      case C::PatchUp: patchUp(); break;
      case C::PatchDown: patchDown(); break;
      case C::KeyTranspositionSet: keyTranspositionSetFromSlider(x); break;
      case C::SpeedUp: playbackSpeedUp(); break;
      case C::SpeedDown: playbackSpeedDown(); break;
      case C::MasterVolumeUp: masterVolumeUp(); break;
      case C::MasterVolumeDown: masterVolumeDown(); break;
      case C::TranspositionUp: transpositionUp(); break;
      case C::TranspositionDown: transpositionDown(); break;
      case C::TranspositionUpSilencing:
        transpositionUp();
        allNotesOff(kAllChannels);
        break;
      case C::TranspositionDownSilencing:
        transpositionDown();
        allNotesOff(kAllChannels);
        break;
      case C::KeyF9: return key(kScanF9);
      case C::KeyF4: return key(kScanF4);
      case C::KeyF7: return key(kScanF7);
      case C::KeyF5: return key(kScanF5);
      case C::KeyF6: return key(kScanF6);
      case C::KeyEsc: return key(kScanEsc);
      case C::KeyF8: return key(kScanF8);
      case C::KeyF10: return key(kScanF10);
      case C::FileName:
        editFileName();
        return {ClickKind::None, 0, KeyReference::Enter};
      case C::DataIndexStep: dataIndexClick(button, x); break;
      case C::TimeIndexStep: timeIndexClick(button, x); break;
      case C::AreaToStep: areaToClick(button, x); break;
      case C::AreaFromStep: areaFromClick(button, x); break;
      case C::DataUseToggle: dataUseToggle(); break;
      case C::ShiftUseToggle: shiftUseToggle(); break;
      case C::ChannelDigit: {
        int deselected = 0;
        channelDigitToggle(x, &deselected);
        break;
      }
      case C::ChannelDigitSilencing: {
        int deselected = 0;
        int index = channelDigitToggle(x, &deselected);
        if (deselected) {
          // allNotesOff takes the channel index 0..15.
          allNotesOff(index);
          unmarkAllKeys();
        }
        break;
      }
      case C::SelectAllChannels: selectAllChannels(); break;
      case C::DeselectAllChannels: deselectAllChannels(); break;
      case C::DeselectAllChannelsSilencing:
        deselectAllChannels();
        allNotesOff(kAllChannels);
        unmarkAllKeys();
        break;
      case C::Delete:
        return afterEdit(deleteEvents(state.dataUse, state.areaFrom, state.areaTo, state.channelMask));
      case C::Transpose: {
        int done = transposeEvents(state.dataUse, state.transposition, state.areaFrom, state.areaTo,
                                   state.channelMask);
        if (done) state.transposition = 0;
        return afterEdit(done);
      }
      case C::Speed: {
        int done = changeSpeed(state.dataUse, state.playbackSpeed, state.areaFrom, state.areaTo);
        if (done) state.playbackSpeed = 100;
        return afterEdit(done);
      }
      case C::Shift:
        return afterEdit(shiftArea(state.shiftUse, state.timeIndex, state.dataIndex, state.areaFrom,
                                   state.areaTo, state.channelMask));
      case C::MetronomeToggle: metronomeToggle(); break;
      case C::MetronomeTicksUp: metronomeTicksUp(x); break;
      case C::MetronomeTicksDown: metronomeTicksDown(x); break;
      case C::StepRecord: return afterEdit(stepRecord(state.dataIndex, state.stepTicks));
      case C::StepTicksStep: stepTicksClick(button, x); break;
      case C::Pause: return {ClickKind::Pause, 0};
    }
  }
  return kNothing;
}

// [SECTION] Key table
namespace {
using K = KeyCommand;
}  // namespace

//                         ready                      record                     play                 play+record
const KeyRow kKeyTable[] = {
    {1, {K::Stop, K::Stop, K::Stop, K::Stop}},                                                           // Esc
    {56, {K::SustainToggle, K::SustainToggle, K::SustainToggle, K::SustainToggle}},                      // Alt
    {59, {K::OctaveDown, K::OctaveDown, K::None, K::OctaveDown}},                                        // F1
    {60, {K::OctaveMiddle, K::OctaveMiddle, K::None, K::OctaveMiddle}},                                  // F2
    {61, {K::OctaveUp, K::OctaveUp, K::None, K::OctaveUp}},                                              // F3
    {62, {K::Save, K::None, K::None, K::None}},                                                          // F4
    {63, {K::Record, K::None, K::None, K::None}},                                                        // F5
    {64, {K::PlayRecord, K::None, K::None, K::None}},                                                    // F6
    {65, {K::Play, K::Play, K::None, K::Play}},                                                          // F7
    {66, {K::Stop, K::Stop, K::StopHere, K::Stop}},                                                      // F8
    {67, {K::Load, K::None, K::None, K::None}},                                                          // F9
    {68, {K::Undo, K::None, K::Pause, K::Pause}},                                                        // F10
    {71, {K::VolumeAddTen, K::VolumeAddTen, K::VolumeAddTen, K::VolumeAddTen}},                          // Home
    {72, {K::VolumeAddOne, K::VolumeAddOne, K::VolumeAddOne, K::VolumeAddOne}},                          // Up
    {73, {K::ChannelUp, K::ChannelUp, K::ChannelUp, K::ChannelUp}},                                      // PgUp
    {74, {K::PatchDown, K::PatchDown, K::PatchDown, K::PatchDown}},                                      // keypad -
    {75, {K::ModulationSubtractTen, K::ModulationSubtractTen, K::ModulationSubtractTen,
          K::ModulationSubtractTen}},                                                                    // Left
    {77, {K::ModulationAddTen, K::ModulationAddTen, K::ModulationAddTen, K::ModulationAddTen}},          // Right
    {78, {K::PatchUp, K::PatchUp, K::PatchUp, K::PatchUp}},                                              // keypad +
    {79, {K::VolumeSubtractTen, K::VolumeSubtractTen, K::VolumeSubtractTen, K::VolumeSubtractTen}},      // End
    {80, {K::VolumeSubtractOne, K::VolumeSubtractOne, K::VolumeSubtractOne, K::VolumeSubtractOne}},      // Down
    {81, {K::ChannelDown, K::ChannelDown, K::ChannelDown, K::ChannelDown}},                              // PgDn
    {82, {K::KeyTranspositionDown, K::KeyTranspositionDown, K::None, K::None}},                          // Ins
    {83, {K::KeyTranspositionUp, K::KeyTranspositionUp, K::None, K::None}},                              // Del
};
const int kKeyTableSize = sizeof kKeyTable / sizeof kKeyTable[0];
static_assert(sizeof kKeyTable / sizeof kKeyTable[0] == 24, "every command key has its row");

KeyCommand keyCommandFor(int code, KeyState keyState) {
  int column = static_cast<int>(keyState);
  for (const KeyRow& row : kKeyTable)
    if (row.code == code) return row.command[column];
  bool notes = keyState != KeyState::Play;
  if (code > 0 && code < 128) return notes ? K::Note : K::None;
  if (code > 128) return notes ? K::Release : K::None;
  return K::None;  // 0 and 128 are neither a press nor a release
}

bool runSettingKey(KeyCommand command) {
  switch (command) {
    case K::SustainToggle: sustainToggle(); return true;
    case K::OctaveDown: octaveDown(); return true;
    case K::OctaveMiddle: octaveMiddle(); return true;
    case K::OctaveUp: octaveUp(); return true;
    case K::VolumeAddTen: volumeAddTen(); return true;
    case K::VolumeAddOne: volumeAddOne(); return true;
    case K::ChannelUp: channelUp(); return true;
    case K::PatchDown: patchDown(); return true;
    case K::ModulationSubtractTen: modulationSubtractTen(); return true;
    case K::ModulationAddTen: modulationAddTen(); return true;
    case K::PatchUp: patchUp(); return true;
    case K::VolumeSubtractTen: volumeSubtractTen(); return true;
    case K::VolumeSubtractOne: volumeSubtractOne(); return true;
    case K::ChannelDown: channelDown(); return true;
    case K::KeyTranspositionDown: keyTranspositionDown(); return true;
    case K::KeyTranspositionUp: keyTranspositionUp(); return true;
    default: return false;
  }
}
