// What the MIDI ports and the MIDI input share through RtMidi: the two
// systems in the order they are tried, clients that report their errors
// instead of throwing and never start a sound server, and the system's
// endpoints found by number or by part of their name.
#pragma once

#include <RtMidi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"

extern const RtMidi::Api kMidiApis[2];
const char* midiApiName(RtMidi::Api api);

// With an error callback set, RtMidi reports errors through it instead of
// throwing; the callback keeps the last one here.
struct MidiErrors {
  bool failed = false;  // an error (not a warning) was reported
  bool warned = false;  // a warning was (JACK warns when no server answers)
  std::string message;  // its text
};

void recordMidiError(RtMidiError::Type type, const std::string& text, void* errors);

// A client (RtMidiIn or RtMidiOut) of the API reporting into `errors`, or
// null when the API is not available here. The JACK client library is kept
// from starting a server.
template <class Client>
std::unique_ptr<Client> makeMidiClient(RtMidi::Api api, MidiErrors* errors) {
  setenv("JACK_NO_START_SERVER", "1", 0);
  try {
    QuietStderr quiet;
    // Through JACK RtMidi only lists the ports: its passing client must not
    // take the name of the program's own JACK client.
    std::unique_ptr<Client> client(new Client(api, api == RtMidi::UNIX_JACK ? "SONTRIX ports" : "SONTRIX"));
    client->setErrorCallback(recordMidiError, errors);
    return client;
  } catch (const RtMidiError&) {
    return nullptr;
  }
}

struct MidiEndpoint {
  RtMidi::Api api;
  unsigned index;
  std::string name;
};

// The ports a client of this kind can open (an RtMidiIn lists the sources,
// an RtMidiOut the destinations), numbered across both systems.
template <class Client>
std::vector<MidiEndpoint> listMidiEndpoints() {
  std::vector<MidiEndpoint> found;
  for (RtMidi::Api api : kMidiApis) {
    MidiErrors errors;
    std::unique_ptr<Client> c = makeMidiClient<Client>(api, &errors);
    if (!c) continue;
    QuietStderr quiet;
    unsigned n = c->getPortCount();
    for (unsigned i = 0; i < n; ++i) found.push_back({api, i, c->getPortName(i)});
  }
  return found;
}

// The endpoint with this number, or the first whose name contains the text
// in any case; null when there is none.
const MidiEndpoint* findMidiEndpoint(const std::vector<MidiEndpoint>& endpoints, const std::string& nameOrNumber);
