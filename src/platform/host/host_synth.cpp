// The embedded synthesizer (FluidSynth): rendered from an SDL audio callback
// to the audio device, or by a thread of its own into a WAV file in real
// time.
#include <SDL.h>
#include <dlfcn.h>
#include <fluidsynth.h>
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
#include <string>

#include "platform/host/host.h"

namespace {

constexpr int kAudioRate = 48000;
constexpr int kAudioFrames = 256;   // 5.3 ms at 48 kHz
constexpr int kWavRate = 44100;
constexpr int kWavFrames = 256;     // rendered per wake of the WAV thread
constexpr int kWavTailMaxBlocks = kWavRate * 3 / kWavFrames;  // the longest decay rendered after the end
constexpr int kWavSilentLevel = 33;  // a block peaking below this (of 32767, -60 dB) is quiet
constexpr int kWavQuietBlocks = 16;  // this many quiet blocks in a row (93 ms, longer than a bass wave) end it
constexpr double kGain = 0.5;
// Soundfonts bigger than this load their samples when a preset is chosen,
// which keeps a 150 MB General MIDI set from taking its full size in memory.
constexpr off_t kDynamicLoadingFrom = 32 * 1024 * 1024;

const char* const kInstalledSoundfonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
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
  fluid_synth_t* synth = nullptr;
  SDL_AudioDeviceID device = 0;
  bool audioStarted = false;     // the SDL audio subsystem is ours to quit
  // WAV output.
  FILE* wav = nullptr;
  pthread_t thread;
  bool threadRunning = false;
  std::atomic<bool> stop{false};
  uint32_t framesWritten = 0;
};

namespace {

bool makeSynth(HostSynth* s, const std::string& soundfont, double rate, std::string& error) {
  limitOpenMp();
  s->settings = new_fluid_settings();
  fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
  fluid_settings_setnum(s->settings, "synth.sample-rate", rate);
  fluid_settings_setnum(s->settings, "synth.gain", kGain);
  struct stat st;
  bool big = stat(soundfont.c_str(), &st) == 0 && st.st_size > kDynamicLoadingFrom;
  fluid_settings_setint(s->settings, "synth.dynamic-sample-loading", big ? 1 : 0);
  s->synth = new_fluid_synth(s->settings);
  if (!s->synth) {
    error = "cannot start the synthesizer";
    return false;
  }
  if (fluid_synth_sfload(s->synth, soundfont.c_str(), 1) == FLUID_FAILED) {
    error = "cannot load the soundfont " + soundfont;
    return false;
  }
  return true;
}

void audioCallback(void* data, Uint8* stream, int bytes) {
  HostSynth* s = static_cast<HostSynth*>(data);
  float* out = reinterpret_cast<float*>(stream);
  int frames = bytes / static_cast<int>(2 * sizeof(float));
  if (!s->synth) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  fluid_synth_write_float(s->synth, frames, out, 0, 2, out, 1, 2);
}

void* wavThread(void* data) {
  HostSynth* s = static_cast<HostSynth*>(data);
  int16_t buffer[kWavFrames * 2];
  uint64_t origin = hostMonotonicNanoseconds();
  uint64_t blocks = 0;
  while (!s->stop.load()) {
    // Each block is rendered when its audio is due, so the file follows the
    // music as it was played.
    ++blocks;
    uint64_t due = origin + blocks * kWavFrames * 1000000000ull / kWavRate;
    timespec ts = {static_cast<time_t>(due / 1000000000ull), static_cast<long>(due % 1000000000ull)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    fluid_synth_write_s16(s->synth, kWavFrames, buffer, 0, 2, buffer, 1, 2);
    if (std::fwrite(buffer, sizeof buffer, 1, s->wav) == 1) s->framesWritten += kWavFrames;
  }
  return nullptr;
}

// The notes silenced at the end still ring out (release, reverb): the file
// ends with their decay, not cut off in the middle of it.
void writeWavTail(HostSynth* s) {
  int16_t buffer[kWavFrames * 2];
  int quietBlocks = 0;
  for (int block = 0; block < kWavTailMaxBlocks && quietBlocks < kWavQuietBlocks; ++block) {
    fluid_synth_write_s16(s->synth, kWavFrames, buffer, 0, 2, buffer, 1, 2);
    if (std::fwrite(buffer, sizeof buffer, 1, s->wav) != 1) return;
    s->framesWritten += kWavFrames;
    int peak = 0;
    for (int16_t v : buffer) peak = std::max(peak, std::abs(static_cast<int>(v)));
    quietBlocks = peak < kWavSilentLevel || fluid_synth_get_active_voice_count(s->synth) == 0 ? quietBlocks + 1 : 0;
  }
}

}  // namespace

std::string hostFindSoundfont(const std::string& given) {
  if (!given.empty()) return given;
  for (const char* path : kInstalledSoundfonts)
    if (access(path, R_OK) == 0) return path;
  return "";
}

HostSynth* hostSynthOpenAudio(const std::string& soundfont, std::string& error, bool& soundOff) {
  soundOff = false;
  HostSynth* s = new HostSynth;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    soundOff = true;
    error = SDL_GetError();
    delete s;
    return nullptr;
  }
  s->audioStarted = true;
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kAudioFrames;
  want.callback = audioCallback;
  want.userdata = s;
  s->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (s->device == 0) {
    soundOff = true;
    error = SDL_GetError();
    hostSynthClose(s);
    return nullptr;
  }
  if (!makeSynth(s, soundfont, have.freq, error)) {
    hostSynthClose(s);
    return nullptr;
  }
  SDL_PauseAudioDevice(s->device, 0);
  return s;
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
  if (!makeSynth(s, soundfont, kWavRate, error)) {
    hostSynthClose(s);
    return nullptr;
  }
  s->threadRunning = pthread_create(&s->thread, nullptr, wavThread, s) == 0;
  return s;
}

void hostSynthSend(HostSynth* s, const uint8_t* m, int n) {
  if (!s || !s->synth || n < 1) return;
  int ch = m[0] & 15;
  int a = n > 1 ? m[1] : 0, b = n > 2 ? m[2] : 0;
  switch (m[0] & 0xF0) {
    case 0x80: fluid_synth_noteoff(s->synth, ch, a); break;
    case 0x90:
      if (b == 0) fluid_synth_noteoff(s->synth, ch, a);
      else fluid_synth_noteon(s->synth, ch, a, b);
      break;
    case 0xA0: fluid_synth_key_pressure(s->synth, ch, a, b); break;
    case 0xB0: fluid_synth_cc(s->synth, ch, a, b); break;
    case 0xC0: fluid_synth_program_change(s->synth, ch, a); break;
    case 0xD0: fluid_synth_channel_pressure(s->synth, ch, a); break;
    case 0xE0: fluid_synth_pitch_bend(s->synth, ch, a | b << 7); break;
    default:
      if (m[0] == 0xFF) fluid_synth_system_reset(s->synth);
      else if (m[0] == 0xF0 && n > 2 && m[n - 1] == 0xF7)
        fluid_synth_sysex(s->synth, reinterpret_cast<const char*>(m + 1), n - 2, nullptr, nullptr, nullptr, 0);
      break;
  }
}

void hostSynthClose(HostSynth* s) {
  if (!s) return;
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
  if (s->synth) delete_fluid_synth(s->synth);
  if (s->settings) delete_fluid_settings(s->settings);
  if (s->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete s;
}
