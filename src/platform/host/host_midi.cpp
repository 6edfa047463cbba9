// The MPU-401 interface in UART mode: always ready, never an input byte.
// Bytes are assembled into whole messages per writing thread and each whole
// message goes to every output under one lock, so the click of the timer
// thread never lands inside a message of the main flow.
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/host/jack_client.h"
#include "platform/host/midi_message.h"
#include "platform/platform.h"

namespace {

// Fans each MIDI message out to the opened outputs. hostOpenOutputs turns the requested specs into
// entries of one shared table. Data bytes then pass through the writing thread's assembler, and a
// finished message goes to handOver, which walks the table under the lock; command bytes skip the
// assembler. An output that fails while sending stays in the table, marked, until hostCloseOutputs
// releases it. The limit below is the table's fixed size, so no entry moves while another thread
// sends.
constexpr int kMaxOutputs = 16;

// Owns whichever one of the three handles its kind uses; the others stay null, and a Discard
// output has none. Copies are shallow, so the copy in the table is the one that gets closed.
struct Output {
  OutputKind kind;
  std::string label;    // as given on the command line, for messages
  FILE* capture;        // capture:
  HostSynth* synth;     // synth, wav:
  HostPort* port;       // port:, virtual
  bool failed;          // reported once; no more messages go to it
};

struct Midi {
  pthread_mutex_t lock;        // priority inheritance: the timer thread may wait on it
  Output outputs[kMaxOutputs];
  int count;
  bool absoluteTimes;          // capture times on the monotonic clock itself (for measuring)
  // Borrowed: hostCloseOutputs neither closes nor clears it.
  HostSynth* render;           // a render's synthesizer, beside the outputs
};

Midi midi;
thread_local MidiAssembler assembler;

// Called by each entry point that takes the lock, since any of them may come first. The
// function-local static makes the setup run once even when two threads arrive together.
void initLock() {
  static const bool ready = [] {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&midi.lock, &attr);
    pthread_mutexattr_destroy(&attr);
    return true;
  }();
  (void)ready;
}

// Runs with the lock held, from handOver. The handle stays open here and is released later by
// closeOutput.
void fail(Output& o, const std::string& why) {
  if (o.failed) return;
  o.failed = true;
  hostWriteError("the output " + o.label + " failed (" + why + "); going on without it");
}

void handOver(const uint8_t* bytes, int count, bool command) {
  pthread_mutex_lock(&midi.lock);
  // Read once, inside the lock: every capture gets the same time for a message, and times follow
  // the order of sending. The division truncates, so 2,500,999 ns gives 2500 us.
  uint64_t us = midi.absoluteTimes ? hostMonotonicNanoseconds() / 1000 : hostMicrosecondsSinceStart();
  for (int i = 0; i < midi.count; ++i) {
    Output& o = midi.outputs[i];
    if (o.failed) continue;
    switch (o.kind) {
      case OutputKind::Capture: {
        char line[kMaxCaptureLine];
        int n = formatCaptureLine(line, sizeof line, us, bytes, count, command);
        // Flushing after each line keeps the log complete up to the last message and makes a full
        // disk show up at the message that hit it. An n of 0 or less writes nothing and is not a
        // failure.
        if (n > 0 && (std::fwrite(line, 1, static_cast<size_t>(n), o.capture) != static_cast<size_t>(n) ||
                      std::fflush(o.capture) != 0))
          fail(o, std::strerror(errno));
        break;
      }
      case OutputKind::Synth:
      case OutputKind::Wav:
        // A command byte is meant for the interface and is no MIDI message, so only captures
        // record it.
        if (!command) hostSynthSend(o.synth, bytes, count);
        break;
      case OutputKind::Port:
      case OutputKind::Virtual: {
        std::string error;
        if (!command && !hostPortSend(o.port, bytes, count, error)) fail(o, error);
        break;
      }
      case OutputKind::Discard:
        break;
    }
  }
  if (midi.render && !command) hostSynthSend(midi.render, bytes, count);
  pthread_mutex_unlock(&midi.lock);
}

std::string portListText() {
  std::vector<std::string> names = hostPortNames();
  if (names.empty()) return hostNoEndpointsLine("MIDI ports");
  std::string text = "MIDI ports (port:NAME or port:NUMBER):\n";
  for (size_t i = 0; i < names.size(); ++i) text += "  " + std::to_string(i) + "  " + names[i] + "\n";
  return text;
}

void closeOutput(Output& o) {
  if (o.capture) std::fclose(o.capture);
  if (o.synth) hostSynthClose(o.synth);
  if (o.port) hostPortClose(o.port);
  o.capture = nullptr;
  o.synth = nullptr;
  o.port = nullptr;
}

std::string labelOf(const OutputSpec& s) {
  switch (s.kind) {
    case OutputKind::Synth: return "synth";
    case OutputKind::Wav: return "wav:" + s.argument;
    case OutputKind::Port: return "port:" + s.argument;
    case OutputKind::Virtual: return "virtual";
    case OutputKind::Capture: return "capture:" + s.argument;
    case OutputKind::Discard: return "none";
  }
  return "";
}

}  // namespace

// Returns false only for too many outputs, before anything is opened; a single output that cannot
// be opened is reported and skipped. Expects an empty table, as at the start or after
// hostCloseOutputs, because the limit is checked against this call's list alone: 16 pass, 17 are
// refused.
bool hostOpenOutputs(const std::vector<OutputSpec>& specs, const std::string& soundfontGiven, std::string& error) {
  initLock();
  const char* clock = std::getenv("SONTRIX_CAPTURE_CLOCK");
  midi.absoluteTimes = clock && std::strcmp(clock, "monotonic") == 0;
  std::vector<OutputSpec> wanted = specs;
  if (wanted.empty()) wanted.push_back({OutputKind::Synth, ""});
  if (static_cast<int>(wanted.size()) > kMaxOutputs) {
    error = "at most " + std::to_string(kMaxOutputs) + " outputs";
    return false;
  }
  std::string soundfont = hostFindSoundfont(soundfontGiven);
  for (const OutputSpec& spec : wanted) {
    // Zeroing matters: closeOutput tells by null which handles to release, and handOver reads the
    // failed flag.
    Output o{};
    o.kind = spec.kind;
    o.label = labelOf(spec);
    std::string why;
    bool ok = true;
    switch (spec.kind) {
      case OutputKind::Synth:
      case OutputKind::Wav: {
        if (soundfont.empty()) {
          why = "no soundfont found: install timgm6mb-soundfont or fluid-soundfont-gm, or give --soundfont FILE";
          ok = false;
          // Leaves only the switch, so the report below still runs.
          break;
        }
        if (spec.kind == OutputKind::Wav) {
          o.synth = hostSynthOpenWav(soundfont, spec.argument, why);
          ok = o.synth != nullptr;
          break;
        }
        bool soundOff = false;
        o.synth = hostSynthOpenAudio(soundfont, why, soundOff);
        if (soundOff) {
          hostSetStartupNotice("no sound - see sontrix --help");
          hostWriteError("no audio device (" + why +
                         "): sound is off; choose another output with --output (see --list-ports)");
          // Goes straight to the next spec, because the line above has already reported this one.
          continue;
        }
        ok = o.synth != nullptr;
        break;
      }
      case OutputKind::Capture:
        o.capture = std::fopen(spec.argument.c_str(), "w");
        if (!o.capture) why = "cannot write " + spec.argument + ": " + std::strerror(errno);
        ok = o.capture != nullptr;
        break;
      case OutputKind::Port:
        o.port = hostPortOpen(spec.argument, why);
        ok = o.port != nullptr;
        break;
      case OutputKind::Virtual:
        o.port = hostPortOpenVirtual(why);
        ok = o.port != nullptr;
        break;
      case OutputKind::Discard:
        break;
    }
    if (!ok) {
      // Only a port gets the list of names to choose from. Its last line break is dropped because
      // hostWriteError adds one.
      std::string list = spec.kind == OutputKind::Port ? "\n" + portListText() : "";
      if (!list.empty() && list.back() == '\n') list.pop_back();
      hostWriteError("cannot open the output " + o.label + ": " + why + "; going on without it" + list);
      if (spec.kind == OutputKind::Synth) hostSetStartupNotice("no sound - see sontrix --help");
      continue;
    }
    // Opening happened outside the lock, so sending to outputs already in the table was not held
    // up. A sender sees either the old count or a complete new entry.
    pthread_mutex_lock(&midi.lock);
    midi.outputs[midi.count++] = o;
    pthread_mutex_unlock(&midi.lock);
  }
  return true;
}

// Once this returns, no handOver is still using the previous synthesizer, so a caller can pass
// null and then close it.
void hostRouteMessagesTo(HostSynth* synth) {
  initLock();
  pthread_mutex_lock(&midi.lock);
  midi.render = synth;
  pthread_mutex_unlock(&midi.lock);
}

void hostCloseOutputs() {
  initLock();
  pthread_mutex_lock(&midi.lock);
  // Holding the lock means no message is halfway through an output being closed; later ones find a
  // count of 0.
  for (int i = 0; i < midi.count; ++i) closeOutput(midi.outputs[i]);
  midi.count = 0;
  pthread_mutex_unlock(&midi.lock);
  // Last, because ports closed above may belong to the JACK client.
  hostJackClose();
}

std::string hostOutputList(const std::string& soundfontGiven) {
  std::string soundfont = hostFindSoundfont(soundfontGiven);
  std::string text =
      "Outputs (--output, may be given several times):\n"
      "  synth          the embedded synthesizer, to the audio device (the default); with\n"
      "                 JACK the ports SONTRIX:left and SONTRIX:right\n"
      "  wav:FILE       the embedded synthesizer, into a WAV file\n"
      "  port:NAME      a MIDI port below, by part of its name or by its number\n"
      "  virtual        a virtual MIDI port for other programs: the ALSA sequencer's\n"
      "                 \"SONTRIX\", or with JACK the port SONTRIX:midi_out\n"
      "  capture:FILE   a text log of every message with its time in microseconds\n"
      "  none           nothing\n";
  text += "Soundfont: " + (soundfont.empty() ? std::string("none found") : soundfont) + "\n";
  return text + portListText();
}

// ---------------------------------------------------------------------------
// The ports of platform.h
// ---------------------------------------------------------------------------

uint8_t midiReadStatusPort(uint16_t) { return kMidiStatusNoInput; }  // ready, nothing received

// Bypasses the assembler, so a message this thread has half written is left as it was.
void midiWriteStatusPort(uint16_t, uint8_t command) {
  initLock();
  handOver(&command, 1, true);
}

uint8_t midiReadDataPort(uint16_t) { return 0; }

void midiWriteDataPort(uint16_t, uint8_t byte) {
  const uint8_t* message = nullptr;
  // The assembler belongs to this thread and needs no lock. For a Note On of three bytes, the
  // first two only collect; the third yields n = 3 and one handOver.
  int n = midiAssemble(assembler, byte, &message);
  if (n > 0) {
    initLock();
    handOver(message, n, false);
  }
}
