// The file handling panel: the file name field, "-load-" and "-save-", and the
// file messages on the message line.

#include "files/load_save.h"

#include <cassert>
#include <cstring>

#include "core/program_state.h"
#include "files/midi_file.h"
#include "realtime/midi_out.h"
#include "sequencer/undo_history.h"
#include "settings/channel_settings.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"

namespace {

// Indexed by file result code; code 1 (loaded) has no message.
constexpr const char* kFileMessages[] = {
    "-- file not found --",
    nullptr,
    "-- no midi file --",
    "-- error in midi file --",
    "-- midi file cannot be loaded --",
    "buffer full - loading aborted",
    "unable to open file - file not saved",
};
static_assert(sizeof kFileMessages / sizeof kFileMessages[0] == kFileCannotCreate + 1,
              "one message per file result code");

constexpr int kFileNameX = 10;
constexpr int kFileNameY = 65;
constexpr int kFileNameFieldEndX = 410;
constexpr int kFileNameFieldEndY = 72;
constexpr int kTypedNameLength = 40;

void sendLoadedSettings() {
  const ChannelSettings& c = state.channel;
  // Four whole passes, one setting at a time over all channels. The volume
  // goes out as loaded; the resync of the ready state sends it scaled.
  for (int k = 0; k < kChannelCount; ++k) sendController(k + 1, kControllerModulation, c.modulation[k]);
  for (int k = 0; k < kChannelCount; ++k) sendController(k + 1, kControllerVolume, c.volume[k]);
  for (int k = 0; k < kChannelCount; ++k) sendController(k + 1, kControllerSustain, c.sustain[k]);
  for (int k = 0; k < kChannelCount; ++k) sendProgram(k + 1, c.patch[k]);
}

}  // namespace

const char* fileMessageText(int code) { return code < 0 || code > kFileCannotCreate ? nullptr : kFileMessages[code]; }

void showFileMessage(int code) {
  if (const char* text = fileMessageText(code)) showMessage(text);
}

void showFileName() {
  hidePointer();
  fillBox(kFileNameX, kFileNameY, kFileNameFieldEndX, kFileNameFieldEndY, kBackground);
  drawText(kFileNameX, kFileNameY, kBlue, state.fileName);
  showPointer();
}

void saveCommand() {
  if (state.dataCount <= 1) return;
  allNotesOff(kAllChannels);
  if (!askYesNo("really save file? (y-n)")) return;
  showStatus(kStatusBusy);
  if (!writeMidiFile(state.fileName)) showFileMessage(kFileCannotCreate);
  showStatus(kStatusReady);
}

int loadCommand() {
  if (state.dataCount <= 0) return 0;
  allNotesOff(kAllChannels);
  if (!askYesNo("really load file? (y-n)")) return 0;
  loadSong();
  return 1;
}

namespace {

void loadSongShowing(void (*show)(int code)) {
  showStatus(kStatusBusy);
  int result = readMidiFile(state.fileName);
  if (result == kFileLoaded || result == kFileStoreFull) {
    if (result == kFileStoreFull) show(result);
    sendLoadedSettings();
    int k = state.currentChannel - 1;
    assert(k >= 0 && k < kChannelCount);
    showPatch(state.channel.patch[k]);
    showModulation(state.channel.modulation[k]);
    showVolume(state.channel.volume[k]);
    showSustain(state.channel.sustain[k]);
    state.dataIndex = 0;
    // The loaded song brings its own channel settings, which undo would not
    // give back: the history starts again with it. A failed load changed
    // nothing, and what could be undone still can.
    clearUndoHistory();
  } else {
    show(result);
  }
  showStatus(kStatusReady);
}

void showTimedFileMessage(int code) {
  if (const char* text = fileMessageText(code)) showTimedMessage(text);
}

}  // namespace

void loadSong() { loadSongShowing(showFileMessage); }

void loadSongAtStartup() { loadSongShowing(showTimedFileMessage); }

void editFileName() {
  if (state.dataCount <= 0) return;
  editText(kFileNameX, kFileNameY, kTypedNameLength, state.fileName);
  if (!std::strchr(state.fileName, '.')) std::strcat(state.fileName, ".mid");
  showFileName();
}
