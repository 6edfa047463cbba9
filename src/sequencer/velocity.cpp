/*
 * Holds the one rule that decides which velocity the song stores for a press, and turns the stored
 * mark kTypedVelocity into a velocity for playing or saving.
 */
#include "sequencer/velocity.h"

#include <cstdio>

#include "ui/message_line.h"

namespace {

struct VelocityRule {
  bool keep;          // the set-up's velocity = keep
  bool turned;        // the wheel set the live velocity
  int live = 127;     // the typing keys' velocity, 1..127
};

VelocityRule rule;

}  // namespace

void setKeepVelocity(bool keep) { rule.keep = keep; }

bool keepsVelocity() { return rule.keep; }

uint8_t storedVelocity(int velocity) {
  if (!rule.keep || velocity < 1 || velocity > 127) return kTypedVelocity;
  return static_cast<uint8_t>(velocity);
}

// Until the wheel turns, live is 127 but a press is still stored as typed, even under keep.
uint8_t typedKeyVelocity() { return rule.turned ? storedVelocity(rule.live) : kTypedVelocity; }

uint8_t soundingVelocity(const SongEvent& event) {
  return event.velocity == kTypedVelocity ? kTypedSounds : event.velocity;
}

uint8_t savedVelocity(const SongEvent& event) {
  return event.velocity == kTypedVelocity ? kTypedSaved : event.velocity;
}

int liveVelocity() { return rule.live; }

void turnLiveVelocity(int steps) {
  if (steps == 0) return;
  // From 127 one step down gives 119; two steps up from there reach 135, held at 127.
  int v = rule.live + steps * kLiveVelocityStep;
  rule.live = v < 1 ? 1 : v > 127 ? 127 : v;
  rule.turned = true;
  char text[16];
  std::snprintf(text, sizeof text, "velocity %d", rule.live);
  showTimedMessage(text);
}

void resetVelocity() { rule = VelocityRule{}; }
