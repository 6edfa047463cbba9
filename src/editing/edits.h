// The edit operations of the music data handling panel. Each asks first and
// returns 1 when it ran (the caller then enters the ready state), 0 when the
// user declined.
#pragma once

#include <cstdint>

int deleteEvents(int dataUse, int areaFrom, int areaTo, const int16_t* channelMask);
int transposeEvents(int dataUse, int amount, int areaFrom, int areaTo, const int16_t* channelMask);
int changeSpeed(int dataUse, int percent, int areaFrom, int areaTo);
int shiftArea(int shiftUse, int timeIndex, int dataIndex, int areaFrom, int areaTo,
              const int16_t* channelMask);
int stepRecord(int dataIndex, int stepTicks);
