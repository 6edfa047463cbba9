/*
 * Keeps the number of count-in clicks apart from the on switch, so that switching off and on again
 * brings the same number back.
 */
#include "settings/count_in_setting.h"

#include <cstdint>
#include <cstdio>

#include "ui/message_line.h"

namespace {

struct CountInSetting {
  int16_t clicks;  // the set-up value, 0..16
  int16_t on;      // 1: ScrollLock has it on
};

CountInSetting setting;

}  // namespace

void setCountInSetting(int clicks) {
  setting.clicks = static_cast<int16_t>(clicks < 0 ? 0 : clicks > kCountInMaxClicks ? kCountInMaxClicks : clicks);
  setting.on = 1;
}

int countInClicks() { return setting.on ? setting.clicks : 0; }

void countInToggle() {
  setting.on = setting.on ? 0 : 1;
  char text[24];
  // Asking countInClicks() covers both cases of none: switched off, or on with a set-up value of
  // 0.
  if (countInClicks() == 0)
    std::snprintf(text, sizeof text, "count-in off");
  else
    std::snprintf(text, sizeof text, "count-in %d", countInClicks());
  showTimedMessage(text);
}

void resetCountIn() { setting = CountInSetting{}; }
