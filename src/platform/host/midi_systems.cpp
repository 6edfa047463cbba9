// Which MIDI systems answer here, for the port listing: it can then say that
// a running system has no MIDI ports rather than that none runs.
#include <RtMidi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace {

struct Reports {
  bool warned = false;  // JACK warns when it finds no server to connect to
  bool failed = false;
};

void noteReport(RtMidiError::Type type, const std::string&, void* data) {
  Reports* reports = static_cast<Reports*>(data);
  (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING ? reports->warned : reports->failed) = true;
}

}  // namespace

std::vector<std::string> hostPortSystems() {
  struct System {
    RtMidi::Api api;
    const char* name;
  };
  const System kSystems[] = {{RtMidi::LINUX_ALSA, "ALSA sequencer"}, {RtMidi::UNIX_JACK, "JACK server"}};
  // The JACK client library must never start a server of its own.
  setenv("JACK_NO_START_SERVER", "1", 0);
  std::vector<std::string> running;
  for (const System& system : kSystems) {
    Reports reports;
    try {
      QuietStderr quiet;
      RtMidiOut client(system.api, "SONTRIX");
      client.setErrorCallback(noteReport, &reports);
      client.getPortCount();
    } catch (const RtMidiError&) {
      continue;
    }
    if (!reports.warned && !reports.failed) running.push_back(system.name);
  }
  return running;
}
