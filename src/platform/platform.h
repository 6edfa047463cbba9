// The machine under SONTRIX. The logic reaches the display, the mouse
// driver, the keyboard controller, the system timer, the MIDI interface and
// the process only through these functions. Two implementations exist:
// platform/host (SDL2, FluidSynth, RtMidi, a timer thread) and platform/sim
// (a deterministic machine for tests).
//
// [SECTION] Display
// [SECTION] Mouse driver
// [SECTION] Keyboard controller and console character queue
// [SECTION] Keyboards attached
// [SECTION] System timer and BIOS time of day
// [SECTION] MIDI interface (MPU-401 in UART mode)
// [SECTION] MIDI input
// [SECTION] Process
// [SECTION] Files
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------
// [SECTION] Display
// 640 x 480 pixels in 16 colours (mode 18) and the text display (mode 3).
// Every operation clips to the screen.
// ---------------------------------------------------------------------------
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kVideoModeGraphics = 18;
constexpr int kVideoModeText = 3;

// Mode 18 clears the screen to colour 0 and restores the default VGA
// palette; mode 3 leaves the graphics screen (the window closes).
void displaySetVideoMode(int mode);
// Packed colour: blue * 65536 + green * 256 + red, each component 0..63.
void displayRemapPalette(int entry, uint32_t packedColour);
void displaySetBackgroundColour(uint32_t packedColour);
void displayClearScreen();
void displaySetColour(int colour);
void displayMoveTo(int x, int y);
void displayLineTo(int x, int y);
void displayFillRect(int x1, int y1, int x2, int y2);
void displayFillEllipse(int x1, int y1, int x2, int y2);
void displaySetPixel(int x, int y);
// Returns the colour number on the screen, the pointer image included
// where the pointer is shown; 0 outside the screen.
int displayGetPixel(int x, int y);

// ---------------------------------------------------------------------------
// [SECTION] Mouse driver
// The pointer is drawn into the framebuffer by the driver, with the pixels
// under it saved and restored. Show and hide nest; after a reset the pointer
// counts as hidden once.
// ---------------------------------------------------------------------------
constexpr uint16_t kMouseLeft = 1;   // bit 0
constexpr uint16_t kMouseRight = 2;  // bit 1

void mouseReset();
void mouseShowPointer();
void mouseHidePointer();
void mouseMovePointer(int x, int y);
// Button changes are queued, each with the pointer position of its moment:
// a status read takes the next queued change only after the current one has
// been read once, so a quick tap is seen by at least one read. While the
// status of a queued change is current, the position reads give the position
// of that change; otherwise the live position.
// A status read that finds nothing new since the last one may wait until the
// next input event or the deadline given to timerWakePollsAt (the platform's
// way of not burning the CPU).
uint16_t mouseReadButtons();
int mouseReadX();
int mouseReadY();
// The steps the mouse wheel turned over the window since the last read, up
// positive; never waits.
int mouseReadWheel();
void mouseLimitY(int least, int greatest);
void mouseLimitX(int least, int greatest);

// ---------------------------------------------------------------------------
// [SECTION] Keyboard controller and console character queue
// ---------------------------------------------------------------------------
// Scan codes (set 1) of the keys the program looks at by name.
enum ScanCode : uint8_t {
  kScanEsc = 1,
  kScanEnter = 28,
  kScanAlt = 56,
  kScanSpace = 57,
  kScanF1 = 59,
  kScanF2 = 60,
  kScanF3 = 61,
  kScanF4 = 62,
  kScanF5 = 63,
  kScanF6 = 64,
  kScanF7 = 65,
  kScanF8 = 66,
  kScanF9 = 67,
  kScanF10 = 68,
  kScanMenu = 93,  // after its E0 prefix
  kScanF10Release = 196,
};

// Port 60: the last scan code byte (set 1) the controller delivered. Bytes
// are queued; each becomes the port's value only after the previous one was
// read once, so none is lost between two reads of a polling loop. A read that
// finds nothing new since the last one may wait until the next input event or
// the deadline given to timerWakePollsAt.
uint8_t keyboardReadDataPort();
// True when a read of the data port now would show a byte not read before.
// Never waits.
bool keyboardDataWaiting();
// The port as the real controller shows it after the program has not read it
// for a while (start-up, a prompt answered with the mouse): the last byte
// delivered, with the bytes queued before it dropped.
uint8_t keyboardReadLatest();
// The console's queue of typed characters (Enter 13, Backspace 8, printable
// ASCII), separate from the scan codes.
bool consoleCharWaiting();
// The polling loops' discard of one buffered character: leaves the scan code
// queue alone.
void consoleDiscardChar();
// A read by a prompt or the text field: waits for a character. Afterwards the
// data port shows only the last scan code delivered, as the real controller
// would, so the keys typed into a prompt are not replayed as notes.
int consoleReadChar();

// The character printed on the key of a make code (set 1) in the user's
// layout, from the window system's key map, as a Unicode code point: a
// letter in upper case, U+2190 for Backspace, U+21E5 for Tab, U+21B5 for
// Enter; 0 where the
// machine does not know. It follows the key map when the user switches
// layouts. The simulated machine has a US keyboard.
uint32_t keyboardKeyLegend(uint8_t makeCode);

// ---------------------------------------------------------------------------
// [SECTION] Keyboards attached
// What each keyboard says of itself: how many keys it can report at once.
// ---------------------------------------------------------------------------
constexpr int kKeysAtOnceUnknown = -1;  // it says nothing (PS/2, most laptops) or nothing readable
constexpr int kKeysAtOnceEvery = 0;     // a bit for every key
constexpr int kKeyboardNameSize = 64;
constexpr int kMaxKeyboards = 8;

struct KeyboardDevice {
  char name[kKeyboardNameSize];  // as the system names it
  int keysAtOnce;                // keys besides the modifiers, or one of the two above
};

// Fills up to `max` entries; returns how many keyboards were found.
int keyboardDevices(KeyboardDevice* out, int max);

// ---------------------------------------------------------------------------
// [SECTION] System timer and BIOS time of day
// Interrupt 8 runs at 1,193,182 / divisor Hz. At power-up the vector holds the
// platform's BIOS handler, which advances the time-of-day count, and the
// divisor is 65,536.
//
// Nothing runs to count the interrupts: their number is read from the clock.
// The handler runs once for every interrupt, in order, but the platform may
// run it later than the interrupt's moment and for several at once (when the
// vector or the divisor changes, when the BIOS count is read, or together
// with one it runs on time). It runs on time for the interrupts asked for
// with timerServeOnTime: those at which it does something that is heard.
// ---------------------------------------------------------------------------
using TimerHandler = void (*)();

TimerHandler timerGetVector();
void timerSetVector(TimerHandler handler);
// Port 40: counter 0 of the interval timer, low byte then high byte of the
// divisor (0 stands for 65,536).
void timerWriteCounter0(uint8_t byte);
// The BIOS time-of-day count at 0040:006C, the handler run for every
// interrupt so far.
std::atomic<uint32_t>& biosTimeOfDay();
// Interrupts raised since power-up. Inside the handler: the interrupt it is
// running for.
uint64_t timerInterruptCount();
// The handler must have run for this interrupt (and every one before it) by
// the interrupt's moment. A request stands until then; of several, the
// earliest counts. One already past is served at once.
void timerServeOnTime(uint64_t interrupt);
// The waits of the reads above end at the latest when timerInterruptCount
// reaches this (the next moment the running loop has something to do); the
// deadline reached counts once as something new for every read. Of several
// not yet reached the earliest counts (a wake too early only makes the loop
// look again); 0 asks for nothing.
void timerWakePollsAt(uint64_t interrupt);

// ---------------------------------------------------------------------------
// [SECTION] MIDI interface (MPU-401 in UART mode)
// The host's interface answers at whatever address the program was started
// with. Bytes are assembled into whole messages before they reach the
// outputs, so a message written by the main flow and the click written by the
// timer handler never mix.
// ---------------------------------------------------------------------------
constexpr uint8_t kMidiStatusNotReady = 0x40;  // bit 6: cannot take a byte now
constexpr uint8_t kMidiStatusNoInput = 0x80;   // bit 7 clear: a byte is waiting

uint8_t midiReadStatusPort(uint16_t statusPort);
void midiWriteStatusPort(uint16_t statusPort, uint8_t command);
uint8_t midiReadDataPort(uint16_t dataPort);
void midiWriteDataPort(uint16_t dataPort, uint8_t byte);

// ---------------------------------------------------------------------------
// [SECTION] MIDI input
// Channel messages from the MIDI keyboards and programs connected to the
// input, read on the platform's own thread and queued in arrival order. An
// arriving message ends a poll's wait as a key does. A Note On that waited
// in the queue longer than a player would accept (the program sat in a
// prompt or a hold) is dropped when read; its Note Off then ends nothing.
// ---------------------------------------------------------------------------
struct MidiInputMessage {
  uint8_t status;  // 0x80..0xEF, or kMidiInputLost
  uint8_t data1;   // first data byte (0..127)
  uint8_t data2;   // second data byte; 0 for the two-byte messages
};
// Not a MIDI status: the window lost the keyboard focus, and the notes held
// from the input end as the held keys do.
constexpr uint8_t kMidiInputLost = 0x00;

// Takes the next queued message; false when none waits. Never waits.
bool midiInputRead(MidiInputMessage* message);
// True when a message waits (it may turn out to be a stale Note On).
bool midiInputWaiting();
// How the input's notes sound now: on `channel` (1..16) with the
// transposition added (not on channel 10), as the logic will send them; 0
// when it plays none of them now. A machine whose synthesizer reads the input
// itself plays the notes at once by it, and the same notes from the logic do
// not sound a second time there.
void midiInputSoundsAs(int channel, int transposition);

// ---------------------------------------------------------------------------
// [SECTION] Process
// ---------------------------------------------------------------------------
// Standard output in code page 437; the platform writes it as UTF-8 where the
// terminal expects UTF-8.
void processWriteStdout(const char* bytes, size_t count);
void processWriteStderr(const char* bytes, size_t count);
// True once the user asked the program to end from outside (window closed,
// Ctrl+C, Ctrl+Break, SIGTERM). The loops then run the shutdown sequence.
bool processQuitRequested();
// Directory of the installed data files (pictures, patch list), tried after
// the current directory; may be empty.
const char* processDataDirectory();
// Directory that holds the running program itself, where the machine knows
// it; may be empty.
const char* processExecutableDirectory();
// A line the user must read before playing (the machine found no sound
// device), for the message line at start-up; nullptr when there is none.
const char* processStartupNotice();
// A line the machine has to say while the program runs (its sound server went
// away, or came back), for the message line; nullptr when there is none. Each
// line is given once. The machine ends the loops' wait when it has one.
const char* processTakeNotice();

// ---------------------------------------------------------------------------
// [SECTION] Files
// The songs are files of the machine's own file system; both machines use it
// alike.
// ---------------------------------------------------------------------------
// Opens a regular file for reading. Never waits: a FIFO, a device or a folder
// gives null at once, as a file that is not there does.
std::FILE* fileOpenForReading(const char* name);
// Makes `bytes` the whole contents of the file `name`, following a symbolic
// link to the file it names. The contents go to a temporary first (nameless
// where the file system allows, so a killed save leaves nothing behind) and
// take the name only once they are on the disk; a new file never replaces one
// made meanwhile. An existing file keeps its mode (and its group where the
// user may give it), and stays whole when the save fails, except in a folder
// that takes no new file, where a file the user may write is written in place.
// False, with no file left behind, when the file cannot be created or the
// user may not write it, or when a write fails.
bool fileReplaceContents(const char* name, const uint8_t* bytes, size_t size);
// Which file a name stands for now, links followed: two names of one file
// give the same identity, a name of nothing gives {0, 0}. A file replaced by
// a save is another file.
struct FileIdentity {
  uint64_t device;
  uint64_t inode;
};
FileIdentity fileIdentity(const char* name);
// Keeps a copy of the file `name` (links followed) as the new file
// `copyName`, with the file's mode, written through a temporary as a save is;
// nothing at `copyName` is ever replaced or written through. 0 when the copy
// is kept, or when `copyName` is a file with the same contents already;
// EEXIST when `copyName` is taken by anything else; another error number when
// the copy cannot be made.
int fileKeepCopy(const char* name, const char* copyName);
