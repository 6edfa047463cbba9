#include "settings/metronome.h"

#include <cstdio>
#include <cstring>

#include "core/program_state.h"
#include "realtime/tick_service.h"
#include "ui/font.h"
#include "ui/graphics.h"

namespace {

constexpr int kFewestTicks = 5;
constexpr int kMostTicks = 600;
constexpr int kFineStepFromX = 550;  // clicks from here on step by 1

void setTicks(int ticks) {
  // The next click comes a whole new interval after the change. The count is
  // restarted before the pace changes, so the timer never sees an old count
  // against a new, lower pace and clicks early.
  state.metronomeCount = 0;
  state.metronomeTicks = static_cast<int16_t>(ticks < kFewestTicks ? kFewestTicks : ticks > kMostTicks ? kMostTicks : ticks);
  state.bpmTenths = bpmTenthsFor(state.metronomeTicks);
  scheduleClick();
  showMetronomeTempo(state.metronomeTicks, state.bpmTenths);
}

}  // namespace

void showMetronomeState(int on) {
  hidePointer();
  fillBox(482, 240, 508, 247, kBackground);
  if (on)
    drawText(487, 240, kMagenta, "on");
  else
    drawText(482, 240, kMagenta, "off");
  showPointer();
}

void showMetronomeTempo(int ticks, int bpmTenths) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", bpmTenths);
  size_t n = std::strlen(digits);
  char text[18];
  std::memcpy(text, digits, n - 1);
  text[n - 1] = '.';
  text[n] = digits[n - 1];
  text[n + 1] = 0;
  hidePointer();
  fillBox(506, 138, 559, 145, kBackground);
  fillBox(506, 153, 559, 160, kBackground);
  drawNumberEndingAt(560, 138, kBlue, ticks);
  drawTextEndingAt(560, 153, kGreen, text);
  showPointer();
}

void metronomeToggle() {
  // The handler clicks when its count reaches the pace: on the very next
  // tick. The count is set first, so the handler never sees the click on with
  // a stale count.
  state.metronomeCount = static_cast<int16_t>(state.metronomeTicks.load() - 1);
  state.metronomeOn = state.metronomeOn.load() ? 0 : 1;
  scheduleClick();
  showMetronomeState(state.metronomeOn.load());
}

void metronomeTicksUp(int x) { setTicks(state.metronomeTicks.load() + (x < kFineStepFromX ? 10 : 1)); }

void metronomeTicksDown(int x) { setTicks(state.metronomeTicks.load() - (x < kFineStepFromX ? 10 : 1)); }
