/*
 * Draws the position, area and edit option fields and turns mouse clicks on them into changes of
 * the shared program state. For a number, the click handler takes its step from the digit under
 * the pointer, adds it with the left button or subtracts it with the right, holds the result in
 * range, stores it and redraws the field. The data index and the time index move together: a click
 * on one also sets the other from the event times. On entering the ready state, refreshPositions
 * brings positions beyond the song's end back inside it.
 */
#include "editing/navigation.h"

#include <cstdio>

#include "core/program_state.h"
#include "platform/platform.h"
#include "realtime/tick_service.h"
#include "sequencer/event_store.h"
#include "ui/font.h"
#include "ui/graphics.h"

// [SECTION] Show routines
// [SECTION] Refresh on entering the ready state
// [SECTION] Mouse commands

namespace {

// The place value of the digit under the pointer of a five-digit field whose
// last digit cell ends at lastCellEnd (cells of 9 pixels).
int32_t digitStep(int x, int lastCellEnd) {
  int32_t step = 1;
  // Each cell further left is worth ten times more: with lastCellEnd 308, x 300..308 gives 1,
  // 291..299 gives 10 and 282..290 gives 100. The cap makes anything left of the fifth cell count
  // as that cell.
  for (int cellEnd = lastCellEnd; x < cellEnd - 8 && step < 10000; cellEnd -= kCharWidth) step *= 10;
  return step;
}

// Time index steps in tenths: 0.1 s from x 294 (inside the cell of the
// decimal point), 1 s from 282, 10 s from 273, 100 s below.
int32_t timeDigitStep(int x) {
  if (x >= 294) return 1;
  if (x >= 282) return 10;
  if (x >= 273) return 100;
  return 1000;
}

// The last recorded event's number, or -1 for an empty song (n = 1) and -2
// while a recording runs (n = 0).
int32_t lastEvent() { return int32_t{state.dataCount} - 2; }

int16_t tenthsOfEvent(int32_t k) { return tenthsOf(songEvent(k).time); }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Show routines
// ---------------------------------------------------------------------------

void showDataIndex(int value) {
  hidePointer();
  fillBox(255, 138, 308, 145, kBackground);
  drawNumberEndingAt(309, 138, kBlue, value);
  showPointer();
}

void showTimeIndex(int tenths) {
  if (tenths < 0) tenths = 0;
  char text[16];
  // Below one second the zero before the point is left out: 7 shows as .7, 123 as 12.3.
  if (tenths < 10) {
    std::snprintf(text, sizeof text, ".%d", tenths);
  } else {
    std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
  }
  hidePointer();
  fillBox(255, 153, 308, 160, kBackground);
  drawTextEndingAt(309, 153, kGreen, text);
  showPointer();
}

void showArea(int from, int to) {
  hidePointer();
  // The box is eleven cells of 9 pixels: five for each number and one for the dash at 255.
  // areaFromClick and areaToClick count their digits from 254 and 308, where the two numbers end.
  fillBox(210, 170, 308, 177, kBackground);
  drawText(255, 170, kMagenta, "-");
  drawNumberEndingAt(309, 170, kMagenta, to);
  drawNumberEndingAt(255, 170, kMagenta, from);
  showPointer();
}

void showDataUse(int flag) {
  hidePointer();
  fillBox(273, 185, 308, 192, kBackground);
  if (flag == 0) {
    drawText(282, 185, kCyan, "all");
  } else {
    drawText(273, 185, kCyan, "area");
  }
  showPointer();
}

void showShiftUse(int flag) {
  hidePointer();
  fillBox(273, 225, 308, 232, kBackground);
  drawText(273, 225, kMagenta, flag == 0 ? "data" : "time");
  showPointer();
}

void showChannelMark(int k, int selected) {
  if (k < 0 || k >= kChannelCount) return;
  char mark[2] = {0, 0};
  // One character per channel, so the tens are dropped: k 0..8 shows 1..9, channel 10 shows d, and
  // k 10..15 shows 1..6 for channels 11..16.
  if (k < 9) {
    mark[0] = static_cast<char>('1' + k);
  } else if (k == 9) {
    mark[0] = 'd';
  } else {
    mark[0] = static_cast<char>('1' + k - 10);
  }
  hidePointer();
  drawText(165 + kCharWidth * k, 205, selected ? kWhite : kDarkGrey, mark);
  showPointer();
}

void showStepTicks(int value) {
  hidePointer();
  fillBox(264, 245, 308, 252, kBackground);
  drawNumberEndingAt(309, 245, kRed, value);
  showPointer();
}

// ---------------------------------------------------------------------------
// [SECTION] Refresh on entering the ready state
// ---------------------------------------------------------------------------

void refreshPositions() {
  const int32_t last = lastEvent();
  // An index past the end goes to the start, not to the last event; without events last is
  // negative, so the index becomes 0 there too.
  if (state.dataIndex > last) state.dataIndex = 0;
  state.timeIndex = tenthsOfEvent(state.dataIndex);
  showDataIndex(state.dataIndex);
  // Without a recorded event the time just read belongs to no song event, so zero is shown.
  if (state.dataCount < 2) state.timeIndex = 0;
  showTimeIndex(state.timeIndex);
  if (state.areaFrom > last) state.areaFrom = 0;
  if (state.areaTo > last) state.areaTo = static_cast<int16_t>(last);
  // Without events the clamp has just stored -1 or -2; the area then becomes 0-0.
  if (state.areaTo < 0) state.areaTo = 0;
  showArea(state.areaFrom, state.areaTo);
}

// ---------------------------------------------------------------------------
// [SECTION] Mouse commands
// Index arithmetic is done in 32 bits: with a capacity above 22767 a data
// index plus 10000 would leave the 16-bit range before it is clamped.
// ---------------------------------------------------------------------------

void dataIndexClick(int button, int x) {
  const int32_t step = digitStep(x, 308);
  const int32_t last = lastEvent();
  if (button == kMouseLeft) {
    if (state.dataCount <= 1) return;
    int32_t k = int32_t{state.dataIndex} + step;
    if (k > last) k = last;
    state.dataIndex = static_cast<int16_t>(k);
    state.timeIndex = tenthsOfEvent(state.dataIndex);
    showDataIndex(state.dataIndex);
    showTimeIndex(state.timeIndex);
  } else if (button == kMouseRight) {
    // Going back needs no test for an empty song: the index stops at 0 and the time is zeroed
    // below.
    int32_t k = int32_t{state.dataIndex} - step;
    if (k < 0) k = 0;
    state.dataIndex = static_cast<int16_t>(k);
    state.timeIndex = tenthsOfEvent(state.dataIndex);
    showDataIndex(state.dataIndex);
    if (state.dataCount < 2) state.timeIndex = 0;
    showTimeIndex(state.timeIndex);
  }
}

void timeIndexClick(int button, int x) {
  const int32_t step = timeDigitStep(x);
  const int32_t last = lastEvent();
  if (button == kMouseLeft) {
    if (state.dataCount <= 1) return;
    int32_t t = int32_t{state.timeIndex} + step;
    const int32_t m = tenthsOfEvent(last);
    if (t > m) t = m;
    if (t < 0) t = 0;
    // The time asked for is kept, not that of the event found: with events at 1.0 and 3.5 s, a 1 s
    // step from 1.0 s shows 2.0 beside the index of the 3.5 s event.
    state.timeIndex = static_cast<int16_t>(t);
    // Forward to the first event at or after the time, never past the last
    // recorded event.
    int32_t k = state.dataIndex < last ? state.dataIndex : last;
    while (k < last && tenthsOfEvent(k) < state.timeIndex) ++k;
    state.dataIndex = static_cast<int16_t>(k);
    showDataIndex(state.dataIndex);
    showTimeIndex(state.timeIndex);
  } else if (button == kMouseRight) {
    int32_t t = int32_t{state.timeIndex} - step;
    if (t < 0) t = 0;
    state.timeIndex = static_cast<int16_t>(t);
    // Backward to the last event at or before the time.
    int32_t k = state.dataIndex < last ? state.dataIndex : last;
    // last is negative in a song without events; with k at 0 the search below ends before it reads
    // one.
    if (k < 0) k = 0;
    while (k > 0 && tenthsOfEvent(k) > state.timeIndex) --k;
    state.dataIndex = static_cast<int16_t>(k);
    showDataIndex(state.dataIndex);
    showTimeIndex(state.timeIndex);
  }
}

void areaToClick(int button, int x) {
  if (state.dataCount <= 1) return;
  const int32_t step = digitStep(x, 308);
  const int32_t last = lastEvent();
  if (button == kMouseLeft) {
    int32_t k = int32_t{state.areaTo} + step;
    if (k > last) k = last;
    state.areaTo = static_cast<int16_t>(k);
  } else if (button == kMouseRight) {
    int32_t k = int32_t{state.areaTo} - step;
    if (k < 0) k = 0;
    state.areaTo = static_cast<int16_t>(k);
    // Lowering the end past the start takes the start along, so the area never runs backwards:
    // 50-55 less 10 gives 45-45.
    if (state.areaTo < state.areaFrom) state.areaFrom = state.areaTo;
  } else {
    return;
  }
  showArea(state.areaFrom, state.areaTo);
}

void areaFromClick(int button, int x) {
  if (state.dataCount <= 1) return;
  const int32_t step = digitStep(x, 254);
  const int32_t last = lastEvent();
  if (button == kMouseLeft) {
    int32_t k = int32_t{state.areaFrom} + step;
    if (k > last) k = last;
    state.areaFrom = static_cast<int16_t>(k);
    if (state.areaTo < state.areaFrom) state.areaTo = state.areaFrom;
  } else if (button == kMouseRight) {
    int32_t k = int32_t{state.areaFrom} - step;
    if (k < 0) k = 0;
    state.areaFrom = static_cast<int16_t>(k);
  } else {
    return;
  }
  showArea(state.areaFrom, state.areaTo);
}

void dataUseToggle() {
  state.dataUse = state.dataUse ? 0 : 1;
  showDataUse(state.dataUse);
}

void shiftUseToggle() {
  state.shiftUse = state.shiftUse ? 0 : 1;
  showShiftUse(state.shiftUse);
}

int channelDigitToggle(int x, int* deselected) {
  int k = (x - 165) / kCharWidth;
  // A click outside the row counts as the nearest channel; inside it, x 246 gives 81 / 9 = 9,
  // which is channel 10.
  if (k < 0) k = 0;
  if (k >= kChannelCount) k = kChannelCount - 1;
  state.channelMask[k] = state.channelMask[k] ? 0 : 1;
  showChannelMark(k, state.channelMask[k]);
  // The caller may pass null here; the value returned is the index from 0, not the channel number.
  if (deselected) *deselected = state.channelMask[k] == 0;
  return k;
}

void selectAllChannels() {
  for (int k = 0; k < kChannelCount; ++k) {
    state.channelMask[k] = 1;
    showChannelMark(k, 1);
  }
}

void deselectAllChannels() {
  for (int k = 0; k < kChannelCount; ++k) {
    state.channelMask[k] = 0;
    showChannelMark(k, 0);
  }
}

void stepTicksClick(int button, int x) {
  // Only the last cell, from x 300, steps by 1. The limits cut a step short: 5 less 10 gives 2,
  // and 10 more then gives 12.
  const int step = x < 300 ? 10 : 1;
  int value = state.stepTicks;
  if (button == kMouseLeft) {
    value += step;
    if (value > 500) value = 500;
  } else if (button == kMouseRight) {
    value -= step;
    if (value < 2) value = 2;
  } else {
    return;
  }
  state.stepTicks = static_cast<int16_t>(value);
  showStepTicks(state.stepTicks);
}
