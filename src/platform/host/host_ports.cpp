// System MIDI output ports: ALSA sequencer ones through RtMidi, JACK ones
// through the port SONTRIX:midi_out of the program's JACK client.
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/jack_client.h"
#include "platform/host/midi_clients.h"

struct HostPort {
  std::unique_ptr<MidiErrors> errors;
  std::unique_ptr<RtMidiOut> out;  // null: SONTRIX:midi_out
};

namespace {

// A port of the API, not yet opened; null when the API is not available.
HostPort* client(RtMidi::Api api) {
  std::unique_ptr<HostPort> port(new HostPort);
  port->errors.reset(new MidiErrors);
  port->out = makeMidiClient<RtMidiOut>(api, port->errors.get());
  // On success the caller takes ownership; otherwise the unique_ptr frees the half-made port.
  return port->out ? port.release() : nullptr;
}

}  // namespace

std::vector<std::string> hostPortNames() {
  std::vector<std::string> names;
  // hostPortOpen searches this same listing, so the order here must stay that of
  // listMidiEndpoints.
  for (const MidiEndpoint& p : listMidiEndpoints<RtMidiOut>())
    names.push_back(std::string(midiApiName(p.api)) + ": " + p.name);
  return names;
}

HostPort* hostPortOpen(const std::string& nameOrNumber, std::string& error) {
  std::vector<MidiEndpoint> ports = listMidiEndpoints<RtMidiOut>();
  const MidiEndpoint* chosen = findMidiEndpoint(ports, nameOrNumber);
  if (!chosen) {
    error = "no MIDI port \"" + nameOrNumber + "\"";
    return nullptr;
  }
  if (chosen->api == RtMidi::UNIX_JACK) {
    if (hostJackWant(JackPorts::MidiOut) && hostJackConnect(JackPorts::MidiOut, chosen->name, error))
      return new HostPort;
    error = "cannot open the MIDI port \"" + chosen->name + "\"" + (error.empty() ? "" : ": " + error);
    return nullptr;
  }
  std::unique_ptr<HostPort> c(client(chosen->api));
  if (c) {
    {
      QuietStderr quiet;
      c->out->openPort(chosen->index, "SONTRIX out");
    }
    if (!c->errors->failed && c->out->isPortOpen()) return c.release();
    error = c->errors->message;
  }
  error = "cannot open the MIDI port \"" + chosen->name + "\"" + (error.empty() ? "" : ": " + error);
  return nullptr;
}

HostPort* hostPortOpenVirtual(std::string& error) {
  for (RtMidi::Api api : kMidiApis) {
    if (api == RtMidi::UNIX_JACK) {
      if (hostJackWant(JackPorts::MidiOut)) return new HostPort;
      continue;
    }
    std::unique_ptr<HostPort> c(client(api));
    if (!c) continue;
    {
      QuietStderr quiet;
      c->out->openVirtualPort("SONTRIX");
    }
    // JACK reports a virtual port as not open although it works: only a
    // reported error counts.
    if (!c->errors->failed) return c.release();
  }
  error = "cannot make a virtual MIDI port (no ALSA sequencer and no JACK server here)";
  return nullptr;
}

bool hostPortSend(HostPort* port, const uint8_t* message, int count, std::string& error) {
  if (!port->out) return hostJackSend(message, count);
  port->out->sendMessage(message, static_cast<size_t>(count));
  if (!port->errors->failed) return true;
  error = port->errors->message;
  return false;
}

void hostPortClose(HostPort* port) {
  if (!port) return;
  if (port->out) port->out->closePort();
  delete port;
}
