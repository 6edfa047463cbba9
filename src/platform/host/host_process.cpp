// Process: the clock origin, standard output in UTF-8 where the terminal
// wants it, quit requests from signals, the data and executable directories.
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/common/file_system.h"
#include "platform/host/cp437.h"
#include "platform/host/host.h"
#include "platform/platform.h"

#ifndef SONTRIX_INSTALLED_DATA_DIR
#define SONTRIX_INSTALLED_DATA_DIR ""
#endif

namespace {

struct Process {
  uint64_t startNs;                  // monotonic time at the start of main
  bool utf8;                         // standard output is converted to UTF-8
  int wakeFd = -1;                   // eventfd: a quit request
  std::atomic<bool> quit{false};     // the user asked to end the program
  std::atomic<int> signalCount{0};   // quit signals received
  char dataDir[4096];                // processDataDirectory's answer
  bool dataDirKnown;
  char exeDir[4096];                 // processExecutableDirectory's answer
  bool exeDirKnown;
};

Process process;

uint64_t readMonotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void onQuitSignal(int sig) {
  // A program that no longer answers can still be ended: the third request
  // ends it at once.
  if (process.signalCount.fetch_add(1) >= 2) _exit(128 + sig);
  process.quit.store(true);
  hostWake();
}

void writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed stdout loses the text, never the run
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

}  // namespace

void hostStartClock() { process.startNs = readMonotonic(); }
uint64_t hostMonotonicNanoseconds() { return readMonotonic(); }
uint64_t hostMicrosecondsSinceStart() { return (readMonotonic() - process.startNs) / 1000; }

void hostInitProcess() {
  std::setlocale(LC_CTYPE, "");
  process.utf8 = localeIsUtf8(nl_langinfo(CODESET), std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                              std::getenv("LANG"));
  process.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);  // Ctrl+\ in the terminal: the Ctrl+Break of a terminal
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  fileSystemStartUp();
}

int hostWakeDescriptor() { return process.wakeFd; }

void hostWake() {
  if (process.wakeFd < 0) return;
  uint64_t one = 1;
  ssize_t n = write(process.wakeFd, &one, sizeof one);
  (void)n;
}

void hostDrainWake() {
  if (process.wakeFd < 0) return;
  uint64_t value;
  ssize_t n = read(process.wakeFd, &value, sizeof value);
  (void)n;
}

namespace {

// The real stderr while the libraries' one goes nowhere; the lock keeps a
// line being written from another thread from meeting the descriptor's close.
struct Hush {
  std::mutex lock;
  int depth = 0;      // QuietStderr alive
  int realFd = -1;    // stderr as it was before the outermost one
};
Hush hush;

}  // namespace

QuietStderr::QuietStderr() {
  std::lock_guard<std::mutex> hold(hush.lock);
  if (hush.depth++ > 0) return;
  std::fflush(stderr);
  hush.realFd = dup(2);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, 2);
    close(null);
  }
}

QuietStderr::~QuietStderr() {
  std::lock_guard<std::mutex> hold(hush.lock);
  if (--hush.depth > 0 || hush.realFd < 0) return;
  dup2(hush.realFd, 2);
  close(hush.realFd);
  hush.realFd = -1;
}

namespace {
const char* startupNotice = nullptr;
std::atomic<const char*> notice{nullptr};
std::atomic<bool> noticeArrived{false};
}  // namespace

void hostSetStartupNotice(const char* text) { startupNotice = text; }
const char* processStartupNotice() { return startupNotice; }

void hostPostNotice(const char* text) {
  notice.store(text);
  noticeArrived.store(true);
  hostVideoWake();
}

bool hostNoticeArrived() { return noticeArrived.exchange(false); }

const char* processTakeNotice() { return notice.exchange(nullptr); }

void hostRequestQuit() {
  process.quit.store(true);
  hostWake();
}

void hostWriteError(const std::string& text) {
  std::string line = "sontrix: " + text + "\n";
  std::lock_guard<std::mutex> hold(hush.lock);
  writeAll(hush.realFd >= 0 ? hush.realFd : 2, line.data(), line.size());
}

void processWriteStdout(const char* bytes, size_t count) {
  std::fflush(stdout);
  if (!process.utf8) {
    writeAll(1, bytes, count);
    return;
  }
  constexpr size_t kChunk = 256;
  char converted[3 * kChunk];
  for (size_t done = 0; done < count; done += kChunk) {
    size_t n = count - done < kChunk ? count - done : kChunk;
    size_t m = cp437ToUtf8(reinterpret_cast<const uint8_t*>(bytes + done), n, converted);
    writeAll(1, converted, m);
  }
}

void processWriteStderr(const char* bytes, size_t count) { writeAll(2, bytes, count); }

bool processQuitRequested() { return process.quit.load(std::memory_order_relaxed); }

const char* processDataDirectory() {
  if (process.dataDirKnown) return process.dataDir;
  process.dataDirKnown = true;
  const char* given = std::getenv("SONTRIX_DATA");
  if (given && *given) {
    std::snprintf(process.dataDir, sizeof process.dataDir, "%s", given);
    return process.dataDir;
  }
  // Run from the build tree: the generated files lie next to the executable.
  const char* exeDir = processExecutableDirectory();
  if (*exeDir) {
    std::string assets = std::string(exeDir) + "/assets";
    if (access(assets.c_str(), R_OK | X_OK) == 0) {
      std::snprintf(process.dataDir, sizeof process.dataDir, "%s", assets.c_str());
      return process.dataDir;
    }
  }
  std::snprintf(process.dataDir, sizeof process.dataDir, "%s", SONTRIX_INSTALLED_DATA_DIR);
  return process.dataDir;
}

const char* processExecutableDirectory() {
  if (process.exeDirKnown) return process.exeDir;
  process.exeDirKnown = true;
  char exe[sizeof process.exeDir];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return process.exeDir;
  exe[n] = 0;
  char* slash = std::strrchr(exe, '/');
  if (!slash) return process.exeDir;
  *slash = 0;
  std::snprintf(process.exeDir, sizeof process.exeDir, "%s", slash == exe ? "/" : exe);
  return process.exeDir;
}
