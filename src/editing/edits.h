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
// Presses on one channel that begin within windowMs of the chord's first
// press move to its time; releases keep theirs.
int derollEvents(int dataUse, int windowMs, int areaFrom, int areaTo, const int16_t* channelMask);
// The de-roll's window in ms, from the set-up (30 unless set).
void setDerollWindow(int ms);
int derollWindow();
void resetDerollWindow();
// Every press moves to the nearest multiple of stepTicks, its release with it.
int quantizeEvents(int dataUse, int stepTicks, int areaFrom, int areaTo, const int16_t* channelMask);

// The work of each edit without its question and status lamp: takes the
// backup, then rebuilds the working copy from it.
void deleteSelectedEvents(int dataUse, int areaFrom, int areaTo, const int16_t* channelMask);
void transposeSelectedEvents(int dataUse, int amount, int areaFrom, int areaTo,
                             const int16_t* channelMask);
void rescaleEventTimes(int dataUse, int percent, int areaFrom, int areaTo);
void shiftSelectedEvents(int shiftUse, int timeIndex, int dataIndex, int areaFrom, int areaTo,
                         const int16_t* channelMask);
void derollSelectedEvents(int dataUse, int windowMs, int areaFrom, int areaTo, const int16_t* channelMask);
void quantizeSelectedEvents(int dataUse, int stepTicks, int areaFrom, int areaTo, const int16_t* channelMask);

// An event of this channel byte is touched by the edits; a byte outside
// 1..16 never is.
inline bool channelSelected(const int16_t* channelMask, uint8_t channel) {
  return channel >= 1 && channel <= 16 && channelMask[channel - 1] != 0;
}
