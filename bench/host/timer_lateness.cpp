// How late the timer thread runs the installed handler after each tick falls
// due: median, p99 and max over a run (default 60 s) at divisor 8192.
//   sontrix_timer_lateness [seconds]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

std::vector<uint64_t> lateness;
std::atomic<size_t> count{0};

void handler() {
  uint64_t late = hostMonotonicNanoseconds() - hostTickDueNanoseconds();
  size_t i = count.load(std::memory_order_relaxed);
  if (i < lateness.size()) {
    lateness[i] = late;
    count.store(i + 1, std::memory_order_release);
  }
  timerServeOnTime(timerInterruptCount() + 1);  // every interrupt on time, as a click would be
}

double us(uint64_t ns) { return ns / 1000.0; }

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  size_t ticks = static_cast<size_t>(seconds * 1193182.0 / 8192.0);
  lateness.assign(ticks, 0);
  hostStartClock();
  hostStartTimer();
  timerSetVector(handler);
  timerWriteCounter0(0x00);
  timerWriteCounter0(0x20);
  timerServeOnTime(timerInterruptCount() + 1);
  while (count.load(std::memory_order_acquire) < ticks) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  hostStopTimer();

  std::vector<uint64_t> sorted(lateness.begin() + 1, lateness.end());  // the first tick follows the rate change
  std::sort(sorted.begin(), sorted.end());
  size_t n = sorted.size();
  std::printf("ticks %zu  policy %s  median %.0f us  p99 %.0f us  max %.0f us\n", n, hostTimerPolicy().c_str(),
              us(sorted[n / 2]), us(sorted[n * 99 / 100]), us(sorted[n - 1]));
  return 0;
}
