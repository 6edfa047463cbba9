#include "sequencer/manuals.h"

#include <cstdint>
#include <cstdio>

#include "core/program_state.h"
#include "ui/message_line.h"

namespace {

struct Manuals {
  int16_t lowerChannel;  // 1..16: the lower manual's own channel while split; 0 = joined
};

Manuals manuals;

// A to ' (the black keys), Z to / and the key above Enter (the white keys).
// Enter continues the Q row's notes and belongs to the upper manual.
constexpr int kHomeRowFirst = 30, kHomeRowLast = 40;
constexpr int kBottomRowFirst = 43, kBottomRowLast = 53;

}  // namespace

bool onLowerManual(int scanCode) {
  return (scanCode >= kHomeRowFirst && scanCode <= kHomeRowLast) ||
         (scanCode >= kBottomRowFirst && scanCode <= kBottomRowLast);
}

int manualChannel(int scanCode) {
  return manuals.lowerChannel != 0 && onLowerManual(scanCode) ? manuals.lowerChannel : state.currentChannel;
}

int lowerManualChannel() { return manuals.lowerChannel; }

void toggleManualSplit() {
  if (manuals.lowerChannel != 0) {
    manuals.lowerChannel = 0;
    showTimedMessage("manuals joined");
    return;
  }
  manuals.lowerChannel = state.currentChannel;
  char text[32];
  std::snprintf(text, sizeof text, "lower manual: channel %d", manuals.lowerChannel);
  showTimedMessage(text);
}

void resetManuals() { manuals = Manuals{}; }
