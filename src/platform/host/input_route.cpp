/*
 * Plays an input note at once and stamps the time, so that the logic's copy of it can be told from
 * a new note. routeInput writes the messages, keeps the sounding pitch in held and stamps onAt or
 * offAt; routeTakesEcho later spends the stamp of the same channel and pitch. held is plain memory
 * for the thread that calls routeInput, while the stamps are atomics.
 */
#include "platform/host/input_route.h"

namespace {

constexpr int kDrumChannel = 9;  // channel 10, never transposed

void mark(std::atomic<uint64_t>& at, uint64_t now) { at.store(now == 0 ? 1 : now, std::memory_order_release); }

// A stamp answers one message only and is cleared even when it is too old.
bool take(std::atomic<uint64_t>& at, uint64_t now) {
  uint64_t when = at.load(std::memory_order_acquire);
  if (when == 0) return false;
  at.store(0, std::memory_order_relaxed);
  return now - when <= kRouteEchoWithinNs;
}

void write(uint8_t* m, int status, int note, int velocity) {
  m[0] = static_cast<uint8_t>(status);
  m[1] = static_cast<uint8_t>(note);
  m[2] = static_cast<uint8_t>(velocity);
}

// Ends the pitch the note started with: if 60 went out as 62, this ends 62 even after the
// transposition changed.
int endHeld(InputRoute& r, int note, uint64_t now, uint8_t* out) {
  InputRoute::Held& h = r.held[note];
  if (h.channel < 0) return 0;
  write(out, 0x90 | h.channel, h.sent, 0);
  mark(r.offAt[h.channel][h.sent], now);
  h = InputRoute::Held{};
  return 1;
}

}  // namespace

void routeReset(InputRoute& r) {
  r.channel.store(0);
  r.transposition.store(0);
  for (InputRoute::Held& h : r.held) h = InputRoute::Held{};
  for (int c = 0; c < 16; ++c)
    for (int n = 0; n < 128; ++n) {
      r.onAt[c][n].store(0);
      r.offAt[c][n].store(0);
    }
}

int routeInput(InputRoute& r, const uint8_t* m, uint32_t size, uint64_t now, uint8_t out[2][3]) {
  if (size < 3) return 0;
  int kind = m[0] & 0xF0, note = m[1] & 0x7F, velocity = m[2] & 0x7F;
  bool on = kind == 0x90 && velocity > 0;
  if (!on && kind != 0x80 && kind != 0x90) return 0;
  // Comes before the channel check, so a held note ends even once the channel is 0.
  if (!on) return endHeld(r, note, now, out[0]);
  int channel = r.channel.load(std::memory_order_acquire);
  if (channel < 1 || channel > 16 || note == 0) return 0;
  int k = channel - 1;
  int sent = note + (k == kDrumChannel ? 0 : r.transposition.load(std::memory_order_acquire));
  int n = endHeld(r, note, now, out[0]);
  // 120 moved up by 12 gives 132: the old note still ends, but no new one starts.
  if (sent < 0 || sent > 127) return n;
  write(out[n], 0x90 | k, sent, velocity);
  mark(r.onAt[k][sent], now);
  r.held[note] = {static_cast<int8_t>(k), static_cast<int8_t>(sent)};
  return n + 1;
}

bool routeTakesEcho(InputRoute& r, const uint8_t* m, int size, uint64_t now) {
  if (size < 3) return false;
  int kind = m[0] & 0xF0, k = m[0] & 0x0F, note = m[1] & 0x7F;
  if (kind == 0x90 && m[2] > 0) return take(r.onAt[k][note], now);
  if (kind == 0x80 || kind == 0x90) return take(r.offAt[k][note], now);
  return false;
}
