// A fresh machine and program with the main screen built and an empty store,
// songs written straight into the store, the store as readable text, and the
// MIDI log searched by message. Shared by the sequencer and editing tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/sim/sim.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"
#include "ui/screen_layout.h"
#include "support/fresh_machine.h"

namespace song_fixture {

struct Ev {
  uint32_t time;
  int note;  // note number; negative for a release of -note
  int channel;
};

// A store of `capacity` events holding the empty song, the tick service
// installed and the main screen built.
inline void freshProgram(int capacity = 200) {
  testing_support::freshMachine();
  state.capacity = static_cast<int16_t>(capacity);
  state.midiDataPort = 0x330;
  state.midiStatusPort = 0x331;
  state.currentChannel = 1;
  state.octavePosition = -1;
  state.playbackSpeed = 100;
  state.masterVolume = 100;
  state.metronomeTicks = 73;
  state.bpmTenths = bpmTenthsFor(73);
  state.stepTicks = 18;
  for (int k = 0; k < kChannelCount; ++k) {
    state.channelMask[k] = 1;
    state.channel.patch[k] = static_cast<int16_t>(k == 9 ? 129 : 1);
    state.channel.volume[k] = 127;
  }
  allocateEventStore();
  installTickService();
  buildMainScreen();
  state.dataCount = 1;
  writeEndMarker(0, 0);
  clearUndoHistory();
}

inline uint8_t noteByte(int note) {
  return note < 0 ? static_cast<uint8_t>(-note | 0x80) : static_cast<uint8_t>(note);
}

// Writes the events and the end marker behind them (time endTime).
inline void setSong(const std::vector<Ev>& events, uint32_t endTime = 0) {
  int i = 0;
  for (const Ev& e : events) {
    putEvent(i++, SongEvent{e.time, noteByte(e.note), static_cast<uint8_t>(e.channel), kTypedVelocity});
  }
  writeEndMarker(i, endTime);
  setSongCount(i + 1);
}

// The working copy without the end marker as "time:note/channel" entries, a
// release written "time:-note/channel"; the end marker must stand last.
inline std::string song() {
  std::string text;
  const int n = state.dataCount;
  for (int i = 0; i + 1 < n; ++i) {
    if (!text.empty()) text += ' ';
    int note = songEvent(i).note & 0x7F;
    if (songEvent(i).note & 0x80) note = -note;
    text += std::to_string(songEvent(i).time) + ":" + std::to_string(note) + "/" + std::to_string(songEvent(i).channel);
  }
  if (n < 1 || songEvent(n - 1).note != kEndMarker) text += " <no end marker>";
  return text;
}

// Ticks at which a whole message (e.g. "90 30 7F") was written, in order.
inline std::vector<uint32_t> messageTicks(const std::string& message, size_t from = 0) {
  std::vector<uint32_t> ticks;
  const auto& log = sim::midiLog();
  std::vector<uint8_t> bytes;
  for (size_t p = 0; p < message.size(); p += 3)
    bytes.push_back(static_cast<uint8_t>(std::stoi(message.substr(p, 2), nullptr, 16)));
  for (size_t i = from; i + bytes.size() <= log.size(); ++i) {
    bool match = !log[i].command;
    for (size_t k = 0; match && k < bytes.size(); ++k) match = log[i + k].byte == bytes[k];
    if (match) ticks.push_back(log[i].tick);
  }
  return ticks;
}

}  // namespace song_fixture
