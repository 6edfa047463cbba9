/*
 * Loads a song into the event store without a screen and then sends it event by event;
 * loadSongToRender must run first, since it allocates the store the others read.
 */
#include "control/render_song.h"

#include "control/startup.h"
#include "control/transport.h"
#include "core/program_state.h"
#include "files/midi_file.h"
#include "realtime/midi_out.h"
#include "sequencer/event_store.h"

int loadSongToRender(const char* name) {
  setStartupDefaults();
  initMidi();
  state.capacity = kMaxCapacity;
  if (!allocateEventStore()) return kFileNotLoadable;
  setSongCount(1);
  writeEndMarker(0, 0);
  return readMidiFile(name);
}

// The last entry is the end marker, so a count of 1 gives 0.
int renderEventCount() { return state.dataCount > 0 ? state.dataCount - 1 : 0; }

uint32_t renderEventTime(int i) { return songEvent(i).time; }

void sendRenderStart() { resyncChannels(); }

void sendRenderEvent(int i) { sendEventNote(songEvent(i)); }

void sendRenderEnd() { resyncChannels(); }
