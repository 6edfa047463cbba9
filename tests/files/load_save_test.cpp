// The load and save commands and the file name field, on the simulated
// machine: prompts, file messages, MIDI bytes, the status lamp, undoCount.
#include <gtest/gtest.h>

#include <cstring>

#include "files/load_save.h"
#include "files/midi_file.h"
#include "files_test_support.h"
#include "platform/platform.h"
#include "sequencer/undo_history.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"
#include "ui/ui_test_support.h"

using namespace files_test;

namespace {

// Runs the save and load commands and the file name field against simulated keys and time, then
// reads back the MIDI bytes sent, the pixels drawn and the shared state. Each run starts with
// freshPanel, which sets a known song, undo history and file name; a test then changes what it
// needs, queues its keys with tick times and calls the command. A command that waits for a key is
// either given one or cut off by runUntil, so what stands on the screen during the wait can be
// read.
constexpr uint8_t kEsc = 1;
// One message of three bytes for each of the sixteen channels, B0 to BF. It is compared as exact
// text and has no blank at its end, so whatever a test appends must begin with one.
const std::string kNotesOff =
    "B0 7B 00 B1 7B 00 B2 7B 00 B3 7B 00 B4 7B 00 B5 7B 00 B6 7B 00 B7 7B 00 "
    "B8 7B 00 B9 7B 00 BA 7B 00 BB 7B 00 BC 7B 00 BD 7B 00 BE 7B 00 BF 7B 00";

// Resets store, screen, font and file name. Call it before setting a capacity, a file name or a
// file of the test's own, since it would undo them.
void freshPanel() {
  freshStore();
  displaySetVideoMode(kVideoModeGraphics);
  ui_test::loadDistinctFont();
  // Something to undo: a step of three events.
  setSong({{5, 50, 1}, {6, 50 | 0x80, 1}});
  // Recorded before the second setSong, so history and song differ: an undoCount of 3 shows the
  // history untouched, and songText shows the same for the song.
  recordUndoStep();
  setSong({{10, 60, 1}, {20, 60 | 0x80, 1}});
  std::strcpy(state.fileName, scratch("panel.mid").c_str());
  // A file left by an earlier run would break the tests that expect none, so a test that loads
  // from this name writes the file after this call.
  std::remove(state.fileName);
}

int lampColour() { return sim::pixel(55, 380); }

// The file message code whose text stands on the message line, or -1.
int messageShown() {
  struct Text {
    int code;
    int x;
    int fourthGlyph;  // the glyph of the fourth character
  };
  const Text texts[] = {{0, 251, 'f' - 'a'}, {2, 260, 'n' - 'a'}, {3, 233, 'e' - 'a'},
                        {4, 197, 'm' - 'a'}, {5, 215, 'f' - 'a'}, {6, 179, 'b' - 'a'}};
  for (const Text& t : texts) {
    // Codes 0 and 5 share the letter f, so the position matters as well. The cell left of the
    // start must be empty, because a wider message on the same line would also cover this place.
    if (ui_test::glyphDrawnAt(t.x + 3 * kCharWidth, 23, kBlue) == t.fourthGlyph &&
        ui_test::glyphDrawnAt(t.x - kCharWidth, 23, kBlue) == -1)
      return t.code;
  }
  return -1;
}

// Runs a command until the machine stops at `tick`; true when it stopped
// there (a message or prompt still waiting).
template <typename Command>
bool runUntil(uint32_t tick, Command command) {
  // The stop is thrown out of the command wherever it waits and leaves its work half done, so a
  // test calls freshPanel before it runs another command.
  sim::stopAt(tick);
  try {
    command();
  } catch (const sim::Stopped&) {
    return true;
  }
  return false;
}

void answer(uint32_t tick, char c) { sim::typeChar(tick, c); }
// Callers press at tick 50, after the answer at 5, so the key meets the message and not the
// question.
void pressEsc(uint32_t tick) {
  sim::keyDown(tick, kEsc);
  sim::keyUp(tick + 2, kEsc);
}

// The prompts stand centred on the message line: "really save file? (y-n)"
// and "really load file? (y-n)" from x = 242.
TEST(FileCommands, AskBeforeSavingAndLoading) {
  struct Case {
    bool save;
    char eighth;
  };
  for (const Case& c : {Case{true, 's'}, Case{false, 'l'}}) {
    freshPanel();
    // No answer is queued, so the command still waits at its question on tick 20. The cast gives
    // both branches type void, as loadCommand returns a value.
    ASSERT_TRUE(runUntil(20, [&] { c.save ? saveCommand() : static_cast<void>(loadCommand()); }));
    EXPECT_EQ(ui_test::glyphDrawnAt(242, 23, kBlue), 'r' - 'a');
    EXPECT_EQ(ui_test::glyphDrawnAt(242 + 7 * kCharWidth, 23, kBlue), c.eighth - 'a');
    EXPECT_EQ(ui_test::glyphDrawnAt(242 + 12 * kCharWidth, 23, kBlue), 'f' - 'a');
    EXPECT_EQ(sim::midiHex(), kNotesOff) << "all notes off before the question";
  }
}

TEST(SaveCommand, EmptySongOrRecordingDoesNothing) {
  // A count of 1 is a song with nothing but its end marker; 0 means a recording is running.
  for (int16_t count : {1, 0}) {
    freshPanel();
    state.dataCount = count;
    // Were the question asked, this would answer it and a file would appear, which the checks
    // below would catch.
    answer(1, 'y');
    saveCommand();
    EXPECT_EQ(sim::midiHex(), "") << count;
    EXPECT_TRUE(readFileBytes(state.fileName).empty()) << count;
    EXPECT_EQ(ui_test::countNonZero(80, 4, 600, 30), 0) << "no prompt";
  }
}

TEST(SaveCommand, NoSendsTheNotesOffAndChangesNothing) {
  freshPanel();
  answer(5, 'n');
  saveCommand();
  EXPECT_EQ(sim::midiHex(), kNotesOff);
  EXPECT_TRUE(readFileBytes(state.fileName).empty());
  EXPECT_EQ(state.undoCount, 3);
}

TEST(SaveCommand, YesWritesTheFileAndLeavesTheSongAlone) {
  freshPanel();
  answer(5, 'y');
  saveCommand();
  EXPECT_EQ(sim::midiHex(), kNotesOff);
  Bytes file = readFileBytes(state.fileName);
  ASSERT_GT(file.size(), 88u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "MThd");
  EXPECT_EQ(songText(), "10 60 1\n20 -60 1\n");
  EXPECT_EQ(state.undoCount, 3);
  EXPECT_EQ(lampColour(), kStatusReady);
  std::remove(state.fileName);
}

TEST(SaveCommand, FileThatCannotBeCreatedShowsMessageSix) {
  freshPanel();
  // Creating a file does not create its folder, so the save fails as long as no folder of this
  // name exists in the working directory.
  std::strcpy(state.fileName, "no_such_folder/song.mid");
  answer(5, 'y');
  ASSERT_TRUE(runUntil(100, [] { saveCommand(); }));
  EXPECT_EQ(messageShown(), 6);
  EXPECT_EQ(lampColour(), kStatusBusy);

  // The second run adds Esc, so the command returns by itself and the screen and lamp can be
  // checked after the message has gone.
  freshPanel();
  std::strcpy(state.fileName, "no_such_folder/song.mid");
  answer(5, 'y');
  pressEsc(50);
  saveCommand();
  EXPECT_EQ(messageShown(), -1);  // taken away again
  EXPECT_EQ(lampColour(), kStatusReady);
}

TEST(LoadCommand, RecordingDoesNothingAndNoChangesNothing) {
  freshPanel();
  state.dataCount = 0;
  EXPECT_EQ(loadCommand(), 0);
  EXPECT_EQ(sim::midiHex(), "");

  freshPanel();
  answer(5, 'n');
  EXPECT_EQ(loadCommand(), 0);
  EXPECT_EQ(sim::midiHex(), kNotesOff);
  EXPECT_EQ(state.undoCount, 3);
  EXPECT_EQ(songText(), "10 60 1\n20 -60 1\n");
}

TEST(LoadCommand, LoadSendsTheSettingsInFourPassesAndClearsUndo) {
  freshPanel();
  state.masterVolume = 50;  // the volume goes out unscaled here
  // Moved off 0 so that the reset by the load shows.
  state.dataIndex = 1;
  // Program 5, volume 0x64, modulation 0x11 and sustain 0x7F on channel 1, then program 2 on
  // channel 10. Note 0x30 (48) starts at 0 and, by running status with velocity 0, ends 0x10 (16)
  // ticks later.
  Bytes body = {0x00, 0xC0, 0x05, 0x00, 0xB0, 0x07, 0x64, 0x00, 0xB0, 0x01, 0x11, 0x00, 0xB0, 0x40, 0x7F,
                0x00, 0xC9, 0x02, 0x00, 0x90, 0x30, 0x40, 0x10, 0x30, 0x00};
  ASSERT_TRUE(writeFileBytes(state.fileName, smf({body})));
  answer(5, 'y');
  EXPECT_EQ(loadCommand(), 1);
  std::string mod, vol, sus, prog;
  char cell[16];
  // Each string gathers one setting for all sixteen channels, and joining them fixes the order of
  // the passes: sending channel by channel would fail. Programs go out as in the file, though the
  // store numbers them from 1, or from 129 on channel 10: 2 is kept as 131 and sent as 2.
  for (int k = 0; k < 16; ++k) {
    std::snprintf(cell, sizeof cell, " B%X 01 %02X", k, k == 0 ? 0x11 : 0);
    mod += cell;
    std::snprintf(cell, sizeof cell, " B%X 07 %02X", k, k == 0 ? 0x64 : 100);
    vol += cell;
    std::snprintf(cell, sizeof cell, " B%X 40 %02X", k, k == 0 ? 0x7F : 0);
    sus += cell;
    std::snprintf(cell, sizeof cell, " C%X %02X", k, k == 0 ? 5 : k == 9 ? 2 : 0);
    prog += cell;
  }
  EXPECT_EQ(sim::midiHex(), kNotesOff + mod + vol + sus + prog);
  EXPECT_EQ(songText(), "0 48 1\n16 -48 1\n");
  EXPECT_EQ(state.dataIndex, 0);
  EXPECT_EQ(state.undoCount, 0);
  EXPECT_EQ(lampColour(), kStatusReady);
  std::remove(state.fileName);
}

TEST(LoadCommand, FailedLoadShowsItsMessageKeepsUndoAndSendsNothingMore) {
  struct Case {
    const char* fixture;  // nullptr: no file
    int code;
  };
  const Case cases[] = {{nullptr, 0},
                        {"midi_not_midi.mid", 2},
                        {"midi_truncated.mid", 3},
                        {"midi_format2.mid", 4}};
  for (const Case& c : cases) {
    freshPanel();
    // Set after freshPanel, which puts its own name here. With no fixture that name stays, and its
    // file has just been removed.
    if (c.fixture) std::strcpy(state.fileName, testData(c.fixture).c_str());
    answer(5, 'y');
    ASSERT_TRUE(runUntil(100, [] { loadCommand(); })) << c.code;
    EXPECT_EQ(messageShown(), c.code);
    EXPECT_EQ(lampColour(), kStatusBusy);

    freshPanel();
    if (c.fixture) std::strcpy(state.fileName, testData(c.fixture).c_str());
    answer(5, 'y');
    pressEsc(50);
    // 1 means that the question was answered with yes, not that a song was loaded; a recording or
    // a no gives 0.
    EXPECT_EQ(loadCommand(), 1);
    EXPECT_EQ(sim::midiHex(), kNotesOff) << c.code;
    EXPECT_EQ(songText(), "10 60 1\n20 -60 1\n") << c.code;
    EXPECT_EQ(state.undoCount, 3) << c.code << ": the song did not change, its history stays";
    EXPECT_EQ(lampColour(), kStatusReady);
  }
}

TEST(LoadCommand, StoreFullShowsItsMessageThenLoadsThePart) {
  freshPanel();
  state.capacity = 40;  // the arrays are larger; ten events fit
  Bytes body;
  for (int i = 0; i < 20; ++i) append(body, {0x01, 0x91, 0x40, 0x40});
  ASSERT_TRUE(writeFileBytes(state.fileName, smf({body})));
  answer(5, 'y');
  ASSERT_TRUE(runUntil(100, [] { loadCommand(); }));
  EXPECT_EQ(messageShown(), 5);

  freshPanel();
  state.capacity = 40;
  // Written again because freshPanel has removed the first copy.
  ASSERT_TRUE(writeFileBytes(state.fileName, smf({body})));
  answer(5, 'y');
  pressEsc(50);
  EXPECT_EQ(loadCommand(), 1);
  // 40 - 28 = 12: eleven of the twenty notes and the end marker. The eleventh note is the one that
  // fills the store, and it is kept.
  EXPECT_EQ(state.dataCount, 12);
  // A controller message adds nine characters, as in " B0 01 00", and a program change six, as in
  // " C0 00": 143 + 432 + 96 = 671.
  EXPECT_EQ(sim::midiHex().size(), kNotesOff.size() + 3 * (16 * 9) + 16 * 6);
  std::remove(state.fileName);
}

TEST(FileNameField, TypedNamesWithTheirCharacterRules) {
  struct Case {
    const char* typed;
    const char* name;
  };
  // ".mid" is added when the name holds no dot, so "song." and "a.b" stay as typed. Backspace
  // takes the last character away: a, backspace, b.mid leaves "b.mid".
  const Case cases[] = {
      {"song\r", "song.mid"},
      {"\r", ".mid"},
      {"song.\r", "song."},
      {"a.b\r", "a.b"},
      {"Ab\\c, d\r", "b/cd.mid"},  // capitals, comma and blank ignored; backslash is a slash
      {"a\bb.mid\r", "b.mid"},
  };
  for (const Case& c : cases) {
    freshPanel();
    sim::typeText(1, c.typed);
    editFileName();
    EXPECT_STREQ(state.fileName, c.name) << c.typed;
    // Shown at (10,65) in colour 1 on a cleared field.
    EXPECT_EQ(ui_test::glyphDrawnAt(10, 65, kBlue), glyphForChar(static_cast<unsigned char>(c.name[0]))) << c.typed;
    EXPECT_EQ(ui_test::countColour(10, 65, 410, 72, kWhite), 0) << c.typed;
  }
}

TEST(FileNameField, FortyCharactersEndTheEntry) {
  freshPanel();
  // The alphabet and a to n make 26 + 14 = 40 characters. The entry ends there without a return,
  // xyz is not taken, and the extension comes on top, for 44 in all.
  sim::typeText(1, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnxyz");
  editFileName();
  EXPECT_STREQ(state.fileName, "abcdefghijklmnopqrstuvwxyzabcdefghijklmn.mid");
}

TEST(FileNameField, RefusedWhileRecording) {
  freshPanel();
  state.dataCount = 0;
  std::strcpy(state.fileName, "kept.mid");
  // Had the field opened, the name would have become "other.mid".
  sim::typeText(1, "other\r");
  editFileName();
  EXPECT_STREQ(state.fileName, "kept.mid");
}

}  // namespace
