// How loud notes are stored and sound: the velocity rule (`typed` or `keep`)
// and the typing keys' live velocity, which the mouse wheel sets.
#pragma once

#include <cstdint>

#include "sequencer/event_store.h"

constexpr int kLiveVelocityStep = 8;    // a step of the wheel
constexpr uint8_t kTypedSounds = 127;   // a note stored as typed sounds at this
constexpr uint8_t kTypedSaved = 110;    // ... and is saved at this

// keep: the notes of the MIDI input, the typed notes played with a live
// velocity and the notes of a loaded file keep their velocity; typed (the
// default): every note is stored as typed.
void setKeepVelocity(bool keep);
bool keepsVelocity();

// What the song stores for a press played at `velocity` (MIDI input, file).
uint8_t storedVelocity(int velocity);
// What the song stores for a press of a typing key.
uint8_t typedKeyVelocity();
// How loud a stored event's press sounds, and the velocity it is saved with.
uint8_t soundingVelocity(const SongEvent& event);
uint8_t savedVelocity(const SongEvent& event);

// The typing keys sound at this, 1..127; 127 until the wheel turns.
int liveVelocity();
// Moves the live velocity by a wheel step each (up louder) and says it on
// the message line.
void turnLiveVelocity(int steps);
// The rule typed and 127, as at the start.
void resetVelocity();
