// MIDI input: the virtual input (the ALSA sequencer's "SONTRIX" through
// RtMidi, or where only a JACK server runs the port SONTRIX:midi_in of the
// program's JACK client) and the system's MIDI sources (ALSA ones through
// RtMidi, JACK ones connected to SONTRIX:midi_in), each read on its own
// thread into one queue that the logic's polls take from.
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
#include "platform/host/jack_client.h"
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
  bool jack = false;                   // SONTRIX:midi_in is open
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

// System messages (clock, active sensing, SysEx) are nothing for the
// instrument and are not even queued.
void take(const uint8_t* bytes, size_t size) {
  if (size == 0) return;
  uint8_t status = bytes[0];
  if (status < 0x80 || status >= 0xF0) return;
  push({status, size > 1 ? bytes[1] : uint8_t{0}, size > 2 ? bytes[2] : uint8_t{0}});
}

// On RtMidi's thread.
void onMessage(double, std::vector<unsigned char>* message, void*) {
  if (message) take(message->data(), message->size());
}

// In the JACK client's process callback.
void onJackMessage(const uint8_t* bytes, uint32_t size) { take(bytes, size); }

bool openJackInput() {
  hostJackSetInputReader(onJackMessage);
  if (hostJackWant(JackPorts::MidiIn)) midiIn.jack = true;
  return midiIn.jack;
}

// The sequencer device is there: the ALSA client can be made.
bool alsaSequencerPresent() { return access("/dev/snd/seq", R_OK | W_OK) == 0; }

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
    if (api == RtMidi::UNIX_JACK) {
      if (openJackInput()) return true;
      continue;
    }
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
  if (chosen->api == RtMidi::UNIX_JACK) {
    if (openJackInput() && hostJackConnect(JackPorts::MidiIn, chosen->name, error)) return true;
    error = "cannot open the MIDI source \"" + chosen->name + "\"" + (error.empty() ? "" : ": " + error);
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
  hostJackSetInputReader(nullptr);
  midiIn.jack = false;
}

bool hostMidiInputArrived() { return midiIn.arrived.exchange(false); }

void hostMidiInputFocusLost() {
  if (!midiIn.inputs.empty() || midiIn.jack) push({kMidiInputLost, 0, 0});
}

std::string hostInputList() {
  std::string text =
      "Inputs (--input, may be given several times):\n"
      "  virtual        a virtual MIDI input for keyboards and programs (the default): the\n"
      "                 ALSA sequencer's \"SONTRIX\", or with JACK the port SONTRIX:midi_in\n"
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
