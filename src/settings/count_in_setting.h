// The count-in's setting: how many metronome clicks F5 and F6 sound before
// their take (the set-up's --count-in), and ScrollLock switching it off and
// on again.
#pragma once

constexpr int kCountInMaxClicks = 16;

// The set-up value (0..16); the count-in is then on.
void setCountInSetting(int clicks);
// The clicks F5 and F6 sound first now; 0 = none (the plain start).
int countInClicks();
// ScrollLock: between 0 and the set-up value, said on the message line.
void countInToggle();
// Off, with the set-up value 0, as at the start.
void resetCountIn();
