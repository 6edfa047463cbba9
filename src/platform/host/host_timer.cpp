// The system timer: a thread that calls the installed interrupt handler at
// 1,193,182 / divisor Hz on an absolute schedule, and the BIOS's own handler
// that keeps the time-of-day count.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

constexpr uint64_t kTimerInputHz = 1193182;
constexpr uint32_t kBiosDivisor = 65536;
constexpr uint32_t kBiosTicksPerDay = 0x1800B0;
constexpr int kRealTimePriority = 80;
// A schedule this far behind (the process was stopped, the machine
// suspended) starts again from now instead of firing the missed ticks in a
// burst.
constexpr uint64_t kMaxBehindNs = 100000000;

struct Timer {
  std::atomic<TimerHandler> vector{nullptr};  // interrupt 8
  std::atomic<uint32_t> divisor{kBiosDivisor};
  std::atomic<uint32_t> biosCount{0};         // 0040:006C
  std::atomic<uint64_t> serial{0};            // handler calls completed
  std::atomic<uint64_t> dueNs{0};             // deadline of the running tick
  std::atomic<bool> stop{false};
  uint8_t lowByte;                            // port 40: low byte written, high byte next
  bool highByteNext;
  pthread_t thread;
  bool running;
  std::string policy;
};

Timer timer;

void biosTimerHandler() {
  uint32_t count = timer.biosCount.fetch_add(1) + 1;
  if (count == kBiosTicksPerDay) timer.biosCount.store(0);  // midnight
}

void onWakeSignal(int) {}
int wakeSignal() { return SIGRTMIN + 1; }

// k ticks of the divisor after the schedule's origin, exact (no drift).
uint64_t offsetNs(uint64_t k, uint32_t divisor) {
  return static_cast<uint64_t>((static_cast<unsigned __int128>(k) * divisor * 1000000000ull) / kTimerInputHz);
}

timespec toTimespec(uint64_t ns) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(ns / 1000000000ull);
  ts.tv_nsec = static_cast<long>(ns % 1000000000ull);
  return ts;
}

void* timerThread(void*) {
  sched_param sp;
  std::memset(&sp, 0, sizeof sp);
  sp.sched_priority = kRealTimePriority;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0) {
    timer.policy = "SCHED_FIFO " + std::to_string(kRealTimePriority);
  } else {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    timer.policy = "SCHED_OTHER, timer slack 1 ns";
  }

  uint32_t divisor = timer.divisor.load();
  uint64_t origin = hostMonotonicNanoseconds();
  uint64_t k = 1;
  while (!timer.stop.load()) {
    uint64_t deadline = origin + offsetNs(k, divisor);
    timespec ts = toTimespec(deadline);
    int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    if (timer.stop.load()) break;
    if (rc == EINTR) {
      // Woken for a new divisor: the new rate counts from now.
      uint32_t now = timer.divisor.load();
      if (now != divisor) {
        divisor = now;
        origin = hostMonotonicNanoseconds();
        k = 1;
      }
      continue;
    }
    timer.dueNs.store(deadline, std::memory_order_relaxed);
    TimerHandler handler = timer.vector.load();
    if (handler) handler();
    timer.serial.fetch_add(1);
    hostVideoTickHappened();
    ++k;

    uint32_t now = timer.divisor.load();
    if (now != divisor) {
      divisor = now;
      origin = deadline;
      k = 1;
    }
    uint64_t t = hostMonotonicNanoseconds();
    if (t > origin + offsetNs(k, divisor) + kMaxBehindNs) {
      origin = t;
      k = 1;
    }
  }
  return nullptr;
}

uint32_t secondsSinceMidnight() {
  std::time_t now = std::time(nullptr);
  std::tm local;
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace

void hostStartTimer() {
  if (timer.running) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onWakeSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the sleep must end
  sigaction(wakeSignal(), &sa, nullptr);

  // The BIOS count starts at the time of day, as after a boot.
  timer.biosCount.store(static_cast<uint32_t>(uint64_t(secondsSinceMidnight()) * kTimerInputHz / kBiosDivisor));
  if (!timer.vector.load()) timer.vector.store(biosTimerHandler);
  timer.stop.store(false);
  timer.running = pthread_create(&timer.thread, nullptr, timerThread, nullptr) == 0;
}

void hostStopTimer() {
  if (!timer.running) return;
  timer.stop.store(true);
  pthread_kill(timer.thread, wakeSignal());
  pthread_join(timer.thread, nullptr);
  timer.running = false;
}

uint64_t hostTickSerial() { return timer.serial.load(std::memory_order_acquire); }
uint64_t hostTickDueNanoseconds() { return timer.dueNs.load(std::memory_order_relaxed); }
std::string hostTimerPolicy() { return timer.policy; }

TimerHandler timerGetVector() {
  TimerHandler h = timer.vector.load();
  return h ? h : biosTimerHandler;
}

void timerSetVector(TimerHandler handler) { timer.vector.store(handler ? handler : biosTimerHandler); }

void timerWriteCounter0(uint8_t byte) {
  if (!timer.highByteNext) {
    timer.lowByte = byte;
    timer.highByteNext = true;
    return;
  }
  timer.highByteNext = false;
  uint32_t divisor = uint32_t(byte) << 8 | timer.lowByte;
  if (divisor == 0) divisor = 65536;
  if (timer.divisor.exchange(divisor) != divisor && timer.running) pthread_kill(timer.thread, wakeSignal());
}

std::atomic<uint32_t>& biosTimeOfDay() { return timer.biosCount; }
