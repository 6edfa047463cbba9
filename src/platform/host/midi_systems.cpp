// Which MIDI systems answer here, for the port listing: it can then say that
// a running system has no MIDI ports rather than that none runs.
#include <RtMidi.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/midi_clients.h"

std::vector<std::string> hostPortSystems() {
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
