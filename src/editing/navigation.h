// Positions and edit options of the music data handling panel: data index,
// time index, edit area, data use, shift use, channel selection, step length.
#pragma once

void showDataIndex(int value);
void showTimeIndex(int tenths);
void showArea(int from, int to);
void showDataUse(int flag);
void showShiftUse(int flag);
void showChannelMark(int k, int selected);
void showStepTicks(int value);

// The positions' part of entering the ready state: clamp and redraw.
void refreshPositions();

// Mouse commands; button is kMouseLeft or kMouseRight, x the click's x.
void dataIndexClick(int button, int x);
void timeIndexClick(int button, int x);
void areaToClick(int button, int x);
void areaFromClick(int button, int x);
void dataUseToggle();
void shiftUseToggle();
// Toggles channel (x - 165) / 9 + 1; returns the channel index 0..15 and
// whether it became deselected through *deselected.
int channelDigitToggle(int x, int* deselected);
void selectAllChannels();
void deselectAllChannels();
void stepTicksClick(int button, int x);
