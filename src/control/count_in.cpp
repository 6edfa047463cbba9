/*
 * Sounds the clicks before a take while already playing and storing what the player does. Time
 * runs on the tick counter, negative until the take is due at 0. Each pass serves waiting note
 * input first, then the mouse, then the typing keys, and every event stored moves the write index
 * on. The metronome switch is borrowed for the clicks and put back however the count-in ends.
 */
#include "control/count_in.h"

#include "control/command_map.h"
#include "core/program_state.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/midi_input.h"
#include "settings/channel_settings.h"
#include "settings/count_in_setting.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

namespace {

// The clicks sound from the next tick on, one every metronomeTicks; the
// tick counter reads 0 where the click after the last would sound.
void startClicks(int clicks) {
  const int64_t pace = state.metronomeTicks.load();
  const int64_t now = static_cast<int64_t>(timerInterruptCount());
  // With a pace of 48, 4 clicks and now at 1000, this counter reads 47 and is full at tick 1001.
  // The clicks fall on 1001, 1049, 1097 and 1145, and the take begins at 1193.
  state.metronomeCount.zeroAt.store(now - (pace - 1));
  state.tickCounter.zeroAt.store(now + 1 + clicks * pace);
  state.metronomeOn = 1;
  scheduleClick();
}

int32_t countInTime() { return static_cast<int32_t>(state.tickCounter.load()); }
bool takeDue() { return countInTime() >= 0; }

// The margin is kept free for releases, which are stored without this test so that a held note can
// still end.
bool roomForPickup(const CountInRun& run) { return run.writeIndex <= state.capacity - kFullStoreMargin; }

}  // namespace

CountInEnd runCountIn(CountInRun& run) {
  // As at the start of a take: silence, the settings resent, nothing held.
  forgetLastKey();
  parkPointerIfOverKeys();
  unmarkAllKeys();
  resyncChannels();
  clearHeldKeys();
  clearHeldInputNotes();
  showStatus(run.playRecord ? kStatusPlayRecord : kStatusRecord);
  run.writeIndex = run.firstPickup;
  // Has to be saved before startClicks, which switches the metronome on.
  const int16_t metronomeWas = state.metronomeOn.load();
  const int32_t pace = state.metronomeTicks.load();
  startClicks(countInClicks());
  // Once the last click has sounded the metronome is its own again, so that
  // a switched-off one gives no click where the take begins.
  bool clicking = true;
  // One tick after the last click: 1193 - 48 + 1 = 1146 in the example above.
  const int64_t lastClickPast = state.tickCounter.zeroAt.load() - pace + 1;
  const KeyState keys = run.playRecord ? KeyState::PlayRecord : KeyState::Record;
  CountInEnd end = CountInEnd::Take;
  while (!takeDue()) {
    if (processQuitRequested()) {
      end = CountInEnd::Exit;
      break;
    }
    if (clicking && countInTime() > -pace) {
      state.metronomeOn = metronomeWas;
      scheduleClick();
      clicking = false;
    }
    if (consoleCharWaiting()) consoleDiscardChar();
    expireTimedMessage();
    InputEvent note;
    if (nextInputEvent(&note)) {
      if (note.kind == InputEventKind::Pedal)
        sustainFromPedal(note.value);
      else if (note.kind != InputEventKind::Press || roomForPickup(run))
        run.writeIndex += playInputNote(note, run.writeIndex);
      continue;
    }
    timerWakePollsAt(static_cast<uint64_t>(clicking ? lastClickPast : state.tickCounter.zeroAt.load()));
    ClickOutcome click = pollClick(LoopKind::PlayRecord);
    if (click.kind == ClickKind::Exit) {
      end = CountInEnd::Exit;
      break;
    }
    uint8_t code = click.code;
    if (click.kind != ClickKind::Key) {
      code = readScanCode();
      // An unchanged code is no new key event, so a held key is not handled again on each pass.
      if (code == run.reference) continue;
      run.reference = code;
    }
    KeyCommand command = keyCommandFor(code, keys);
    if (command == KeyCommand::Stop || code == kScanF8) {
      end = CountInEnd::Stopped;
      break;
    }
    if (runSettingKey(command) || code == lastNoteKey()) continue;
    if (command == KeyCommand::Note && roomForPickup(run)) run.writeIndex += pressKey(code, run.writeIndex);
    if (command == KeyCommand::Release) run.writeIndex += releaseKey(code, run.writeIndex);
  }
  // Needed for a stop or exit during the clicks; after a full count-in it stores the same value
  // again.
  state.metronomeOn = metronomeWas;
  scheduleClick();
  return end;
}
