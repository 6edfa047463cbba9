/*
 * Turns mouse clicks and scan codes into commands for the three polling loops. Each poll reads the
 * buttons, and a fresh press walks the region table picked by loop and button, testing place and
 * gate before a handler runs. Handlers either act at once on the shared state or return an outcome
 * that the loop has to carry out, such as a scan code, a pause or the exit. Scan codes are looked
 * up by state in the key table, and the plain settings among the resulting commands are run here,
 * the rest being left to the caller. The armed flag is shared by the loops and lets one press act
 * once.
 */
#include "control/command_map.h"

#include "core/program_state.h"
#include "editing/edits.h"
#include "editing/navigation.h"
#include "files/load_save.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "sequencer/key_legends.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/manuals.h"
#include "sequencer/velocity.h"
#include "settings/channel_settings.h"
#include "settings/count_in_setting.h"
#include "settings/metronome.h"
#include "settings/performance_options.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"

namespace {
// Starts at 0, so a button already down at the first poll does nothing until it has been seen up.
int16_t clickArmed;  // 1 once a poll has read the buttons up
}  // namespace

bool clickIsArmed() { return clickArmed != 0; }
void setClickArmed(bool armed) { clickArmed = armed ? 1 : 0; }

// [SECTION] Rectangles
// Each clickable place of the screen, once; the tables below refer to them.
namespace {

constexpr Rect kOctaveStrip{6, 399, 584, 408};          // the bar above the keys
constexpr Rect kExitButton{0, 0, 63, 18};               // "-exit-"
constexpr Rect kVolumeBar{160, 343, 287, 350};          // "vol"
constexpr Rect kModulationBar{160, 358, 287, 365};      // "mod"
constexpr Rect kSustainSwitch{299, 373, 326, 380};      // sustain on/off
constexpr Rect kChannelField{120, 314, 214, 321};       // "channel:" and its number
constexpr Rect kPatchField{237, 314, 326, 321};         // "patch:" and its number
constexpr Rect kKeyTranspositionSlider{470, 320, 515, 327};
constexpr Rect kSpeedField{530, 349, 562, 358};         // playback speed value
constexpr Rect kMasterVolumeField{530, 364, 562, 373};  // master volume value
constexpr Rect kTranspositionField{530, 334, 562, 343}; // transposition value
constexpr Rect kLoadButton{10, 79, 71, 94};             // "-load-"
constexpr Rect kSaveButton{86, 79, 147, 94};            // "-save-"
constexpr Rect kFileNameField{10, 63, 410, 72};
constexpr Rect kPlayButton{9, 134, 88, 149};            // "  play  "
constexpr Rect kRecordButton{9, 156, 88, 171};          // " record "
constexpr Rect kPlayRecordButton{9, 178, 88, 193};      // " pl+rec "
constexpr Rect kStopButton{9, 200, 88, 215};            // "  stop  "
constexpr Rect kPauseButton{9, 222, 88, 237};           // " pause "
constexpr Rect kStepRecordButton{9, 255, 88, 270};      // "step-rec"
constexpr Rect kUndoButton{328, 255, 407, 270};         // "  undo  "
constexpr Rect kDataIndexField{264, 137, 308, 146};     // data index digits
constexpr Rect kTimeIndexField{264, 152, 308, 161};     // time index digits
constexpr Rect kAreaFromField{210, 169, 254, 178};      // d-area, left number
constexpr Rect kAreaToField{264, 169, 308, 178};        // d-area, right number
constexpr Rect kDataUseSwitch{272, 184, 308, 193};      // "all"/"area"
constexpr Rect kChannelDigits{165, 204, 308, 213};      // "123456789D123456"
constexpr Rect kAllChannelsButton{112, 204, 148, 213};  // "chan"
constexpr Rect kShiftUseSwitch{272, 224, 308, 233};     // "data"/"time"
constexpr Rect kStepTicksField{264, 243, 309, 254};     // step record ticks
constexpr Rect kDeleteButton{328, 134, 407, 149};       // " delete "
constexpr Rect kTransposeButton{328, 156, 407, 171};    // "transpos"
constexpr Rect kSpeedButton{328, 178, 407, 193};        // " speed "
constexpr Rect kShiftButton{328, 200, 407, 215};        // " shift "
// One rectangle spans both the state text and the toggle label, so a hit on either switches the
// metronome.
constexpr Rect kMetronomeSwitch{455, 240, 534, 270};    // metronome on/off and " toggle "
constexpr Rect kMetronomeTicksField{500, 136, 560, 147};

}  // namespace

// [SECTION] Region commands
namespace {

// Kind None together with the default reference Keep is the pair that lets runClick go on to the
// next region.
constexpr ClickOutcome kNothing{ClickKind::None, 0};

// An edit asked its question: confirmed, the ready state is entered afresh;
// declined, the click ends here. Either way the keys typed into the prompt
// must not be replayed.
ClickOutcome afterEdit(int done) {
  // Both branches carry Latest, so a declined edit also ends the click in runClick, although its
  // kind is None.
  return {done ? ClickKind::Ready : ClickKind::None, 0, KeyReference::Latest};
}

}  // namespace

namespace click {

// Blocks while the left button alone is held. A gesture that fails counts as a click without
// effect, and the walk over the regions goes on.
ClickOutcome exitButton(int, int) { return exitGesture() ? ClickOutcome{ClickKind::Exit, 0} : kNothing; }

// Used by the play table in place of the plain transpositionUp of the ready table, because notes
// may be sounding when the value changes.
ClickOutcome transpositionUpSilencing(int, int) {
  transpositionUp();
  allNotesOff(kAllChannels);
  return kNothing;
}

ClickOutcome transpositionDownSilencing(int, int) {
  transpositionDown();
  allNotesOff(kAllChannels);
  return kNothing;
}

// Returns kind None but reference Latest, which is enough to stop the walk and make the loop take
// a fresh key reference.
ClickOutcome fileNameField(int, int) {
  editFileName();
  // The keys typed into the field, the Enter that ended it among them, must
  // not play.
  return {ClickKind::None, 0, KeyReference::Latest};
}

// The x position picks the digit. channelDigitToggle needs somewhere to report a deselection, but
// this table's version has no use for the answer.
ClickOutcome channelDigit(int, int x) {
  int deselected = 0;
  channelDigitToggle(x, &deselected);
  return kNothing;
}

// The flag starts at 0 and is tested after the toggle, so selecting a channel silences nothing;
// only a deselection does.
ClickOutcome channelDigitSilencing(int, int x) {
  int deselected = 0;
  int index = channelDigitToggle(x, &deselected);
  if (deselected) {
    // allNotesOff takes the channel index 0..15.
    allNotesOff(index);
    // The call takes no channel, so the marks cannot be cleared for the deselected channel alone.
    unmarkAllKeys();
  }
  return kNothing;
}

// The play table's form of the right click on "chan". It silences with kAllChannels rather than by
// the mask, which the first call has just changed.
ClickOutcome deselectAllChannelsSilencing(int, int) {
  deselectAllChannels();
  allNotesOff(kAllChannels);
  unmarkAllKeys();
  return kNothing;
}

// The gate in the table has already made sure that there is more than one entry in the data; the
// handler itself does not check.
ClickOutcome deleteButton(int, int) {
  return afterEdit(deleteEvents(state.dataUse, state.areaFrom, state.areaTo, state.channelMask));
}

// A confirmed edit has used up the transposition, so the setting goes back to 0. With a setting of
// 2, leaving it there would make a second confirmed click ask for the same shift again. A declined
// edit keeps the 2 for another try.
ClickOutcome transposeButton(int, int) {
  int done = transposeEvents(state.dataUse, state.transposition, state.areaFrom, state.areaTo, state.channelMask);
  if (done) state.transposition = 0;
  return afterEdit(done);
}

// Works like the transposition, with 100 as the value to return to: a confirmed change at 120
// leaves the setting at 100, a declined one leaves it at 120. No channel mask is passed, unlike in
// the other edits.
ClickOutcome speedButton(int, int) {
  int done = changeSpeed(state.dataUse, state.playbackSpeed, state.areaFrom, state.areaTo);
  if (done) state.playbackSpeed = 100;
  return afterEdit(done);
}

// dataUse is not passed on: the region's gate opens only while it is 1, so the handler always
// works on the area. Calling it from elsewhere needs the same check.
ClickOutcome shiftButton(int, int) {
  return afterEdit(shiftArea(state.shiftUse, state.timeIndex, state.dataIndex, state.areaFrom, state.areaTo,
                             state.channelMask));
}

// The result of stepRecord is treated like that of an edit, so a nonzero return enters the ready
// state afresh.
ClickOutcome stepRecordButton(int, int) { return afterEdit(stepRecord(state.dataIndex, state.stepTicks)); }
// Only reports the pause. The kind is not None, so the click ends here and the loop does the
// holding.
ClickOutcome pauseButton(int, int) { return {ClickKind::Pause, 0}; }

}  // namespace click

// [SECTION] Region tables
// Regions of one loop never overlap; each table is tested in its order.
namespace {

using G = Gate;

// Left button in the ready loop, which also serves the record state. The load, save, undo and
// transport buttons hand on a scan code, so the key table decides whether they act: F9 from
// "-load-" means Load in the ready state and None while recording. Rows that act directly have
// only their gate to hold them back.
const Region kReadyLeft[] = {
    {kOctaveStrip, atX<octaveSetFromStrip>, G::None},
    {kExitButton, click::exitButton, G::None},
    {kVolumeBar, atX<volumeSetFromBar>, G::None},
    {kModulationBar, atX<modulationSetFromBar>, G::None},
    {kSustainSwitch, inPlace<sustainToggle>, G::None},
    {kChannelField, inPlace<channelUp>, G::None},
    {kPatchField, inPlace<patchUp>, G::None},
    {kKeyTranspositionSlider, atX<keyTranspositionSetFromSlider>, G::None},
    {kSpeedField, inPlace<playbackSpeedUp>, G::None},
    {kLoadButton, keyOf<kScanF9>, G::None},
    {kSaveButton, keyOf<kScanF4>, G::None},
    {kFileNameField, click::fileNameField, G::NotRecording},
    {kMasterVolumeField, inPlace<masterVolumeUp>, G::None},
    {kTranspositionField, inPlace<transpositionUp>, G::None},
    {kPlayButton, keyOf<kScanF7>, G::None},
    {kRecordButton, keyOf<kScanF5>, G::None},
    {kPlayRecordButton, keyOf<kScanF6>, G::None},
    {kStopButton, keyOf<kScanEsc>, G::None},
    {kUndoButton, keyOf<kScanF10>, G::None},
    {kDataIndexField, atButtonAndX<dataIndexClick>, G::HasEvents},
    {kTimeIndexField, atButtonAndX<timeIndexClick>, G::HasEvents},
    {kAreaToField, atButtonAndX<areaToClick>, G::HasEvents},
    {kAreaFromField, atButtonAndX<areaFromClick>, G::HasEvents},
    {kDataUseSwitch, inPlace<dataUseToggle>, G::None},
    {kShiftUseSwitch, inPlace<shiftUseToggle>, G::None},
    {kChannelDigits, click::channelDigit, G::None},
    {kAllChannelsButton, inPlace<selectAllChannels>, G::None},
    {kDeleteButton, click::deleteButton, G::HasEvents},
    {kTransposeButton, click::transposeButton, G::HasEvents},
    {kSpeedButton, click::speedButton, G::HasEvents},
    {kShiftButton, click::shiftButton, G::HasEventsOnArea},
    {kMetronomeSwitch, inPlace<metronomeToggle>, G::None},
    {kMetronomeTicksField, atX<metronomeTicksUp>, G::None},
    {kStepRecordButton, click::stepRecordButton, G::NotRecording},
    {kStepTicksField, atButtonAndX<stepTicksClick>, G::None},
};

// The right button mostly steps down what the left steps up. Rows through atButtonAndX name the
// same function in both tables, since it is told which button was used. The transport and edit
// buttons have no row here, so a right click on them does nothing.
const Region kReadyRight[] = {
    {kChannelField, inPlace<channelDown>, G::None},
    {kPatchField, inPlace<patchDown>, G::None},
    {kSpeedField, inPlace<playbackSpeedDown>, G::None},
    {kMasterVolumeField, inPlace<masterVolumeDown>, G::None},
    {kTranspositionField, inPlace<transpositionDown>, G::None},
    {kDataIndexField, atButtonAndX<dataIndexClick>, G::None},
    {kTimeIndexField, atButtonAndX<timeIndexClick>, G::None},
    {kAreaToField, atButtonAndX<areaToClick>, G::HasEvents},
    {kAreaFromField, atButtonAndX<areaFromClick>, G::HasEvents},
    {kAllChannelsButton, inPlace<deselectAllChannels>, G::None},
    {kMetronomeTicksField, atX<metronomeTicksDown>, G::None},
    {kStepTicksField, atButtonAndX<stepTicksClick>, G::None},
};

// Has no rows for the edits, the index and area fields, the file name or load and save, so none of
// these can be clicked during playback. Transposition and channel digits use the silencing
// handlers. A row copied from the ready table may need such a variant too.
const Region kPlayLeft[] = {
    {kOctaveStrip, atX<octaveSetFromStrip>, G::None},
    {kExitButton, click::exitButton, G::None},
    {kVolumeBar, atX<volumeSetFromBar>, G::None},
    {kModulationBar, atX<modulationSetFromBar>, G::None},
    {kSustainSwitch, inPlace<sustainToggle>, G::None},
    {kChannelField, inPlace<channelUp>, G::None},
    {kPatchField, inPlace<patchUp>, G::None},
    {kSpeedField, inPlace<playbackSpeedUp>, G::None},
    {kMasterVolumeField, inPlace<masterVolumeUp>, G::None},
    {kTranspositionField, click::transpositionUpSilencing, G::None},
    {kStopButton, keyOf<kScanEsc>, G::None},
    {kPauseButton, click::pauseButton, G::None},
    {kChannelDigits, click::channelDigitSilencing, G::None},
    {kAllChannelsButton, inPlace<selectAllChannels>, G::None},
};

// Stop differs by button: the left one sends Esc, which the key table reads as Stop, while this
// one sends F8, which in the play state means StopHere and moves the data index.
const Region kPlayRight[] = {
    {kChannelField, inPlace<channelDown>, G::None},
    {kPatchField, inPlace<patchDown>, G::None},
    {kSpeedField, inPlace<playbackSpeedDown>, G::None},
    {kMasterVolumeField, inPlace<masterVolumeDown>, G::None},
    {kTranspositionField, click::transpositionDownSilencing, G::None},
    {kStopButton, keyOf<kScanF8>, G::None},
    {kAllChannelsButton, click::deselectAllChannelsSilencing, G::None},
};

// The count-in polls with this table as well, also before a plain recording, so a row added here
// becomes clickable there too.
const Region kPlayRecordLeft[] = {
    {kOctaveStrip, atX<octaveSetFromStrip>, G::None},
    {kExitButton, click::exitButton, G::None},
    {kKeyTranspositionSlider, atX<keyTranspositionSetFromSlider>, G::None},
    {kMasterVolumeField, inPlace<masterVolumeUp>, G::None},
    {kStopButton, keyOf<kScanEsc>, G::None},
    {kPauseButton, click::pauseButton, G::None},
};

const Region kPlayRecordRight[] = {
    {kMasterVolumeField, inPlace<masterVolumeDown>, G::None},
};

// N is deduced from the array itself, so adding or removing a row needs no count to be kept in
// step.
template <int N>
constexpr RegionTable tableOf(const Region (&regions)[N]) {
  return {regions, N};
}

// With a dataCount of 0 only None is open, with 1 NotRecording opens too, and from 2 on HasEvents
// does. HasEventsOnArea also needs dataUse to be 1.
bool gateOpen(Gate gate) {
  switch (gate) {
    case Gate::None: return true;
    case Gate::NotRecording: return state.dataCount > 0;
    case Gate::HasEvents: return state.dataCount > 1;
    case Gate::HasEventsOnArea: return state.dataCount > 1 && state.dataUse == 1;
  }
  // Reached only by a value that is none of the enumerators; such a region stays shut.
  return false;
}

}  // namespace

RegionTable regionTable(LoopKind loop, int button) {
  // Whatever is not the left button gets the right button's table, so callers must pass a single
  // button and not a combination.
  bool left = button == kMouseLeft;
  switch (loop) {
    case LoopKind::Ready: return left ? tableOf(kReadyLeft) : tableOf(kReadyRight);
    case LoopKind::Play: return left ? tableOf(kPlayLeft) : tableOf(kPlayRight);
    case LoopKind::PlayRecord: return left ? tableOf(kPlayRecordLeft) : tableOf(kPlayRecordRight);
  }
  // A count of 0 keeps runClick from ever reading the null pointer.
  return {nullptr, 0};
}

// [SECTION] Click rule
bool exitGesture() {
  // The loop that called waits here: nothing else of it runs until the left button is let go, the
  // right one joins, or the program is asked to quit.
  uint16_t buttons;
  do {
    buttons = mouseReadButtons();
  } while (buttons == kMouseLeft && !processQuitRequested());
  // A quit request counts as the completed gesture, so the caller takes the same way out for both.
  if (processQuitRequested()) return true;
  // The buttons are read again rather than taken from the loop above, so both must still be down
  // at this second look.
  if (mouseReadButtons() == (kMouseLeft | kMouseRight)) return true;
  // The keys were not read while the button was held: the loop goes on with
  // the last byte alone, as after the pause.
  keyboardReadLatest();
  return false;
}

// Has to be called on every pass of a loop, because only a poll that finds the buttons up can arm
// the next click.
ClickOutcome pollClick(LoopKind loop) {
  uint16_t buttons = mouseReadButtons();
  // The wheel sets the typing keys' velocity in every loop.
  turnLiveVelocity(mouseReadWheel());
  // Both buttons must be up. Adding the right button to a held left one, or letting go of one of
  // two, does not arm.
  if (buttons == 0) clickArmed = 1;
  // Both buttons together are no click, and they leave the flag as it was.
  if ((buttons != kMouseLeft && buttons != kMouseRight) || !clickArmed) return kNothing;
  // The low 16 bits are taken as signed, so 0xFFFF becomes -1 and lies left of every region.
  int x = static_cast<int16_t>(mouseReadX());
  int y = static_cast<int16_t>(mouseReadY());
  // Cleared before the handlers run, since a prompt or the exit gesture can take long and the same
  // press may still be held when it returns.
  clickArmed = 0;
  return runClick(loop, buttons, x, y);
}

// Every region at the point acts, in table order, until one ends the click
// (a key handed on, a prompt, the exit, a pause).
ClickOutcome runClick(LoopKind loop, int button, int x, int y) {
  // The table is chosen once, so a handler cannot change which regions the rest of this click is
  // tested against.
  RegionTable table = regionTable(loop, button);
  for (int r = 0; r < table.count; ++r) {
    const Region& region = table.regions[r];
    if (!pointInRect(x, y, region.x1, region.y1, region.x2, region.y2)) continue;
    // The gate is read when its region's turn comes, and a shut one is passed over without ending
    // the click.
    if (!gateOpen(region.gate)) continue;
    ClickOutcome outcome = region.handler(button, x);
    // Either sign ends the walk. A declined delete returns None with Latest; if only the kind were
    // tested, that request would be lost to the plain result below.
    if (outcome.kind != ClickKind::None || outcome.reference != KeyReference::Keep) return outcome;
  }
  return kNothing;
}

// [SECTION] Key table
namespace {
using K = KeyCommand;
}  // namespace

//                         ready                      record                     play                 play+record
constexpr KeyRow kKeyTable[] = {
    {1, {K::Stop, K::Stop, K::Stop, K::Stop}},                                                           // Esc
    {55, {K::Quantize, K::None, K::None, K::None}},                                                      // keypad *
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
    {70, {K::CountInToggle, K::CountInToggle, K::None, K::None}},                                        // ScrollLock
    {71, {K::VolumeAddTen, K::VolumeAddTen, K::VolumeAddTen, K::VolumeAddTen}},                          // Home
    {72, {K::VolumeAddOne, K::VolumeAddOne, K::VolumeAddOne, K::VolumeAddOne}},                          // Up
    {73, {K::ChannelUp, K::ChannelUp, K::ChannelUp, K::ChannelUp}},                                      // PgUp
    {74, {K::PatchDown, K::PatchDown, K::PatchDown, K::PatchDown}},                                      // keypad -
    {75, {K::ModulationSubtractTen, K::ModulationSubtractTen, K::ModulationSubtractTen,
          K::ModulationSubtractTen}},                                                                    // Left
    {76, {K::Deroll, K::None, K::None, K::None}},                                                        // keypad 5
    {77, {K::ModulationAddTen, K::ModulationAddTen, K::ModulationAddTen, K::ModulationAddTen}},          // Right
    {78, {K::PatchUp, K::PatchUp, K::PatchUp, K::PatchUp}},                                              // keypad +
    {79, {K::VolumeSubtractTen, K::VolumeSubtractTen, K::VolumeSubtractTen, K::VolumeSubtractTen}},      // End
    {80, {K::VolumeSubtractOne, K::VolumeSubtractOne, K::VolumeSubtractOne, K::VolumeSubtractOne}},      // Down
    {81, {K::ChannelDown, K::ChannelDown, K::ChannelDown, K::ChannelDown}},                              // PgDn
    {82, {K::KeyTranspositionDown, K::KeyTranspositionDown, K::None, K::None}},                          // Ins
    {83, {K::KeyTranspositionUp, K::KeyTranspositionUp, K::None, K::None}},                              // Del
    {87, {K::ManualSplit, K::ManualSplit, K::ManualSplit, K::ManualSplit}},                              // F11
    {88, {K::Redo, K::None, K::None, K::None}},                                                          // F12
    {93, {K::KeyLegends, K::KeyLegends, K::KeyLegends, K::KeyLegends}},                                  // Menu
};
// The header declares the table without a size, so its users elsewhere cannot apply sizeof and
// need this count.
const int kKeyTableSize = sizeof kKeyTable / sizeof kKeyTable[0];

namespace {

// keyCommandFor stops at the first row with a matching code, so a second row for it would never be
// read. Comparing addresses keeps a row from being matched with itself.
constexpr bool eachCodeHasOneRow() {
  for (const KeyRow& a : kKeyTable)
    for (const KeyRow& b : kKeyTable)
      if (&a != &b && a.code == b.code) return false;
  return true;
}

// Note and Release come from the codes outside the table, None from nowhere.
constexpr bool everyCommandHasAKey() {
  // Runs over the numeric values below Count, so Count has to stay the last enumerator for a new
  // command to be checked.
  for (int c = 0; c < static_cast<int>(K::Count); ++c) {
    K command = static_cast<K>(c);
    if (command == K::None || command == K::Note || command == K::Release) continue;
    bool found = false;
    // A command passes if it stands in any column of any row; one reachable in a single state is
    // enough.
    for (const KeyRow& row : kKeyTable)
      for (K k : row.command) found = found || k == command;
    if (!found) return false;
  }
  return true;
}

// Both checks run while compiling, so a bad edit of the table stops the build.
static_assert(eachCodeHasOneRow(), "a scan code has two rows in the key table");
static_assert(everyCommandHasAKey(), "a key command has no key in the key table");

}  // namespace

KeyCommand keyCommandFor(int code, KeyState keyState) {
  // The enumerators of KeyState serve as column numbers, so their order and that of the columns
  // must change together.
  int column = static_cast<int>(keyState);
  // The table comes before the note rule, so a code with a row never becomes a note, even where
  // its column says None: F4 (62) while recording gives None.
  for (const KeyRow& row : kKeyTable)
    if (row.code == code) return row.command[column];
  // In plain playback the typing keys make no notes. Otherwise code 16 gives Note and its release,
  // 144, gives Release; in play both give None. The rows hold press codes only, so letting go of
  // F4 (190) comes out as Release too.
  bool notes = keyState != KeyState::Play;
  if (code > 0 && code < 128) return notes ? K::Note : K::None;
  if (code > 128) return notes ? K::Release : K::None;
  return K::None;  // 0 and 128 are neither a press nor a release
}

// True tells the loop that the key is dealt with. The state is not looked at here: F1 during
// playback has already become None in keyCommandFor.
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
    case K::ManualSplit: toggleManualSplit(); return true;
    case K::CountInToggle: countInToggle(); return true;
    case K::KeyLegends: toggleKeyLegends(); return true;
    // Covers None, the notes, the transport and the commands that ask first. A new setting without
    // a case also ends here, and the compile-time checks do not notice it.
    default: return false;
  }
}
