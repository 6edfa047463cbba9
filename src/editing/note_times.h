// What de-roll and quantize share: the notes of the song as it was (each
// press with its release), and the song rebuilt from it with new times, in
// time order.
#pragma once

#include <cstdint>
#include <vector>

#include "sequencer/event_store.h"

// For every one of the first `count` events: the index of the release that
// ends it when it is a press (the next release of the same channel and
// note), else -1.
std::vector<int32_t> pairReleases(const SongEvent* before, int32_t count);

// Writes the `count` events of `before` (the end marker last) into the song
// with the times `times`, in time order; events of one time keep their
// order. Before that, no note's release stays before its press, and a note
// struck again does not begin before the release of the note before it:
// that release then comes at the new press.
void writeRetimedSong(const SongEvent* before, int32_t count, std::vector<uint32_t>& times,
                      const std::vector<int32_t>& releaseOf);

// An event the edits move: a press in the area (or anywhere with dataUse 0)
// on a selected channel.
bool movablePress(const SongEvent& event, int32_t i, int dataUse, int areaFrom, int areaTo,
                  const int16_t* channelMask);

// The times of the first `count` events.
std::vector<uint32_t> eventTimes(const SongEvent* before, int32_t count);
