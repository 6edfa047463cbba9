/*
 * Turns the command line into a buffer size, a song name and a MIDI port, brings the program up,
 * runs the transport and shuts down again. The values go into the shared program state, which the
 * store, the screen and the loops work from. A name that is too long or a faulty data file ends
 * the run before the MIDI set-up; a buffer that can't be had ends it after that, but before the
 * main screen is built. The tick service is installed only when no early return is left, because
 * the shutdown sequence is what removes it.
 */
#include "control/startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/data_files.h"
#include "core/program_state.h"
#include "editing/navigation.h"
#include "files/load_save.h"
#include "files/original_copy.h"
#include "files/patch_names.h"
#include "platform/platform.h"
#include "realtime/midi_out.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "sequencer/velocity.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/manuals.h"
#include "sequencer/midi_input.h"
#include "control/command_map.h"
#include "control/transport.h"
#include "control/wait_input.h"
#include "editing/edits.h"
#include "settings/channel_settings.h"
#include "settings/count_in_setting.h"
#include "settings/metronome.h"
#include "settings/performance_options.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"
#include "ui/message_line.h"
#include "ui/screen_layout.h"

namespace {

const char kHelpText[] = "\n\nSYNTAX: SONTRIX [buffer in notes (on/off)] [filename] [midiport]\n\n";
const char kMemoryErrorText[] = "\n\nERROR: Not enough free memory\n\n";
const char kFarewellText[] = " Hope you had fun with SONTRIX - see you later... ";
constexpr int kFarewellWidth = 50;
// sizeof counts the closing zero, hence the 1 taken off; the top and bottom edges are drawn to
// this width.
static_assert(sizeof kFarewellText - 1 == kFarewellWidth, "the farewell box must close");

void writeError(const char* text) { processWriteStderr(text, std::strlen(text)); }

void writeFarewell() {
  std::string box = "\n\xC9";
  box.append(kFarewellWidth, '\xCD');
  box += "\xBB\n\xBA";
  box += kFarewellText;
  box += "\xBA\n\xC8";
  box.append(kFarewellWidth, '\xCD');
  box += "\xBC\n\n";
  processWriteStdout(box.data(), box.size());
}

// The capacity as the arrays can take it: 0 (absent or not a number) is the
// default; outside 1..32767 it cannot be had; below 30 it is raised so that
// the set-back of 20 and the 30 entries kept free stay inside the arrays.
int capacityFromArgument(const char* text) {
  // So "abc" gives the default and "12" gives 30, while "-5" and "40000" give 0, which runProgram
  // answers with the memory error.
  long value = text ? parseDecimalArgument(text) : 0;
  if (value == 0) return kDefaultCapacity;
  if (value < 1 || value > kMaxCapacity) return 0;
  return value < kMinCapacity ? kMinCapacity : static_cast<int>(value);
}

// Looks at the whole path, folders included. The length check and the appending of ".mid" both ask
// here, so they agree on whether four more characters are needed.
bool hasDot(const char* name) { return std::strchr(name, '.') != nullptr; }

}  // namespace

void setStartupDefaults() {
  static const int16_t kDefaultPatches[kChannelCount] = {1,  9,  17, 25, 33,  41,  49,  57,
                                                         65, 129, 73, 81, 89, 97, 105, 113};
  state.currentChannel = 1;
  state.keyTransposition = 0;
  state.transposition = 0;
  state.playbackSpeed = 100;
  state.masterVolume = 100;
  state.metronomeTicks = 73;
  // Derived from the ticks set just above, so it has to follow them.
  state.bpmTenths = bpmTenthsFor(state.metronomeTicks);
  for (int k = 0; k < kChannelCount; ++k) state.channel.patch[k] = kDefaultPatches[k];
  state.dataIndex = 0;
  state.timeIndex = 0;
  state.areaFrom = 0;
  state.areaTo = 0;
  state.dataUse = 0;
  state.shiftUse = 0;
  state.stepTicks = 18;
  // 1 lets a channel sound: sendEventNote drops the events of a channel whose entry is 0.
  for (int k = 0; k < kChannelCount; ++k) state.channelMask[k] = 1;
}

namespace {

void showStartupValues() {
  showOctavePosition(state.octavePosition);
  showChannel(state.currentChannel);
  // Channels count from 1 and the arrays from 0, hence the 1 taken off here and below.
  showPatch(state.channel.patch[state.currentChannel - 1]);
  showVolume(state.channel.volume[state.currentChannel - 1]);
  showModulation(state.channel.modulation[state.currentChannel - 1]);
  showSustain(state.channel.sustain[state.currentChannel - 1]);
  showKeyTransposition(state.keyTransposition);
  showTransposition(state.transposition);
  showPlaybackSpeed(state.playbackSpeed);
  showMasterVolume(state.masterVolume);
  showFileName();
  showDataIndex(state.dataIndex);
  showTimeIndex(state.timeIndex);
  showArea(state.areaFrom, state.areaTo);
  showDataUse(state.dataUse);
  showShiftUse(state.shiftUse);
  showMetronomeTempo(state.metronomeTicks, state.bpmTenths);
  showStepTicks(state.stepTicks);
}

}  // namespace

long parseDecimalArgument(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  // The increment steps over the sign while the comparison still sees it. Only one sign is taken:
  // in "--5" the second one stops the digits and the result is 0.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    if (value > 1000000000L) value = 1000000000L;  // far beyond any use; never overflows
  }
  return negative ? -value : value;
}

bool isHelpRequest(const char* firstArgument) {
  // The second character is read only when the first isn't the closing zero, so null and empty
  // arguments are both allowed.
  return firstArgument && (firstArgument[0] == '?' || (firstArgument[0] && firstArgument[1] == '?'));
}

const char* songFileArgument(int argc, const char* const* argv) {
  if (argc < 1) return nullptr;
  const char* p = argv[0];
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  // One digit after blanks and a sign is enough to make it a number, so a song name that begins
  // with a digit is read as a buffer size. An empty argument counts as a number too, and the song
  // is then looked for in second place.
  bool firstIsNumber = argv[0][0] == 0 || std::isdigit(static_cast<unsigned char>(*p));
  if (!firstIsNumber) return argv[0];
  return argc > 1 ? argv[1] : nullptr;
}

bool fileNameArgumentFits(const char* secondArgument) {
  if (!secondArgument) return true;
  // Four characters are reserved for ".mid" when it will be appended: a name of 95 without a dot
  // comes to 99 and fits, one of 96 does not.
  size_t length = std::strlen(secondArgument) + (hasDot(secondArgument) ? 0 : 4);
  return length <= kFileNameSize - 1;
}

void writeText(const char* text) { processWriteStdout(text, std::strlen(text)); }

std::string dataFilesProblem() {
  // The first file not found ends the search, so one problem is reported at a time.
  for (const char* name : kDataFileNames)
    if (findDataFile(name).empty())
      return std::string("data file ") + name + " not found or not readable (looked in " + dataFolderList() + ")";
  std::string sheet = findDataFile("chars.pic");
  if (!glyphSheetHoldsFont(sheet.c_str())) return "data file " + sheet + " is damaged: too short to hold the font";
  return "";
}

int runProgram(int argc, const char* const* argv) {
  installWaitInput();
  const char* arg1 = argc > 0 ? argv[0] : nullptr;
  const char* arg2 = argc > 1 ? argv[1] : nullptr;
  const char* arg3 = argc > 2 ? argv[2] : nullptr;

  if (isHelpRequest(arg1)) {
    writeText(kHelpText);
    return 0;
  }
  // "sontrix song.mid [midiport]": the song first, the buffer at its default,
  // loaded at start. The older form only names the song for F9 and F4.
  const bool songFirst = arg1 && songFileArgument(argc, argv) == arg1;
  // Moves the arguments up one place: the song becomes the second, the port the third, and the
  // null first argument selects the default buffer.
  if (songFirst) {
    arg3 = arg2;
    arg2 = arg1;
    arg1 = nullptr;
  }

  // 0 means the size can't be had; it is carried along until the store is allocated, where the run
  // ends.
  int capacity = capacityFromArgument(arg1);
  state.capacity = static_cast<int16_t>(capacity);
  // The second test tells a raised size from one asked for: "12" brings the notice, "30" does not.
  if (arg1 && capacity == kMinCapacity && parseDecimalArgument(arg1) < kMinCapacity) {
    const std::string raised = "sontrix: a buffer of " + std::to_string(parseDecimalArgument(arg1)) +
                               " notes is too small: raised to " + std::to_string(kMinCapacity) + "\n";
    writeError(raised.c_str());
  }

  const char* name = arg2 ? arg2 : kDefaultFileName;
  if (!fileNameArgumentFits(name)) {
    // A cut name would save the song somewhere the user did not ask for.
    writeError("ERROR: file name too long (at most 99 characters, \".mid\" included)\n");
    return 2;
  }
  std::snprintf(state.fileName, kFileNameSize, "%s", name);

  long port = arg3 ? parseDecimalArgument(arg3) : 0;
  // An absent port, 0 or a text that is no number selects the default; the status port is the one
  // after the data port.
  state.midiDataPort = port == 0 ? kDefaultMidiDataPort : static_cast<uint16_t>(port);
  state.midiStatusPort = static_cast<uint16_t>(state.midiDataPort + 1);

  // There is room for this, since fileNameArgumentFits has already counted the four characters.
  if (!hasDot(state.fileName)) std::strcat(state.fileName, ".mid");

  // Without its data files the screen would show no word and no logo: the
  // run ends before anything is sent or drawn.
  std::string problem = dataFilesProblem();
  if (!problem.empty()) {
    writeError(("ERROR: " + problem + "\n").c_str());
    return 2;
  }

  setStartupDefaults();
  loadPatchNames();
  initMidi();

  // The capacity is tested first, so no allocation is tried with a size of 0.
  if (capacity == 0 || !allocateEventStore()) {
    writeText(kMemoryErrorText);
    state.metronomeOn = 0;
    return 1;
  }

  installTickService();
  buildMainScreen();
  showStartupValues();
  parkPointer();
  showPointer();

  // An empty song is one entry, the end marker at time 0; a count of 0 would mean a recording
  // under way.
  setSongCount(1);
  writeEndMarker(0, 0);
  clearUndoHistory();

  // Said for ten seconds without waiting: the other outputs, loading and
  // saving still work meanwhile.
  if (const char* notice = processStartupNotice()) showTimedMessage(notice);

  // A song named first on the command line that is there is loaded as F9
  // loads it, without the question. Only a regular file counts: a FIFO would
  // hold the start.
  if (songFirst) {
    // Opened only to see that the file is there, and closed before the load begins. If it can't be
    // opened, the program starts with the empty song and the name stays set.
    if (std::FILE* f = fileOpenForReading(state.fileName)) {
      std::fclose(f);
      allNotesOff(kAllChannels);
      loadSongAtStartup();
    }
  }
  runTransport();
  shutdownProgram();
  return 0;
}

// A record that keeps its value between runs needs its reset in this list, or one test's state
// would carry over into the next.
void resetProgram() {
  resetProgramState();
  releaseEventStore();
  clearUndoHistory();
  setUndoSteps(kDefaultUndoSteps);
  resetKeyboard();
  resetVelocity();
  resetMidiInput();
  resetManuals();
  resetKeyboardDisplay();
  resetTimedMessage();
  resetTransport();
  setClickArmed(false);
  installWaitInput();
  resetCountIn();
  resetDerollWindow();
  forgetLoadedFile();
}

void shutdownProgram() {
  // Text mode comes first so that the farewell box lands on a text screen.
  displaySetVideoMode(kVideoModeText);
  writeFarewell();
  while (consoleCharWaiting()) consoleDiscardChar();
  resyncChannels();
  removeTickService();
  state.metronomeOn = 0;
}
