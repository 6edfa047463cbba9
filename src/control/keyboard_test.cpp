/*
 * Draws the keyboard map in graphics mode and keeps it in step with the scan codes read from the
 * data port until Esc or a quit request. Each changed byte is decoded into a key code and handed
 * to the chord check, after which the keys and text lines it may have altered are redrawn. The
 * chord check, the list of keyboards and the legends last drawn share one record, which
 * runKeyboardTest must reset and fill before the first drawing. The result is printed once the
 * display is back in text mode.
 */
#include "control/keyboard_test.h"

#include <cstring>
#include <string>
#include <vector>

#include "control/chord_check.h"
#include "control/startup.h"
#include "platform/platform.h"
#include "sequencer/keyboard_input.h"
#include "sequencer/manuals.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/key_glyphs.h"
#include "ui/keyboard_map.h"
#include "ui/screen_layout.h"

namespace {

constexpr int kHeldColour = kLightRed;
constexpr int kAskedColour = kLightMagenta;
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kPausePrefix = 0xE1;
constexpr int kPauseTail = 5;  // E1 1D 45 E1 9D C5: the bytes after the first
// Added to the code of a key that sends E0 first, so that it can't collide with a plain one: E0 38
// becomes 56 + 128 = 184. Plain codes stay below this, which is why it also sizes the legend
// table.
constexpr int kExtended = 128;
constexpr int kLineLeft = kMapLeft;
constexpr int kHeldLine = 290;
constexpr int kAskLine = 304;
constexpr int kLastLine = 318;
constexpr int kSoFarLine = 332;
constexpr int kKeyboardsLine = 350;
constexpr int kLinePitch = 12;
// The screen lists no more than this, from y 362 to 446; the printed result goes on up to
// kMaxKeyboards.
constexpr int kShownKeyboards = 8;

struct TestScreen {
  ChordCheck check;
  int lastShown;  // the chord whose result the "last" line shows; -1 none
  KeyboardDevice keyboards[kMaxKeyboards];
  int keyboardCount;
  uint32_t legends[kExtended];  // keyboardKeyLegend's answers when the keys were drawn
};

TestScreen screen;

// The key a map entry stands for: the second Alt and Ctrl of the bottom row
// are the right ones, which send E0 first.
int codeOf(const MapKey& key) {
  // Compares addresses, so the key must be an element of the map itself: the first entry with a
  // scan code keeps it, a later one gets 128 added. A copy of an entry would match no address and
  // come out as the extended key.
  for (const MapKey& k : keyboardMapKeys()) {
    if (&k == &key) return key.scanCode;
    if (k.scanCode == key.scanCode) return key.scanCode + kExtended;
  }
  return key.scanCode;
}

bool asked(int code) {
  const ChordCheck& c = screen.check;
  // Past the last chord, current equals the number of chords and no key is asked for.
  if (c.current >= static_cast<int>(c.chords.size())) return false;
  const Chord& chord = c.chords[c.current];
  for (int k = 0; k < chord.count; ++k)
    if (chord.keys[k] == code) return true;
  return false;
}

// A typing key's legend in the user's layout, in small letters as the map's
// own; the US one where the layout's is none that Latin-1 holds.
std::string layoutLegend(int code) {
  if (code >= kExtended) return "";
  std::string us = chordText(std::vector<uint8_t>{static_cast<uint8_t>(code)});
  // A name longer than one character is kept as it is; the layout is consulted just for keys with
  // a single sign.
  if (us.size() != 1) return us;
  uint32_t c = keyboardKeyLegend(static_cast<uint8_t>(code));
  // In Latin-1 the small letter stands 32 above its capital, as 0xC4 and 0xE4 do. 0xD7 lies in
  // that range but is the multiplication sign, so it is left alone.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 32;
  return c > ' ' && c <= 0xFF ? std::string(1, static_cast<char>(c)) : us;
}

std::string layoutChordText(const std::vector<uint8_t>& keys) {
  std::string text;
  for (uint8_t k : keys) text += (text.empty() ? "" : " ") + layoutLegend(k);
  return text;
}

std::string layoutChordText(const Chord& chord) {
  return layoutChordText(std::vector<uint8_t>(chord.keys, chord.keys + chord.count));
}

// Takes the layout's legends; true when the user switched layouts since.
bool layoutSwitched() {
  bool switched = false;
  for (int code = 1; code < kExtended; ++code) {
    uint32_t legend = keyboardKeyLegend(static_cast<uint8_t>(code));
    // No early exit at the first difference: the whole table must be refreshed in one pass, or the
    // same switch would be reported again at the next key.
    switched |= legend != screen.legends[code];
    screen.legends[code] = legend;
  }
  return switched;
}

void drawKey(const MapKey& key) {
  int code = codeOf(key);
  int note = code < kExtended ? noteForScanCode(code) : kNoNote;
  // Held wins over asked for, so a key of the wanted chord changes colour as it goes down and
  // returns to the asked colour if released too soon.
  int lit = screen.check.held[code] ? kHeldColour : asked(code) ? kAskedColour : -1;
  std::string legend = layoutLegend(code);
  drawMapKey(key, note == kNoNote ? kMapNoNote : note, onLowerManual(code), lit,
             legend.empty() ? nullptr : legend.c_str());
}

void drawLine(int y, int colour, const std::string& text) {
  // Clears rows y to y + 9 over the full width first, so that a short text leaves nothing of a
  // longer one behind.
  fillBox(0, y, kScreenWidth - 1, y + kLinePitch - 3, kBackground);
  drawKeyText(kLineLeft, y, colour, text.c_str());
}

std::string keysAtOnceText(int keys) {
  // The two special values are tested before the number is printed as a count.
  if (keys == kKeysAtOnceUnknown) return "unknown: the chords tell";
  if (keys == kKeysAtOnceEvery) return "every key at once";
  return std::to_string(keys) + " keys at once besides shift, ctrl, alt";
}

void drawLines() {
  const ChordCheck& c = screen.check;
  drawLine(kHeldLine, kBlack,
           "held now: " + std::to_string(c.heldCount) + "    most held at once: " + std::to_string(c.mostHeld));
  int total = static_cast<int>(c.chords.size());
  if (c.current < total)
    drawLine(kAskLine, kBlue,
             "play together: " + layoutChordText(c.chords[c.current]) + "    (chord " + std::to_string(c.current + 1) +
                 " of " + std::to_string(total) + ")");
  else
    drawLine(kAskLine, kBlue, "every chord was asked for: esc prints the result");
  if (screen.lastShown >= 0) {
    const int i = screen.lastShown;
    std::string text = layoutChordText(c.chords[i]);
    switch (c.results[i]) {
      case ChordResult::Whole: drawLine(kLastLine, kGreen, text + ": arrived whole"); break;
      case ChordResult::NotWhole:
        drawLine(kLastLine, kRed, text + ": not whole, missing " + layoutChordText(c.missingKeys[i]));
        break;
      default: drawLine(kLastLine, kDarkGrey, text + ": skipped"); break;
    }
  }
  int notWhole = 0;
  for (ChordResult r : c.results) notWhole += r == ChordResult::NotWhole;
  drawLine(kSoFarLine, kBlack,
           "largest chord whole: " + std::to_string(largestWholeChord(c)) + " keys    not whole: " +
               std::to_string(notWhole));
}

void drawScreen() {
  loadFontFromSheet();
  displaySetVideoMode(kVideoModeGraphics);
  displayRemapPalette(kBlack, kPackedBlack);
  displaySetBackgroundColour(kPackedGrey);
  displayClearScreen();
  drawKeyText(kMapLeft, 10, kBlue, "sontrix: keyboard test");
  drawKeyText(kMapLeft, 22, kBlack, "each key lights while it is held   esc: leave   space: skip a chord");
  // Called for its effect: it fills the legend table, which starts as zeros, so that the first key
  // event isn't taken for a layout switch.
  layoutSwitched();
  for (const MapKey& k : keyboardMapKeys()) drawKey(k);
  drawLines();
  drawKeyText(kLineLeft, kKeyboardsLine, kBlack, "keyboards:");
  int y = kKeyboardsLine + kLinePitch;
  if (screen.keyboardCount == 0) drawKeyText(kLineLeft + 18, y, kDarkGrey, "none found: the chords tell");
  for (int i = 0; i < screen.keyboardCount && i < kShownKeyboards; ++i, y += kLinePitch) {
    std::string name = screen.keyboards[i].name;
    for (char& ch : name) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    drawKeyText(kLineLeft + 18, y, kBlack, (name + ": " + keysAtOnceText(screen.keyboards[i].keysAtOnce)).c_str());
  }
}

// Redraws the keys whose look may have changed: the one that moved and,
// when the chord asked for changed, the keys of the old and the new one.
void redrawKeys(int code, int chordBefore) {
  const ChordCheck& c = screen.check;
  auto inChord = [&c](int chord, int key) {
    // Either chord number may lie outside the list: the current one does once the last chord is
    // over.
    if (chord < 0 || chord >= static_cast<int>(c.chords.size())) return false;
    for (int k = 0; k < c.chords[chord].count; ++k)
      if (c.chords[chord].keys[k] == key) return true;
    return false;
  };
  for (const MapKey& k : keyboardMapKeys()) {
    int kc = codeOf(k);
    if (kc == code || (chordBefore != c.current && (inChord(chordBefore, kc) || inChord(c.current, kc))))
      drawKey(k);
  }
}

std::string resultText() {
  std::string out = "\nsontrix keyboard test\n" + chordCheckReport(screen.check) + "keyboards:\n";
  if (screen.keyboardCount == 0) out += "  none found\n";
  for (int i = 0; i < screen.keyboardCount && i < kMaxKeyboards; ++i)
    out += std::string("  ") + screen.keyboards[i].name + ": " + keysAtOnceText(screen.keyboards[i].keysAtOnce) + "\n";
  return out;
}

}  // namespace

int runKeyboardTest() {
  screen = TestScreen{};
  startChordCheck(screen.check, guidedChords());
  screen.lastShown = -1;
  screen.keyboardCount = keyboardDevices(screen.keyboards, kMaxKeyboards);
  // The count indexes the table in the loops that list the keyboards, so it must not exceed the
  // table's size.
  if (screen.keyboardCount > kMaxKeyboards) screen.keyboardCount = kMaxKeyboards;
  // Checked while the display is still untouched, so the error can go to standard error and the
  // run end with status 2.
  std::string problem = dataFilesProblem();
  if (!problem.empty()) {
    std::string text = "ERROR: " + problem + "\n";
    processWriteStderr(text.data(), text.size());
    return 2;
  }
  drawScreen();

  // The byte standing at the port on entry is the reference, not a key event.
  uint8_t last = keyboardReadLatest();
  bool extended = false;
  int skip = 0;
  while (!processQuitRequested()) {
    uint8_t byte = keyboardReadDataPort();
    // The port goes on showing its last byte, so only a change counts; this also drops the repeats
    // of a held key.
    if (byte == last) continue;
    last = byte;
    if (skip > 0) {
      --skip;
      continue;
    }
    if (byte == kPausePrefix) {
      // The tail holds 1D and 45, which would otherwise register as Ctrl and Num Lock going down.
      skip = kPauseTail;
      continue;
    }
    if (byte == kExtendedPrefix) {
      extended = true;
      continue;
    }
    bool pressed = byte < kReleaseOffset;
    // The low seven bits name the key for press and release alike: 9D gives 29 as 1D does, and
    // after E0 both give 157.
    int code = (byte & 0x7F) + (extended ? kExtended : 0);
    extended = false;
    if (pressed && code == kScanEsc) break;
    int chordBefore = screen.check.current;
    chordCheckKey(screen.check, code, pressed);
    if (pressed && code == kScanSpace) skipChord(screen.check);
    // The chord just finished or skipped is the one whose result is shown, not the one now asked
    // for.
    if (screen.check.current != chordBefore) screen.lastShown = chordBefore;
    if (layoutSwitched())
      for (const MapKey& k : keyboardMapKeys()) drawKey(k);
    else
      redrawKeys(code, chordBefore);
    drawLines();
  }
  displaySetVideoMode(kVideoModeText);
  std::string out = resultText();
  processWriteStdout(out.data(), out.size());
  return 0;
}
