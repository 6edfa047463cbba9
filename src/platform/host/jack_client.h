// The program's one JACK client, "SONTRIX", holding every JACK port it has
// under a fixed name: left and right (the synthesizer), midi_in and midi_out.
// It is opened on a thread of its own, beside the window, only where a JACK
// server runs, and never starts one. When the server goes away the client
// says so and looks once a second for a server to join again, with the ports
// it had and the connections they had.
#pragma once

#include <cstdint>
#include <string>

// A JACK server answers where its socket is (the server JACK_DEFAULT_SERVER
// names, else "default"). Asking the client library instead costs tens of
// milliseconds when none runs.
bool hostJackServerRuns();

enum class JackPorts : unsigned { Audio = 1, MidiIn = 2, MidiOut = 4 };

// A MIDI message read at midi_in, at its frame in the current period.
struct JackMidiEvent {
  uint32_t frame;
  const uint8_t* bytes;
  uint32_t size;
};

// The synthesizer, called in the process callback: renders `frames` into the
// two buffers (which it must fill), playing the period's MIDI input at its
// frames. Its rate is the server's (hostJackSampleRate).
using JackRenderer = void (*)(void* data, uint32_t frames, float* left, float* right, const JackMidiEvent* events,
                              uint32_t eventCount);
// Each message read at midi_in, in the process callback.
using JackInputReader = void (*)(const uint8_t* bytes, uint32_t size);

// Asks for the ports (they are made as soon as the client is open; the
// audio ports are connected to the system's playback ports). Starts the
// client's thread on the first call. False when no JACK server runs now.
bool hostJackWant(JackPorts ports);
// Installed before hostJackWant(Audio) / hostJackWant(MidiIn).
void hostJackSetRenderer(JackRenderer renderer, void* data);
void hostJackSetInputReader(JackInputReader reader);
// Waits until the client is open (or could not be): the server's sample
// rate, or 0.
int hostJackWaitSampleRate();
// Remembers a connection to make (midi_in from a source, midi_out to a
// destination: full JACK port names), now and whenever the client joins a
// server again. False when it could not be made now.
bool hostJackConnect(JackPorts port, const std::string& other, std::string& error);
// Queues a whole MIDI message for midi_out; it goes out at the start of the
// next period. While no server is joined, or when the server has stalled so
// long that the queue is full, the message is lost. Always true.
bool hostJackSend(const uint8_t* bytes, int count);
// Closes the client and ends its thread.
void hostJackClose();
