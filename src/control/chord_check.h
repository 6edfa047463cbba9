// The rollover test's counting: which keys the keyboard reports as held,
// the most at once, and the guided chords, each judged whole when all of its
// keys were held at one moment. Plain data fed with key events, so the
// counting is the same whether the keys come from a window or a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kKeyCodeCount = 256;  // make codes 0..127, and 128 + the code after an E0 prefix
constexpr int kMaxChordKeys = 10;

struct Chord {
  uint8_t keys[kMaxChordKeys];  // make codes
  int count;
};

enum class ChordResult : uint8_t { Untried, Whole, NotWhole, Skipped };

struct ChordCheck {
  bool held[kKeyCodeCount];      // a key the keyboard reports as down
  int heldCount;                 // keys held now
  int mostHeld;                  // most keys held at one moment
  std::vector<Chord> chords;     // the guided part, smallest first
  std::vector<ChordResult> results;
  std::vector<std::vector<uint8_t>> missingKeys;  // per chord: the keys not held at its best moment
  int current;                   // the chord asked for now; chords.size() when all were asked
  bool attempt;                  // a key of the current chord was pressed since all keys were up
  int bestCount;                 // the most of the current chord's keys held at one moment in the attempt
  bool bestHeld[kMaxChordKeys];  // which of them at that moment
};

// The chords the two manuals need: every three- and four-key shape within
// one hand's reach on the letter rows, then chords of both hands.
std::vector<Chord> guidedChords();

void startChordCheck(ChordCheck& check, const std::vector<Chord>& chords);
// A key went down (pressed) or up; `code` is a make code, + 128 after E0.
void chordCheckKey(ChordCheck& check, int code, bool pressed);
// Space: the current chord is passed over.
void skipChord(ChordCheck& check);

// The largest chord that arrived whole (0: none).
int largestWholeChord(const ChordCheck& check);
// "q w e" (the US legends of the keys).
std::string chordText(const Chord& chord);
std::string chordText(const std::vector<uint8_t>& keys);
// The result as printed at the end, in lines.
std::string chordCheckReport(const ChordCheck& check);
