#include "control/wait_input.h"

#include "sequencer/keyboard_input.h"
#include "sequencer/midi_input.h"
#include "settings/channel_settings.h"
#include "ui/waits.h"

namespace {

// The waits come from the ready state, whose live events are not part of
// the song: what ends a note only sounds.
void keyDuringWait(uint8_t code) {
  if (releasesHeldKey(code)) releaseKey(code, kSoundOnly);
}

}  // namespace

// A note struck meanwhile is not played, late or at all; its Note Off then
// ends nothing.
void soundInputEndings() {
  InputEvent event;
  while (nextInputEvent(&event, false)) {
    if (event.kind == InputEventKind::Pedal) sustainFromPedal(event.value);
    else if (event.kind != InputEventKind::Press) playInputNote(event, kSoundOnly);
  }
}

void installWaitInput() { setWaitHandlers({keyDuringWait, soundInputEndings}); }
