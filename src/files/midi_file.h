// Standard MIDI Files: the writer (format 1) and the reader (formats 0 and 1).
#pragma once

#include <cstddef>
#include <cstdint>

// The files count 146 store ticks a second (the clock itself runs at 145.6):
// the writer's division at one quarter note a second, the reader's rate.
constexpr int kFileTicksPerSecond = 146;

// Reader result codes, which are also the file message codes.
enum FileResult : int {
  kFileCannotOpen = 0,
  kFileLoaded = 1,
  kFileNotMidi = 2,
  kFileDamaged = 3,
  kFileNotLoadable = 4,
  kFileStoreFull = 5,
  kFileCannotCreate = 6,
};

// Saves the working copy and the channel settings; returns 1 when the file
// was written whole and put in place, 0 otherwise.
int writeMidiFile(const char* name);
// Whether a save of the song and settings now would write `bytes` again:
// the file is one SONTRIX wrote (its conductor track says so) and the song
// holds all of it. The channel tracks' names may differ: they are made from
// the patch list in use.
bool songWouldBeSavedAs(const uint8_t* bytes, size_t size);
// Loads a file into the store; returns a FileResult.
int readMidiFile(const char* name);
int readMidiBytes(const uint8_t* bytes, size_t size);
