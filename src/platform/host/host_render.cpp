// A song rendered into a sound file by the embedded synthesizer, as fast as
// the machine allows: no audio driver, no clock; the program's messages are
// applied at the sample their tick falls on.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace {

constexpr int kRenderRate = 44100;
constexpr int kRenderBlock = 1024;  // frames rendered and written at a time
// The song's clock: the timer's input clock divided by 8192.
constexpr uint64_t kTickNumerator = 8192;
constexpr uint64_t kTickDenominator = 1193182;
// The decay after the last event ends once the sound has stayed below
// -60 dB for 100 ms (longer than a bass wave), or after 10 s at the most.
constexpr float kQuietLevel = 0.001f;
constexpr int kQuietFrames = kRenderRate / 10;
constexpr int kLongestTailFrames = kRenderRate * 10;
// The progress line is redrawn after each second of sound.
constexpr uint64_t kProgressEveryFrames = kRenderRate;

bool endsWith(const std::string& s, const std::string& end) {
  if (s.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i]) return false;
  return true;
}

// The samples are made 16-bit here, the same way for every kind of file:
// louder than full scale is held at full scale rather than wrapped round.
short toPcm(float x) { return static_cast<short>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

uint64_t frameOfTick(uint32_t tick) { return uint64_t{tick} * kRenderRate * kTickNumerator / kTickDenominator; }

}  // namespace

struct HostRender {
  HostSynth* synth = nullptr;
  SNDFILE* file = nullptr;
  std::string path;
  uint64_t frames = 0;          // rendered and written so far
  uint64_t progressAt = 0;      // frames at the last progress line
  bool progress = false;        // standard error is a terminal
  std::vector<float> left, right;
  std::vector<short> interleaved;
};

namespace {

// Renders `count` frames; returns the block's peak, or a negative number
// when the write failed.
float renderFrames(HostRender* r, int count) {
  hostSynthRender(r->synth, count, r->left.data(), r->right.data());
  float peak = 0;
  for (int i = 0; i < count; ++i) {
    r->interleaved[2 * i] = toPcm(r->left[i]);
    r->interleaved[2 * i + 1] = toPcm(r->right[i]);
    peak = std::max(peak, std::max(std::fabs(r->left[i]), std::fabs(r->right[i])));
  }
  if (sf_writef_short(r->file, r->interleaved.data(), count) != count) return -1;
  r->frames += static_cast<uint64_t>(count);
  return peak;
}

void showProgress(HostRender* r, uint32_t songEnd) {
  if (!r->progress || r->frames - r->progressAt < kProgressEveryFrames) return;
  r->progressAt = r->frames;
  char line[80];
  int n = std::snprintf(line, sizeof line, "\rrendering %.0f of %.0f s", r->frames / double(kRenderRate),
                        frameOfTick(songEnd) / double(kRenderRate));
  if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
}

void closeAndRemove(HostRender* r) {
  hostRouteMessagesTo(nullptr);
  if (r->file) sf_close(r->file);
  std::remove(r->path.c_str());
  if (r->synth) hostSynthClose(r->synth);
  delete r;
}

}  // namespace

bool hostRenderNameFits(const std::string& path) { return endsWith(path, ".wav") || endsWith(path, ".flac"); }

HostRender* hostRenderOpen(const std::string& soundfont, const std::string& path, std::string& error) {
  HostRender* r = new HostRender;
  r->path = path;
  r->synth = hostSynthOpenOffline(soundfont, kRenderRate, error);
  if (!r->synth) {
    delete r;
    return nullptr;
  }
  SF_INFO info{};
  info.samplerate = kRenderRate;
  info.channels = 2;
  info.format = (endsWith(path, ".flac") ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  r->file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!r->file) {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    hostSynthClose(r->synth);
    delete r;
    return nullptr;
  }
  r->left.resize(kRenderBlock);
  r->right.resize(kRenderBlock);
  r->interleaved.resize(2 * kRenderBlock);
  r->progress = isatty(2) != 0;
  hostRouteMessagesTo(r->synth);
  return r;
}

bool hostRenderUntil(HostRender* r, uint32_t tick, uint32_t songEnd, std::string& error) {
  const uint64_t until = frameOfTick(tick);
  while (r->frames < until) {
    int count = static_cast<int>(std::min<uint64_t>(kRenderBlock, until - r->frames));
    if (renderFrames(r, count) < 0) {
      error = "cannot write " + r->path + ": " + sf_strerror(r->file);
      closeAndRemove(r);
      return false;
    }
    showProgress(r, songEnd);
  }
  return true;
}

bool hostRenderFinish(HostRender* r, double& seconds, std::string& error) {
  hostRouteMessagesTo(nullptr);
  int quiet = 0;
  for (int tail = 0; tail < kLongestTailFrames && quiet < kQuietFrames; tail += kRenderBlock) {
    float peak = renderFrames(r, kRenderBlock);
    if (peak < 0) {
      error = "cannot write " + r->path + ": " + sf_strerror(r->file);
      closeAndRemove(r);
      return false;
    }
    quiet = peak < kQuietLevel ? quiet + kRenderBlock : 0;
  }
  if (r->progress) (void)!write(2, "\r\033[K", 4);
  seconds = r->frames / double(kRenderRate);
  bool closed = sf_close(r->file) == 0;
  r->file = nullptr;
  if (!closed) {
    error = "cannot write " + r->path;
    closeAndRemove(r);
    return false;
  }
  hostSynthClose(r->synth);
  delete r;
  return true;
}
