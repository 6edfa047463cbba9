/*
 * Clicks through the position fields of the main screen (data index, time index, area, channels,
 * step ticks) by calling their handlers with a button and an x, then checks both the shared state
 * and the text read back from the screen. The left button adds the place value of the digit under
 * x and the right one subtracts it. Data index and time index follow each other: a step in one
 * sets the other from the event times. Each case starts from a fresh program, then gets its song,
 * then its positions, since the handlers clamp against the events recorded.
 */
#include <gtest/gtest.h>

#include "editing/navigation.h"
#include "editing_support.h"
#include "platform/platform.h"
#include "realtime/tick_service.h"
#include "ui/graphics.h"

namespace {

using editing_test::Ev;
using editing_test::freshProgram;
using editing_test::screenText;
using editing_test::setSong;

// A song of `count` events one tick apart, without showing anything.
void evenSong(int count) {
  // Event i lies at tick i, so a test can work out an event's time from its index alone. The large
  // counts used here go with freshProgram(32767).
  for (int i = 0; i < count; ++i) {
    putEvent(i, SongEvent{static_cast<uint32_t>(i), 60, 1, kTypedVelocity});
  }
  writeEndMarker(count, 0);
  // The end marker is counted too. The sum has to fit int16_t, so count may be 32766 at most.
  state.dataCount = static_cast<int16_t>(count + 1);
}

std::string rightAligned(int value, int cells) {
  std::string text = std::to_string(value);
  // The number must not be wider than the field: the subtraction is unsigned, and a negative
  // result would ask for a huge string.
  return std::string(cells - text.size(), ' ') + text;
}

// Six cells of 9 pixels from x 255 reach to x 308, so the last digit covers 300..308, the tens
// 291..299, and so on down to 264 for the ten thousands.
std::string dataIndexShown() { return screenText(255, 138, 6, kBlue); }
std::string timeIndexShown() { return screenText(255, 153, 6, kGreen); }
// Both area fields are read as one text: five digits from x 210 to 254, the dash, then five digits
// from 264 to 308.
std::string areaShown() { return screenText(210, 170, 11, kMagenta); }

// --- Digit steps ------------------------------------------------------------

struct DigitCase {
  int x;
  int step;
};

class DataIndexDigits : public ::testing::TestWithParam<DigitCase> {};

TEST_P(DataIndexDigits, LeftAddsAndRightSubtractsThePlaceValue) {
  freshProgram(32767);
  evenSong(32000);
  // Far enough from both ends that even the step of 10000 isn't clamped.
  state.dataIndex = 15000;
  dataIndexClick(kMouseLeft, GetParam().x);
  EXPECT_EQ(state.dataIndex, 15000 + GetParam().step);
  // The time index must have followed to the time of the new event, which is tick dataIndex in
  // this song.
  EXPECT_EQ(state.timeIndex, tenthsOf(static_cast<uint32_t>(state.dataIndex)));
  dataIndexClick(kMouseRight, GetParam().x);
  EXPECT_EQ(state.dataIndex, 15000);
}

TEST_P(DataIndexDigits, AreaToUsesTheSameCells) {
  freshProgram(32767);
  evenSong(32000);
  state.areaTo = 15000;
  areaToClick(kMouseLeft, GetParam().x);
  EXPECT_EQ(state.areaTo, 15000 + GetParam().step);
}

// Both edge pixels of each digit cell, so a border that is off by one shows up.
INSTANTIATE_TEST_SUITE_P(Cells, DataIndexDigits,
                         ::testing::Values(DigitCase{300, 1}, DigitCase{308, 1}, DigitCase{299, 10},
                                           DigitCase{291, 10}, DigitCase{290, 100},
                                           DigitCase{282, 100}, DigitCase{281, 1000},
                                           DigitCase{273, 1000}, DigitCase{272, 10000},
                                           DigitCase{264, 10000}));

TEST(AreaFromDigits, CellsEndAt254) {
  // The same five places as in the other fields, 54 pixels further left: 308 there is 254 here.
  const DigitCase cases[] = {{254, 1},    {246, 1},    {245, 10},   {237, 10},    {236, 100},
                             {228, 100},  {227, 1000}, {219, 1000}, {218, 10000}, {210, 10000}};
  for (const DigitCase& c : cases) {
    freshProgram(32767);
    evenSong(32000);
    state.areaFrom = 100;
    // Stays above the largest areaFrom, 10100, so that areaTo isn't dragged along.
    state.areaTo = 31998;
    areaFromClick(kMouseLeft, c.x);
    EXPECT_EQ(state.areaFrom, 100 + c.step) << "x " << c.x;
    areaFromClick(kMouseRight, c.x);
    EXPECT_EQ(state.areaFrom, 100) << "x " << c.x;
  }
}

TEST(TimeIndexDigits, StepsOfTenthSecondTenAndHundredSeconds) {
  // The cell of the decimal point, 291..299, is shared out: up to 293 it counts as the seconds
  // digit, from 294 as the tenths.
  const DigitCase cases[] = {{308, 1},   {294, 1},   {293, 10},   {282, 10},
                             {281, 100}, {273, 100}, {272, 1000}, {264, 1000}};
  for (const DigitCase& c : cases) {
    freshProgram();
    // One event per tenth, far enough for the largest step.
    setSong({{0, 60, 1}, {static_cast<uint32_t>(5000 * 14.56), 60, 1}});
    // The last event lies near 500 s, so even the step of 100 s isn't cut to the end of the song.
    timeIndexClick(kMouseLeft, c.x);
    EXPECT_EQ(state.timeIndex, c.step) << "x " << c.x;
  }
}

// --- Clamps, and no wrap with a large store -----------------------------------

TEST(DataIndex, ClampsToTheLastEventWithoutWrapping) {
  freshProgram(32767);
  evenSong(32760);
  state.dataIndex = 30000;
  dataIndexClick(kMouseLeft, 264);  // + 10000 would leave 16 bits
  // 32760 events end at index 32759; the end marker behind them can't be reached.
  EXPECT_EQ(state.dataIndex, 32759);
  dataIndexClick(kMouseLeft, 308);
  EXPECT_EQ(state.dataIndex, 32759);
  EXPECT_EQ(dataIndexShown(), " 32759");
  state.dataIndex = 5;
  dataIndexClick(kMouseRight, 264);
  // 5 - 10000 is held at 0.
  EXPECT_EQ(state.dataIndex, 0);
  EXPECT_EQ(dataIndexShown(), "     0");
}

TEST(AreaFields, ClampAndDragEachOther) {
  freshProgram(32767);
  evenSong(32760);
  state.areaFrom = 21;
  state.areaTo = 30;
  areaFromClick(kMouseLeft, 245);  // + 10: 31 > 30 drags areaTo along
  EXPECT_EQ(state.areaFrom, 31);
  EXPECT_EQ(state.areaTo, 31);
  areaToClick(kMouseRight, 299);  // - 10 drags areaFrom down
  EXPECT_EQ(state.areaTo, 21);
  EXPECT_EQ(state.areaFrom, 21);
  // 21 - 10000 is held at 0, and areaFrom has to come down with it to keep areaFrom <= areaTo.
  areaToClick(kMouseRight, 264);
  EXPECT_EQ(state.areaTo, 0);
  EXPECT_EQ(state.areaFrom, 0);
  state.areaFrom = 30000;
  state.areaTo = 30000;
  // 40000 is held at the last event, 32759, and drags areaTo there, so the click on areaTo that
  // follows changes nothing.
  areaFromClick(kMouseLeft, 210);
  areaToClick(kMouseLeft, 264);
  EXPECT_EQ(state.areaFrom, 32759);
  EXPECT_EQ(state.areaTo, 32759);
  areaFromClick(kMouseRight, 210);
  EXPECT_EQ(state.areaFrom, 22759);
  EXPECT_EQ(areaShown(), "22759-32759");
}

TEST(EmptySong, LeftClicksDoNothingAndTheRightClickShowsZero) {
  freshProgram();
  state.dataIndex = 3;  // stale, as the refresh would repair
  state.timeIndex = 7;
  dataIndexClick(kMouseLeft, 308);
  timeIndexClick(kMouseLeft, 308);
  areaToClick(kMouseLeft, 308);
  areaFromClick(kMouseLeft, 254);
  // The stale values stay: with no event to go to, a left click neither moves nor repairs them.
  EXPECT_EQ(state.dataIndex, 3);
  EXPECT_EQ(state.timeIndex, 7);
  EXPECT_EQ(state.areaFrom, 0);
  EXPECT_EQ(state.areaTo, 0);
  // The step down ends at 0, which is a valid position even without events, and the time index
  // goes to 0 with it.
  dataIndexClick(kMouseRight, 264);
  EXPECT_EQ(state.dataIndex, 0);
  EXPECT_EQ(state.timeIndex, 0);
  EXPECT_EQ(dataIndexShown(), "     0");
  EXPECT_EQ(timeIndexShown(), "    .0");
}

// --- Time searches -------------------------------------------------------------

// Three events within the tenth 1.0 s (ticks 146..159), around them others.
const std::vector<Ev> kCluster = {{0, 60, 1},   {100, 61, 1}, {146, 62, 1}, {150, 63, 1},
                                  {155, 64, 1}, {300, 65, 1}, {400, 66, 1}};

TEST(TimeSearch, ForwardStopsAtTheFirstEventOfTheTenth) {
  freshProgram();
  setSong(kCluster);
  // Goes from 0 to 10 tenths. Event 1 at tick 100 is still before that, so the search passes it
  // and stops at event 2, tick 146.
  timeIndexClick(kMouseLeft, 282);  // + 1 s
  EXPECT_EQ(state.timeIndex, 10);
  EXPECT_EQ(state.dataIndex, 2);
  EXPECT_EQ(timeIndexShown(), "   1.0");
  EXPECT_EQ(dataIndexShown(), "     2");
}

TEST(TimeSearch, BackwardStopsAtTheLastEventOfTheTenth) {
  freshProgram();
  setSong(kCluster);
  state.dataIndex = 6;
  state.timeIndex = 20;
  // The search runs down from event 6 and takes the first one it meets that isn't later than 1.0
  // s: event 4 at tick 155, not event 2, where a forward search stops.
  timeIndexClick(kMouseRight, 282);  // - 1 s
  EXPECT_EQ(state.timeIndex, 10);
  EXPECT_EQ(state.dataIndex, 4);
}

TEST(TimeSearch, ForwardBeyondTheLastEventHoldsItsTime) {
  freshProgram();
  setSong(kCluster);
  timeIndexClick(kMouseLeft, 264);  // + 100 s
  // The click asked for 100 s, but the field shows the time of the event reached: tick 400 is 27
  // tenths.
  EXPECT_EQ(state.timeIndex, tenthsOf(400));
  EXPECT_EQ(state.dataIndex, 6);
  // Already at the last event: the search does not go past it.
  timeIndexClick(kMouseLeft, 264);
  EXPECT_EQ(state.dataIndex, 6);
}

TEST(TimeSearch, NeverLeavesTheRecordedEvents) {
  freshProgram();
  setSong(kCluster);
  // Left-over entries behind the song hold time 0 and a data index out of
  // range must not walk into them.
  state.dataIndex = 20;
  timeIndexClick(kMouseLeft, 282);
  // No event before the last one is tried, although some lie nearer to 1.0 s: a forward search
  // doesn't go back.
  EXPECT_EQ(state.dataIndex, 6);
  state.dataIndex = 20;
  timeIndexClick(kMouseRight, 308);  // 0.9 s
  // Event 2 at tick 146 is already in tenth 10, so event 1 at tick 100 is the last one not later
  // than 0.9 s.
  EXPECT_EQ(state.dataIndex, 1);
}

TEST(TimeSearch, BackwardToZeroBeforeTheFirstEventKeepsIndexZero) {
  freshProgram();
  setSong({{300, 60, 1}, {500, -60, 1}});
  state.dataIndex = 1;
  state.timeIndex = 30;
  timeIndexClick(kMouseRight, 264);
  EXPECT_EQ(state.timeIndex, 0);
  // No event lies at or before time 0; the search ends at the first event instead of running on to
  // -1.
  EXPECT_EQ(state.dataIndex, 0);
}

TEST(TimeSearch, TimesBeyond3276SecondsAreHeldAt32767) {
  freshProgram();
  const uint32_t late = 600000;  // 4120.9 s
  setSong({{0, 60, 1}, {400000, 61, 1}, {late, 62, 1}, {late + 200000, 63, 1}});
  // 40 steps of 1000 tenths would make 40000, so the last ones meet the limit of 32767.
  for (int i = 0; i < 40; ++i) timeIndexClick(kMouseLeft, 264);
  EXPECT_EQ(state.timeIndex, 32767);
  // Event 1 at tick 400000 is at about 27472 tenths, below the limit, and event 2 at about 41209
  // is above it.
  EXPECT_EQ(state.dataIndex, 2);  // the first event at or beyond 3276.7 s
  EXPECT_EQ(timeIndexShown(), "3276.7");
  state.dataIndex = 3;
  timeIndexClick(kMouseRight, 308);  // 3276.6 s: back to the last event before it
  EXPECT_EQ(state.timeIndex, 32766);
  EXPECT_EQ(state.dataIndex, 1);
  dataIndexClick(kMouseLeft, 308);
  dataIndexClick(kMouseLeft, 308);
  EXPECT_EQ(state.dataIndex, 3);
  // Event 3 lies far beyond the limit as well, so the time taken over from an event is held just
  // like a clicked one.
  EXPECT_EQ(state.timeIndex, 32767);
}

// --- Refresh on entering the ready state ------------------------------------------

struct RefreshCase {
  int events;  // recorded events; -1: a recording runs (dataCount 0)
  // Positions as left behind by an earlier song, which may lie outside this one.
  int dataIndex, areaFrom, areaTo;
  int wantDataIndex, wantAreaFrom, wantAreaTo;
};

TEST(RefreshPositions, ClampsAndRedraws) {
  // A data index or areaFrom past the end goes back to 0, while areaTo is cut to the last event.
  // With 10 events index 10 is the end marker, so it counts as past the end, and areaTo 12 becomes
  // 9.
  const RefreshCase cases[] = {
      {10, 4, 2, 7, 4, 2, 7},    // all in range
      {10, 10, 3, 12, 0, 3, 9},  // data index past the end goes back to 0, areaTo is cut
      {5, 2, 7, 9, 2, 0, 4},     // areaFrom past the end restarts at 0
      {0, 3, 3, 3, 0, 0, 0},     // empty song
      {-1, 3, 2, 5, 0, 0, 0},    // recording
  };
  for (const RefreshCase& c : cases) {
    freshProgram();
    std::vector<Ev> events;
    for (int i = 0; i < c.events; ++i) events.push_back({static_cast<uint32_t>(146 * i), 60, 1});
    setSong(events);
    // A song without events still counts its end marker, so 0 has to be set by hand to stand for a
    // running recording.
    if (c.events < 0) state.dataCount = 0;
    state.dataIndex = static_cast<int16_t>(c.dataIndex);
    // A wrong time on purpose: the refresh has to work it out anew from the data index.
    state.timeIndex = 999;
    state.areaFrom = static_cast<int16_t>(c.areaFrom);
    state.areaTo = static_cast<int16_t>(c.areaTo);
    refreshPositions();
    EXPECT_EQ(state.dataIndex, c.wantDataIndex) << "events " << c.events;
    EXPECT_EQ(state.areaFrom, c.wantAreaFrom) << "events " << c.events;
    EXPECT_EQ(state.areaTo, c.wantAreaTo) << "events " << c.events;
    // The events are 146 ticks apart, which is 10 tenths each: index 4 gives 40.
    const int wantTenths = c.events > 0 ? 10 * c.wantDataIndex : 0;
    EXPECT_EQ(state.timeIndex, wantTenths) << "events " << c.events;
    EXPECT_EQ(dataIndexShown(), rightAligned(c.wantDataIndex, 6));
    EXPECT_EQ(areaShown(), rightAligned(c.wantAreaFrom, 5) + "-" + rightAligned(c.wantAreaTo, 5));
  }
}

// --- Show routines, toggles, channels, step ticks ---------------------------------------

TEST(ShowTimeIndex, PutsThePointBeforeTheLastDigit) {
  const std::pair<int, const char*> cases[] = {
      {0, "    .0"}, {7, "    .7"}, {10, "   1.0"}, {123, "  12.3"}, {32767, "3276.7"}};
  // The screen isn't cleared between the cases, so each call also has to paint over the number
  // before it.
  freshProgram();
  for (const auto& c : cases) {
    showTimeIndex(c.first);
    EXPECT_EQ(timeIndexShown(), c.second) << c.first;
  }
}

TEST(Toggles, FlipAndRedraw) {
  freshProgram();
  dataUseToggle();
  shiftUseToggle();
  EXPECT_EQ(state.dataUse, 1);
  EXPECT_EQ(state.shiftUse, 1);
  EXPECT_EQ(screenText(273, 185, 4, kCyan), "area");
  EXPECT_EQ(screenText(273, 225, 4, kMagenta), "time");
  dataUseToggle();
  shiftUseToggle();
  EXPECT_EQ(state.dataUse, 0);
  EXPECT_EQ(state.shiftUse, 0);
  // One letter shorter than "area", so the first cell must be blanked or the old letter would
  // remain.
  EXPECT_EQ(screenText(273, 185, 4, kCyan), " all");
  EXPECT_EQ(screenText(273, 225, 4, kMagenta), "data");
}

TEST(Channels, DigitTogglesOneAndTheLabelSetsAll) {
  freshProgram();
  int deselected = -1;
  // The digits are 9 pixels wide from x 165; x 187 falls within the third one, which is channel
  // index 2.
  EXPECT_EQ(channelDigitToggle(165 + 9 * 2 + 4, &deselected), 2);
  // Reports the new state of the channel: 1 when the click switched it off, 0 when it switched it
  // on.
  EXPECT_EQ(deselected, 1);
  EXPECT_EQ(state.channelMask[2], 0);
  // Only deselected channels are drawn in dark grey, so the selected ones read as blanks here.
  EXPECT_EQ(screenText(165, 205, 16, kDarkGrey), "  3             ");
  // 308 is the last pixel of the sixteenth cell, 300..308.
  EXPECT_EQ(channelDigitToggle(308, &deselected), 15);
  EXPECT_EQ(screenText(165, 205, 16, kDarkGrey), "  3            6");
  EXPECT_EQ(channelDigitToggle(165 + 9 * 2, &deselected), 2);
  EXPECT_EQ(deselected, 0);
  EXPECT_EQ(state.channelMask[2], 1);
  deselectAllChannels();
  for (int k = 0; k < kChannelCount; ++k) EXPECT_EQ(state.channelMask[k], 0);
  // Each channel has a single cell: the tenth reads d, and 11 to 16 show just their last digit.
  EXPECT_EQ(screenText(165, 205, 16, kDarkGrey), "123456789d123456");
  selectAllChannels();
  for (int k = 0; k < kChannelCount; ++k) EXPECT_EQ(state.channelMask[k], 1);
  EXPECT_EQ(screenText(165, 205, 16, kWhite), "123456789d123456");
}

TEST(StepTicks, StayWithin2And500) {
  struct Case {
    int start, button, x, want;
  };
  // x 264 steps by 10 and x 300 by 1. A step that would leave 2..500 ends on the limit instead of
  // being refused: 495 + 10 gives 500, and 11 - 10 gives 2.
  const Case cases[] = {{18, kMouseLeft, 264, 28},  {18, kMouseLeft, 300, 19},
                        {495, kMouseLeft, 290, 500}, {500, kMouseLeft, 309, 500},
                        {11, kMouseRight, 299, 2},   {3, kMouseRight, 264, 2},
                        {3, kMouseRight, 300, 2},    {2, kMouseRight, 309, 2}};
  for (const Case& c : cases) {
    freshProgram();
    state.stepTicks = static_cast<int16_t>(c.start);
    stepTicksClick(c.button, c.x);
    EXPECT_EQ(state.stepTicks, c.want) << c.start << " x " << c.x;
    EXPECT_EQ(screenText(264, 245, 5, kRed), rightAligned(c.want, 5));
  }
}

}  // namespace
