// The window and its input: presents the software VGA, turns SDL events into
// scan codes, button changes and typed characters, and makes the logic's
// polls sleep until input or the logic's deadline instead of spinning.
//
// [SECTION] State
// [SECTION] Presenting
// [SECTION] Events
// [SECTION] Waiting
// [SECTION] Display and window
// [SECTION] Mouse driver
// [SECTION] Keyboard controller and console

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/common/vga.h"
#include "platform/host/host.h"
#include "platform/common/input_queues.h"
#include "platform/host/scan_codes.h"
#include "platform/host/window_pixels.h"
#include "platform/platform.h"

namespace {

// ---------------------------------------------------------------------------
// [SECTION] State
// ---------------------------------------------------------------------------

enum class WaitMode {
  WakeOnly,  // no window input can arrive (headless, or before the window): deadline and quit only
  XFd,       // poll the X connection and the wake descriptor together
  SdlWait,   // other drivers: SDL_WaitEventTimeout
};

// SDL's own wait cannot watch the wake descriptor: with it a quit signal is
// seen within this.
constexpr uint64_t kMaxSdlWaitNs = 1000000000;
// Characters left in the console queue cut a wait to one timer tick: the
// loop that asked about them may be about to take the next (a prompt that
// drops the characters it does not want one at a time).
constexpr uint64_t kTickNs = 6865675;
// With the X connection polled, SDL's event pump (a dozen reads of the
// socket) runs only when the connection has data or an X call may have
// queued events; and at least this often, for SDL's own housekeeping.
constexpr uint64_t kPumpAtLeastEveryNs = 50000000;
// The kernel lets a poll's timeout run late by a thousandth of it (a two
// hundredth for a niced process), up to 100 ms: a note after a rest of
// 25 s came 17 ms late. A longer timeout is slept short of its end, in steps,
// until what is left is this short.
constexpr uint64_t kExactPollNs = 1000000000;
constexpr uint64_t kPollShortOfEnd = 100;  // each step ends a hundredth of the rest early
constexpr uint64_t kForever = ~uint64_t{0};

struct Seen {
  uint64_t deadline;  // hostPollWakeSerial at the previous call
  uint64_t input;     // inputSerial at the previous call
  bool quiet;         // the previous call found nothing new
};

struct Video {
  bool open;                      // SDL video is up
  bool headless;                  // offscreen/dummy driver asked for
  bool x11;                       // the driver is x11
  int forcedScale;                // --scale, 0 = fit
  SDL_Window* window;
  bool shown;                     // the window is on the desktop (mode 18)
  WaitMode waitMode;              // set when the window appears
  int xfd;                        // the X connection, when x11
  bool pumpNeeded;                // XFd mode: events may wait in the connection or in Xlib's queue
  uint64_t lastPumpNs;
  uint32_t wakeEvent;             // SDL user event type for the SdlWait mode
  std::atomic<bool> sdlWaiting;   // the main thread sleeps in SDL_WaitEventTimeout

  // Presenting.
  WindowLayout layout;            // the 640 x 480 screen in the window
  bool fullRedraw;                // everything must be drawn again (new surface, exposure)
  uint32_t presentedChanges;      // vga.changes at the last present
  uint64_t lastPresentNs;
  uint64_t refreshNs;             // one display refresh
  ShownScreen onWindow;           // the indexed screen as last presented

  // Input.
  ScanPort port;
  ButtonQueue buttons;
  CharQueue chars;
  bool keyDown[SDL_NUM_SCANCODES];  // keys whose make was delivered and whose break was not
  uint16_t liveButtons;
  int wheelSteps;                   // turned since the last read, up positive
  bool pointerEntered;              // the desktop's pointer has been over the window
  bool warpPending;                 // the logic moved the pointer while the window had no mouse focus
  uint64_t inputSerial;             // counts input that may change what a poll returns
  bool quitSeen;                    // the quit request was counted as input
  Seen keyboardSeen, mouseSeen;
  bool deadKeysKnown;               // deadKeyLegends was read from the key map in use
  uint32_t deadKeyLegends[128];     // by make code; 0 = not a dead key
};

Video video;

uint64_t nowNs() { return hostMonotonicNanoseconds(); }

// ---------------------------------------------------------------------------
// [SECTION] Presenting
// ---------------------------------------------------------------------------

bool changesPending() { return video.fullRedraw || vga.changes != video.presentedChanges; }

void present() {
  // A present that cannot draw is tried again a refresh later, not at once:
  // the polls would otherwise wake for it without pause.
  video.lastPresentNs = nowNs();
  SDL_Surface* s = SDL_GetWindowSurface(video.window);
  if (!s) return;
  if (s->w != video.layout.width || s->h != video.layout.height) {
    video.layout = windowLayout(s->w, s->h);
    video.fullRedraw = true;
  }
  SDL_Rect drawn;
  Presented presented =
      presentScreen(s, video.layout, vga.pixels, vga.palette, video.fullRedraw, video.onWindow, drawn);
  if (presented == Presented::Refused) return;
  video.presentedChanges = vga.changes;
  video.fullRedraw = false;
  if (presented == Presented::Nothing) return;

  video.pumpNeeded = true;  // the update's round trip may have read events
  if (presented == Presented::Whole) SDL_UpdateWindowSurface(video.window);
  else SDL_UpdateWindowSurfaceRects(video.window, &drawn, 1);
}

uint64_t presentDueNs() { return video.lastPresentNs + video.refreshNs; }

// ---------------------------------------------------------------------------
// [SECTION] Display and window
// ---------------------------------------------------------------------------

int fittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // Room for the title bar and the frame the desktop adds.
  constexpr int kDecoration = 48;
  int sx = usable.w / kScreenWidth, sy = (usable.h - kDecoration) / kScreenHeight;
  int s = sx < sy ? sx : sy;
  return s < 1 ? 1 : (s > kMaxScale ? kMaxScale : s);
}

// A window destroyed from outside (xkill, xdotool windowclose) makes every
// later request about it fail, and Xlib's default answer is to end the
// process on the spot, with notes left sounding and the timer taken over.
// Such an error is taken as a request to end instead, so the shutdown runs.
Display* ownDisplay = nullptr;
XID ownWindow = 0;
int (*previousXErrorHandler)(Display*, XErrorEvent*) = nullptr;

int onXError(Display* display, XErrorEvent* error) {
  // The program's only X resources are its window and what SDL made for it.
  if (ownWindow && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    hostRequestQuit();
    return 0;
  }
  return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

void createWindow() {
  int s = video.forcedScale > 0 ? video.forcedScale : fittingScale();
  video.window = SDL_CreateWindow("SONTRIX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * s,
                                  kScreenHeight * s, SDL_WINDOW_RESIZABLE);
  if (!video.window) {
    hostWriteError(std::string("cannot open the window: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowMinimumSize(video.window, kScreenWidth, kScreenHeight);
  video.layout = windowLayout(kScreenWidth * s, kScreenHeight * s);
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(video.window);
  int hz = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
  video.refreshNs = 1000000000ull / static_cast<uint64_t>(hz > 0 ? hz : 60);
  SDL_ShowCursor(SDL_DISABLE);  // the pointer is drawn into the screen itself
  SDL_StartTextInput();

  if (video.x11) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(video.window, &info) && info.subsystem == SDL_SYSWM_X11) {
      video.xfd = ConnectionNumber(info.info.x11.display);
      video.waitMode = WaitMode::XFd;
      ownDisplay = info.info.x11.display;
      ownWindow = info.info.x11.window;
      previousXErrorHandler = XSetErrorHandler(onXError);
    } else {
      video.waitMode = WaitMode::SdlWait;
    }
  } else if (!video.headless) {
    video.waitMode = WaitMode::SdlWait;
  }
}

void followVideoMode() {
  if (!video.open) return;
  if ((vga.mode == kVideoModeGraphics) != video.shown) video.pumpNeeded = true;
  if (vga.mode == kVideoModeGraphics && !video.shown) {
    if (!video.window) createWindow();
    else SDL_ShowWindow(video.window);
    if (!video.window) return;
    video.shown = true;
    video.fullRedraw = true;
    video.lastPresentNs = 0;
  } else if (vga.mode != kVideoModeGraphics && video.shown) {
    SDL_HideWindow(video.window);
    video.shown = false;
  }
}

// ---------------------------------------------------------------------------
// [SECTION] Events
// ---------------------------------------------------------------------------

// A quit request counts as one input event: each poll wakes for it once and
// then waits as before, so a loop that has not looked at the request yet
// does not spin.
void countQuitRequest() {
  if (processQuitRequested() && !video.quitSeen) {
    video.quitSeen = true;
    ++video.inputSerial;
  }
}

void requestQuit() {
  hostRequestQuit();
  countQuitRequest();
}

void deliverScanBytes(const uint8_t* bytes, int n) {
  for (int i = 0; i < n; ++i) scanPortPush(video.port, bytes[i]);
  if (n > 0) ++video.inputSerial;
}

void releaseAllKeys() {
  // Keys released while another window has the focus send their break
  // codes there; without these no note would end.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if (!video.keyDown[sc]) continue;
    video.keyDown[sc] = false;
    uint8_t bytes[kMaxScanBytes];
    deliverScanBytes(bytes, scanCodeBytes(sc, false, bytes));
  }
}

void onKey(const SDL_KeyboardEvent& e) {
  int sc = e.keysym.scancode;
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
  uint8_t bytes[kMaxScanBytes];
  if (e.type == SDL_KEYDOWN) {
    // Enter and Backspace type characters (repeating, as the BIOS buffer
    // does); the other characters come as text input.
    if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) charQueuePush(video.chars, 13), ++video.inputSerial;
    if (sc == SDL_SCANCODE_BACKSPACE) charQueuePush(video.chars, 8), ++video.inputSerial;
    if (e.repeat || video.keyDown[sc]) {
      // A held key leaves the port as it is, but for the prefixed keys.
      if (video.keyDown[sc]) deliverScanBytes(bytes, scanCodeRepeatBytes(sc, bytes));
      return;
    }
    video.keyDown[sc] = true;
    bool ctrl = video.keyDown[SDL_SCANCODE_LCTRL] || video.keyDown[SDL_SCANCODE_RCTRL];
    if (sc == SDL_SCANCODE_PAUSE && ctrl) {
      deliverScanBytes(bytes, ctrlBreakBytes(true, bytes));
      requestQuit();
      return;
    }
    deliverScanBytes(bytes, scanCodeBytes(sc, true, bytes));
  } else {
    if (!video.keyDown[sc]) return;
    video.keyDown[sc] = false;
    deliverScanBytes(bytes, scanCodeBytes(sc, false, bytes));
  }
}

void warpToPointer() {
  SDL_WarpMouseInWindow(video.window, windowXOf(video.layout, vga.pointerX), windowYOf(video.layout, vga.pointerY));
  video.pumpNeeded = true;
}

// The first time the desktop's pointer comes over the window it is taken to
// where the logic put the pointer before (at start-up, the pointer box);
// later entries leave it where the user brings it.
void onPointerEntered() {
  if (!video.pointerEntered && video.warpPending) warpToPointer();
  video.pointerEntered = true;
  video.warpPending = false;
}

void onButton(const SDL_MouseButtonEvent& e) {
  uint16_t bit = e.button == SDL_BUTTON_LEFT ? kMouseLeft : (e.button == SDL_BUTTON_RIGHT ? kMouseRight : 0);
  if (!bit) return;
  uint16_t buttons = e.type == SDL_MOUSEBUTTONDOWN ? (video.liveButtons | bit) : (video.liveButtons & ~bit);
  if (buttons == video.liveButtons) return;
  video.liveButtons = buttons;
  vgaPointerMove(screenXAt(video.layout, e.x), screenYAt(video.layout, e.y));
  buttonQueuePush(video.buttons, {buttons, vga.pointerX, vga.pointerY});
  ++video.inputSerial;
}

void handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      requestQuit();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      onKey(e.key);
      break;
    case SDL_TEXTINPUT:
      for (const char* p = e.text.text; *p; ++p)
        if (*p >= 32 && *p < 127) charQueuePush(video.chars, static_cast<uint8_t>(*p)), ++video.inputSerial;
      break;
    case SDL_KEYMAPCHANGED:
      video.deadKeysKnown = false;
      break;
    case SDL_MOUSEMOTION:
      vgaPointerMove(screenXAt(video.layout, e.motion.x), screenYAt(video.layout, e.motion.y));
      ++video.inputSerial;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      onButton(e.button);
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel (natural scrolling) still turns up for up.
      video.wheelSteps += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      ++video.inputSerial;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          releaseAllKeys();
          hostMidiInputFocusLost();
          break;
        case SDL_WINDOWEVENT_ENTER: onPointerEntered(); break;
        case SDL_WINDOWEVENT_CLOSE: requestQuit(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
          video.fullRedraw = true;
          break;
        default: break;
      }
      break;
    default:
      break;
  }
}

// Presents if due, then takes every pending event. Nothing may talk to the X
// server between this and the poll of its connection, or events read into
// Xlib's queue meanwhile would wait for the next wake.
void service() {
  countQuitRequest();
  if (!video.open) return;
  followVideoMode();
  uint64_t now = nowNs();
  if (video.shown && changesPending() && now >= presentDueNs()) present();
  if (video.waitMode != WaitMode::XFd || video.pumpNeeded || now - video.lastPumpNs >= kPumpAtLeastEveryNs) {
    video.pumpNeeded = false;
    video.lastPumpNs = now;
    SDL_PumpEvents();
  }
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(e);
}

// ---------------------------------------------------------------------------
// [SECTION] Waiting
// ---------------------------------------------------------------------------

bool somethingNew(const Seen& seen) {
  bool midi = hostMidiInputArrived();
  if (hostNoticeArrived() || midi) ++video.inputSerial;
  uint64_t ns;
  hostPollDeadline(ns);  // counts a deadline reached
  return hostPollWakeSerial() != seen.deadline || video.inputSerial != seen.input;
}

// ppoll until input or the timeout; the timeout is kept as if slept in one go.
int pollInput(pollfd* fds, nfds_t n, uint64_t timeout) {
  if (timeout == kForever) return ppoll(fds, n, nullptr, nullptr);
  const uint64_t end = nowNs() + timeout;
  for (;;) {
    uint64_t now = nowNs();
    uint64_t left = end > now ? end - now : 0;
    uint64_t step = left > kExactPollNs ? left - left / kPollShortOfEnd : left;
    timespec ts = {static_cast<time_t>(step / 1000000000ull), static_cast<long>(step % 1000000000ull)};
    int ready = ppoll(fds, n, &ts, nullptr);
    if (ready != 0 || step == left) return ready;
  }
}

// Sleeps until the next input event, the logic's deadline or a due present,
// whichever comes first; with none of them, until input.
void waitForSomething(const Seen& seen) {
  service();
  if (somethingNew(seen)) return;
  // Drained only now, and checked again, so that a quit request between the
  // check and the poll still wakes the poll.
  hostDrainWake();
  if (somethingNew(seen)) return;

  uint64_t until = kForever, deadline;
  if (hostPollDeadline(deadline)) until = deadline;
  if (video.shown && changesPending() && presentDueNs() < until) until = presentDueNs();
  uint64_t now = nowNs();
  uint64_t timeout = until == kForever ? kForever : (until > now ? until - now : 0);
  if (!charQueueEmpty(video.chars) && timeout > kTickNs) timeout = kTickNs;
  if (video.waitMode == WaitMode::SdlWait) {
    if (timeout > kMaxSdlWaitNs) timeout = kMaxSdlWaitNs;
    video.sdlWaiting.store(true);
    if (!somethingNew(seen)) {
      SDL_Event e;
      int ms = static_cast<int>((timeout + 999999) / 1000000);
      if (SDL_WaitEventTimeout(&e, ms)) handleEvent(e);
    }
    video.sdlWaiting.store(false);
  } else {
    pollfd fds[2] = {{hostWakeDescriptor(), POLLIN, 0}, {video.xfd, POLLIN, 0}};
    int n = video.waitMode == WaitMode::XFd ? 2 : 1;
    int ready = pollInput(fds, static_cast<nfds_t>(n), timeout);
    if (ready <= 0 || (n == 2 && fds[1].revents != 0)) video.pumpNeeded = true;
  }
  service();
}

Seen seenNow() { return {hostPollWakeSerial(), video.inputSerial, false}; }

// A read that finds nothing new waits only when the read of the same port
// before it found nothing new either: a loop that looks twice at what it has
// just got (a gesture's second look) sees it again, as it would have a tick
// later, and does not wait for the next input to change it.
void waitUnlessNew(Seen& seen, bool queued) {
  bool fresh = queued || somethingNew(seen);
  if (!fresh && seen.quiet) {
    waitForSomething(seen);
    fresh = true;  // or a present fell due: the next read waits again either way
  }
  seen = seenNow();
  seen.quiet = !fresh;
}

}  // namespace

void hostVideoWake() {
  hostWake();
  // Only the flag is read here: the main thread sets the wait mode when the
  // window appears, while the input already runs. The flag is raised only in
  // SDL's wait, after the wake event was registered.
  if (video.sdlWaiting.exchange(false)) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = video.wakeEvent;
    SDL_PushEvent(&e);
  }
}

bool hostOpenDisplay(int scale, std::string& error) {
  vgaReset();
  video.port.valueRead = true;
  video.buttons.currentRead = true;
  video.forcedScale = scale;
  video.xfd = -1;
  video.waitMode = WaitMode::WakeOnly;

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");        // the host handles SIGINT and SIGTERM itself
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // a window surface: no GPU for a 640 x 480 screen
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the click that focuses the window counts
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display to open the window on (") + SDL_GetError() +
            "); set DISPLAY, or SDL_VIDEODRIVER=offscreen to run without a window";
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  video.headless = name == "offscreen" || name == "dummy";
  if (video.headless && !(asked && SDL_strcasecmp(asked, name.c_str()) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display to open the window on (DISPLAY is not set or the display does not answer); "
            "set SDL_VIDEODRIVER=offscreen to run without a window";
    return false;
  }
  video.x11 = name == "x11";
  video.wakeEvent = SDL_RegisterEvents(1);
  video.open = true;
  return true;
}

void hostCloseDisplay() {
  if (!video.open) return;
  video.open = false;
  video.waitMode = WaitMode::WakeOnly;
  if (ownDisplay) XSetErrorHandler(onXError);  // SDL may have put its own in place meanwhile
  if (video.window) SDL_DestroyWindow(video.window);
  // The answers to the destruction arrive now, while a window already gone
  // is still taken calmly, not after SDL has given the handler back.
  if (ownDisplay) XSync(ownDisplay, False);
  ownDisplay = nullptr;
  ownWindow = 0;
  video.deadKeysKnown = false;
  video.window = nullptr;
  video.shown = false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---------------------------------------------------------------------------
// [SECTION] Mouse driver
// ---------------------------------------------------------------------------

void mouseReset() {
  vgaPointerReset();
  buttonQueueReset(video.buttons, {video.liveButtons, vga.pointerX, vga.pointerY});
}

void mouseShowPointer() { vgaPointerShow(); }
void mouseHidePointer() { vgaPointerHide(); }

void mouseMovePointer(int x, int y) {
  vgaPointerMove(x, y);
  if (video.shown && SDL_GetMouseFocus() == video.window) warpToPointer();
  else video.warpPending = true;
}

uint16_t mouseReadButtons() {
  service();
  waitUnlessNew(video.mouseSeen, buttonQueueHasNew(video.buttons));
  return buttonQueueRead(video.buttons);
}

int mouseReadWheel() {
  const int steps = video.wheelSteps;
  video.wheelSteps = 0;
  return steps;
}

int mouseReadX() { return buttonQueueX(video.buttons, vga.pointerX); }
int mouseReadY() { return buttonQueueY(video.buttons, vga.pointerY); }
void mouseLimitX(int least, int greatest) { vgaPointerLimitX(least, greatest); }
void mouseLimitY(int least, int greatest) { vgaPointerLimitY(least, greatest); }

// ---------------------------------------------------------------------------
// [SECTION] Keyboard controller and console
// ---------------------------------------------------------------------------

uint8_t keyboardReadDataPort() {
  service();
  waitUnlessNew(video.keyboardSeen, scanPortHasNew(video.port));
  return scanPortRead(video.port);
}

bool keyboardDataWaiting() {
  service();
  return scanPortHasNew(video.port);
}

uint8_t keyboardReadLatest() {
  service();
  video.keyboardSeen = seenNow();
  return scanPortReadLatest(video.port);
}

// SDL gives a dead key no character; the X key map names its accent. The
// PC keys' X keycodes are their make codes plus 8, under the evdev keycodes
// as under the older PC ones. Read once per key map: the group's round trip
// may read events into Xlib's queue, so the next wait pumps first.
uint32_t deadKeyLegend(uint8_t makeCode) {
  if (!ownDisplay || makeCode >= 128) return 0;
  if (!video.deadKeysKnown) {
    XkbStateRec keyboard;
    int group = XkbGetState(ownDisplay, XkbUseCoreKbd, &keyboard) == Success ? keyboard.group : 0;
    for (int code = 1; code < 128; ++code)
      video.deadKeyLegends[code] = legendForDeadKeySymbol(
          static_cast<uint32_t>(XkbKeycodeToKeysym(ownDisplay, static_cast<KeyCode>(code + 8), group, 0)));
    video.deadKeysKnown = true;
    video.pumpNeeded = true;
  }
  return video.deadKeyLegends[makeCode];
}

uint32_t keyboardKeyLegend(uint8_t makeCode) {
  int usage = hidUsageForMakeCode(makeCode);
  if (usage == 0 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  uint32_t legend = legendForKeySymbol(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(usage)));
  return legend != 0 ? legend : deadKeyLegend(makeCode);
}

bool consoleCharWaiting() {
  service();
  return !charQueueEmpty(video.chars);
}

void consoleDiscardChar() {
  service();
  charQueuePop(video.chars);
}

int consoleReadChar() {
  Seen seen = seenNow();
  service();
  while (charQueueEmpty(video.chars)) {
    if (processQuitRequested()) return 13;
    waitForSomething(seen);
    seen = seenNow();
  }
  return charQueueTake(video.chars, video.port);
}
