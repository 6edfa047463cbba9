// The system timer without a tick: the interrupts counter 0 raises are read
// from the monotonic clock, and a thread runs the installed handler for them
// only when it was asked to run one on time (the metronome's click), sleeping
// on an absolute deadline until then. The BIOS's own handler keeps the
// time-of-day count.
#include <pthread.h>
#include <sched.h>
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

struct Timer {
  // Under `lock`: the rate, the on-time request, the thread's stop.
  pthread_mutex_t lock;         // priority inheritance: the timer thread may wait on it
  pthread_cond_t changed;       // wakes the thread: a new request, a new rate, the stop
  uint64_t baseCount;           // interrupts raised when the divisor was last loaded
  uint64_t baseNs;              // monotonic time of that load
  uint32_t divisor = kBiosDivisor;
  uint64_t onTimeDue;           // earliest interrupt to serve on time; 0 = none
  bool stop;

  // Under `serveLock`: running the handler, from either thread.
  pthread_mutex_t serveLock;
  uint64_t served;              // interrupts the handler has run for
  std::atomic<uint64_t> serial{0};  // the same, for the tests that watch it
  std::atomic<uint64_t> dueNs{0};   // moment of the interrupt being served

  std::atomic<TimerHandler> vector{nullptr};  // interrupt 8
  std::atomic<uint32_t> biosCount{0};         // 0040:006C
  uint8_t lowByte;                            // port 40: low byte written, high byte next
  bool highByteNext;
  pthread_t thread;
  bool running;
  std::string policy;

  // The main thread's poll deadline.
  uint64_t pollDue;             // 0 = none
  uint64_t pollWakes;           // deadlines reached
};

Timer timer;
thread_local uint64_t servingNow = 0;  // the interrupt this thread runs the handler for

void initLocks() {
  static const bool ready = [] {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&timer.lock, &attr);
    pthread_mutex_init(&timer.serveLock, &attr);
    pthread_mutexattr_destroy(&attr);
    pthread_condattr_t cattr;
    pthread_condattr_init(&cattr);
    pthread_condattr_setclock(&cattr, CLOCK_MONOTONIC);
    pthread_cond_init(&timer.changed, &cattr);
    pthread_condattr_destroy(&cattr);
    timer.baseNs = hostMonotonicNanoseconds();
    return true;
  }();
  (void)ready;
}

void biosTimerHandler() {
  uint32_t count = timer.biosCount.fetch_add(1) + 1;
  if (count == kBiosTicksPerDay) timer.biosCount.store(0);  // midnight
}

// Under `lock`. Exact: times are computed from the load of the divisor, never
// accumulated.
uint64_t raisedAt(uint64_t ns) {
  if (ns <= timer.baseNs) return timer.baseCount;
  unsigned __int128 clocks = static_cast<unsigned __int128>(ns - timer.baseNs) * kTimerInputHz;
  return timer.baseCount + static_cast<uint64_t>(clocks / (static_cast<uint64_t>(timer.divisor) * 1000000000ull));
}

uint64_t momentOf(uint64_t interrupt) {
  if (interrupt <= timer.baseCount) return timer.baseNs;
  unsigned __int128 ns = static_cast<unsigned __int128>(interrupt - timer.baseCount) * timer.divisor * 1000000000ull;
  return timer.baseNs + static_cast<uint64_t>((ns + kTimerInputHz - 1) / kTimerInputHz);
}

uint64_t raisedNow() {
  pthread_mutex_lock(&timer.lock);
  uint64_t n = raisedAt(hostMonotonicNanoseconds());
  pthread_mutex_unlock(&timer.lock);
  return n;
}

// Under `serveLock`: runs the handler for every interrupt raised up to `upTo`.
void serveUpTo(uint64_t upTo) {
  while (timer.served < upTo) {
    uint64_t n = timer.served + 1;
    // The rate changes only under serveLock too.
    timer.dueNs.store(momentOf(n), std::memory_order_relaxed);
    servingNow = n;
    TimerHandler handler = timer.vector.load();
    if (handler) handler();
    servingNow = 0;
    timer.served = n;
    timer.serial.store(n, std::memory_order_release);
  }
}

void serveRaised() {
  if (servingNow) return;  // asked by the handler itself: its caller goes on serving
  pthread_mutex_lock(&timer.serveLock);
  serveUpTo(raisedNow());
  pthread_mutex_unlock(&timer.serveLock);
}

timespec toTimespec(uint64_t ns) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(ns / 1000000000ull);
  ts.tv_nsec = static_cast<long>(ns % 1000000000ull);
  return ts;
}

void* timerThread(void*) {
  pthread_setname_np(pthread_self(), "sontrix timer");  // named in top and /proc
  sched_param sp;
  std::memset(&sp, 0, sizeof sp);
  sp.sched_priority = kRealTimePriority;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0) {
    timer.policy = "SCHED_FIFO " + std::to_string(kRealTimePriority);
  } else {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    timer.policy = "SCHED_OTHER, timer slack 1 ns";
  }

  pthread_mutex_lock(&timer.lock);
  while (!timer.stop) {
    if (!timer.onTimeDue) {
      // Nothing is to be heard: sleep until asked.
      pthread_cond_wait(&timer.changed, &timer.lock);
      continue;
    }
    uint64_t raised = raisedAt(hostMonotonicNanoseconds());
    if (raised < timer.onTimeDue) {
      timespec ts = toTimespec(momentOf(timer.onTimeDue));
      pthread_cond_timedwait(&timer.changed, &timer.lock, &ts);
      continue;
    }
    timer.onTimeDue = 0;  // the handler asks again for its next one
    pthread_mutex_unlock(&timer.lock);
    pthread_mutex_lock(&timer.serveLock);
    serveUpTo(raised);
    pthread_mutex_unlock(&timer.serveLock);
    pthread_mutex_lock(&timer.lock);
  }
  pthread_mutex_unlock(&timer.lock);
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
  initLocks();
  if (timer.running) return;
  // The BIOS count starts at the time of day, as after a boot.
  timer.biosCount.store(static_cast<uint32_t>(uint64_t(secondsSinceMidnight()) * kTimerInputHz / kBiosDivisor));
  if (!timer.vector.load()) timer.vector.store(biosTimerHandler);
  pthread_mutex_lock(&timer.lock);
  timer.stop = false;
  pthread_mutex_unlock(&timer.lock);
  timer.running = pthread_create(&timer.thread, nullptr, timerThread, nullptr) == 0;
}

void hostStopTimer() {
  if (!timer.running) return;
  serveRaised();
  pthread_mutex_lock(&timer.lock);
  timer.stop = true;
  pthread_cond_signal(&timer.changed);
  pthread_mutex_unlock(&timer.lock);
  pthread_join(timer.thread, nullptr);
  timer.running = false;
}

uint64_t hostTickSerial() { return timer.serial.load(std::memory_order_acquire); }
uint64_t hostTickDueNanoseconds() { return timer.dueNs.load(std::memory_order_relaxed); }
std::string hostTimerPolicy() { return timer.policy; }

bool hostPollDeadline(uint64_t& ns) {
  if (!timer.pollDue) return false;
  initLocks();
  pthread_mutex_lock(&timer.lock);
  bool reached = raisedAt(hostMonotonicNanoseconds()) >= timer.pollDue;
  ns = momentOf(timer.pollDue);
  pthread_mutex_unlock(&timer.lock);
  if (!reached) return true;
  timer.pollDue = 0;
  ++timer.pollWakes;
  return false;
}

uint64_t hostPollWakeSerial() { return timer.pollWakes; }

TimerHandler timerGetVector() {
  TimerHandler h = timer.vector.load();
  return h ? h : biosTimerHandler;
}

void timerSetVector(TimerHandler handler) {
  initLocks();
  pthread_mutex_lock(&timer.serveLock);
  serveUpTo(raisedNow());
  timer.vector.store(handler ? handler : biosTimerHandler);
  pthread_mutex_unlock(&timer.serveLock);
}

void timerWriteCounter0(uint8_t byte) {
  if (!timer.highByteNext) {
    timer.lowByte = byte;
    timer.highByteNext = true;
    return;
  }
  timer.highByteNext = false;
  uint32_t divisor = uint32_t(byte) << 8 | timer.lowByte;
  if (divisor == 0) divisor = 65536;
  initLocks();
  // The interrupts of the old rate are served with it; the new rate counts
  // from now.
  pthread_mutex_lock(&timer.serveLock);
  serveUpTo(raisedNow());
  pthread_mutex_lock(&timer.lock);
  uint64_t now = hostMonotonicNanoseconds();
  timer.baseCount = raisedAt(now);
  timer.baseNs = now;
  timer.divisor = divisor;
  pthread_cond_signal(&timer.changed);
  pthread_mutex_unlock(&timer.lock);
  pthread_mutex_unlock(&timer.serveLock);
}

std::atomic<uint32_t>& biosTimeOfDay() {
  initLocks();
  serveRaised();
  return timer.biosCount;
}

uint64_t timerInterruptCount() {
  if (servingNow) return servingNow;
  initLocks();
  return raisedNow();
}

void timerServeOnTime(uint64_t interrupt) {
  initLocks();
  // A request for an interrupt already served (by the main thread, before
  // the timer thread woke for it) stands for nothing.
  uint64_t served = servingNow ? servingNow : timer.serial.load(std::memory_order_acquire);
  pthread_mutex_lock(&timer.lock);
  if (!timer.onTimeDue || timer.onTimeDue <= served || interrupt < timer.onTimeDue) {
    timer.onTimeDue = interrupt;
    // Also when the handler asks from the main thread: the timer thread may
    // sleep with nothing due.
    pthread_cond_signal(&timer.changed);
  }
  pthread_mutex_unlock(&timer.lock);
}

void timerWakePollsAt(uint64_t interrupt) {
  if (interrupt && (!timer.pollDue || interrupt < timer.pollDue)) timer.pollDue = interrupt;
}
