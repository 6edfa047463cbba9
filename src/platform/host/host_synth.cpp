// The embedded synthesizer (FluidSynth): where a JACK server runs, rendered in
// the process callback of the program's JACK client (jack_client.h), which
// also plays the MIDI input's notes in the period they came; else through
// FluidSynth's own audio drivers, chosen by what runs (the PipeWire or
// PulseAudio server, ALSA), or from an SDL audio callback as the last resort;
// or by a thread of its own into a WAV file in real time. No driver may start
// a sound server. For the audio device the soundfont loads while the window
// opens, and the JACK client is opened meanwhile too.
#include <SDL.h>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <jack/jack.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/input_route.h"
#include "platform/host/jack_client.h"
#include "platform/platform.h"

namespace {

constexpr int kAudioRate = 48000;
constexpr int kAudioFrames = 128;   // 2.7 ms at 48 kHz
constexpr int kAudioPeriods = 2;
constexpr double kSilenceBeforeIdleSeconds = 2.0;  // no voice this long: the callbacks stop rendering
constexpr int kWavRate = 44100;
constexpr int kWavFrames = 256;     // rendered per wake of the WAV thread
constexpr int kWavTailMaxBlocks = kWavRate * 3 / kWavFrames;  // the longest decay rendered after the end
constexpr int kWavSilentLevel = 33;  // a block peaking below this (of 32767, -60 dB) is quiet
constexpr int kWavQuietBlocks = 16;  // this many quiet blocks in a row (93 ms, longer than a bass wave) end it
constexpr double kGain = 0.5;
constexpr uint32_t kWavHeaderEveryFrames = kWavRate / 2;  // the header follows the data twice a second
// Soundfonts bigger than this load their samples when a preset is chosen,
// which keeps a 150 MB General MIDI set from taking its full size in memory.
constexpr off_t kDynamicLoadingFrom = 32 * 1024 * 1024;

// Debian's General MIDI soundfont alternative, the system's choice, comes
// first.
const char* const kInstalledSoundfonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// libfluidsynth brings OpenMP, whose thread pool would start a thread per
// core for nothing: one is enough for one synthesizer.
void limitOpenMp() {
  setenv("OMP_NUM_THREADS", "1", 0);
  using SetThreads = void (*)(int);
  if (void* f = dlsym(RTLD_DEFAULT, "omp_set_num_threads")) reinterpret_cast<SetThreads>(f)(1);
}

void writeLe(FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 255), f);
}

void writeWavHeader(FILE* f, uint32_t frames) {
  const uint32_t dataBytes = frames * 4;
  std::fwrite("RIFF", 1, 4, f);
  writeLe(f, 36 + dataBytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  writeLe(f, 16, 4);
  writeLe(f, 1, 2);  // PCM
  writeLe(f, 2, 2);  // stereo
  writeLe(f, kWavRate, 4);
  writeLe(f, kWavRate * 4, 4);
  writeLe(f, 4, 2);
  writeLe(f, 16, 2);
  std::fwrite("data", 1, 4, f);
  writeLe(f, dataBytes, 4);
}

}  // namespace

struct HostSynth {
  fluid_settings_t* settings = nullptr;
  std::atomic<fluid_synth_t*> synth{nullptr};
  fluid_audio_driver_t* driver = nullptr;  // FluidSynth's own audio driver
  SDL_AudioDeviceID device = 0;
  bool audioStarted = false;     // the SDL audio subsystem is ours to quit
  std::atomic<bool> jack{false};  // rendered by the JACK client's process callback
  // Skipping silence (the audio thread's, but notesSent).
  std::atomic<uint32_t> notesSent{0};  // note-ons handed to the synthesizer
  uint32_t notesSeen = 0;              // notesSent at the previous callback
  double rate = kAudioRate;
  uint64_t silentFrames = 0;           // frames rendered since a voice last sounded
  // The soundfont loads on a thread of its own while the window opens; until
  // it is in, the messages wait in `pending` (in order) and are played then.
  std::string soundfont;
  pthread_t loader;
  bool loaderRunning = false;
  std::mutex pendingLock;
  std::vector<std::vector<uint8_t>> pending;
  std::atomic<bool> loaded{true};
  // WAV output.
  FILE* wav = nullptr;
  pthread_t thread;
  bool threadRunning = false;
  std::atomic<bool> stop{false};
  uint32_t framesWritten = 0;
};

namespace {

// With loadLater the soundfont is only checked here; startLoading loads it.
bool makeSynth(HostSynth* s, const std::string& soundfont, double rate, bool loadLater, std::string& error) {
  limitOpenMp();
  s->settings = new_fluid_settings();
  fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
  fluid_settings_setnum(s->settings, "synth.sample-rate", rate);
  fluid_settings_setnum(s->settings, "synth.gain", kGain);
  struct stat st;
  bool big = stat(soundfont.c_str(), &st) == 0 && st.st_size > kDynamicLoadingFrom;
  fluid_settings_setint(s->settings, "synth.dynamic-sample-loading", big ? 1 : 0);
  s->rate = rate;
  fluid_synth_t* synth = new_fluid_synth(s->settings);
  if (!synth) {
    error = "cannot start the synthesizer";
    return false;
  }
  bool usable = loadLater ? fluid_is_soundfont(soundfont.c_str()) != 0
                         : fluid_synth_sfload(synth, soundfont.c_str(), 1) != FLUID_FAILED;
  if (!usable) {
    delete_fluid_synth(synth);
    error = "cannot load the soundfont " + soundfont;
    return false;
  }
  s->soundfont = soundfont;
  s->synth.store(synth);
  return true;
}

void dispatch(HostSynth* s, fluid_synth_t* synth, const uint8_t* m, int n);

void* loadThread(void* data) {
  pthread_setname_np(pthread_self(), "sontrix sfload");
  HostSynth* s = static_cast<HostSynth*>(data);
  fluid_synth_t* synth = s->synth.load();
  // Programs chosen meanwhile are found in the soundfont once it is in.
  if (fluid_synth_sfload(synth, s->soundfont.c_str(), 1) == FLUID_FAILED)
    hostWriteError("cannot load the soundfont " + s->soundfont + ": the synthesizer stays silent");
  // The waiting messages are played without the lock: with a big soundfont
  // each program change loads its samples, and the main thread (holding the
  // outputs' lock) must not wait for that to hand over its next message.
  for (;;) {
    std::vector<std::vector<uint8_t>> batch;
    {
      std::lock_guard<std::mutex> hold(s->pendingLock);
      if (s->pending.empty()) {
        s->pending.shrink_to_fit();
        s->loaded.store(true, std::memory_order_release);
        return nullptr;
      }
      batch.swap(s->pending);
    }
    for (const std::vector<uint8_t>& m : batch) dispatch(s, synth, m.data(), static_cast<int>(m.size()));
  }
}

bool openFluidDriver(HostSynth* s, const std::string& name);
bool pulseServerRuns();

// The JACK client gives the rate the synthesizer is made for. A server that
// left its socket behind does not answer: then the other drivers are tried
// (SDL's needs the main thread and is left out here).
void* jackLoadThread(void* data) {
  pthread_setname_np(pthread_self(), "sontrix sfload");
  HostSynth* s = static_cast<HostSynth*>(data);
  int rate = hostJackWaitSampleRate();
  std::string error;
  if (rate > 0) {
    if (makeSynth(s, s->soundfont, rate, true, error)) return loadThread(s);
  } else {
    hostJackSetRenderer(nullptr, nullptr);
    s->jack = false;
    error = "the JACK server did not answer";
    if (makeSynth(s, s->soundfont, kAudioRate, true, error)) {
      std::vector<std::string> others;
      if (pulseServerRuns()) others.push_back("pulseaudio");
      others.push_back("alsa");
      for (const std::string& name : others)
        if (openFluidDriver(s, name)) return loadThread(s);
      error += "; tried pulseaudio, alsa";
    }
  }
  hostWriteError("no audio device (" + error + "): sound is off; choose another output with --output (see --list-ports)");
  hostPostNotice("no sound - see sontrix --help");
  std::lock_guard<std::mutex> hold(s->pendingLock);
  s->pending.clear();
  s->loaded.store(true, std::memory_order_release);
  return nullptr;
}

void startLoading(HostSynth* s) {
  s->loaded.store(false);
  s->loaderRunning = pthread_create(&s->loader, nullptr, loadThread, s) == 0;
  if (!s->loaderRunning) loadThread(s);
}

// When no voice has sounded for two seconds the callbacks only write
// silence; the next note makes them render again at once.
bool renderingNeeded(HostSynth* s) {
  uint32_t notes = s->notesSent.load(std::memory_order_acquire);
  if (notes != s->notesSeen) {
    s->notesSeen = notes;
    s->silentFrames = 0;
  }
  return s->silentFrames < static_cast<uint64_t>(s->rate * kSilenceBeforeIdleSeconds);
}

void rendered(HostSynth* s, fluid_synth_t* synth, int frames) {
  if (fluid_synth_get_active_voice_count(synth) > 0) s->silentFrames = 0;
  else s->silentFrames += static_cast<uint64_t>(frames);
}

// FluidSynth's drivers call this for every period, with the buffers zeroed.
int driverCallback(void* data, int frames, int, float**, int nout, float** out) {
  HostSynth* s = static_cast<HostSynth*>(data);
  fluid_synth_t* synth = s->synth.load(std::memory_order_acquire);
  if (!synth || !renderingNeeded(s) || nout < 2) return FLUID_OK;
  // Reverb and chorus are mixed into the two outputs, as fluid_synth_write_float does.
  float* effects[4] = {out[0], out[1], out[0], out[1]};
  fluid_synth_process(synth, frames, 4, effects, 2, out);
  rendered(s, synth, frames);
  return FLUID_OK;
}

InputRoute route;

void renderJackPart(HostSynth* s, fluid_synth_t* synth, float* left, float* right, uint32_t from, uint32_t to) {
  if (to <= from || !renderingNeeded(s)) return;
  int frames = static_cast<int>(to - from);
  float* out[2] = {left + from, right + from};
  float* effects[4] = {out[0], out[1], out[0], out[1]};
  fluid_synth_process(synth, frames, 4, effects, 2, out);
  rendered(s, synth, frames);
}

// The JACK client's process callback: the input's notes sound at their
// frames, in the period they came.
void jackRender(void* data, uint32_t frames, float* left, float* right, const JackMidiEvent* events, uint32_t count) {
  HostSynth* s = static_cast<HostSynth*>(data);
  std::memset(left, 0, frames * sizeof(float));
  std::memset(right, 0, frames * sizeof(float));
  if (!s->loaded.load(std::memory_order_acquire)) return;
  fluid_synth_t* synth = s->synth.load(std::memory_order_acquire);
  if (!synth) return;
  uint64_t now = count > 0 ? hostMonotonicNanoseconds() : 0;
  uint32_t done = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t play[2][3];
    int n = routeInput(route, events[i].bytes, events[i].size, now, play);
    if (n == 0) continue;
    uint32_t at = std::min(events[i].frame, frames);
    renderJackPart(s, synth, left, right, done, at);
    done = std::max(done, at);
    for (int k = 0; k < n; ++k) dispatch(s, synth, play[k], 3);
  }
  renderJackPart(s, synth, left, right, done, frames);
}

void audioCallback(void* data, Uint8* stream, int bytes) {
  HostSynth* s = static_cast<HostSynth*>(data);
  float* out = reinterpret_cast<float*>(stream);
  int frames = bytes / static_cast<int>(2 * sizeof(float));
  fluid_synth_t* synth = s->synth.load(std::memory_order_acquire);
  if (!synth || !renderingNeeded(s)) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  fluid_synth_write_float(synth, frames, out, 0, 2, out, 1, 2);
  rendered(s, synth, frames);
}

struct AudioOptions {
  std::string driver;  // --audio; empty = by what runs
  int period = kAudioFrames;
};
AudioOptions audioOptions;

// A JACK server runs: asked without starting one. Its sample rate, or 0.
int runningJackRate() {
  jack_status_t status;
  jack_client_t* client = jack_client_open("SONTRIX probe", JackNoStartServer, &status);
  if (!client) return 0;
  int rate = static_cast<int>(jack_get_sample_rate(client));
  jack_client_close(client);
  return rate;
}

bool socketExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A PulseAudio server, or PipeWire's PulseAudio service, runs: its socket is
// there. Only then is the driver tried, so that the library never spawns a
// server of its own.
bool pulseServerRuns() {
  if (const char* server = std::getenv("PULSE_SERVER")) return *server != 0;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && (socketExists(std::string(runtime) + "/pulse/native"));
}

// The drivers to try, in order.
std::vector<std::string> driversToTry(int& jackRate) {
  jackRate = 0;
  const std::string& asked = audioOptions.driver;
  // Without --audio a JACK server with its socket in place has been taken
  // already (the JACK client); --audio jack still asks the library.
  if (asked == "jack") jackRate = runningJackRate();
  bool pulse = pulseServerRuns();
  if (!asked.empty()) {
    // The library would start a PulseAudio server of its own when none runs.
    if ((asked == "pulseaudio" || asked == "pipewire") && !pulse) return {};
    return {asked == "pipewire" ? "pulseaudio" : asked};
  }
  std::vector<std::string> order;
  if (jackRate > 0) order.push_back("jack");
  if (pulse) order.push_back("pulseaudio");
  order.push_back("alsa");
  order.push_back("sdl2");
  return order;
}

bool openFluidDriver(HostSynth* s, const std::string& name) {
  fluid_settings_setstr(s->settings, "audio.driver", name.c_str());
  fluid_settings_setint(s->settings, "audio.period-size", audioOptions.period);
  fluid_settings_setint(s->settings, "audio.periods", kAudioPeriods);
  if (name == "jack") {
    fluid_settings_setstr(s->settings, "audio.jack.id", "SONTRIX");
    fluid_settings_setint(s->settings, "audio.jack.autoconnect", 1);
  }
  s->driver = new_fluid_audio_driver2(s->settings, driverCallback, s);
  if (!s->driver) return false;
  return true;
}

bool openSdlDevice(HostSynth* s, std::string& error) {
  // SDL's PulseAudio backend lets the library start a server: without one
  // running, SDL is kept to the others (SDL_AUDIODRIVER still decides).
  if (!pulseServerRuns()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "pipewire,alsa,oss", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  s->audioStarted = true;
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = static_cast<int>(s->rate);
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(audioOptions.period);
  want.callback = audioCallback;
  want.userdata = s;
  s->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (s->device == 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(s->device, 0);
  return true;
}

void updateWavHeader(FILE* f, uint32_t frames) {
  std::fflush(f);
  long end = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  writeWavHeader(f, frames);
  std::fseek(f, end, SEEK_SET);
  std::fflush(f);
}

void* wavThread(void* data) {
  pthread_setname_np(pthread_self(), "sontrix wav");
  HostSynth* s = static_cast<HostSynth*>(data);
  int16_t buffer[kWavFrames * 2];
  uint64_t origin = hostMonotonicNanoseconds();
  uint64_t blocks = 0;
  uint32_t headerFrames = 0;
  while (!s->stop.load()) {
    // Each block is rendered when its audio is due, so the file follows the
    // music as it was played.
    ++blocks;
    uint64_t due = origin + blocks * kWavFrames * 1000000000ull / kWavRate;
    timespec ts = {static_cast<time_t>(due / 1000000000ull), static_cast<long>(due % 1000000000ull)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    fluid_synth_write_s16(s->synth.load(), kWavFrames, buffer, 0, 2, buffer, 1, 2);
    if (std::fwrite(buffer, sizeof buffer, 1, s->wav) == 1) s->framesWritten += kWavFrames;
    // The header follows what is written, so that the file stays whole when
    // the program is killed or crashes.
    if (s->framesWritten - headerFrames >= kWavHeaderEveryFrames) {
      headerFrames = s->framesWritten;
      updateWavHeader(s->wav, headerFrames);
    }
  }
  return nullptr;
}

// The notes silenced at the end still ring out (release, reverb): the file
// ends with their decay, not cut off in the middle of it.
void writeWavTail(HostSynth* s) {
  fluid_synth_t* synth = s->synth.load();
  int16_t buffer[kWavFrames * 2];
  int quietBlocks = 0;
  for (int block = 0; block < kWavTailMaxBlocks && quietBlocks < kWavQuietBlocks; ++block) {
    fluid_synth_write_s16(synth, kWavFrames, buffer, 0, 2, buffer, 1, 2);
    if (std::fwrite(buffer, sizeof buffer, 1, s->wav) != 1) return;
    s->framesWritten += kWavFrames;
    int peak = 0;
    for (int16_t v : buffer) peak = std::max(peak, std::abs(static_cast<int>(v)));
    quietBlocks = peak < kWavSilentLevel || fluid_synth_get_active_voice_count(synth) == 0 ? quietBlocks + 1 : 0;
  }
}

}  // namespace

std::string hostFindSoundfont(const std::string& given) {
  if (!given.empty()) return given;
  for (const char* path : kInstalledSoundfonts)
    if (access(path, R_OK) == 0) return path;
  return "";
}

void hostSetAudioOptions(const std::string& driver, int periodFrames) {
  audioOptions.driver = driver;
  audioOptions.period = periodFrames > 0 ? periodFrames : kAudioFrames;
}

HostSynth* hostSynthOpenAudio(const std::string& soundfont, std::string& error, bool& soundOff) {
  soundOff = false;
  // JACK's library would start a server when none runs.
  setenv("JACK_NO_START_SERVER", "1", 1);
  HostSynth* s = new HostSynth;
  QuietStderr quiet;
  if ((audioOptions.driver.empty() || audioOptions.driver == "jack") && hostJackServerRuns()) {
    if (!fluid_is_soundfont(soundfont.c_str())) {
      error = "cannot load the soundfont " + soundfont;
      hostSynthClose(s);
      return nullptr;
    }
    routeReset(route);
    s->jack = true;
    s->soundfont = soundfont;
    hostJackSetRenderer(jackRender, s);
    if (hostJackWant(JackPorts::Audio)) {
      s->loaded.store(false);
      s->loaderRunning = pthread_create(&s->loader, nullptr, jackLoadThread, s) == 0;
      if (!s->loaderRunning) jackLoadThread(s);
      return s;
    }
    hostJackSetRenderer(nullptr, nullptr);
    s->jack = false;
  }
  int jackRate = 0;
  std::vector<std::string> drivers = driversToTry(jackRate);
  // With JACK the server's rate; the others resample where they must.
  bool jackFirst = !drivers.empty() && drivers[0] == "jack" && jackRate > 0;
  if (!makeSynth(s, soundfont, jackFirst ? jackRate : kAudioRate, true, error)) {
    hostSynthClose(s);
    return nullptr;
  }
  startLoading(s);
  std::string tried;
  for (const std::string& name : drivers) {
    std::string why;
    if (name == "sdl2" ? openSdlDevice(s, why) : openFluidDriver(s, name)) return s;
    tried += (tried.empty() ? "" : ", ") + name + (why.empty() ? "" : " (" + why + ")");
  }
  soundOff = true;
  error = tried.empty() ? "no " + audioOptions.driver + " server runs" : "tried " + tried;
  hostSynthClose(s);
  return nullptr;
}

HostSynth* hostSynthOpenWav(const std::string& soundfont, const std::string& path, std::string& error) {
  HostSynth* s = new HostSynth;
  s->wav = std::fopen(path.c_str(), "wb");
  if (!s->wav) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    delete s;
    return nullptr;
  }
  writeWavHeader(s->wav, 0);
  if (!makeSynth(s, soundfont, kWavRate, false, error)) {
    hostSynthClose(s);
    return nullptr;
  }
  int failed = pthread_create(&s->thread, nullptr, wavThread, s);
  if (failed) {
    error = "cannot write " + path + ": " + std::strerror(failed);
    hostSynthClose(s);
    return nullptr;
  }
  s->threadRunning = true;
  return s;
}

HostSynth* hostSynthOpenOffline(const std::string& soundfont, int rate, std::string& error) {
  HostSynth* s = new HostSynth;
  QuietStderr quiet;
  if (!makeSynth(s, soundfont, rate, false, error)) {
    hostSynthClose(s);
    return nullptr;
  }
  return s;
}

void hostSynthRender(HostSynth* s, int frames, float* left, float* right) {
  fluid_synth_write_float(s->synth.load(), frames, left, 0, 1, right, 0, 1);
}

namespace {

void dispatch(HostSynth* s, fluid_synth_t* synth, const uint8_t* m, int n) {
  int ch = m[0] & 15;
  int a = n > 1 ? m[1] : 0, b = n > 2 ? m[2] : 0;
  switch (m[0] & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, ch, a); break;
    case 0x90:
      if (b == 0) fluid_synth_noteoff(synth, ch, a);
      else {
        s->notesSent.fetch_add(1, std::memory_order_release);  // before the note: the callbacks render it
        fluid_synth_noteon(synth, ch, a, b);
      }
      break;
    case 0xA0: fluid_synth_key_pressure(synth, ch, a, b); break;
    case 0xB0: fluid_synth_cc(synth, ch, a, b); break;
    case 0xC0: fluid_synth_program_change(synth, ch, a); break;
    case 0xD0: fluid_synth_channel_pressure(synth, ch, a); break;
    case 0xE0: fluid_synth_pitch_bend(synth, ch, a | b << 7); break;
    default:
      if (m[0] == 0xFF) fluid_synth_system_reset(synth);
      else if (m[0] == 0xF0 && n > 2 && m[n - 1] == 0xF7)
        fluid_synth_sysex(synth, reinterpret_cast<const char*>(m + 1), n - 2, nullptr, nullptr, nullptr, 0);
      break;
  }
}

}  // namespace

void hostSynthSend(HostSynth* s, const uint8_t* m, int n) {
  if (!s || n < 1) return;
  if (!s->loaded.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(s->pendingLock);
    if (!s->loaded.load()) {
      s->pending.emplace_back(m, m + n);
      return;
    }
  }
  fluid_synth_t* synth = s->synth.load();
  if (!synth) return;
  if (s->jack && routeTakesEcho(route, m, n, hostMonotonicNanoseconds())) return;
  dispatch(s, synth, m, n);
}

void midiInputSoundsAs(int channel, int transposition) {
  route.transposition.store(transposition, std::memory_order_release);
  route.channel.store(channel, std::memory_order_release);
}

int hostSynthProgram(HostSynth* s, int channel) {
  if (s->loaderRunning) {
    pthread_join(s->loader, nullptr);
    s->loaderRunning = false;
  }
  int font = 0, bank = 0, program = -1;
  if (fluid_synth_t* synth = s->synth.load()) fluid_synth_get_program(synth, channel, &font, &bank, &program);
  return program;
}

void hostSynthClose(HostSynth* s) {
  if (!s) return;
  if (s->loaderRunning) pthread_join(s->loader, nullptr);
  // The client's callbacks end with it, before the synthesizer goes.
  if (s->jack) hostJackClose();
  if (s->driver) delete_fluid_audio_driver(s->driver);
  if (s->device) SDL_CloseAudioDevice(s->device);
  if (s->threadRunning) {
    s->stop.store(true);
    pthread_join(s->thread, nullptr);
  }
  if (s->wav) {
    if (s->synth && s->threadRunning) writeWavTail(s);
    std::fflush(s->wav);
    std::fseek(s->wav, 0, SEEK_SET);
    writeWavHeader(s->wav, s->framesWritten);
    std::fclose(s->wav);
  }
  if (fluid_synth_t* synth = s->synth.load()) delete_fluid_synth(synth);
  if (s->settings) delete_fluid_settings(s->settings);
  if (s->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete s;
}
