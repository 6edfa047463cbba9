/*
 * Runs the whole program on the simulated machine with chosen arguments and checks what start-up
 * and shutdown leave behind: return code, program state, console text, MIDI log, timer divisor and
 * the pixels of the message line. The program state and the machine are shared, so a run goes in a
 * fixed order: fresh machine, scripted input and stop tick, the run, then the checks before the
 * next run. A run returns -1 when the stop tick cut it off, and the program's own code when it
 * ended by itself. The load tests take a run without arguments as their baseline, and messages
 * that expire are looked at by repeating the run with another stop tick.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "core/program_state.h"
#include "control/startup.h"
#include "platform/sim/sim.h"
#include "sequencer/event_store.h"
#include "support/sim_program.h"
#include "support/fresh_machine.h"
#include "support/song_fixture.h"

using testing_support::runProgramUntilStopped;
using testing_support::scriptExitGesture;

namespace {

// The box is spelled out as single bytes, since stdout is compared byte for byte. The text between
// the two side bars is 50 characters long, blanks included, and has to stay as long as the 50
// bytes of the top and bottom edges.
std::string farewellBox() {
  std::string box = "\n\xC9" + std::string(50, '\xCD') + "\xBB\n\xBA";
  box += " Hope you had fun with SONTRIX - see you later... ";
  box += "\xBA\n\xC8" + std::string(50, '\xCD') + "\xBC\n\n";
  return box;
}

struct CommandLineCase {
  std::vector<std::string> args;
  int capacity;
  const char* fileName;
  int dataPort;
};

// googletest finds this by argument-dependent lookup and prints it for a failing case in place of
// raw bytes. The quotes make leading blanks visible, as in ' -x'.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << "args:";
  for (const std::string& a : c.args) *os << " '" << a << "'";
}

// The instantiation below names this suite Arguments/CommandLine, so the plain TEST(CommandLine,
// ...) cases further down form a separate suite and may share the name.
class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, SetsCapacityFileAndPort) {
  const CommandLineCase& c = GetParam();
  testing_support::freshMachine();
  sim::stopAt(20);
  EXPECT_EQ(runProgramUntilStopped(c.args), -1);
  EXPECT_EQ(state.capacity, c.capacity);
  EXPECT_STREQ(state.fileName, c.fileName);
  EXPECT_EQ(state.midiDataPort, c.dataPort);
  EXPECT_EQ(state.midiStatusPort, c.dataPort + 1);
}

// A leading number is the capacity: blanks and a plus sign before it and letters after it are
// ignored, so "  +5000xyz" gives 5000, while 1 and 7 are raised to 30 and 0 selects the default
// 20000. A name without a dot gets ".mid" ("a" becomes "a.mid", "a.b" stays). When the name comes
// first the port moves up to second place, and a port of 0 means 816.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(CommandLineCase{{}, 20000, "stsontx.mid", 816},
                      CommandLineCase{{"0"}, 20000, "stsontx.mid", 816},
                      // A first argument that is not a number names the song.
                      CommandLineCase{{"notanumber"}, 20000, "notanumber.mid", 816},
                      CommandLineCase{{"song.mid"}, 20000, "song.mid", 816},
                      CommandLineCase{{"my.song", "768", "extra"}, 20000, "my.song", 768},
                      CommandLineCase{{" -x"}, 20000, " -x.mid", 816},
                      CommandLineCase{{"", "song"}, 20000, "song.mid", 816},
                      CommandLineCase{{" +7", "a.b"}, 30, "a.b", 816},
                      CommandLineCase{{"  +5000xyz", "song"}, 5000, "song.mid", 816},
                      CommandLineCase{{"100", "song.txt", "0"}, 100, "song.txt", 816},
                      CommandLineCase{{"100", "my.song", "768"}, 100, "my.song", 768},
                      CommandLineCase{{"1", "a"}, 30, "a.mid", 816},
                      CommandLineCase{{"32767", "x", "1000", "extra"}, 32767, "x.mid", 1000}));

TEST(CommandLine, ParsesDecimalLikeTheOriginal) {
  EXPECT_EQ(parseDecimalArgument("  -12ab"), -12);
  EXPECT_EQ(parseDecimalArgument("abc"), 0);
  EXPECT_EQ(parseDecimalArgument("+"), 0);
  // Twenty nines do not fit even a 64-bit long; the result stops at one billion instead of
  // wrapping to some small or negative number that could pass as a capacity.
  EXPECT_EQ(parseDecimalArgument("99999999999999999999"), 1000000000L);
}

TEST(CommandLine, HelpRequestWritesOnlyTheSyntax) {
  for (const char* arg : {"?", "/?", "-?", "a?"}) {
    testing_support::freshMachine();
    EXPECT_EQ(runProgramUntilStopped({arg}), 0) << arg;
    EXPECT_EQ(sim::stdoutText(), "\n\nSYNTAX: SONTRIX [buffer in notes (on/off)] [filename] [midiport]\n\n");
    EXPECT_TRUE(sim::midiLog().empty());
    EXPECT_EQ(sim::timerDivisor(), 65536u);
  }
  // The question mark counts alone or behind one character, even a letter as in "a?"; behind two
  // it is part of an ordinary name.
  EXPECT_FALSE(isHelpRequest("ab?"));
}

TEST(CommandLine, CapacityThatCannotBeHadEndsWithTheMemoryError) {
  // 32768 is the first value above 32767, which the table above still accepts. No stop tick is
  // set, because the program must end by itself with code 1.
  for (const char* arg : {"-5", "32768", "70000"}) {
    testing_support::freshMachine();
    EXPECT_EQ(runProgramUntilStopped({arg}), 1) << arg;
    EXPECT_EQ(sim::stdoutText(), "\n\nERROR: Not enough free memory\n\n");
    EXPECT_EQ(sim::timerDivisor(), 65536u) << "the timer is not touched";
    EXPECT_FALSE(sim::midiLog().empty()) << "the MIDI interface was initialised first";
  }
}

TEST(CommandLine, FileNameTooLongIsRefusedBeforeAnythingHappens) {
  testing_support::freshMachine();
  std::string longName(96, 'n');  // 96 + ".mid" = 100 characters: one too many
  EXPECT_EQ(runProgramUntilStopped({"100", longName}), 2);
  EXPECT_NE(sim::stderrText().find("file name too long"), std::string::npos);
  EXPECT_TRUE(sim::midiLog().empty());
  testing_support::freshMachine();
  sim::stopAt(20);
  // 95 + 4 for ".mid" = 99 characters, the longest name accepted; with its terminating zero it
  // takes 100 bytes.
  std::string fits(95, 'n');
  EXPECT_EQ(runProgramUntilStopped({"100", fits}), -1);
  EXPECT_EQ(std::strlen(state.fileName), 99u);
}

TEST(CommandLine, ACapacityRaisedTo30IsSaid) {
  struct Case {
    std::vector<std::string> args;
    // Whether stderr must mention the raise. It is false for "0" as well, since 0 selects the
    // default capacity and is not a small one being raised.
    bool said;
  } cases[] = {{{"1", "a"}, true}, {{" +7"}, true}, {{"29"}, true}, {{"30"}, false},
               {{"100"}, false},   {{"0"}, false},  {{}, false},     {{"song.mid"}, false}};
  for (const Case& c : cases) {
    // Text left over from the first three cases, which do report the raise, would make the fourth,
    // "30", fail.
    testing_support::freshMachine();
    sim::stopAt(20);
    runProgramUntilStopped(c.args);
    EXPECT_EQ(sim::stderrText().find("raised to 30") != std::string::npos, c.said)
        << (c.args.empty() ? "(none)" : c.args[0]) << ": " << sim::stderrText();
  }
}

TEST(CommandLine, SongArgumentIsTheSecondOrAFirstThatIsNoNumber) {
  struct Case {
    std::vector<const char*> args;
    const char* song;
  } cases[] = {
      {{}, nullptr},          {{"100"}, nullptr},     {{"100", "a"}, "a"},     {{"a"}, "a"},
      {{"a", "100"}, "a"},    {{"+1x", "b"}, "b"},    {{"", "b"}, "b"},        {{"x1", "b"}, "x1"},
  };
  for (const Case& c : cases) {
    // The array starts with the first argument proper, with no program name in front.
    const char* song = songFileArgument(static_cast<int>(c.args.size()), c.args.data());
    // EXPECT_STREQ accepts null pointers: null equals only null, so the cases without a song are
    // checked by the same line.
    EXPECT_STREQ(song, c.song) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

// A song named on the command line is loaded at start-up as F9 loads it,
// without the question; one that is not there leaves the start-up as without
// a name.
class StartupLoad : public ::testing::Test {
 protected:
  static constexpr uint32_t kLookAt = 200;
  // The state and the screen stay as the run left them, so callers read them, and messageInk(),
  // before the next call wipes them.
  std::vector<std::string> runAndLog(const std::vector<std::string>& args) {
    testing_support::freshMachine();
    sim::stopAt(kLookAt);
    EXPECT_EQ(runProgramUntilStopped(args), -1);
    return sim::midiMessages();
  }
  // Ink on the message line, where a file message stands.
  int messageInk() {
    // Counts pixels that differ from the one just left of the area, so it works for text of any
    // colour. Whatever else is drawn there counts too, which is why callers compare with a plain
    // run and do not expect zero.
    int ink = 0;
    for (int y = 20; y < 32; ++y)
      for (int x = 180; x < 500; ++x) ink += sim::pixel(x, y) != sim::pixel(179, 20);
    return ink;
  }
  const std::string loads = std::string(SONTRIX_TEST_DATA) + "/midi_loads.mid";
  const std::string notMidi = std::string(SONTRIX_TEST_DATA) + "/midi_not_midi.mid";
};

TEST_F(StartupLoad, ASongNamedFirstIsLoaded) {
  std::vector<std::string> plain = runAndLog({});
  int plainInk = messageInk();
  for (const std::vector<std::string>& args : {std::vector<std::string>{loads},
                                               std::vector<std::string>{loads, "816"}}) {
    std::vector<std::string> log = runAndLog(args);
    // An empty song already has a dataCount of 1 for its end marker, so only more than 1 shows
    // that events were loaded.
    EXPECT_GT(state.dataCount, 1) << args.size();
    EXPECT_EQ(state.dataIndex, 0);
    EXPECT_EQ(state.undoCount, 0);
    EXPECT_STREQ(state.fileName, loads.c_str());
    EXPECT_EQ(messageInk(), plainInk) << "a good load shows no message";
    // Up to the ready state the start-up is the same; the load then sends
    // notes off on all channels, as F9 does before its question.
    ASSERT_GT(log.size(), plain.size());
    // 1 + 32 + 112 + 16 = 161 messages must match the plain run, so log[161] is the first one of
    // the load. If the start-up sends more or fewer messages, this sum has to follow.
    size_t startup = 1 + 32 + 16 * 7 + 16;
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + startup),
              std::vector<std::string>(plain.begin(), plain.begin() + startup));
    for (int k = 0; k < 16; ++k) {
      char off[16];
      // One hex digit holds the channel index 0 to 15, giving "B0 7B 00" up to "BF 7B 00", the
      // same form as the log's strings.
      std::snprintf(off, sizeof off, "B%X 7B 00", k);
      EXPECT_EQ(log[startup + k], off);
    }
  }
}

// The older form names the song for F9 and F4 and loads nothing.
TEST_F(StartupLoad, TheOlderFormOnlyNamesTheSong) {
  std::vector<std::string> plain = runAndLog({});
  for (const std::vector<std::string>& args : {std::vector<std::string>{"200", loads, "816"},
                                               std::vector<std::string>{"20000", loads}}) {
    // Comparing the whole log shows that nothing was loaded: a load would add its sixteen
    // all-notes-off messages.
    EXPECT_EQ(runAndLog(args), plain) << args[0];
    EXPECT_EQ(state.dataCount, 1);
    EXPECT_STREQ(state.fileName, loads.c_str());
  }
}

// Only a regular file is there to be loaded: a FIFO, which nobody writes,
// must not hold the start.
TEST_F(StartupLoad, MissingSongStartsAsWithoutAName) {
  // A writable array, because mkdtemp replaces the six X in place.
  char folder[] = "startup_test_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/fifo.mid";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  std::vector<std::string> plain = runAndLog({});
  for (const std::string& name : {std::string("no-such-song.mid"), fifo}) {
    // If the program opened the FIFO for reading it would block until a writer came, and the test
    // would hang here instead of failing.
    EXPECT_EQ(runAndLog({name}), plain) << name;
    EXPECT_EQ(state.dataCount, 1) << name;
    EXPECT_STREQ(state.fileName, name.c_str());
  }
  // The FIFO goes first, since rmdir removes only an empty directory.
  std::remove(fifo.c_str());
  rmdir(folder);
}

TEST_F(StartupLoad, SongThatCannotBeLoadedShowsItsMessage) {
  runAndLog({});
  int plainInk = messageInk();
  runAndLog({notMidi});
  EXPECT_EQ(state.dataCount, 1);
  // The margin of 50 pixels asks for a line of text, not a stray difference.
  EXPECT_GT(messageInk(), plainInk + 50) << "\"-- no midi file --\" on the message line";
}

// The message of a song that cannot be loaded stands for its ten seconds
// while the keys play at once.
TEST_F(StartupLoad, ASongThatCannotBeLoadedDoesNotHoldTheKeyboard) {
  const std::string divisionZero = std::string(SONTRIX_TEST_DATA) + "/midi_division_zero.mid";
  for (const std::string& song : {divisionZero, notMidi}) {
    testing_support::freshMachine();
    // The key comes at tick 200, far inside the message's ten seconds, and its note must carry
    // that very tick, so even a short delay fails.
    sim::tapKey(kLookAt, 0x10);  // Q
    sim::stopAt(kLookAt + 100);
    EXPECT_EQ(runProgramUntilStopped({song}), -1);
    EXPECT_EQ(song_fixture::messageTicks("90 2F 7F"), (std::vector<uint32_t>{kLookAt})) << song;
    int standing = messageInk();
    testing_support::freshMachine();
    sim::stopAt(kLookAt + 100);
    runProgramUntilStopped({});
    EXPECT_GT(standing, messageInk() + 50) << song << ": the message still stands";
    testing_support::freshMachine();
    // The timer's 1193182 Hz divided by 8192 gives about 145.65 ticks a second, so ten seconds are
    // about 1457 ticks and 1500 lies just beyond them. The plain run stops at the same tick, so
    // the two screens can be compared directly.
    sim::stopAt(kLookAt + 1500);
    runProgramUntilStopped({song});
    int gone = messageInk();
    testing_support::freshMachine();
    sim::stopAt(kLookAt + 1500);
    runProgramUntilStopped({});
    EXPECT_EQ(gone, messageInk()) << song << ": gone after its ten seconds";
  }
}

TEST(Startup, LeavesAnEmptySongAndTheDefaults) {
  testing_support::freshMachine();
  sim::stopAt(50);
  runProgramUntilStopped();
  EXPECT_EQ(state.dataCount, 1);
  EXPECT_EQ(state.undoCount, 0);
  EXPECT_EQ(songEvent(0).note, 0);
  EXPECT_EQ(songEvent(0).channel, 1) << "the end marker carries channel 1";
  EXPECT_EQ(state.bpmTenths, 1197);
  EXPECT_EQ(state.octavePosition, -1);
  EXPECT_EQ(state.channel.patch[9], 129);
  EXPECT_EQ(state.channel.patch[15], 113);
  EXPECT_EQ(state.stepTicks, 18);
  // 65536 / 8192 = 8: the program's clock runs eight times as fast as the untouched timer.
  EXPECT_EQ(sim::timerDivisor(), 8192u);
}

// Counts only pixels of colour 1, so unlike messageInk() it needs no baseline run: zero means that
// no message is shown.
int messageLineInk() {
  int ink = 0;
  for (int y = 23; y <= 30; ++y)
    for (int x = 80; x <= 600; ++x) ink += sim::pixel(x, y) == 1;  // blue text
  return ink;
}

TEST(Startup, AMachineWithoutSoundSaysSoOnTheMessageLineForTenSeconds) {
  struct Case {
    const char* notice;
    bool shown;
  };
  // The case without a notice is the control: it shows that the start-up itself leaves no blue
  // text on the line.
  const Case cases[] = {{nullptr, false}, {"no sound - see sontrix --help", true}};
  for (const Case& c : cases) {
    testing_support::freshMachine();
    sim::setStartupNotice(c.notice);
    sim::stopAt(100);
    runProgramUntilStopped();
    EXPECT_EQ(messageLineInk() > 0, c.shown) << (c.notice ? c.notice : "no notice");
    // The line goes after its ten seconds and the keyboard plays.
    testing_support::freshMachine();
    sim::setStartupNotice(c.notice);
    // Tick 1500 is past the notice's ten seconds, about 1457 ticks, but only narrowly; a later
    // start of the notice has little room here.
    sim::tapKey(1500, 0x10);  // Q
    sim::stopAt(1600);
    runProgramUntilStopped();
    EXPECT_EQ(messageLineInk(), 0);
    size_t notes = 0;
    // rfind with position 0 tests for a prefix. Releases are sent as "90 .. 00" and match too, so
    // one tap may count twice and the check asks for at least one.
    for (const std::string& m : sim::midiMessages())
      if (m.rfind("90 ", 0) == 0) ++notes;
    EXPECT_GE(notes, 1u) << "the key after the message played";
  }
}

TEST(Startup, TheNoSoundNoticeDoesNotHoldTheProgram) {
  // A musician without an audio device may still play to the other outputs,
  // or load and save: the notice stands while the keys and buttons work.
  testing_support::freshMachine();
  sim::setStartupNotice("no sound - see sontrix --help");
  sim::tapKey(200, 0x10);  // Q
  sim::stopAt(300);
  runProgramUntilStopped();
  EXPECT_GT(messageLineInk(), 0) << "the notice still stands";
  EXPECT_EQ(song_fixture::messageTicks("90 2F 7F"), (std::vector<uint32_t>{200})) << "Q sounded at once";
}

TEST(Startup, TheMachinesNoticeWhileRunningStandsOnTheMessageLine) {
  // The sound server went away under the program: the machine says so, and
  // the line goes after its ten seconds as every timed message does.
  testing_support::freshMachine();
  sim::postNotice(300, "JACK server gone: no sound until it returns");
  // Stops 20 ticks before the notice is posted. The next two runs look at tick 500, while it
  // stands, and at 1800, after it has expired at about 1757.
  sim::stopAt(280);
  runProgramUntilStopped();
  EXPECT_EQ(messageLineInk(), 0) << "nothing before it came";
  testing_support::freshMachine();
  sim::postNotice(300, "JACK server gone: no sound until it returns");
  sim::tapKey(400, 0x10);  // Q
  sim::stopAt(500);
  runProgramUntilStopped();
  EXPECT_GT(messageLineInk(), 0);
  EXPECT_EQ(song_fixture::messageTicks("90 2F 7F"), (std::vector<uint32_t>{400})) << "Q sounded meanwhile";
  testing_support::freshMachine();
  sim::postNotice(300, "JACK server gone: no sound until it returns");
  sim::stopAt(300 + 1500);
  runProgramUntilStopped();
  EXPECT_EQ(messageLineInk(), 0) << "gone after ten seconds";
}

TEST(Startup, TheMachineKnowsHowTheInputsNotesSound) {
  testing_support::freshMachine();
  sim::stopAt(100);
  runProgramUntilStopped();
  EXPECT_EQ(sim::inputSoundsOnChannel(), 1);
  EXPECT_EQ(sim::inputSoundsTransposed(), 0);
  testing_support::freshMachine();
  sim::click(100, 546, 338, kMouseLeft, 2);  // the transposition field: one up
  sim::stopAt(200);
  runProgramUntilStopped();
  EXPECT_EQ(state.transposition, 1);
  EXPECT_EQ(sim::inputSoundsTransposed(), 1);
  // A question plays none of the input's presses meanwhile.
  testing_support::freshMachine();
  // The question is left unanswered, so the run stops while it is still waiting.
  sim::tapKey(100, 0x43);  // F9: "really load file? (y-n)"
  sim::stopAt(200);
  runProgramUntilStopped();
  EXPECT_GT(messageLineInk(), 0) << "the question stands";
  // Channels count from 1 here, as the first run shows, so 0 can stand for no channel at all.
  EXPECT_EQ(sim::inputSoundsOnChannel(), 0);
}

TEST(Shutdown, ExitGestureWritesTheFarewellAndGivesTheTimerBack) {
  testing_support::freshMachine();
  scriptExitGesture(100);
  // Only a backstop: had the gesture not worked, the run would end here with -1 and not 0.
  sim::stopAt(5000);
  EXPECT_EQ(runProgramUntilStopped(), 0);
  EXPECT_EQ(sim::stdoutText(), farewellBox());
  // Shutdown writes 0xFFFF itself, which differs from both the running 8192 and the untouched
  // 65536, so the check can tell a timer given back from one never taken.
  EXPECT_EQ(sim::timerDivisor(), 0xFFFFu);
  EXPECT_EQ(state.metronomeOn, 0);
  // The last 320 bytes are the resync that leaves no note sounding.
  const auto& log = sim::midiLog();
  // Must be an ASSERT: the size is unsigned, and with a shorter log the subtraction below would
  // wrap to a huge index.
  ASSERT_GE(log.size(), 320u);
  EXPECT_EQ(log[log.size() - 320].byte, 0xB0);
  EXPECT_EQ(log[log.size() - 319].byte, 0x7B);
}

TEST(Shutdown, QuitFromOutsideRunsTheShutdown) {
  testing_support::freshMachine();
  sim::requestQuit(40);
  sim::stopAt(5000);
  EXPECT_EQ(runProgramUntilStopped(), 0);
  EXPECT_EQ(sim::stdoutText(), farewellBox());
  EXPECT_EQ(sim::timerDivisor(), 0xFFFFu);
}

TEST(Shutdown, ExitNearMissesDoNothing) {
  testing_support::freshMachine();
  // Left click on "-exit-" released without the right button, then a right
  // click alone.
  sim::click(100, 20, 8, 1, 3);
  sim::click(110, 20, 8, 2, 3);
  sim::stopAt(400);
  // -1 shows that the program was still running when the machine stopped it at tick 400.
  EXPECT_EQ(runProgramUntilStopped(), -1);
  EXPECT_EQ(sim::stdoutText(), "");
}

}  // namespace
