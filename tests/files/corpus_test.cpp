// The reader against files of other origin: the public corpus of tricky MIDI
// files, and files made by Debian tools from small text sources.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "files/midi_file.h"
#include "files_test_support.h"

using namespace files_test;

namespace {

const std::string kCorpus = SONTRIX_MIDI_CORPUS;

struct CorpusEntry {
  std::string file;
  std::string format;
  std::string parsers;  // "ok,ok,fail,..." in the manifest's parser order; mido first
};

std::vector<CorpusEntry> corpusManifest() {
  std::vector<CorpusEntry> entries;
  std::ifstream in(kCorpus + "/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, '\t')) cells.push_back(cell);
    if (cells.size() >= 7) entries.push_back({cells[0], cells[1], cells[6]});
  }
  return entries;
}

std::string midoNotes(const std::string& path) {
  int status = 0;
  std::string out = runCommand(pythonWithMido() + " " + SONTRIX_SOURCE_DIR "/tests/files/mido_notes.py '" + path +
                                   "' 2>/dev/null",
                               &status);
  return status == 0 ? out : "mido failed";
}

// Two songs as songText() prints them are the same notes in the same order,
// their times within one tick (the other reader rounds its own way).
::testing::AssertionResult sameNotes(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string el, al;
  for (int line = 1;; ++line) {
    bool moreE = static_cast<bool>(std::getline(e, el));
    bool moreA = static_cast<bool>(std::getline(a, al));
    if (!moreE && !moreA) return ::testing::AssertionSuccess();
    if (moreE != moreA) {
      return ::testing::AssertionFailure() << "line " << line << ": expected \"" << (moreE ? el : "") << "\", got \""
                                           << (moreA ? al : "") << "\"";
    }
    long te = 0, ta = 0;
    char ne[16] = "", na[16] = "";
    int ce = 0, ca = 0;
    bool parsed = std::sscanf(el.c_str(), "%ld %15s %d", &te, ne, &ce) == 3 &&
                  std::sscanf(al.c_str(), "%ld %15s %d", &ta, na, &ca) == 3;
    if (!parsed || std::strcmp(ne, na) != 0 || ce != ca || te - ta > 1 || ta - te > 1) {
      return ::testing::AssertionFailure() << "line " << line << ": expected \"" << el << "\", got \"" << al << "\"";
    }
  }
}

TEST(Corpus, EveryFileEndsWithAResultCode) {
  std::vector<CorpusEntry> entries = corpusManifest();
  ASSERT_GT(entries.size(), 60u) << "the corpus is missing at " << kCorpus;
  for (const CorpusEntry& e : entries) {
    for (int capacity : {30, 20000}) {
      freshStore(capacity);
      int result = readMidiFile((kCorpus + "/" + e.file).c_str());
      EXPECT_TRUE(result >= kFileLoaded && result <= kFileStoreFull) << e.file << ": " << result;
      EXPECT_EQ(songEvent(state.dataCount - 1).note, kEndMarker) << e.file;
      if (e.format != "0" && e.format != "1") {
        EXPECT_NE(result, kFileLoaded) << e.file << " is not format 0 or 1";
      }
    }
  }
}

TEST(Corpus, FormatZeroAndOneFilesLoadWithTheNotesMidoSees) {
  if (pythonWithMido().empty()) GTEST_SKIP() << "python3-mido is not installed";
  int compared = 0;
  for (const CorpusEntry& e : corpusManifest()) {
    if ((e.format != "0" && e.format != "1") || e.parsers.rfind("ok", 0) != 0) continue;
    std::string path = kCorpus + "/" + e.file;
    std::string seen = midoNotes(path);
    ASSERT_NE(seen, "mido failed") << e.file;
    freshStore(kMaxCapacity);
    ASSERT_EQ(readMidiFile(path.c_str()), kFileLoaded) << e.file;
    EXPECT_TRUE(sameNotes(seen, songText())) << e.file;
    ++compared;
  }
  EXPECT_GE(compared, 50);
}

// A file made by csvmidi from a text listing: two tracks on two channels, a
// Note Off, running status (csvmidi writes it), a tempo of 500000.
TEST(OtherPrograms, CsvmidiFileLoadsWithItsEvents) {
  if (!haveTool("csvmidi")) GTEST_SKIP() << "midicsv is not installed";
  std::string mid = scratch("csvmidi.mid");
  int status = 0;
  runCommand("csvmidi '" + testData("midi_csvmidi_source.csv") + "' '" + mid + "'", &status);
  ASSERT_EQ(status, 0);
  freshStore();
  ASSERT_EQ(readMidiFile(mid.c_str()), kFileLoaded);
  // Division 96, tempo 500000: Q = 0.5 * 146 / 96.
  // File ticks 48, 96, 100 and 150 land at 36, 73, 76 and 114.
  EXPECT_EQ(songText(),
            "0 60 1\n"
            "0 48 3\n"
            "36 -60 1\n"
            "36 64 1\n"
            "73 -48 3\n"
            "76 -64 1\n"
            "76 12 3\n"
            "114 -12 3\n");
  EXPECT_EQ(state.channel.patch[0], 20);
  EXPECT_EQ(state.channel.volume[2], 90);
  EXPECT_EQ(state.channel.patch[9], 129);  // untouched
  std::remove(mid.c_str());
}

// A tune in two voices written by abc2midi (format 1, a conductor track and a
// track per voice): every note comes back in the order mido reads them, the
// second voice on channel 3, and the first voice's instrument is taken.
TEST(OtherPrograms, Abc2midiFileLoadsWithTheNotesMidoSees) {
  if (!haveTool("abc2midi")) GTEST_SKIP() << "abcmidi is not installed";
  if (pythonWithMido().empty()) GTEST_SKIP() << "python3-mido is not installed";
  std::string mid = scratch("abc2midi.mid");
  int status = 0;
  runCommand("abc2midi '" + testData("midi_abc2midi_tune.abc") + "' -o '" + mid + "' >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0);
  freshStore();
  ASSERT_EQ(readMidiFile(mid.c_str()), kFileLoaded);
  std::string expected = midoNotes(mid);
  EXPECT_EQ(songText(), expected);
  EXPECT_GE(std::count(expected.begin(), expected.end(), '\n'), 40);
  EXPECT_NE(expected.find(" 3\n"), std::string::npos);
  EXPECT_EQ(state.channel.patch[0], 41);
  std::remove(mid.c_str());
}

}  // namespace
