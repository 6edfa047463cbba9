// The simulated machine: the platform functions for tests, on virtual time.
#include "platform/sim/sim.h"

#include <png.h>

#include <algorithm>
#include <iterator>
#include <cstdio>

#include "platform/common/file_system.h"
#include "platform/common/input_queues.h"
#include "platform/common/midi_input_queue.h"
#include "platform/common/vga.h"
#include "platform/platform.h"

#ifndef SONTRIX_ASSET_DIR
// Fallback for a build that defines no asset directory: the data directory is then an empty
// string.
#define SONTRIX_ASSET_DIR ""
#endif

namespace {

enum class InputKind { ScanByte, Char, MouseMove, MouseButtons, Wheel, Quit, MidiIn, KeyLegend };

struct ScriptedInput {
  uint32_t tick;
  uint64_t order;  // keeps inputs of one tick in scripting order
  InputKind kind;
  // Their meaning depends on kind: ScanByte and Char put the byte in a, MouseMove has x and y,
  // KeyLegend the make code and the code point, MidiIn the status in a and both data bytes packed
  // in b.
  int a, b;
};

void biosTimerHandler();

// All state of the simulation. The test interface fills script, runOneTick moves the clock and
// raises interrupts, deliver turns due inputs into queue entries, and the platform functions read
// those queues. Call sim::reset before use: a static Machine starts with divisor 0, and
// runOneTick's loop would not end with it.
struct Machine {
  uint32_t now;
  uint32_t stopTick;
  bool stopSet;
  uint32_t idleLimit;
  uint64_t generation;  // advances with every arriving input and every poll deadline reached
  uint64_t nextOrder;
  std::vector<ScriptedInput> script;  // sorted by (tick, order)
  // Inputs before this index have been delivered. They stay in script until reset, so
  // lastScriptTick still counts them.
  size_t nextInput;

  // Timer.
  TimerHandler vector;
  // Kept in 1 to 65536; the counter value 0 is stored as 65536.
  uint32_t divisor;
  uint32_t pitClocks;  // interval timer input clocks since the last interrupt
  uint64_t raised;     // interrupts raised so far
  // Never above raised; the gap is the interrupts the handler still has to run for.
  uint64_t served;     // interrupts the handler has run for
  uint64_t serving;    // the interrupt the handler runs for now; 0 outside it
  uint64_t onTimeDue;  // earliest interrupt to be served on time; 0 = none
  uint64_t pollDue;    // the polls' deadline; 0 = none
  bool counterHighNext;
  uint8_t counterLow;
  std::atomic<uint32_t> biosCount;

  // Keyboard controller and console, by the host's rules.
  ScanPort port;
  // The generation at the end of the last read. If it still matches, nothing has happened anywhere
  // in the machine since.
  uint64_t keyboardSeen;
  bool keyboardQuiet;  // the last read of the port found nothing new
  CharQueue chars;
  std::vector<KeyboardDevice> keyboards;  // what keyboardDevices finds
  uint32_t legends[128];                  // keyboardKeyLegend's answers set by the test; 0 = the US one

  // Mouse.
  ButtonQueue buttons;
  uint16_t liveButtons;  // the buttons as the last scripted change left them
  int wheelSteps;        // turned since the last read, up positive
  uint64_t mouseSeen;
  bool mouseQuiet;

  MidiInputQueue midiIn;  // messages from the scripted MIDI input

  bool quit;
  const char* notice;  // processStartupNotice
  const char* runningNotice;  // processTakeNotice, from noticeTick on
  uint32_t noticeTick;
  int inputChannel, inputTransposition;  // midiInputSoundsAs
  uint8_t midiStatus;  // what the MIDI status port reads
  std::vector<sim::MidiByte> midi;
  std::string out, err;
  std::string dataDir = SONTRIX_ASSET_DIR;  // what processDataDirectory answers
  std::string exeDir;                      // what processExecutableDirectory answers
};

Machine m;

void biosTimerHandler() { m.biosCount.fetch_add(1); }

uint32_t lastScriptTick() { return m.script.empty() ? 0 : m.script.back().tick; }

// Searches from nextInput on, so an input scripted for a tick already past still lands among the
// undelivered ones and arrives at the next delivery. Put before the cursor, it would never arrive.
void schedule(uint32_t tick, InputKind kind, int a = 0, int b = 0) {
  ScriptedInput in{tick, m.nextOrder++, kind, a, b};
  auto pos = std::upper_bound(m.script.begin() + static_cast<long>(m.nextInput), m.script.end(), in,
                              [](const ScriptedInput& x, const ScriptedInput& y) {
                                return x.tick != y.tick ? x.tick < y.tick : x.order < y.order;
                              });
  m.script.insert(pos, in);
}

// The argument refers into m.script, so a case must not call schedule while still using it: an
// insertion can move the elements.
void deliver(const ScriptedInput& in) {
  switch (in.kind) {
    case InputKind::ScanByte: scanPortPush(m.port, static_cast<uint8_t>(in.a)); break;
    case InputKind::Char: charQueuePush(m.chars, static_cast<uint8_t>(in.a)); break;
    case InputKind::MouseMove: vgaPointerMove(in.a, in.b); break;
    case InputKind::MouseButtons:
      m.liveButtons = static_cast<uint16_t>(in.a);
      // Records the pointer position with the change, so a later move does not alter where the
      // press happened.
      buttonQueuePush(m.buttons, {m.liveButtons, vga.pointerX, vga.pointerY});
      break;
    case InputKind::Wheel: m.wheelSteps += in.a; break;
    case InputKind::Quit: m.quit = true; break;
    // The mask keeps the index within the 128 entries.
    case InputKind::KeyLegend: m.legends[in.a & 0x7F] = static_cast<uint32_t>(in.b); break;
    case InputKind::MidiIn:
      // Undoes the packing of sim::midiIn: b = 0x307F gives the data bytes 30 and 7F. The current
      // tick goes along as arrival time, against which midiInputRead measures staleness.
      midiQueuePush(m.midiIn, {static_cast<uint8_t>(in.a), static_cast<uint8_t>(in.b >> 8), static_cast<uint8_t>(in.b)},
                    m.now);
      break;
  }
  // Applies to all kinds, so a poll blocked on one port also ends when input for another arrives,
  // and the program's loop gets round to it.
  ++m.generation;
}

// Safe to repeat within a tick: the cursor has moved past what was delivered. Returns whether
// anything arrived.
bool deliverDue() {
  bool any = false;
  while (m.nextInput < m.script.size() && m.script[m.nextInput].tick <= m.now) {
    deliver(m.script[m.nextInput++]);
    any = true;
  }
  return any;
}

// Runs the handler for the interrupts raised and not yet served.
void serveRaised() {
  if (m.serving) return;  // the handler itself asked; its caller goes on serving
  while (m.served < m.raised) {
    // Lets a late handler learn which interrupt it stands for: with raised 10 and served 7 it runs
    // three times, and timerInterruptCount answers 8, 9 and 10.
    m.serving = ++m.served;
    // With no handler installed the interrupt still counts as served.
    if (m.vector) m.vector();
    m.serving = 0;
  }
}

void checkDeadlines() {
  while (m.onTimeDue && m.raised >= m.onTimeDue) {
    // Cleared before serving, because the handler may set its next deadline from inside; clearing
    // afterwards would lose it. The loop then looks at the new one.
    m.onTimeDue = 0;
    serveRaised();
  }
  if (m.pollDue && m.raised >= m.pollDue) {
    m.pollDue = 0;
    // Ends a wait in waitForSomething although no input came. The deadline works once and must be
    // set again.
    ++m.generation;
  }
}

void runOneTick() {
  ++m.now;
  // The remainder carries over, so other divisors keep their average rate: at 12288, three ticks
  // give 24576 clocks and two interrupts, on the second and third tick. At 4096 each tick raises
  // two.
  m.pitClocks += 8192;
  while (m.pitClocks >= m.divisor) {
    m.pitClocks -= m.divisor;
    ++m.raised;
  }
  // Deadlines come before input, so a handler run on time at this tick does not yet see the input
  // scripted for it.
  checkDeadlines();
  deliverDue();
}

// What a blocking poll does when it finds nothing new: let time pass until
// input arrives or the poll deadline comes, as a sleeping machine would.
// Characters left in the console queue cut the wait to a tick: the loop that
// asked about them may be about to take the next.
void waitForSomething() {
  uint64_t seen = m.generation;
  bool tickOnly = !charQueueEmpty(m.chars);
  while (m.generation == seen) {
    // Input already due ends the wait without time passing.
    if (deliverDue()) return;
    // Tested before the clock moves, so a wait never carries it beyond the stop tick.
    if (m.stopSet && m.now >= m.stopTick) throw sim::Stopped();
    // With the last input at tick 500 and a limit of 200000, the wait gives up at tick 200500. The
    // second test matters only when the sum wraps round 32 bits.
    if (m.now >= lastScriptTick() + m.idleLimit && m.now >= m.idleLimit) throw sim::Stopped();
    runOneTick();
    if (tickOnly) return;
  }
}

// A read that finds nothing new waits only when the read of the same port
// before it found nothing new either, as the host does. Returns whether this
// read found nothing new.
bool waitUnlessNew(bool nothingNew, bool quietBefore) {
  if (!nothingNew) return false;
  if (!quietBefore) return true;
  waitForSomething();
  // A read that waited counts as not quiet, so the next read returns at once even if it finds
  // nothing. On a silent port, reads therefore alternate between returning at once and waiting.
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Platform functions
// ---------------------------------------------------------------------------

void mouseReset() {
  // The pointer is reset first, since the queue's starting entry takes its position. Buttons still
  // held stay held through the reset.
  vgaPointerReset();
  buttonQueueReset(m.buttons, {m.liveButtons, vga.pointerX, vga.pointerY});
}
void mouseShowPointer() { vgaPointerShow(); }
void mouseHidePointer() { vgaPointerHide(); }
void mouseMovePointer(int x, int y) { vgaPointerMove(x, y); }
void mouseLimitY(int least, int greatest) { vgaPointerLimitY(least, greatest); }
void mouseLimitX(int least, int greatest) { vgaPointerLimitX(least, greatest); }

uint16_t mouseReadButtons() {
  // The generation test keeps this read from waiting when something else has happened since, such
  // as a key or a poll deadline.
  m.mouseQuiet = waitUnlessNew(!buttonQueueHasNew(m.buttons) && m.generation == m.mouseSeen, m.mouseQuiet);
  // Must follow the wait, which itself can advance the generation; noted earlier, that arrival
  // would look new again at the next read.
  m.mouseSeen = m.generation;
  return buttonQueueRead(m.buttons);
}

// Steps between two reads add up, opposite turns cancelling, and reading empties the count. Never
// waits.
int mouseReadWheel() {
  const int steps = m.wheelSteps;
  m.wheelSteps = 0;
  return steps;
}

int mouseReadX() { return buttonQueueX(m.buttons, vga.pointerX); }
int mouseReadY() { return buttonQueueY(m.buttons, vga.pointerY); }

uint8_t keyboardReadDataPort() {
  m.keyboardQuiet = waitUnlessNew(!scanPortHasNew(m.port) && m.generation == m.keyboardSeen, m.keyboardQuiet);
  m.keyboardSeen = m.generation;
  return scanPortRead(m.port);
}

bool keyboardDataWaiting() {
  // Brings in input due at this tick without letting time pass, so this check does not block.
  deliverDue();
  return scanPortHasNew(m.port);
}

uint8_t keyboardReadLatest() {
  deliverDue();
  m.keyboardSeen = m.generation;
  // The value may have changed under the loop: its next read does not wait.
  m.keyboardQuiet = false;
  return scanPortReadLatest(m.port);
}

bool consoleCharWaiting() { return !charQueueEmpty(m.chars); }

uint32_t keyboardKeyLegend(uint8_t makeCode) {
  // A US keyboard, by make code from 1: Esc, the digit row, the letter rows.
  static const char kUs[] = "\0331234567890-=\b\tQWERTYUIOP[]\r\0ASDFGHJKL;'`\0\\ZXCVBNM,./";
  // A legend of 0 means unset and falls through to the US table.
  if (makeCode < 128 && m.legends[makeCode] != 0) return m.legends[makeCode];
  // Backspace, Tab and Enter have control characters in the table, so they answer with arrow
  // symbols instead.
  if (makeCode == 14) return 0x2190;
  if (makeCode == 15) return 0x21E5;
  if (makeCode == 28) return 0x21B5;
  // The table starts at make code 1, hence the index: code 30 reads entry 29, 'A'. Keys without a
  // printable legend, such as the \0 places, and codes past the table give 0.
  if (makeCode < 2 || makeCode >= sizeof kUs || static_cast<unsigned char>(kUs[makeCode - 1]) < ' ') return 0;
  return static_cast<unsigned char>(kUs[makeCode - 1]);
}

// Copies at most max devices but returns how many there are, so the result can exceed what was
// written to out.
int keyboardDevices(KeyboardDevice* out, int max) {
  int n = 0;
  for (const KeyboardDevice& k : m.keyboards)
    if (n < max) out[n++] = k;
  return static_cast<int>(m.keyboards.size());
}

void consoleDiscardChar() { charQueuePop(m.chars); }

int consoleReadChar() {
  while (charQueueEmpty(m.chars)) {
    // Characters already queued are handed out first; after that a quit answers with a carriage
    // return, so a program waiting for a key moves on instead of blocking.
    if (m.quit) return 13;
    waitForSomething();
  }
  return charQueueTake(m.chars, m.port);
}

TimerHandler timerGetVector() { return m.vector; }

void timerSetVector(TimerHandler handler) {
  // Interrupts raised so far belong to the old handler. Called from within a handler this serves
  // nothing, and the rest go to the new one.
  serveRaised();
  m.vector = handler;
}

void timerWriteCounter0(uint8_t byte) {
  // The divisor comes as two writes, low byte first; nothing changes until the second.
  if (!m.counterHighNext) {
    m.counterLow = byte;
    m.counterHighNext = true;
    return;
  }
  m.counterHighNext = false;
  serveRaised();
  uint32_t d = uint32_t(byte) << 8 | m.counterLow;
  // Bytes 00 20 give 0x2000 = 8192, and 00 00 give 65536. Counting restarts from zero clocks.
  m.divisor = d ? d : 65536;
  m.pitClocks = 0;
}

std::atomic<uint32_t>& biosTimeOfDay() {
  // Catches up first, so the count includes interrupts raised but not yet served.
  serveRaised();
  return m.biosCount;
}

uint64_t timerInterruptCount() { return m.serving ? m.serving : m.raised; }

void timerServeOnTime(uint64_t interrupt) {
  // Keeps the earliest request. The check that follows serves at once if that interrupt has
  // already been raised.
  if (!m.onTimeDue || interrupt < m.onTimeDue) m.onTimeDue = interrupt;
  checkDeadlines();
}

void timerWakePollsAt(uint64_t interrupt) {
  // Here 0 is ignored and leaves an earlier deadline standing.
  if (interrupt && (!m.pollDue || interrupt < m.pollDue)) m.pollDue = interrupt;
  checkDeadlines();
}

uint8_t midiReadStatusPort(uint16_t) { return m.midiStatus; }
void midiWriteStatusPort(uint16_t, uint8_t command) { m.midi.push_back({m.now, command, true}); }
uint8_t midiReadDataPort(uint16_t) { return 0; }
void midiWriteDataPort(uint16_t, uint8_t byte) { m.midi.push_back({m.now, byte, false}); }

bool midiInputRead(MidiInputMessage* message) {
  return midiQueuePop(m.midiIn, m.now, sim::kMidiInputStaleTicks, message);
}
bool midiInputWaiting() { return !midiQueueEmpty(m.midiIn); }
void midiInputSoundsAs(int channel, int transposition) {
  m.inputChannel = channel;
  m.inputTransposition = transposition;
}

void processWriteStdout(const char* bytes, size_t count) { m.out.append(bytes, count); }
void processWriteStderr(const char* bytes, size_t count) { m.err.append(bytes, count); }
bool processQuitRequested() { return m.quit; }
const char* processStartupNotice() { return m.notice; }
const char* processTakeNotice() {
  if (!m.runningNotice || m.now < m.noticeTick) return nullptr;
  const char* text = m.runningNotice;
  // Cleared so that the text is given once.
  m.runningNotice = nullptr;
  return text;
}

// The pointer holds until the directory is next set or the machine is reset.
const char* processDataDirectory() { return m.dataDir.c_str(); }
const char* processExecutableDirectory() { return m.exeDir.c_str(); }

// ---------------------------------------------------------------------------
// Test interface
// ---------------------------------------------------------------------------
namespace sim {

void reset() {
  m.now = 0;
  m.stopTick = 0;
  m.stopSet = false;
  m.idleLimit = 200000;
  // Differs from the 0 in keyboardSeen and mouseSeen, so the first read of either port does not
  // count as quiet.
  m.generation = 1;
  m.nextOrder = 0;
  m.script.clear();
  m.nextInput = 0;
  m.vector = biosTimerHandler;
  m.divisor = 65536;
  m.pitClocks = 0;
  m.raised = 0;
  m.served = 0;
  m.serving = 0;
  m.onTimeDue = 0;
  m.pollDue = 0;
  m.counterHighNext = false;
  m.counterLow = 0;
  m.biosCount = 0;
  scanPortReset(m.port);
  m.keyboardSeen = 0;
  m.keyboardQuiet = false;
  charQueueClear(m.chars);
  m.keyboards.clear();
  std::fill(std::begin(m.legends), std::end(m.legends), 0u);
  m.liveButtons = 0;
  m.wheelSteps = 0;
  buttonQueueReset(m.buttons, {0, 0, 0});
  m.mouseSeen = 0;
  midiQueueClear(m.midiIn);
  m.mouseQuiet = false;
  m.quit = false;
  m.notice = nullptr;
  m.runningNotice = nullptr;
  m.noticeTick = 0;
  m.inputChannel = 0;
  m.inputTransposition = 0;
  m.midiStatus = kMidiStatusNoInput;
  m.midi.clear();
  m.out.clear();
  m.err.clear();
  m.dataDir = SONTRIX_ASSET_DIR;
  m.exeDir.clear();
  vgaReset();
  fileSystemStartUp();
}

void scanByte(uint32_t tick, uint8_t byte) { schedule(tick, InputKind::ScanByte, byte); }
void keyDown(uint32_t tick, uint8_t makeCode) {
  scanByte(tick, makeCode);
  // Scheduled after the scan byte at the same tick, so it arrives second. A key that types nothing
  // yields 0 and queues no character.
  if (uint8_t c = keyCharacter(makeCode)) typeChar(tick, c);
}
void keyUp(uint32_t tick, uint8_t makeCode) { scanByte(tick, static_cast<uint8_t>(makeCode + 128)); }

void tapKey(uint32_t tick, uint8_t makeCode, uint32_t holdTicks) {
  keyDown(tick, makeCode);
  keyUp(tick + holdTicks, makeCode);
}

void typeChar(uint32_t tick, int ch) { schedule(tick, InputKind::Char, ch); }

void typeText(uint32_t tick, const char* text) {
  // The cast keeps bytes above 127 positive. "abc" from tick 10 arrives at 10, 11 and 12.
  for (const char* p = text; *p; ++p) typeChar(tick++, static_cast<unsigned char>(*p));
}

void mouseMove(uint32_t tick, int x, int y) { schedule(tick, InputKind::MouseMove, x, y); }
void mouseButtons(uint32_t tick, uint16_t buttons) { schedule(tick, InputKind::MouseButtons, buttons); }
void wheel(uint32_t tick, int steps) { schedule(tick, InputKind::Wheel, steps); }

void click(uint32_t tick, int x, int y, uint16_t buttons, uint32_t holdTicks) {
  // Scripted before the press so that, at the same tick, the press is recorded at (x, y). The
  // release takes whatever position the pointer has by then.
  mouseMove(tick, x, y);
  mouseButtons(tick, buttons);
  mouseButtons(tick + holdTicks, 0);
}

void requestQuit(uint32_t tick) { schedule(tick, InputKind::Quit); }
void setMidiStatus(uint8_t status) { m.midiStatus = status; }
void setDataDirectory(const std::string& dir) { m.dataDir = dir; }
void setExecutableDirectory(const std::string& dir) { m.exeDir = dir; }
// Keeps the pointer, not a copy: the text must outlive its use.
void setStartupNotice(const char* text) { m.notice = text; }
// There is one slot: a second call replaces a notice not yet taken. The text is not copied.
void postNotice(uint32_t tick, const char* text) {
  m.runningNotice = text;
  m.noticeTick = tick;
}
int inputSoundsOnChannel() { return m.inputChannel; }
int inputSoundsTransposed() { return m.inputTransposition; }

// Takes effect at once, without waking a waiting poll. Code point 0 restores the US legend; make
// codes from 128 are ignored.
void setKeyLegend(uint8_t makeCode, uint32_t codePoint) {
  if (makeCode < 128) m.legends[makeCode] = codePoint;
}

void changeKeyLegend(uint32_t tick, uint8_t makeCode, uint32_t codePoint) {
  schedule(tick, InputKind::KeyLegend, makeCode, static_cast<int>(codePoint));
}

void setKeyboards(const std::vector<std::pair<std::string, int>>& keyboards) {
  m.keyboards.clear();
  for (const auto& k : keyboards) {
    KeyboardDevice device{};
    // Cuts a name that is too long and still terminates it.
    std::snprintf(device.name, sizeof device.name, "%s", k.first.c_str());
    device.keysAtOnce = k.second;
    m.keyboards.push_back(device);
  }
}

void midiIn(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2) {
  schedule(tick, InputKind::MidiIn, status, data1 << 8 | data2);
}
void midiInLost(uint32_t tick) { midiIn(tick, kMidiInputLost, 0, 0); }

void stopAt(uint32_t tick) {
  m.stopTick = tick;
  m.stopSet = true;
}

void advance(uint32_t ticks) {
  // Input scripted for the current tick, such as tick 0 after a reset, arrives before the clock
  // moves. Neither the stop tick nor the idle limit is checked here.
  deliverDue();
  for (uint32_t i = 0; i < ticks; ++i) runOneTick();
}

uint32_t now() { return m.now; }
void setIdleLimit(uint32_t ticks) { m.idleLimit = ticks; }

const std::vector<MidiByte>& midiLog() { return m.midi; }
void clearMidiLog() { m.midi.clear(); }

std::string midiHex(size_t from) {
  std::string s;
  char buf[4];
  for (size_t i = from; i < m.midi.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", m.midi[i].byte);
    if (!s.empty()) s += ' ';
    s += buf;
  }
  return s;
}

// Cuts the log at status bytes and by expected length: C0 05 becomes one string after a single
// data byte, 90 30 7F after two. A message broken off by a new status byte or a command is kept as
// far as it got.
std::vector<std::string> midiMessages(size_t from) {
  std::vector<std::string> messages;
  std::string current;
  size_t expected = 0;
  char buf[4];
  for (size_t i = from; i < m.midi.size(); ++i) {
    const MidiByte& b = m.midi[i];
    std::snprintf(buf, sizeof buf, "%02X", b.byte);
    if (b.command) {
      if (!current.empty()) messages.push_back(current);
      messages.push_back(std::string("cmd ") + buf);
      current.clear();
      expected = 0;
      continue;
    }
    if (b.byte & 0x80) {
      if (!current.empty()) messages.push_back(current);
      current = buf;
      int kind = b.byte & 0xF0;
      expected = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      continue;
    }
    if (!current.empty()) current += ' ';
    current += buf;
    // Once a message is complete expected is 0, so data bytes following without a status byte
    // gather in one string until the next status byte, command or the end of the log.
    if (expected && --expected == 0) {
      messages.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) messages.push_back(current);
  return messages;
}

std::string stdoutText() { return m.out; }
std::string stderrText() { return m.err; }
int pixel(int x, int y) { return displayGetPixel(x, y); }
// Looking at the count also runs the handler for interrupts still pending, which can add to the
// MIDI log.
uint32_t biosCount() { return biosTimeOfDay().load(); }
uint32_t timerDivisor() { return m.divisor; }

bool savePng(const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so failures in the calls below also end
  // in this cleanup. The destroy call accepts null pointers.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // Four bits per pixel: each byte of a row holds two palette indices.
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    uint32_t rgb = vgaRgb(i);
    palette[i].red = static_cast<png_byte>(rgb >> 16);
    palette[i].green = static_cast<png_byte>(rgb >> 8);
    palette[i].blue = static_cast<png_byte>(rgb);
  }
  png_set_PLTE(png, info, palette, kPaletteSize);
  // No time stamp or other chunk that would change between runs.
  png_write_info(png, info);
  png_byte row[kScreenWidth / 2];
  for (int y = 0; y < kScreenHeight; ++y) {
    // The left pixel goes into the high half: colours 3 and 10 make 0x3A. Stepping by two relies
    // on an even screen width.
    for (int x = 0; x < kScreenWidth; x += 2)
      row[x / 2] = static_cast<png_byte>((vga.pixels[y][x] & 15) << 4 | (vga.pixels[y][x + 1] & 15));
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may be written only on closing, so a failure here also means the picture was
  // not saved.
  return std::fclose(f) == 0;
}

}  // namespace sim
