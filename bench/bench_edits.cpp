// Every edit of the music data handling panel on the largest store, 32,767
// events. The edits run through their prompt-free cores; step recording,
// which has its own key loop, runs whole on the simulated machine with its
// answer and keys scripted.
#include <benchmark/benchmark.h>

#include "control/startup.h"
#include "core/program_state.h"
#include "editing/edits.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "sequencer/undo_history.h"

namespace {

const int16_t kHalf[kChannelCount] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};

// A song filling the store: presses and releases on all 16 channels, a few
// ticks apart, then the end marker.
void fullSong(int events) {
  sim::reset();
  resetProgram();
  state.capacity = kMaxCapacity;
  state.midiDataPort = 0x330;
  state.midiStatusPort = 0x331;
  state.currentChannel = 1;
  state.octavePosition = -1;
  allocateEventStore();
  for (int i = 0; i < events; ++i) {
    putEvent(i, SongEvent{static_cast<uint32_t>(3 * i), static_cast<uint8_t>(40 + (i / 2) % 40 + (i % 2 ? 0x80 : 0)),
                          static_cast<uint8_t>(1 + (i / 2) % 16), kTypedVelocity});
  }
  writeEndMarker(events, 3u * events);
  state.dataCount = static_cast<int16_t>(events + 1);
}

// Puts the song back after an edit changed it; not timed.
template <typename Edit>
void runEdit(benchmark::State& bench, Edit edit) {
  fullSong(kMaxCapacity - 1);
  for (auto _ : bench) {
    edit();
    bench.PauseTiming();
    undoStep();
    bench.ResumeTiming();
  }
  benchmark::DoNotOptimize(songEvent(0).time);
}

void BM_Delete(benchmark::State& bench) {
  runEdit(bench, [] { deleteSelectedEvents(0, 0, 0, kHalf); });
}

void BM_Transpose(benchmark::State& bench) {
  runEdit(bench, [] { transposeSelectedEvents(0, 5, 0, 0, kHalf); });
}

void BM_ChangeSpeed(benchmark::State& bench) {
  runEdit(bench, [] { rescaleEventTimes(0, 70, 0, 0); });
}

void BM_ChangeSpeedArea(benchmark::State& bench) {
  runEdit(bench, [] { rescaleEventTimes(1, 130, 1000, 20000); });
}

void BM_ShiftArea(benchmark::State& bench) {
  runEdit(bench, [] { shiftSelectedEvents(1, 100, 0, 8000, 24000, kHalf); });
}

void BM_Deroll(benchmark::State& bench) {
  runEdit(bench, [] { derollSelectedEvents(0, 100, 0, 0, kHalf); });
}

void BM_Quantize(benchmark::State& bench) {
  runEdit(bench, [] { quantizeSelectedEvents(0, 18, 0, 0, kHalf); });
}

// The whole step recording from the question to the end: the song copied
// in, four notes stored in the middle of it, the rest copied behind them.
void BM_StepRecord(benchmark::State& bench) {
  fullSong(kMaxCapacity - 100);
  for (auto _ : bench) {
    bench.PauseTiming();
    const uint32_t t = sim::now();
    sim::typeChar(t + 1, 'y');
    sim::keyDown(t + 3, 17);
    sim::keyDown(t + 4, 18);
    sim::keyDown(t + 5, 57);
    sim::keyUp(t + 6, 17);
    sim::keyUp(t + 7, 18);
    sim::keyDown(t + 8, 1);
    bench.ResumeTiming();
    stepRecord(16000, 18);
    bench.PauseTiming();
    if (state.dataCount != kMaxCapacity - 100 + 1 + 4) bench.SkipWithError("the notes were not stored");
    undoStep();
    bench.ResumeTiming();
  }
  benchmark::DoNotOptimize(songEvent(0).time);
}

}  // namespace

BENCHMARK(BM_Delete)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transpose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeSpeed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeSpeedArea)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShiftArea)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Deroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Quantize)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
