// The host machine without a window: the MIDI interface with a capture
// output, the timer thread and the synthesizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string tempPath(const char* name) {
  return std::string(testing::TempDir()) + "/sontrix_" + std::to_string(getpid()) + "_" + name;
}

std::atomic<int> clicks{0};
void clickingHandler() {
  // The metronome's way: three data port writes from the timer thread.
  midiWriteDataPort(0x330, 0x99);
  midiWriteDataPort(0x330, 0x21);
  midiWriteDataPort(0x330, 0x7F);
  clicks.fetch_add(1);
  timerServeOnTime(timerInterruptCount() + 1);  // every interrupt on time
}

void waitForInterrupts(uint64_t from, uint64_t count) {
  for (int i = 0; i < 400 && timerInterruptCount() < from + count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(HostMachine, MessagesStayWholeWhileTheTimerClicks) {
  clicks = 0;
  hostStartClock();
  std::string path = tempPath("capture.txt");
  std::string error;
  ASSERT_TRUE(hostOpenOutputs({{OutputKind::Capture, path}}, "", error)) << error;
  hostStartTimer();
  TimerHandler bios = timerGetVector();
  timerSetVector(clickingHandler);
  timerWriteCounter0(0x00);
  timerWriteCounter0(0x04);  // divisor 1024: 1165 ticks a second, clicks racing the main flow
  timerServeOnTime(timerInterruptCount() + 1);

  midiWriteStatusPort(0x331, 0x3F);
  uint64_t start = hostTickSerial();
  int sent = 0;
  while (hostTickSerial() < start + 60 && sent < 2000000) {
    midiWriteDataPort(0x330, 0x90);
    midiWriteDataPort(0x330, 0x3C);
    midiWriteDataPort(0x330, 0x7F);
    ++sent;
  }
  timerSetVector(bios);
  timerWriteCounter0(0xFF);
  timerWriteCounter0(0xFF);
  hostStopTimer();
  hostCloseOutputs();

  std::vector<std::string> lines = readLines(path);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" cmd 3F"), std::string::npos) << lines[0];
  int notes = 0, clickLines = 0;
  long long previous = -1;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    long long t;
    std::string bytes;
    in >> t;
    std::getline(in, bytes);
    ASSERT_GE(t, previous) << "times run forward: " << lines[i];
    previous = t;
    if (bytes == " 90 3C 7F") ++notes;
    else if (bytes == " 99 21 7F") ++clickLines;
    else FAIL() << "a split message: " << lines[i];
  }
  EXPECT_EQ(notes, sent);
  EXPECT_EQ(clickLines, clicks.load());
  EXPECT_GT(clickLines, 10);
  unlink(path.c_str());
}

std::atomic<int> fastTicks{0};
TimerHandler chained = nullptr;
void countingHandler() {
  if (fastTicks.fetch_add(1) % 8 == 7) chained();  // the BIOS sees its own rate
}

TEST(HostMachine, TheBiosHandlerKeepsTheTimeOfDay) {
  fastTicks = 0;
  hostStartTimer();
  chained = timerGetVector();
  uint32_t before = biosTimeOfDay().load();
  waitForInterrupts(timerInterruptCount(), 3);  // 18.2 a second
  uint32_t slow = biosTimeOfDay().load() - before;
  EXPECT_GE(slow, 3u);

  timerSetVector(countingHandler);
  timerWriteCounter0(0x00);
  timerWriteCounter0(0x20);  // the new rate applies after the high byte
  before = biosTimeOfDay().load();
  waitForInterrupts(timerInterruptCount(), 40);
  timerSetVector(chained);
  uint32_t advanced = biosTimeOfDay().load() - before;
  int ticks = fastTicks.load();
  timerWriteCounter0(0xFF);
  timerWriteCounter0(0xFF);
  hostStopTimer();
  EXPECT_GE(ticks, 40);
  // One BIOS count per eight fast ticks (give or take the ticks around the
  // handler change).
  EXPECT_NEAR(static_cast<int>(advanced), ticks / 8, 2);
}

std::atomic<uint64_t> lazyRuns{0};
void lazyHandler() { lazyRuns.fetch_add(1); }

TEST(HostMachine, TheHandlerRunsOnlyWhenAskedYetForEveryInterrupt) {
  hostStartTimer();
  TimerHandler bios = timerGetVector();
  timerSetVector(lazyHandler);
  timerWriteCounter0(0x00);
  timerWriteCounter0(0x20);
  // A request another test left standing comes within these; then all that
  // was raised is served before counting.
  waitForInterrupts(timerInterruptCount(), 3);
  biosTimeOfDay().load();
  uint64_t from = timerInterruptCount();
  lazyRuns = 0;
  waitForInterrupts(from, 20);
  EXPECT_EQ(lazyRuns.load(), 0u) << "nothing was due, yet the thread ran the handler";
  uint64_t due = timerInterruptCount() + 5;
  timerServeOnTime(due);
  waitForInterrupts(due, 2);
  uint64_t ran = lazyRuns.load();
  EXPECT_GE(ran, due - from) << "the interrupt asked for and every one before it";
  EXPECT_LE(ran, due - from + 3) << "and no more than were raised by then";
  timerSetVector(bios);
  EXPECT_GE(lazyRuns.load(), timerInterruptCount() - from - 1) << "the change of vector serves the rest";
  timerWriteCounter0(0xFF);
  timerWriteCounter0(0xFF);
  hostStopTimer();
}

// The metronome's handler runs on the main thread too (the BIOS count read,
// the vector or the divisor changed) and asks there, on every run until it
// comes, for the interrupt of its next click.
std::atomic<bool> askArmed{false};
std::atomic<uint64_t> askedFor{0};
void askOnceHandler() {
  uint64_t now = timerInterruptCount();
  if (askArmed.exchange(false)) askedFor = now + 10;
  if (askedFor && now < askedFor) timerServeOnTime(askedFor);
}

void fastTimerWithAskingHandler() {
  askArmed = false;
  askedFor = 0;
  timerSetVector(askOnceHandler);
  timerWriteCounter0(0x00);
  timerWriteCounter0(0x20);  // 145 a second: none comes while the thread starts
}

void restoreBiosTimer(TimerHandler bios) {
  timerSetVector(bios);
  timerWriteCounter0(0xFF);
  timerWriteCounter0(0xFF);
}

struct RequestFromTheMainThread {
  const char* name;
  bool earlierRequestStands;  // a request already served is still on record
};

TEST(HostMachine, ARequestTheHandlerMakesOnTheMainThreadIsServedOnTime) {
  const RequestFromTheMainThread cases[] = {
      {"the timer thread sleeps with nothing due", false},
      {"an earlier request, served meanwhile, still stands", true},
  };
  for (const RequestFromTheMainThread& c : cases) {
    SCOPED_TRACE(c.name);
    hostStopTimer();
    TimerHandler bios = timerGetVector();
    if (!c.earlierRequestStands) hostStartTimer();
    fastTimerWithAskingHandler();
    uint64_t early = timerInterruptCount() + 2;
    if (c.earlierRequestStands) timerServeOnTime(early);  // with no thread to serve it yet
    waitForInterrupts(early, 3);
    askArmed = true;
    biosTimeOfDay().load();  // serves what was raised here, on the main thread
    ASSERT_FALSE(askArmed.load()) << "the handler ran on the main thread";
    hostStartTimer();
    uint64_t due = askedFor.load();
    // Nothing here serves on the main thread: only the timer thread can.
    for (int i = 0; i < 200 && hostTickSerial() < due; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(hostTickSerial(), due) << "the timer thread ran the interrupt asked for";
    restoreBiosTimer(bios);
    hostStopTimer();
  }
}

// The soundfont loads on a thread of its own while the main thread probes
// audio drivers and MIDI systems with the libraries' complaints hushed.
TEST(HostMachine, TheHostsOwnLineFromAnotherThreadIsSeenWhileTheLibrariesAreHushed) {
  testing::internal::CaptureStderr();
  {
    QuietStderr hush;
    const char noise[] = "library noise\n";
    ssize_t written = write(2, noise, sizeof noise - 1);
    (void)written;
    std::thread loader([] { hostWriteError("cannot load the soundfont x.sf2"); });
    loader.join();
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("sontrix: cannot load the soundfont x.sf2\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("library noise"), std::string::npos) << err;
}

TEST(HostMachine, AFailingOutputIsReportedOnceAndTheRunGoesOn) {
  std::string error;
  ASSERT_TRUE(hostOpenOutputs({{OutputKind::Capture, "/dev/full"}, {OutputKind::Discard, ""}}, "", error)) << error;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) {
    midiWriteDataPort(0x330, 0xB0);
    midiWriteDataPort(0x330, 0x7B);
    midiWriteDataPort(0x330, 0x00);
  }
  std::string err = testing::internal::GetCapturedStderr();
  hostCloseOutputs();
  size_t first = err.find("capture:/dev/full");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("capture:/dev/full", first + 1), std::string::npos) << err;
}

// An output that cannot be opened is named once and left out; the others
// open and play.
TEST(HostMachine, AnOutputThatCannotBeOpenedIsLeftOut) {
  const std::string path = tempPath("beside-the-bad-ones.txt");
  std::string error;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(hostOpenOutputs({{OutputKind::Capture, "/nonexistent-dir/x.txt"},
                               {OutputKind::Port, "no such port anywhere"},
                               {OutputKind::Capture, path}},
                              "", error))
      << error;
  std::string err = testing::internal::GetCapturedStderr();
  midiWriteDataPort(0x330, 0x90);
  midiWriteDataPort(0x330, 0x3C);
  midiWriteDataPort(0x330, 0x7F);
  hostCloseOutputs();
  EXPECT_TRUE(error.empty()) << error;
  for (const char* name : {"capture:/nonexistent-dir/x.txt:", "port:no such port anywhere:"}) {
    const std::string named = std::string("cannot open the output ") + name;
    size_t first = err.find(named);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(named, first + 1), std::string::npos) << "named once: " << err;
  }
  EXPECT_NE(err.find("MIDI ports"), std::string::npos) << "the missing port comes with the list: " << err;
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("90 3C 7F"), std::string::npos) << text;
}

TEST(HostSynth, MessagesSentWhileTheSoundfontLoadsArePlayedInOrder) {
  std::string font = hostFindSoundfont("");
  if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  hostSetAudioOptions("sdl2", 0);
  std::string error;
  bool soundOff = false;
  HostSynth* synth = hostSynthOpenAudio(font, error, soundOff);
  ASSERT_NE(synth, nullptr) << error;
  const uint8_t messages[][2] = {{0xC3, 24}, {0xC3, 32}, {0xC5, 40}};
  for (const auto& m : messages) hostSynthSend(synth, m, 2);
  EXPECT_EQ(hostSynthProgram(synth, 3), 32) << "the later program change wins";
  EXPECT_EQ(hostSynthProgram(synth, 5), 40);
  EXPECT_EQ(hostSynthProgram(synth, 4), 0);
  const uint8_t after[] = {0xC4, 48};
  hostSynthSend(synth, after, 2);
  EXPECT_EQ(hostSynthProgram(synth, 4), 48) << "once loaded, a message goes straight in";
  hostSynthClose(synth);
  hostSetAudioOptions("", 0);
}

TEST(HostMachine, TheInterfaceIsAlwaysReadyAndSilent) {
  EXPECT_EQ(midiReadStatusPort(0x331) & kMidiStatusNotReady, 0);
  EXPECT_NE(midiReadStatusPort(0x331) & kMidiStatusNoInput, 0);
  EXPECT_NE(midiReadStatusPort(0x301) & kMidiStatusNoInput, 0);  // at any address
}

}  // namespace
