#include "control/render_song.h"

#include "control/startup.h"
#include "core/program_state.h"
#include "files/midi_file.h"
#include "realtime/midi_out.h"
#include "sequencer/event_store.h"
#include "sequencer/velocity.h"

int loadSongToRender(const char* name) {
  setStartupDefaults();
  initMidi();
  state.capacity = kMaxCapacity;
  if (!allocateEventStore()) return kFileNotLoadable;
  setSongCount(1);
  writeEndMarker(0, 0);
  return readMidiFile(name);
}

int renderEventCount() { return state.dataCount > 0 ? state.dataCount - 1 : 0; }

uint32_t renderEventTime(int i) { return songEvent(i).time; }

void sendRenderStart() { resyncChannels(); }

void sendRenderEvent(int i) {
  const SongEvent& event = songEvent(i);
  const uint8_t note = event.note;
  const uint8_t channel = event.channel;
  if (channel < 1 || channel > kChannelCount || !state.channelMask[channel - 1]) return;
  sendNote(channel, note & 0x7F, note & kReleaseBit ? 0 : soundingVelocity(event));
}

void sendRenderEnd() { resyncChannels(); }
