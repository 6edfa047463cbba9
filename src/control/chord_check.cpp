/*
 * Walks a user through a list of key chords and records which ones the keyboard delivers whole.
 * guidedChords builds the list, startChordCheck loads it into a ChordCheck, and every key press
 * and release then goes through chordCheckKey. An attempt at the current chord opens with a press
 * of one of its keys and closes once no key is held, which stores the result and moves on;
 * skipChord moves on without an attempt. The report can be built at any point from the results so
 * far.
 */
#include "control/chord_check.h"

#include <cstring>

#include "ui/keyboard_map.h"

namespace {

// The letter rows, five keys for each hand: Q to P, A to ;, Z to /.
constexpr uint8_t kLetterRows[3][10] = {
    {16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
    {30, 31, 32, 33, 34, 35, 36, 37, 38, 39},
    {44, 45, 46, 47, 48, 49, 50, 51, 52, 53},
};
constexpr int kHandWidth = 5;

// Nothing here bounds the count; the longest chord built in this file has ten keys.
Chord chordOf(std::initializer_list<uint8_t> keys) {
  Chord c{};
  for (uint8_t k : keys) c.keys[c.count++] = k;
  return c;
}

const char* usLegend(int code) {
  for (const MapKey& k : keyboardMapKeys())
    if (k.scanCode == code) return k.legend;
  return "?";
}

}  // namespace

// Gives 60 chords: 28 threes (per hand, 9 along the rows and 5 down the columns), 28 fours (6
// along the rows and 8 two-by-two blocks), then the 4 larger ones. Chords of three come first for
// both hands.
std::vector<Chord> guidedChords() {
  std::vector<Chord> threes, fours;
  for (int hand = 0; hand < 2; ++hand) {
    int first = hand * kHandWidth;
    for (const auto& row : kLetterRows) {
      for (int c = first; c + 3 <= first + kHandWidth; ++c) threes.push_back(chordOf({row[c], row[c + 1], row[c + 2]}));
      for (int c = first; c + 4 <= first + kHandWidth; ++c)
        fours.push_back(chordOf({row[c], row[c + 1], row[c + 2], row[c + 3]}));
    }
    for (int c = first; c < first + kHandWidth; ++c)
      threes.push_back(chordOf({kLetterRows[0][c], kLetterRows[1][c], kLetterRows[2][c]}));
    for (int r = 0; r < 2; ++r)
      for (int c = first; c + 1 < first + kHandWidth; ++c)
        fours.push_back(chordOf({kLetterRows[r][c], kLetterRows[r][c + 1], kLetterRows[r + 1][c], kLetterRows[r + 1][c + 1]}));
  }
  std::vector<Chord> all = threes;
  all.insert(all.end(), fours.begin(), fours.end());
  // Both hands: a row of one hand, then three, four and five keys of each.
  all.push_back(chordOf({30, 31, 32, 33, 34}));
  all.push_back(chordOf({44, 45, 46, 50, 51, 52}));
  all.push_back(chordOf({30, 31, 32, 33, 36, 37, 38, 39}));
  all.push_back(chordOf({16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
  return all;
}

// results and missingKeys run parallel to chords, so all three must keep the same length.
void startChordCheck(ChordCheck& check, const std::vector<Chord>& chords) {
  check = ChordCheck{};
  check.chords = chords;
  check.results.assign(chords.size(), ChordResult::Untried);
  check.missingKeys.assign(chords.size(), {});
}

namespace {

bool allUp(const ChordCheck& check) { return check.heldCount == 0; }

void endAttempt(ChordCheck& check) {
  const Chord& chord = check.chords[check.current];
  std::vector<uint8_t> missing;
  // Judged by the best moment of the attempt, since by now every key is up.
  for (int k = 0; k < chord.count; ++k)
    if (!check.bestHeld[k]) missing.push_back(chord.keys[k]);
  check.results[check.current] = missing.empty() ? ChordResult::Whole : ChordResult::NotWhole;
  check.missingKeys[check.current] = missing;
  check.attempt = false;
  check.bestCount = 0;
  std::memset(check.bestHeld, 0, sizeof check.bestHeld);
  ++check.current;
}

}  // namespace

void chordCheckKey(ChordCheck& check, int code, bool pressed) {
  // A repeated press of a held key, or a release of one not recorded as down, changes nothing;
  // this keeps heldCount exact.
  if (code <= 0 || code >= kKeyCodeCount || check.held[code] == pressed) return;
  check.held[code] = pressed;
  check.heldCount += pressed ? 1 : -1;
  if (check.heldCount > check.mostHeld) check.mostHeld = check.heldCount;
  // Past the last chord, keys still count towards mostHeld.
  if (check.current >= static_cast<int>(check.chords.size())) return;
  const Chord& chord = check.chords[check.current];
  int holding = 0;
  bool inChord = false;
  for (int k = 0; k < chord.count; ++k) {
    holding += check.held[chord.keys[k]];
    inChord = inChord || chord.keys[k] == code;
  }
  if (pressed && inChord) check.attempt = true;
  // Only a strictly larger count replaces the snapshot, and keys must be down together. For 16 17
  // 18, pressing 16 and 17, releasing 16, then pressing 18 leaves the best at 16 and 17, so 18 is
  // reported missing.
  if (check.attempt && holding > check.bestCount) {
    check.bestCount = holding;
    for (int k = 0; k < chord.count; ++k) check.bestHeld[k] = check.held[chord.keys[k]];
  }
  // The attempt ends when every key is up again.
  if (check.attempt && allUp(check)) endAttempt(check);
}

// The held keys stay recorded, because they may still be down and their releases are yet to come.
void skipChord(ChordCheck& check) {
  if (check.current >= static_cast<int>(check.chords.size())) return;
  check.results[check.current] = ChordResult::Skipped;
  check.attempt = false;
  check.bestCount = 0;
  std::memset(check.bestHeld, 0, sizeof check.bestHeld);
  ++check.current;
}

int largestWholeChord(const ChordCheck& check) {
  int largest = 0;
  for (size_t i = 0; i < check.chords.size(); ++i)
    if (check.results[i] == ChordResult::Whole && check.chords[i].count > largest) largest = check.chords[i].count;
  return largest;
}

std::string chordText(const std::vector<uint8_t>& keys) {
  std::string text;
  for (uint8_t k : keys) text += std::string(text.empty() ? "" : " ") + usLegend(k);
  return text;
}

std::string chordText(const Chord& chord) { return chordText(std::vector<uint8_t>(chord.keys, chord.keys + chord.count)); }

std::string chordCheckReport(const ChordCheck& check) {
  std::string out = "most keys held at once: " + std::to_string(check.mostHeld) + "\n";
  int largest = largestWholeChord(check);
  out += "largest chord that arrived whole: ";
  out += largest == 0 ? std::string("none") : std::to_string(largest) + " keys";
  // Names just the first whole chord of the largest size.
  for (size_t i = 0; i < check.chords.size() && largest > 0; ++i)
    if (check.results[i] == ChordResult::Whole && check.chords[i].count == largest) {
      out += " (" + chordText(check.chords[i]) + ")";
      break;
    }
  out += "\n";
  int notWhole = 0, untried = 0;
  for (size_t i = 0; i < check.chords.size(); ++i) {
    notWhole += check.results[i] == ChordResult::NotWhole;
    // Skipped chords count as not tried.
    untried += check.results[i] == ChordResult::Untried || check.results[i] == ChordResult::Skipped;
  }
  if (notWhole == 0) {
    out += "chords that did not arrive whole: none\n";
  } else {
    out += "chords that did not arrive whole (the keys that did not arrive):\n";
    for (size_t i = 0; i < check.chords.size(); ++i)
      if (check.results[i] == ChordResult::NotWhole)
        out += "  " + chordText(check.chords[i]) + "  (" + chordText(check.missingKeys[i]) + ")\n";
  }
  out += "chords not tried: " + std::to_string(untried) + " of " + std::to_string(check.chords.size()) + "\n";
  return out;
}
