// System MIDI output ports (ALSA sequencer or JACK) through RtMidi.
#include <RtMidi.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"

// With an error callback set, RtMidi reports errors through it instead of
// throwing; the callback keeps the last one here.
struct PortErrors {
  bool failed = false;     // an error (not a warning) was reported
  std::string message;     // its text
};

struct HostPort {
  std::unique_ptr<RtMidiOut> out;
  std::unique_ptr<PortErrors> errors;
};

namespace {

const RtMidi::Api kApis[] = {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
const char* apiName(RtMidi::Api api) { return api == RtMidi::LINUX_ALSA ? "ALSA" : "JACK"; }

void recordError(RtMidiError::Type type, const std::string& text, void* data) {
  if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
  PortErrors* errors = static_cast<PortErrors*>(data);
  errors->failed = true;
  errors->message = text;
}


// A client of the API with its error record, or null when the API is not
// available here.
HostPort* client(RtMidi::Api api) {
  setenv("JACK_NO_START_SERVER", "1", 0);
  try {
    QuietStderr quiet;
    std::unique_ptr<HostPort> port(new HostPort);
    port->errors.reset(new PortErrors);
    port->out.reset(new RtMidiOut(api, "SONTRIX"));
    port->out->setErrorCallback(recordError, port->errors.get());
    return port.release();
  } catch (const RtMidiError&) {
    return nullptr;
  }
}

struct PortRef {
  RtMidi::Api api;
  unsigned index;
  std::string name;
};

std::vector<PortRef> listPorts() {
  std::vector<PortRef> ports;
  for (RtMidi::Api api : kApis) {
    std::unique_ptr<HostPort> c(client(api));
    if (!c) continue;
    QuietStderr quiet;
    unsigned n = c->out->getPortCount();
    for (unsigned i = 0; i < n; ++i) ports.push_back({api, i, c->out->getPortName(i)});
  }
  return ports;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

}  // namespace

std::vector<std::string> hostPortNames() {
  std::vector<std::string> names;
  for (const PortRef& p : listPorts()) names.push_back(std::string(apiName(p.api)) + ": " + p.name);
  return names;
}

HostPort* hostPortOpen(const std::string& nameOrNumber, std::string& error) {
  std::vector<PortRef> ports = listPorts();
  const PortRef* chosen = nullptr;
  char* end = nullptr;
  long number = std::strtol(nameOrNumber.c_str(), &end, 10);
  if (!nameOrNumber.empty() && *end == 0) {
    if (number >= 0 && number < static_cast<long>(ports.size())) chosen = &ports[static_cast<size_t>(number)];
  } else {
    for (const PortRef& p : ports)
      if (lower(p.name).find(lower(nameOrNumber)) != std::string::npos) {
        chosen = &p;
        break;
      }
  }
  if (!chosen) {
    error = "no MIDI port \"" + nameOrNumber + "\"";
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
  for (RtMidi::Api api : kApis) {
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
  port->out->sendMessage(message, static_cast<size_t>(count));
  if (!port->errors->failed) return true;
  error = port->errors->message;
  return false;
}

void hostPortClose(HostPort* port) {
  if (!port) return;
  port->out->closePort();
  delete port;
}
