// The host machine's parts as its files see each other; the logic sees only
// platform/platform.h.
//
// Threads: the main thread runs the logic, the window and its events; the
// timer thread runs the installed interrupt handler when it must run on time;
// the audio thread renders the synthesizer (under JACK the process thread of
// the program's JACK client, which also reads SONTRIX:midi_in and writes
// SONTRIX:midi_out; the client's keeper thread opens it and joins a server
// again); RtMidi's threads read the ALSA MIDI inputs. The MIDI outputs are
// reached from the first two under one lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/options.h"

// --- Clock and process (host_process.cpp) ----------------------------------
// Marks the start of the program: the capture's times count from here.
void hostStartClock();
uint64_t hostMonotonicNanoseconds();
uint64_t hostMicrosecondsSinceStart();
// Locale for the stdout conversion, signal handlers (a file-size limit fails
// a write instead of ending the program), the wake descriptor.
void hostInitProcess();
// A descriptor that becomes readable when the main thread should look again
// (a quit request); hostWake may be called from a signal handler.
int hostWakeDescriptor();
void hostWake();
void hostDrainWake();
void hostRequestQuit();
void hostWriteError(const std::string& text);  // "sontrix: " + text + line break, to stderr
// The line processStartupNotice gives the logic (a static string).
void hostSetStartupNotice(const char* text);
// A line for the message line while the program runs (processTakeNotice),
// from any thread: the main thread's wait ends for it. A static string.
void hostPostNotice(const char* text);
// True once after a notice was posted: the main thread's wait counts it as
// input, so that the loop looks at it.
bool hostNoticeArrived();
// While one lives, what the libraries write to stderr goes nowhere: probing
// a missing sound card or MIDI sequencer makes them complain at length, and
// the host says in one line what it means. hostWriteError still reaches
// stderr meanwhile, from any thread (the soundfont's loader). Main thread.
struct QuietStderr {
  QuietStderr();
  ~QuietStderr();
};

// --- Timer (host_timer.cpp) ----------------------------------------------------
// Starts the timer thread at the BIOS rate with the BIOS handler installed.
void hostStartTimer();
void hostStopTimer();
// Interrupts the handler has run for so far.
uint64_t hostTickSerial();
// The moment of the interrupt whose handler runs now (monotonic ns), for
// measuring how late the handler ran.
uint64_t hostTickDueNanoseconds();
// "SCHED_FIFO 80" or "SCHED_OTHER, timer slack 1 ns".
std::string hostTimerPolicy();
// The polls' deadline (timerWakePollsAt), main thread only: true with its
// monotonic time while it lies ahead; once reached it is cleared and counted
// in hostPollWakeSerial.
bool hostPollDeadline(uint64_t& ns);
uint64_t hostPollWakeSerial();
// From another thread (MIDI input arrived): the main thread's wait ends now.
void hostVideoWake();

// --- Display and input (host_video.cpp) -------------------------------------
// SDL video started; false (with the reason) when there is no display and no
// headless driver was asked for.
bool hostOpenDisplay(int scale, std::string& error);
void hostCloseDisplay();

// --- MIDI outputs (host_midi.cpp, host_synth.cpp) ----------------------------
struct HostSynth;
// Opens the outputs asked for (none asked: the synthesizer); one that cannot
// be opened is named on stderr and the program goes on without it. False
// (with the reason) only for more outputs than can be had.
bool hostOpenOutputs(const std::vector<OutputSpec>& outputs, const std::string& soundfont, std::string& error);
void hostCloseOutputs();
// The outputs half of the --list-ports text.
std::string hostOutputList(const std::string& soundfont);

// Every message the program sends also goes to this synthesizer, until
// null is given (the render's way to hear the program).
void hostRouteMessagesTo(HostSynth* synth);

// --- Rendering a song into a sound file (host_render.cpp) -------------------
struct HostRender;
// A name ending in ".wav" or ".flac", in any case.
bool hostRenderNameFits(const std::string& path);
// WAV, or FLAC when the name ends in ".flac"; 16-bit stereo at 44.1 kHz.
// The messages the program sends from now on reach its synthesizer.
HostRender* hostRenderOpen(const std::string& soundfont, const std::string& path, std::string& error);
// Renders the sound up to this tick of the song's clock (1,193,182 / 8192
// ticks a second); the messages sent after it sound from there on. `songEnd`
// is the tick of the song's last event, for the progress line.
bool hostRenderUntil(HostRender* render, uint32_t tick, uint32_t songEnd, std::string& error);
// Renders the notes' and the reverb's decay and closes the file; false
// (with the file removed) when a write failed. `seconds` is the length written.
bool hostRenderFinish(HostRender* render, double& seconds, std::string& error);

// --- MIDI input (host_midi_in.cpp) -----------------------------------------
// Opens the inputs asked for (none asked: the virtual input, silently where
// no MIDI system runs); one that cannot be opened is reported on stderr and
// the program goes on without it.
void hostOpenInputs(const std::vector<MidiInputSpec>& inputs);
void hostCloseInputs();
// The inputs and MIDI sources, for --list-ports.
std::string hostInputList();
// True once after input has arrived: the main thread's wait counts it as
// input (the reading thread has woken it already).
bool hostMidiInputArrived();
// The window lost the keyboard focus: queues the end of the input's notes.
void hostMidiInputFocusLost();

// The embedded synthesizer, to the audio device or into a WAV file.
struct HostSynth;
// Finds the soundfont: the given one, else the installed General MIDI ones.
std::string hostFindSoundfont(const std::string& given);
// --audio and --audio-period (empty and 0: the defaults), before the outputs open.
void hostSetAudioOptions(const std::string& driver, int periodFrames);
// soundOff: no audio driver could be opened (error says which were tried).
HostSynth* hostSynthOpenAudio(const std::string& soundfont, std::string& error, bool& soundOff);
HostSynth* hostSynthOpenWav(const std::string& soundfont, const std::string& path, std::string& error);
// No audio driver and no thread: the caller renders it (hostSynthRender) as
// fast as it likes.
HostSynth* hostSynthOpenOffline(const std::string& soundfont, int rate, std::string& error);
// The next `frames` of sound, reverb and chorus mixed in.
void hostSynthRender(HostSynth* synth, int frames, float* left, float* right);
void hostSynthSend(HostSynth* synth, const uint8_t* message, int count);
// The program a channel plays once the soundfont is in (waits for it).
int hostSynthProgram(HostSynth* synth, int channel);
void hostSynthClose(HostSynth* synth);

// System MIDI ports through RtMidi.
struct HostPort;
std::vector<std::string> hostPortNames();  // "ALSA: name" / "JACK: name"
// The listing's line when there are no `kind` ("MIDI ports", "MIDI
// sources"): whether a MIDI system runs here at all (midi_systems.cpp).
std::string hostNoEndpointsLine(const std::string& kind);
HostPort* hostPortOpen(const std::string& nameOrNumber, std::string& error);
HostPort* hostPortOpenVirtual(std::string& error);
// False when the port failed.
bool hostPortSend(HostPort* port, const uint8_t* message, int count, std::string& error);
void hostPortClose(HostPort* port);
