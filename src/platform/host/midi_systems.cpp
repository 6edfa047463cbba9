// Which MIDI systems answer here, for the port listing: it can then say that
// a running system has no MIDI ports rather than that none runs.
#include <RtMidi.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/midi_clients.h"

namespace {

std::vector<std::string> runningSystems() {
  std::vector<std::string> running;
  for (RtMidi::Api api : kMidiApis) {
    MidiErrors errors;
    std::unique_ptr<RtMidiOut> client = makeMidiClient<RtMidiOut>(api, &errors);
    if (!client) continue;
    {
      QuietStderr quiet;
      client->getPortCount();
    }
    if (errors.warned || errors.failed) continue;
    running.push_back(api == RtMidi::LINUX_ALSA ? "ALSA sequencer" : "JACK server");
  }
  return running;
}

}  // namespace

std::string hostNoEndpointsLine(const std::string& kind) {
  std::vector<std::string> systems = runningSystems();
  if (systems.empty()) return kind + ": none found (no ALSA sequencer, no JACK server)\n";
  std::string running = systems[0];
  for (size_t i = 1; i < systems.size(); ++i) running += " and " + systems[i];
  return kind + ": no " + kind + " (" + running + " running)\n";
}
