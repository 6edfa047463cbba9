// The channel options panel: current channel, patch, volume, modulation and
// sustain, changed by key and mouse and sent at once.
#pragma once

void showChannel(int channel);
void showPatch(int patch);
void showVolume(int value);
void showModulation(int value);
void showSustain(int value);
// Redraws the five displays for the current channel, in the order the channel
// commands use.
void showCurrentChannelSettings();

void channelUp();
void channelDown();
void patchUp();
void patchDown();
// Home +10, End -10, Up +1, Down -1, with their limits.
void volumeAddTen();
void volumeSubtractTen();
void volumeAddOne();
void volumeSubtractOne();
void volumeSetFromBar(int x);
void modulationAddTen();
void modulationSubtractTen();
void modulationSetFromBar(int x);
void sustainToggle();
// A sustain pedal's controller value: down (64 and above) switches the
// current channel's sustain on, up switches it off, as Alt would.
void sustainFromPedal(int value);
