// The simulated machine: a deterministic PC for tests. Time is counted in
// virtual ticks of the sped-up timer (1/145.65 s); it advances only when the
// logic polls an input that has nothing new (a blocking read) or when a test
// advances it. A blocking read lets time pass until scripted input arrives or
// the deadline the logic gave (timerWakePollsAt) comes, as the host sleeps.
// Interrupts are raised at every virtual tick at divisor 8192 (every 8th at
// the BIOS divisor); the handler runs for them only when the logic asked for
// one on time (timerServeOnTime) or when the vector, the divisor or the BIOS
// count is touched, as on the host, so the MIDI log shows when it ran.
//
// A test scripts input at absolute virtual ticks, runs the real code, and
// looks at the program state, the store, the MIDI log, the screen and stdout.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// Thrown out of a blocking poll when virtual time reaches the stop tick set
// with stopAt (or the safety limit); tests catch it to look at a running
// program.
struct Stopped : std::runtime_error {
  Stopped() : std::runtime_error("simulated machine stopped") {}
};

struct MidiByte {
  uint32_t tick;    // virtual tick at which the byte was written
  uint8_t byte;     // the byte
  bool command;     // written to the status port (the UART command)
};

// A fresh machine at tick 0: text mode, empty queues, BIOS timer handler at
// divisor 65,536, no MIDI bytes, no output, no stop tick, the software VGA
// at power-up, and the process set up for files as the host does at start-up.
// The program's own records are the program's to reset.
void reset();

// --- Script (ticks are absolute virtual ticks; inputs at the same tick keep
// the order in which they were scripted) -----------------------------------
void scanByte(uint32_t tick, uint8_t byte);               // a raw byte at port 60
// A key's press: its make code, then the character it types (keyCharacter).
void keyDown(uint32_t tick, uint8_t makeCode);
void keyUp(uint32_t tick, uint8_t makeCode);              // make code + 128
void tapKey(uint32_t tick, uint8_t makeCode, uint32_t holdTicks = 2);
void typeChar(uint32_t tick, int ch);                     // console character queue
void typeText(uint32_t tick, const char* text);           // one character per tick from tick
void mouseMove(uint32_t tick, int x, int y);
void mouseButtons(uint32_t tick, uint16_t buttons);       // at the position of that moment
void wheel(uint32_t tick, int steps);                     // the mouse wheel, up positive
// Move to (x,y), press buttons at tick, release after holdTicks.
void click(uint32_t tick, int x, int y, uint16_t buttons = 1, uint32_t holdTicks = 2);
void requestQuit(uint32_t tick);                          // window closed / SIGTERM
// What the MIDI status port reads from now on: 80 (ready, nothing received)
// after reset; FF is an empty bus, no interface at the address.
void setMidiStatus(uint8_t status);
// Where the machine says its data files are installed (after reset: the
// build's generated assets) and where its executable lies (after reset: "").
void setDataDirectory(const std::string& dir);
void setExecutableDirectory(const std::string& dir);
// MIDI input: a channel message from the input ports, and the focus loss
// that ends the notes held from the input. A Note On read more than
// kMidiInputStaleTicks after its arrival is dropped.
constexpr uint32_t kMidiInputStaleTicks = 15;
void midiIn(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2 = 0);
void midiInLost(uint32_t tick);
// What processStartupNotice answers from now on (nullptr after reset).
void setStartupNotice(const char* text);
// A line processTakeNotice gives once, from this tick on.
void postNotice(uint32_t tick, const char* text);
// What the logic last told midiInputSoundsAs (0, 0 after reset).
int inputSoundsOnChannel();
int inputSoundsTransposed();
// The keyboards keyboardDevices finds, each with the keys it reports at once
// (kKeysAtOnceUnknown, kKeysAtOnceEvery or a number); none after reset.
void setKeyboards(const std::vector<std::pair<std::string, int>>& keyboards);
// The legend keyboardKeyLegend gives a make code from now on, in place of
// the US keyboard's (another layout); none after reset.
void setKeyLegend(uint8_t makeCode, uint32_t codePoint);
// The same at a tick of the script: the user switched layouts meanwhile.
void changeKeyLegend(uint32_t tick, uint8_t makeCode, uint32_t codePoint);

// --- Running ----------------------------------------------------------------
// A blocking poll at or after this tick throws Stopped.
void stopAt(uint32_t tick);
// Runs the timer for n ticks without the logic (for unit tests of the tick
// service and of code that does not poll).
void advance(uint32_t ticks);
uint32_t now();
// Ticks a blocking poll may wait past the last scripted input before the
// machine stops itself (a hang guard; default 200000).
void setIdleLimit(uint32_t ticks);

// --- Looking -----------------------------------------------------------------
const std::vector<MidiByte>& midiLog();
void clearMidiLog();
// The logged bytes as upper-case hex separated by blanks, from index `from`.
std::string midiHex(size_t from = 0);
// Whole messages ("90 30 7F"), one string each, from byte index `from`.
std::vector<std::string> midiMessages(size_t from = 0);
std::string stdoutText();
std::string stderrText();
int pixel(int x, int y);
bool savePng(const char* path);
uint32_t biosCount();
// Current divisor of timer counter 0 (65536 for the two bytes 00 00).
uint32_t timerDivisor();

}  // namespace sim
