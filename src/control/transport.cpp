#include "control/transport.h"

#include <algorithm>

#include "core/program_state.h"
#include "editing/navigation.h"
#include "files/load_save.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "sequencer/key_legends.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/midi_input.h"
#include "sequencer/undo_history.h"
#include "sequencer/velocity.h"
#include "settings/channel_settings.h"
#include "settings/metronome.h"
#include "control/command_map.h"
#include "control/count_in.h"
#include "control/wait_input.h"
#include "editing/edits.h"
#include "settings/count_in_setting.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"
#include "ui/waits.h"

// [SECTION] Driver and entry sequence
// [SECTION] Shared steps of the loops
// [SECTION] Ready and record
// [SECTION] Play
// [SECTION] Play+record
// [SECTION] Count-in

namespace {

// Working fields of the loops (not part of the program state).
struct TransportLoop {
  int32_t writeIndex;        // next event goes here (ready, record, play+record); next to play in play
  int32_t sourceIndex;       // play+record: next source event to merge
  int16_t previousScanCode;  // reference value for detecting a new key event
  int16_t sourceLive;        // play+record: 1 until the old song is used up
  uint32_t savedCounter;     // tickCounter kept during a pause
  int16_t freshReference;    // 1: the ready loop reads a new reference before its next key test
  Next countInLeadsTo;       // the take a count-in begins: Ready (recording) or PlayRecord
};

TransportLoop transport;

constexpr int kSetBack = 20;  // a full store's take drops the last 20 events written

}  // namespace

// [SECTION] Driver and entry sequence
void runTransport() {
  // The loops hand their key reference on to the next one (it is the last
  // code they saw); only the first loop reads one from the port.
  transport.freshReference = 1;
  // A button already down when the program starts is not a click.
  setClickArmed(false);
  Next next = Next::Ready;
  while (next != Next::Exit) {
    switch (next) {
      case Next::Ready:
        enterReady();
        next = readyLoop();
        break;
      case Next::Play:
        startPlay();
        next = playLoop();
        break;
      case Next::PlayRecord:
        startPlayRecord();
        next = playRecordLoop();
        break;
      case Next::CountIn: next = countInThenTake(); break;
      case Next::RecordLoop: next = readyLoop(); break;
      case Next::PlayRecordLoop: next = playRecordLoop(); break;
      case Next::Exit:
      case Next::Stay:
        next = Next::Ready;
        break;
    }
  }
}

bool storeNearlyFull() { return transport.writeIndex > state.capacity - kFullStoreMargin; }

int loopWriteIndex() { return transport.writeIndex; }

void placeLoop(int writeIndex, int sourceIndex) {
  transport.writeIndex = writeIndex;
  transport.sourceIndex = sourceIndex;
}

void setKeyReference(uint8_t code) { transport.previousScanCode = code; }

void resetTransport() { transport = TransportLoop{}; }

void enterReady() {
  transport.writeIndex = state.dataCount;
  forgetLastKey();
  refreshPositions();
  parkPointerIfOverKeys();
  unmarkAllKeys();
  resyncChannels();
  clearHeldKeys();
  clearHeldInputNotes();
  showStatus(transport.writeIndex == 0 ? kStatusRecord : kStatusReady);
  setClock(0);
}

bool sendEventNote(const SongEvent& event) {
  const int channel = event.channel;
  if (channel < 1 || channel > kChannelCount || !state.channelMask[channel - 1]) return false;
  sendNote(channel, event.note & 0x7F, event.note & kReleaseBit ? 0 : soundingVelocity(event));
  return true;
}

// [SECTION] Shared steps of the loops
namespace {

// The full store's rule: the last events written are dropped, but never
// below `floor` (the song itself in the ready state, the part before the
// merge in play+record).
void setBackWriteIndex(int floor) { transport.writeIndex = std::max(transport.writeIndex - kSetBack, floor); }

// Every accepted key event is time-stamped before it is handled. In
// play+record the stamp is never earlier than the event in front of it (a
// key in the lead-in would otherwise stand before the song's events).
// A song that fills every entry (step recording can make one) leaves the
// ready state's write index at the capacity: that stamp has no entry.
void stampKeyEvent(uint32_t now, bool notBeforePrevious) {
  int i = transport.writeIndex;
  if (i < 0 || i >= state.capacity) return;
  if (notBeforePrevious && i > 0 && songEvent(i - 1).time > now) now = songEvent(i - 1).time;
  setEventTime(i, now);
}

void soundEvent(const SongEvent& event) {
  if (sendEventNote(event)) showKeyHighlight(event.note & 0x7F, event.note & kReleaseBit ? 0 : 1);
}

// Play+record: a release of a held note key that comes while playback is
// held still ends the note, stamped with the held time. Returns true when it
// did.
bool releaseDuringPause(uint8_t code) {
  if (!releasesHeldKey(code)) return false;
  stampKeyEvent(transport.savedCounter, true);
  transport.writeIndex += releaseKey(code, transport.writeIndex);
  setSongCount(transport.writeIndex);
  return true;
}

// The input's sustain pedal sets the current channel's sustain in every
// state; true when the event was the pedal.
bool takePedal(const InputEvent& event) {
  if (event.kind != InputEventKind::Pedal) return false;
  sustainFromPedal(event.value);
  return true;
}

// While playback is held, the input's notes end as the held keys do (in
// play+record stored with the held time); a press is dropped as a key's is.
void inputDuringHold(bool recording) {
  if (!recording) {
    soundInputEndings();
    return;
  }
  InputEvent note;
  while (nextInputEvent(&note, false)) {
    if (takePedal(note) || note.kind == InputEventKind::Press) continue;
    stampKeyEvent(transport.savedCounter, true);
    transport.writeIndex += playInputNote(note, transport.writeIndex);
    setSongCount(transport.writeIndex);
  }
}

// F10 held: the clock stands until F10's release; other keys do nothing,
// except, in play+record, the releases of held notes.
void holdWhileF10Down(bool recording) {
  transport.savedCounter = state.tickCounter.load();
  while (!processQuitRequested()) {
    inputDuringHold(recording);
    uint8_t code = readScanCode();
    if (code == transport.previousScanCode) continue;
    transport.previousScanCode = code;
    if (code == kScanF10Release) break;
    if (recording) releaseDuringPause(code);
  }
  state.tickCounter = transport.savedCounter;
}

// " pause " held: the clock stands while any button is down. Apart from the
// releases of held notes in play+record, no key is taken meanwhile:
// afterwards the loop finds the port as the controller shows it after such a
// wait, the last byte alone, and compares that with its own reference. A key
// tapped during the hold is gone; a key still down at the release is a key
// event then.
void holdWhileButtonDown(bool recording) {
  transport.savedCounter = state.tickCounter.load();
  uint8_t seen = static_cast<uint8_t>(transport.previousScanCode);
  while (!processQuitRequested()) {
    if (mouseReadButtons() == 0) {
      setClickArmed(true);
      break;
    }
    inputDuringHold(recording);
    if (!recording) continue;
    uint8_t code = readScanCode();
    if (code == seen) continue;
    seen = code;
    // An ended note counts as handled by the loop, so that pressing the
    // key again before the release is seen as a new press.
    if (releaseDuringPause(code)) transport.previousScanCode = code;
  }
  keyboardReadLatest();
  state.tickCounter = transport.savedCounter;
}

void discardBufferedChar() {
  if (consoleCharWaiting()) consoleDiscardChar();
}

}  // namespace

// [SECTION] Ready and record
namespace {

bool recording() { return state.dataCount == 0; }

// The take becomes the song, its end marker at the write index carrying the
// time of the stop. In the ready state the live events after the song are
// not part of it, and nothing is written.
void endTake() {
  if (!recording()) return;
  int i = transport.writeIndex;
  writeEndMarker(i, songEvent(i).time);
  setSongCount(i + 1);
}

// In the ready state the rule drops the live events written after the
// song, and only those: it needs the twenty it sets back. A song that leaves
// less room (play+record's closing copy and step recording keep what fits)
// plays its keys with no stop; they are stored while an entry is left.
bool liveEventsFillStore() {
  return storeNearlyFull() && (recording() || transport.writeIndex - kSetBack >= state.dataCount);
}

// A command that waited for typed characters: the keys typed into it must
// not be taken as new key events.
void afterPrompt() { transport.freshReference = 1; }

// What a click's command asks of the key reference.
void takeReference(KeyReference reference) {
  switch (reference) {
    case KeyReference::Keep: break;
    case KeyReference::Latest: afterPrompt(); break;
  }
}

}  // namespace

int undoCommand() {
  if (!canUndo() || state.dataCount == 0) return 0;
  int yes = askYesNo("really undo? (y-n)");
  afterPrompt();
  if (!yes) return 0;
  undoStep();
  return 1;
}

int redoCommand() {
  if (!canRedo() || state.dataCount == 0) return 0;
  int yes = askYesNo("really redo? (y-n)");
  afterPrompt();
  if (!yes) return 0;
  redoStep();
  return 1;
}

Next readyKeyEvent(int code) {
  followKeyLayout();
  if (code == lastNoteKey()) return Next::Stay;
  if (liveEventsFillStore()) {
    code = kScanEsc;
    setBackWriteIndex(state.dataCount);
  }
  stampKeyEvent(state.tickCounter.load(), false);
  KeyCommand command = keyCommandFor(code, recording() ? KeyState::Record : KeyState::Ready);
  if (runSettingKey(command)) return Next::Stay;
  switch (command) {
    case KeyCommand::Save:
      if (state.dataCount > 1) {
        saveCommand();
        afterPrompt();
      }
      return Next::Stay;
    case KeyCommand::Load:
      if (state.dataCount > 0) {
        int loaded = loadCommand();
        afterPrompt();
        if (loaded) return Next::Ready;
      }
      return Next::Stay;
    case KeyCommand::Record:
      if (state.dataCount == 0) return Next::Stay;
      if (countInClicks() > 0) {
        transport.countInLeadsTo = Next::Ready;
        return Next::CountIn;
      }
      recordUndoStep();
      clearSong();
      return Next::Ready;
    case KeyCommand::PlayRecord:
      if (state.dataCount == 0) return Next::Stay;
      if (countInClicks() > 0) {
        transport.countInLeadsTo = Next::PlayRecord;
        return Next::CountIn;
      }
      return Next::PlayRecord;
    case KeyCommand::Deroll:
    case KeyCommand::Quantize:
      if (state.dataCount > 1) {
        int done = command == KeyCommand::Deroll
                       ? derollEvents(state.dataUse, derollWindow(), state.areaFrom, state.areaTo, state.channelMask)
                       : quantizeEvents(state.dataUse, state.stepTicks, state.areaFrom, state.areaTo,
                                        state.channelMask);
        afterPrompt();
        if (done) return Next::Ready;
      }
      return Next::Stay;
    case KeyCommand::Play:
      endTake();
      return Next::Play;
    case KeyCommand::Stop:
      endTake();
      return Next::Ready;
    case KeyCommand::Undo:
      return undoCommand() ? Next::Ready : Next::Stay;
    case KeyCommand::Redo:
      return redoCommand() ? Next::Ready : Next::Stay;
    case KeyCommand::Note: transport.writeIndex += pressKey(code, transport.writeIndex); return Next::Stay;
    case KeyCommand::Release: transport.writeIndex += releaseKey(code, transport.writeIndex); return Next::Stay;
    default: return Next::Stay;
  }
}

namespace {

// An input note is a key event of its own: the full store's rule, the
// stamp and the store as for a note key.
Next readyInputNote(const InputEvent& note) {
  if (liveEventsFillStore()) return readyKeyEvent(kScanEsc);
  stampKeyEvent(state.tickCounter.load(), false);
  transport.writeIndex += playInputNote(note, transport.writeIndex);
  return Next::Stay;
}

}  // namespace

Next readyLoop() {
  for (;;) {
    if (processQuitRequested()) return Next::Exit;
    discardBufferedChar();
    if (transport.freshReference) {
      // The port was not read while the program waited: what the controller
      // shows now is the last byte alone.
      transport.previousScanCode = keyboardLatestAfterWait();
      transport.freshReference = 0;
    }
    uint8_t code = readScanCode();
    if (code != transport.previousScanCode) {
      // The dispatched code stays the reference: a byte that arrives during
      // the dispatch is the next key event.
      transport.previousScanCode = code;
      Next next = readyKeyEvent(code);
      if (next != Next::Stay) return next;
      continue;
    }
    discardBufferedChar();
    expireTimedMessage();
    InputEvent note;
    if (nextInputEvent(&note)) {
      Next next = takePedal(note) ? Next::Stay : readyInputNote(note);
      if (next != Next::Stay) return next;
      continue;
    }
    ClickOutcome click = pollClick(LoopKind::Ready);
    takeReference(click.reference);
    switch (click.kind) {
      case ClickKind::Key: {
        Next next = readyKeyEvent(click.code);
        if (next != Next::Stay) return next;
        break;
      }
      case ClickKind::Ready: return Next::Ready;
      case ClickKind::Exit: return Next::Exit;
      case ClickKind::None:
      case ClickKind::Pause: break;
    }
  }
}

// [SECTION] Play
void startPlay() {
  transport.writeIndex = state.dataIndex;
  showStatus(kStatusPlay);
  setEventTime(state.dataCount - 1, kEndTime);
  parkPointerIfOverKeys();
  state.metronomeOn = 0;
  showMetronomeState(0);
  resyncChannels();
  // Wide arithmetic: a late event time times 100 does not fit 32 bits.
  uint64_t start = uint64_t{songEvent(transport.writeIndex).time} * 100 / static_cast<uint64_t>(state.playbackSpeed);
  setClock(start > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(start));
}

Next playKeyEvent(int code) {
  followKeyLayout();
  KeyCommand command = keyCommandFor(code, KeyState::Play);
  switch (command) {
    case KeyCommand::Stop: return Next::Ready;
    case KeyCommand::StopHere:
      state.dataIndex = static_cast<int16_t>(transport.writeIndex);
      return Next::Ready;
    case KeyCommand::Pause: holdWhileF10Down(false); return Next::Stay;
    default: runSettingKey(command); return Next::Stay;
  }
}

Next playLoop() {
  for (;;) {
    if (processQuitRequested()) return Next::Exit;
    discardBufferedChar();
    int i = transport.writeIndex;
    // The end marker ends play by its place, whatever its time.
    if (i >= state.dataCount - 1) return Next::Ready;
    if (songEvent(i).time <= playTime()) {
      soundEvent(songEvent(i));
      transport.writeIndex = i + 1;
      continue;
    }
    expireTimedMessage();
    // Notes from the input sound through play and are not stored.
    InputEvent note;
    while (nextInputEvent(&note))
      if (!takePedal(note)) playInputNote(note, kSoundOnly);
    wakeAtPlayTime(songEvent(i).time);
    ClickOutcome click = pollClick(LoopKind::Play);
    uint8_t code;
    switch (click.kind) {
      case ClickKind::Exit: return Next::Exit;
      case ClickKind::Pause: holdWhileButtonDown(false); continue;
      case ClickKind::Key:
        code = click.code;
        break;
      default:
        code = readScanCode();
        if (code == transport.previousScanCode) continue;
        transport.previousScanCode = code;
        break;
    }
    Next next = playKeyEvent(code);
    if (next != Next::Stay) return next;
  }
}

// [SECTION] Play+record
namespace {

// The rest of the old song follows the take with the times it had, as far
// as it fits: the last entry is kept for the end marker. When the copy stops
// early the song gets its own end marker there.
bool closingCopyFits() {
  int s = transport.sourceIndex, w = transport.writeIndex;
  if (s >= takeSourceCount()) return false;
  return w < state.capacity - 1 || (w < state.capacity && sourceEvent(s).note == kEndMarker);
}

void closeTake() {
  bool endCopied = false;
  while (closingCopyFits()) {
    int s = transport.sourceIndex, w = transport.writeIndex;
    putEvent(w, sourceEvent(s));
    endCopied = sourceEvent(s).note == kEndMarker;
    ++transport.writeIndex;
    ++transport.sourceIndex;
    if (endCopied) break;
  }
  setSongCount(transport.writeIndex);
  if (!endCopied) {
    writeEndMarker(transport.writeIndex, kEndTime);
    setSongCount(transport.writeIndex + 1);
  }
}

// Merging alone never needs more room than the old song had: only a take
// that added events of its own can fill the store, so a long song is merged,
// and stopped, whole.
bool takeFillsStore() { return storeNearlyFull() && transport.writeIndex > transport.sourceIndex; }

// The store is full: the take ends as if Esc had come.
Next endFullTake() {
  setBackWriteIndex(state.dataIndex);
  closeTake();
  return Next::Ready;
}

bool sourceEventDue() {
  int s = transport.sourceIndex;
  // The old song's end marker is never merged: the closing copy takes it.
  return s < takeSourceCount() - 1 && sourceEvent(s).note != kEndMarker &&
         sourceEvent(s).time <= state.tickCounter.load();
}

}  // namespace

void startPlayRecord(bool afterCountIn) {
  setEventTime(state.dataCount - 1, kEndTime);
  transport.writeIndex = transport.sourceIndex = state.dataIndex;
  recordUndoStep();
  keepTakeSource();
  showStatus(kStatusPlayRecord);
  transport.sourceLive = 1;
  if (afterCountIn) return;
  parkPointerIfOverKeys();
  resyncChannels();
  setClock(state.dataIndex == 0 ? 0 : songEvent(state.dataIndex).time);
  // A running metronome clicks on the next tick.
  state.metronomeCount = static_cast<int16_t>(state.metronomeTicks.load() - 1);
  scheduleClick();
}

Next playRecordKeyEvent(int code) {
  followKeyLayout();
  if (code == lastNoteKey()) return Next::Stay;
  if (takeFillsStore()) return endFullTake();
  KeyCommand command = keyCommandFor(code, KeyState::PlayRecord);
  switch (command) {
    case KeyCommand::Stop: closeTake(); return Next::Ready;
    case KeyCommand::Play: closeTake(); return Next::Play;
    case KeyCommand::Pause: holdWhileF10Down(true); return Next::Stay;
    default: break;
  }
  stampKeyEvent(state.tickCounter.load(), true);
  if (runSettingKey(command)) return Next::Stay;
  if (command == KeyCommand::Note) transport.writeIndex += pressKey(code, transport.writeIndex);
  if (command == KeyCommand::Release) transport.writeIndex += releaseKey(code, transport.writeIndex);
  setSongCount(transport.writeIndex);
  return Next::Stay;
}

namespace {

Next playRecordInputNote(const InputEvent& note) {
  if (takeFillsStore()) return endFullTake();
  stampKeyEvent(state.tickCounter.load(), true);
  transport.writeIndex += playInputNote(note, transport.writeIndex);
  setSongCount(transport.writeIndex);
  return Next::Stay;
}

}  // namespace

Next playRecordLoop() {
  for (;;) {
    if (processQuitRequested()) return Next::Exit;
    discardBufferedChar();
    if (sourceEventDue()) {
      if (takeFillsStore()) return endFullTake();
      int s = transport.sourceIndex, w = transport.writeIndex;
      putEvent(w, sourceEvent(s));
      soundEvent(songEvent(w));
      transport.writeIndex = w + 1;
      setSongCount(transport.writeIndex);
      transport.sourceIndex = s + 1;
      continue;
    }
    if (transport.sourceLive) {
      int s = transport.sourceIndex;
      if (s >= takeSourceCount() - 1 || sourceEvent(s).note == kEndMarker) {
        showStatus(kStatusRecord);
        transport.sourceLive = 0;
      }
    }
    expireTimedMessage();
    InputEvent note;
    if (nextInputEvent(&note)) {
      Next next = takePedal(note) ? Next::Stay : playRecordInputNote(note);
      if (next != Next::Stay) return next;
      continue;
    }
    if (transport.sourceLive) wakeAtTick(sourceEvent(transport.sourceIndex).time);
    ClickOutcome click = pollClick(LoopKind::PlayRecord);
    uint8_t code;
    switch (click.kind) {
      case ClickKind::Exit: return Next::Exit;
      case ClickKind::Pause: holdWhileButtonDown(true); continue;
      case ClickKind::Key:
        code = click.code;
        break;
      default:
        code = readScanCode();
        if (code == transport.previousScanCode) {
          discardBufferedChar();
          continue;
        }
        transport.previousScanCode = code;
        break;
    }
    Next next = playRecordKeyEvent(code);
    if (next != Next::Stay) return next;
  }
}

// [SECTION] Count-in
namespace {

// The pickups, written after the song during the count-in, go to the
// take's start with its time.
void movePickups(int32_t from, int32_t end, int32_t to, uint32_t time) {
  for (int32_t i = from; i < end; ++i, ++to) {
    SongEvent event = songEvent(i);
    event.time = time;
    putEvent(to, event);
  }
}

}  // namespace

Next countInThenTake() {
  CountInRun run{transport.countInLeadsTo == Next::PlayRecord, static_cast<uint8_t>(transport.previousScanCode),
                 state.dataCount, state.dataCount};
  CountInEnd end = runCountIn(run);
  transport.previousScanCode = run.reference;
  if (end == CountInEnd::Exit) return Next::Exit;
  if (end == CountInEnd::Stopped) return Next::Ready;
  const int32_t pickups = run.writeIndex - run.firstPickup;
  if (!run.playRecord) {
    // The clock already runs from the take's time 0.
    recordUndoStep();
    movePickups(run.firstPickup, run.writeIndex, 0, 0);
    clearSong();
    transport.writeIndex = pickups;
    refreshPositions();
    return Next::RecordLoop;
  }
  // The data index falls where the next click would have sounded (from the
  // song's start, the take's time 0).
  const int64_t zero = state.tickCounter.zeroAt.load();
  const int32_t from = state.dataIndex;
  const uint32_t time = songEvent(from).time;
  startPlayRecord(true);
  movePickups(run.firstPickup, run.writeIndex, from, time);
  transport.writeIndex = from + pickups;
  if (pickups > 0) setSongCount(transport.writeIndex);
  state.tickCounter.zeroAt.store(zero - (from == 0 ? 0 : static_cast<int64_t>(time)));
  return Next::PlayRecordLoop;
}
