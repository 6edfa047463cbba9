// MIDI input through RtMidi: the virtual input "SONTRIX" (ALSA sequencer, or
// JACK where a JACK server runs) and the system's MIDI sources, each read on
// RtMidi's own thread into one queue that the logic's polls take from.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/midi_input_queue.h"
#include "platform/host/host.h"
#include "platform/host/midi_clients.h"
#include "platform/platform.h"

namespace {

// A Note On read later than this (the program sat in a prompt) is dropped.
constexpr uint64_t kStaleNs = 100000000;

struct Input {
  std::unique_ptr<MidiErrors> errors;
  std::unique_ptr<RtMidiIn> in;
};

struct MidiIn {
  std::mutex lock;                     // the queue, between the reading threads and the main thread
  MidiInputQueue queue;
  std::atomic<bool> waiting{false};    // the queue holds something
  std::atomic<bool> arrived{false};    // a message came since the main thread last looked
  std::vector<std::unique_ptr<Input>> inputs;
};

MidiIn midiIn;

void push(const MidiInputMessage& m) {
  {
    std::lock_guard<std::mutex> hold(midiIn.lock);
    midiQueuePush(midiIn.queue, m, hostMonotonicNanoseconds());
    midiIn.waiting = true;
  }
  midiIn.arrived = true;
  hostVideoWake();
}

// On RtMidi's thread. System messages (clock, active sensing, SysEx) are
// nothing for the instrument and are not even queued.
void onMessage(double, std::vector<unsigned char>* message, void*) {
  if (!message || message->empty()) return;
  uint8_t status = (*message)[0];
  if (status < 0x80 || status >= 0xF0) return;
  MidiInputMessage m{status, message->size() > 1 ? (*message)[1] : uint8_t{0},
                     message->size() > 2 ? (*message)[2] : uint8_t{0}};
  push(m);
}

// The sequencer device is there: the ALSA client can be made.
bool alsaSequencerPresent() { return access("/dev/snd/seq", R_OK | W_OK) == 0; }

// A JACK server answers where its socket is. Asking the client library
// instead costs tens of milliseconds when none runs.
bool jackServerRuns() {
  const char* name = std::getenv("JACK_DEFAULT_SERVER");
  std::string server = name && *name ? name : "default";
  std::string uid = std::to_string(getuid());
  const std::string sockets[] = {"/dev/shm/jack_" + server + "_" + uid + "_0",  // JACK 2
                                 "/dev/shm/jack-" + uid + "/" + server + "/jack_0"};  // JACK 1
  for (const std::string& path : sockets) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
  }
  return false;
}

// An input of the API, not yet opened; null when the API is not available.
std::unique_ptr<Input> client(RtMidi::Api api) {
  std::unique_ptr<Input> input(new Input);
  input->errors.reset(new MidiErrors);
  input->in = makeMidiClient<RtMidiIn>(api, input->errors.get());
  return input->in ? std::move(input) : nullptr;
}

void keep(std::unique_ptr<Input> input) { midiIn.inputs.push_back(std::move(input)); }

// The virtual input; `quiet` for the default, which says nothing where no
// MIDI system runs and does not even ask a JACK server that is not there.
bool openVirtual(bool quiet, std::string& error) {
  for (RtMidi::Api api : kMidiApis) {
    if (quiet && api == RtMidi::LINUX_ALSA && !alsaSequencerPresent()) continue;
    if (quiet && api == RtMidi::UNIX_JACK && !jackServerRuns()) continue;
    std::unique_ptr<Input> c = client(api);
    if (!c) continue;
    c->in->setCallback(onMessage, nullptr);
    {
      QuietStderr hush;
      c->in->openVirtualPort("SONTRIX");
    }
    // JACK reports a virtual port as not open although it works: only a
    // reported error counts.
    if (!c->errors->failed) {
      keep(std::move(c));
      return true;
    }
  }
  error = "cannot make a virtual MIDI input (no ALSA sequencer and no JACK server here)";
  return false;
}

bool openSource(const std::string& nameOrNumber, std::string& error) {
  std::vector<MidiEndpoint> sources = listMidiEndpoints<RtMidiIn>();
  const MidiEndpoint* chosen = findMidiEndpoint(sources, nameOrNumber);
  if (!chosen) {
    error = "no MIDI source \"" + nameOrNumber + "\"";
    return false;
  }
  std::unique_ptr<Input> c = client(chosen->api);
  if (c) {
    c->in->setCallback(onMessage, nullptr);
    {
      QuietStderr hush;
      c->in->openPort(chosen->index, "SONTRIX in");
    }
    if (!c->errors->failed && c->in->isPortOpen()) {
      keep(std::move(c));
      return true;
    }
    error = c->errors->message;
  }
  error = "cannot open the MIDI source \"" + chosen->name + "\"" + (error.empty() ? "" : ": " + error);
  return false;
}

}  // namespace

void hostOpenInputs(const std::vector<MidiInputSpec>& specs) {
  {
    std::lock_guard<std::mutex> hold(midiIn.lock);
    midiQueueClear(midiIn.queue);
  }
  if (specs.empty()) {
    std::string ignored;
    openVirtual(true, ignored);
    return;
  }
  for (const MidiInputSpec& spec : specs) {
    std::string error;
    switch (spec.kind) {
      case MidiInputKind::Virtual:
        if (!openVirtual(false, error)) hostWriteError("the input virtual: " + error + "; going on without it");
        break;
      case MidiInputKind::Port:
        if (!openSource(spec.argument, error))
          hostWriteError("the input port:" + spec.argument + ": " + error + "; going on without it");
        break;
      case MidiInputKind::Discard: break;
    }
  }
}

void hostCloseInputs() {
  // The reading threads end with their clients, before the queue is let go.
  for (auto& input : midiIn.inputs) {
    QuietStderr quiet;
    input->in->cancelCallback();
    input->in->closePort();
  }
  midiIn.inputs.clear();
}

bool hostMidiInputArrived() { return midiIn.arrived.exchange(false); }

void hostMidiInputFocusLost() {
  if (!midiIn.inputs.empty()) push({kMidiInputLost, 0, 0});
}

std::string hostInputList() {
  std::string text =
      "Inputs (--input, may be given several times):\n"
      "  virtual        a virtual MIDI input \"SONTRIX\" for keyboards and programs (the default)\n"
      "  port:NAME      a MIDI source below, by part of its name or by its number\n"
      "  none           nothing\n";
  std::vector<MidiEndpoint> sources = listMidiEndpoints<RtMidiIn>();
  if (sources.empty()) return text + hostNoEndpointsLine("MIDI sources");
  text += "MIDI sources (port:NAME or port:NUMBER):\n";
  for (size_t i = 0; i < sources.size(); ++i)
    text += "  " + std::to_string(i) + "  " + midiApiName(sources[i].api) + ": " + sources[i].name + "\n";
  return text;
}

// ---------------------------------------------------------------------------
// The MIDI input of platform.h
// ---------------------------------------------------------------------------

bool midiInputRead(MidiInputMessage* message) {
  if (!midiIn.waiting.load()) return false;
  std::lock_guard<std::mutex> hold(midiIn.lock);
  bool got = midiQueuePop(midiIn.queue, hostMonotonicNanoseconds(), kStaleNs, message);
  midiIn.waiting = !midiQueueEmpty(midiIn.queue);
  return got;
}

bool midiInputWaiting() { return midiIn.waiting.load(); }
