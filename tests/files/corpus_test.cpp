// The reader against files of other origin: the public corpus of tricky MIDI
// files, and files made by Debian tools from small text sources.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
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

TEST(Corpus, EveryFileEndsWithAResultCode) {
  std::vector<CorpusEntry> entries = corpusManifest();
  ASSERT_GT(entries.size(), 60u) << "the corpus is missing at " << kCorpus;
  for (const CorpusEntry& e : entries) {
    for (int capacity : {30, 20000}) {
      freshStore(capacity);
      int result = readMidiFile((kCorpus + "/" + e.file).c_str());
      EXPECT_TRUE(result >= kFileLoaded && result <= kFileStoreFull) << e.file << ": " << result;
      EXPECT_EQ(store.notes[state.dataCount - 1], kEndMarker) << e.file;
      if (e.format != "1") {
        EXPECT_NE(result, kFileLoaded) << e.file << " is not format 1";
      }
    }
  }
}

TEST(Corpus, FormatOneFilesLoadWithTheNotesMidoSees) {
  if (pythonWithMido().empty()) GTEST_SKIP() << "python3-mido is not installed";
  int compared = 0;
  for (const CorpusEntry& e : corpusManifest()) {
    if (e.format != "1" || e.parsers.rfind("ok", 0) != 0) continue;
    std::string path = kCorpus + "/" + e.file;
    std::string seen = midoNotes(path);
    freshStore(20000);
    int result = readMidiFile(path.c_str());
    if (seen.rfind("conductor events\n", 0) == 0) {
      // Notes or controllers in the first track: this reader refuses the file.
      EXPECT_EQ(result, kFileNotLoadable) << e.file;
      EXPECT_EQ(state.dataCount, 1) << e.file;
      continue;
    }
    ASSERT_EQ(result, kFileLoaded) << e.file;
    EXPECT_EQ("conductor meta-only\n" + songText(), seen) << e.file;
    ++compared;
  }
  EXPECT_GE(compared, 1);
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
  EXPECT_EQ("conductor meta-only\n" + songText(), expected);
  EXPECT_GE(std::count(expected.begin(), expected.end(), '\n'), 40);
  EXPECT_NE(expected.find(" 3\n"), std::string::npos);
  EXPECT_EQ(state.channel.patch[0], 41);
  std::remove(mid.c_str());
}

}  // namespace
