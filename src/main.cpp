// The real program: options, the window, the MIDI outputs and the timer
// thread of the host machine around the run of the top (control/startup.h).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/keyboard_test.h"
#include "control/render_song.h"
#include "control/startup.h"
#include "editing/edits.h"
#include "files/load_save.h"
#include "files/midi_file.h"
#include "platform/host/config_store.h"
#include "platform/host/host.h"
#include "platform/host/keyboard_devices.h"
#include "platform/host/options.h"
#include "platform/platform.h"
#include "sequencer/undo_history.h"
#include "sequencer/velocity.h"
#include "settings/count_in_setting.h"

#ifndef SONTRIX_VERSION
// Must be a string literal, because main joins it with its neighbours at compile time to form the
// version line.
#define SONTRIX_VERSION "0"
#endif

// Two constants hold the same limit and have to change together; the build stops when they differ.
static_assert(kMaxUndo == kMostUndoSteps, "--undo takes what the history can keep");

namespace {

void writeOut(const std::string& text) { processWriteStdout(text.data(), text.size()); }

// The strings as an argv (valid while they live).
std::vector<const char*> pointersTo(const std::vector<std::string>& strings) {
  // No null pointer ends the list, so callers pass its size along. Changing or growing `strings`
  // afterwards can leave these pointers dangling.
  std::vector<const char*> pointers;
  for (const std::string& s : strings) pointers.push_back(s.c_str());
  return pointers;
}

// --render SONG OUT: the song loaded as F9 loads it and played into the file
// as fast as the synthesizer renders, with no window and no timer.
int renderSongFile(const HostOptions& options) {
  // A wrong command line returns 2, here and in main; a failure during the work returns 1.
  if (options.positional.size() != 2 || !hostRenderNameFits(options.positional[1])) {
    hostWriteError("--render needs a song and a sound file: sontrix --render SONG.mid OUT.wav (or OUT.flac)");
    return 2;
  }
  std::string song = options.positional[0];
  const std::string& out = options.positional[1];
  // The name was copied so that it can grow here: "tune" becomes "tune.mid", while "tune.mid"
  // stays as it is.
  if (song.find('.') == std::string::npos) song += ".mid";
  // The set-up's velocity rule decides, as for F9, whether the file's
  // velocities are kept.
  setKeepVelocity(options.keepVelocity);
  int loaded = loadSongToRender(song.c_str());
  // A full store is no reason to stop: the message is written below and what was loaded is still
  // rendered.
  if (loaded != kFileLoaded && loaded != kFileStoreFull) {
    hostWriteError(song + ": " + fileMessageText(loaded));
    return 1;
  }
  if (loaded == kFileStoreFull) hostWriteError(song + ": " + fileMessageText(loaded));
  std::string soundfont = hostFindSoundfont(options.soundfont);
  if (soundfont.empty()) {
    hostWriteError("no soundfont found: install timgm6mb-soundfont or fluid-soundfont-gm, or give --soundfont FILE");
    return 1;
  }
  std::string error;
  HostRender* render = hostRenderOpen(soundfont, out, error);
  if (!render) {
    hostWriteError(error);
    return 1;
  }
  const int count = renderEventCount();
  // An empty song has no last event to ask for, so the end is 0 and the loop below does not run;
  // the start and end are still sent and the file is still finished.
  const uint32_t end = count > 0 ? renderEventTime(count - 1) : 0;
  sendRenderStart();
  // The sound up to an event's time is rendered before the event is sent, so the event affects
  // only what follows. With events at times 0 and 480, the stretch from 0 to 480 is rendered with
  // only the first one sent.
  for (int i = 0; i < count; ++i) {
    if (!hostRenderUntil(render, renderEventTime(i), end, error)) {
      hostWriteError(error);
      return 1;
    }
    sendRenderEvent(i);
  }
  sendRenderEnd();
  double seconds = 0;
  if (!hostRenderFinish(render, seconds, error)) {
    hostWriteError(error);
    return 1;
  }
  char line[160];
  std::snprintf(line, sizeof line, "%.1f s rendered into %s\n", seconds, out.c_str());
  writeOut(line);
  return 0;
}

int runWithArguments(const std::vector<std::string>& positional) {
  std::vector<const char*> args = pointersTo(positional);
  return runProgram(static_cast<int>(args.size()), args.data());
}

}  // namespace

int main(int argc, char** argv) {
  hostStartClock();
  hostInitProcess();

  // The command line is parsed alone first, so help, the version and a mistyped option are
  // answered without touching the set-up file.
  HostOptions options = parseHostOptions(argc, argv);
  if (!options.error.empty()) {
    hostWriteError(options.error);
    return 2;
  }
  if (options.syntax) return runWithArguments({"?"});
  if (options.help) {
    writeOut(hostHelpText());
    return 0;
  }
  if (options.version) {
    writeOut("SONTRIX " SONTRIX_VERSION "\n");
    return 0;
  }
  const std::string configPath = configFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  std::vector<std::string> configProblems;
  const std::vector<ConfigLine> configLines = readConfigFile(configPath, configProblems);
  // Problems in the set-up file are reported but do not end the start.
  for (const std::string& problem : configProblems) hostWriteError(problem);
  const std::vector<std::string> arguments = argumentsWithConfig(configLines, argc, argv);
  std::vector<const char*> argumentPointers = pointersTo(arguments);
  // This second parse replaces the first result completely. `arguments` must stay unchanged while
  // the pointers into it are in use.
  options = parseHostOptions(static_cast<int>(argumentPointers.size()), argumentPointers.data());
  if (!options.error.empty()) {
    hostWriteError(options.error);
    return 2;
  }
  // Saving comes after the error check, so a list that does not parse is never written. The run
  // then goes on with the same options.
  if (options.saveConfig) {
    std::string error;
    if (!saveConfigFile(configPath, arguments, error)) {
      hostWriteError(error);
      return 1;
    }
    hostWriteError("set-up saved in " + configPath);
  }
  if (options.render) return renderSongFile(options);
  if (options.listOutputs) {
    writeOut(hostOutputList(options.soundfont) + hostInputList() + hostKeyboardList());
    return 0;
  }
  // A help request, a refused file name and missing data files touch
  // nothing: no window, no outputs (no capture file, no soundfont loaded),
  // no timer.
  const std::vector<std::string>& args = options.positional;
  std::vector<const char*> argp = pointersTo(args);
  // The size is checked first because `args[0]` does not exist when no name was given.
  if ((args.size() > 0 && isHelpRequest(args[0].c_str())) ||
      !fileNameArgumentFits(songFileArgument(static_cast<int>(argp.size()), argp.data())) ||
      !dataFilesProblem().empty())
    return runWithArguments(args);

  std::string error;
  if (!hostOpenDisplay(options.scale, error)) {
    hostWriteError(error);
    return 1;
  }
  if (options.keyboardTest) {
    // No outputs: the test sounds nothing.
    hostStartTimer();
    int status = runKeyboardTest();
    hostStopTimer();
    hostCloseDisplay();
    SDL_Quit();
    return status;
  }
  hostSetAudioOptions(options.audio, options.audioPeriod);
  if (!hostOpenOutputs(options.outputs, options.soundfont, error)) {
    // Other messages here are passed without a line end, so one at the end is dropped; `back()`
    // needs a string that is not empty.
    if (!error.empty() && error.back() == '\n') error.pop_back();
    hostWriteError(error);
    hostCloseDisplay();
    return 1;
  }
  hostOpenInputs(options.inputs);
  setCountInSetting(options.countIn);
  setDerollWindow(options.derollMs);
  hostStartTimer();

  setUndoSteps(options.undo);
  setKeepVelocity(options.keepVelocity);
  int status = runWithArguments(options.positional);

  // Taken down in the reverse order of opening, the timer first, so that it no longer runs when
  // the outputs and the window close. The run's status is kept for the exit code.
  hostStopTimer();
  hostCloseInputs();
  hostCloseOutputs();
  hostCloseDisplay();
  SDL_Quit();
  return status;
}
