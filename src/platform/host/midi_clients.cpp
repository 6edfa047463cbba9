/*
 * Turns RtMidi's error callbacks into flags that stay set for the caller to check, and resolves a
 * user's text to one endpoint of a list.
 */
#include "platform/host/midi_clients.h"

const RtMidi::Api kMidiApis[2] = {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};

const char* midiApiName(RtMidi::Api api) { return api == RtMidi::LINUX_ALSA ? "ALSA" : "JACK"; }

void recordMidiError(RtMidiError::Type type, const std::string& text, void* data) {
  MidiErrors* errors = static_cast<MidiErrors*>(data);
  // Warnings only raise a flag, so they neither mark a failure nor replace an earlier error's
  // text.
  if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) {
    errors->warned = true;
    return;
  }
  errors->failed = true;
  errors->message = text;
}

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

}  // namespace

const MidiEndpoint* findMidiEndpoint(const std::vector<MidiEndpoint>& endpoints, const std::string& nameOrNumber) {
  char* end = nullptr;
  long number = std::strtol(nameOrNumber.c_str(), &end, 10);
  // Text that strtol consumes whole is an index and never falls back to names: with two endpoints,
  // "2" gives null even if a name contains 2.
  if (!nameOrNumber.empty() && *end == 0)
    return number >= 0 && number < static_cast<long>(endpoints.size()) ? &endpoints[static_cast<size_t>(number)]
                                                                       : nullptr;
  for (const MidiEndpoint& e : endpoints)
    if (lower(e.name).find(lower(nameOrNumber)) != std::string::npos) return &e;
  return nullptr;
}
