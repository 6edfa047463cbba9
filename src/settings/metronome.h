// The metronome panel: the click on or off and its pace in ticks.
#pragma once

void showMetronomeState(int on);
void showMetronomeTempo(int ticks, int bpmTenths);
void metronomeToggle();
void metronomeTicksUp(int x);
void metronomeTicksDown(int x);
