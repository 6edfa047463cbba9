/*
 * Parses command lines written out in the tests and checks the resulting HostOptions, along with
 * the parsers for single output and input specs, the names accepted as set-up keys, and the help
 * text. A refused command line shows as a non-empty error, and unknownOption then tells an unknown
 * name from a bad or missing value. Most tests walk a table with one command line or spec a row;
 * where a row expects a refusal, the parsed values are not looked at.
 */
#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a program name at index 0, as main receives it, so the tests list only the real arguments.
// The vector is taken by value, so the insertion leaves a test's table unchanged.
HostOptions parse(std::vector<const char*> args) {
  args.insert(args.begin(), "sontrix");
  return parseHostOptions(static_cast<int>(args.size()), args.data());
}

using Strings = std::vector<std::string>;

TEST(HostOptions, OptionsMayStandAnywhere) {
  // Both spellings, "--output X" and "--output=X", are mixed with plain words. The word after an
  // option that takes a value belongs to it, so only 5000, song and 800 remain as positional, in
  // their order.
  HostOptions o = parse({"5000", "--output", "capture:log.txt", "song", "--scale", "3", "--output=synth", "800"});
  EXPECT_TRUE(o.error.empty()) << o.error;
  EXPECT_EQ(o.positional, (Strings{"5000", "song", "800"}));
  // An ASSERT, because the lines below index the vector and would read past its end if an output
  // were missing.
  ASSERT_EQ(o.outputs.size(), 2u);
  // Repeated outputs add up in the order given, unlike a repeated --scale, where the last one
  // wins.
  EXPECT_EQ(o.outputs[0].kind, OutputKind::Capture);
  EXPECT_EQ(o.outputs[0].argument, "log.txt");
  EXPECT_EQ(o.outputs[1].kind, OutputKind::Synth);
  EXPECT_EQ(o.scale, 3);
}

TEST(HostOptions, Flags) {
  HostOptions o = parse({"--list-outputs", "--version", "--help", "--soundfont", "a.sf2", "--save-config"});
  EXPECT_TRUE(o.listOutputs);
  EXPECT_TRUE(o.version);
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.saveConfig);
  EXPECT_EQ(o.soundfont, "a.sf2");
  // Empty because a.sf2 was taken as the value of --soundfont and the other arguments are flags.
  EXPECT_TRUE(o.positional.empty());
  HostOptions none = parse({});
  EXPECT_TRUE(none.outputs.empty());  // the synthesizer then
  // Zero stands for "not given"; it cannot be confused with a request, since --scale 0 is refused.
  EXPECT_EQ(none.scale, 0);
}

TEST(HostOptions, ShortAndNewNames) {
  // Short flags can be joined, so -hV sets both. A lone "-" is a plain argument and does not end
  // the options: the -V after it still counts. "--" does end them and is itself dropped, so the
  // --help behind it becomes positional.
  struct Case {
    std::vector<const char*> args;
    bool help, version, listPorts;
    Strings positional;
  } cases[] = {
      {{"-h"}, true, false, false, {}},
      {{"-V"}, false, true, false, {}},
      {{"song.mid", "-V"}, false, true, false, {"song.mid"}},
      {{"--list-ports"}, false, false, true, {}},
      {{"--list-outputs"}, false, false, true, {}},
      {{"--keyboard-test", "song.mid"}, false, false, false, {"song.mid"}},
      {{"?"}, false, false, false, {"?"}},
      {{"-hV"}, true, true, false, {}},
      {{"--", "-h"}, false, false, false, {"-h"}},
      {{"-", "-V", "--", "--help"}, false, true, false, {"-", "--help"}},
  };
  for (const Case& c : cases) {
    HostOptions o = parse(c.args);
    EXPECT_TRUE(o.error.empty()) << c.args[0];
    EXPECT_EQ(o.help, c.help) << c.args[0];
    EXPECT_EQ(o.version, c.version) << c.args[0];
    // Both list names set this one flag, so the column listPorts is compared with listOutputs.
    EXPECT_EQ(o.listOutputs, c.listPorts) << c.args[0];
    EXPECT_EQ(o.positional, c.positional) << c.args[0];
    // The expected value is derived from the first argument instead of a column, so a row that
    // tests this flag has to put it first.
    EXPECT_EQ(o.keyboardTest, std::string(c.args[0]) == "--keyboard-test") << c.args[0];
  }
}

TEST(HostOptions, ProgramArgumentsKeepTheirForm) {
  // A single dash, a question mark and blanks belong to the program.
  HostOptions o = parse({"-", "?", " 12", "my.song"});
  EXPECT_TRUE(o.error.empty()) << o.error;
  EXPECT_EQ(o.positional, (Strings{"-", "?", " 12", "my.song"}));
  // A value that begins with a dash is still the option's value.
  HostOptions value = parse({"--soundfont", "-odd.sf2", "200"});
  EXPECT_EQ(value.soundfont, "-odd.sf2");
  EXPECT_EQ(value.positional, Strings{"200"});
  // After "--" even a known option and its value are plain arguments, so no output is recorded.
  HostOptions after = parse({"--", "--output", "x"});
  EXPECT_EQ(after.positional, (Strings{"--output", "x"}));
  EXPECT_TRUE(after.outputs.empty());
}

TEST(HostOptions, DashQuestionMarkIsTheProgramsHelpRequest) {
  // The question mark is recognised alone, after a positional argument, and inside a joined group
  // such as -h?. None of these counts as an error.
  for (std::vector<const char*> args : {std::vector<const char*>{"-?"}, {"200", "-?"}, {"-h?"}}) {
    HostOptions o = parse(args);
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_TRUE(o.syntax) << args.back();
    // Only "200" may remain as positional; the -? itself must not be passed on.
    EXPECT_TRUE(o.positional.size() <= 1u);
  }
  // Two ways to write it without asking for the syntax: behind "--", where it is a plain argument,
  // and without the dash.
  EXPECT_FALSE(parse({"--", "-?"}).syntax);
  EXPECT_FALSE(parse({"?"}).syntax) << "the program itself reads a first argument ?";
}

// Every argument that begins with a dash is an option: one the parser does not
// know is refused, named with the syntax, whatever stands around it.
TEST(HostOptions, UnknownOptionsAreNamedWithTheSyntax) {
  // The second column is the name as the message must show it. In a joined group only the unknown
  // letter is named, so -hx gives -x. An unknown long name is cut before the equals sign, so
  // --sca=2 gives --sca, but a known flag given a value is named whole, as --version=2. Beginnings
  // of real names, such as --out or --audio-p, are not accepted as abbreviations.
  struct Case {
    std::vector<const char*> args;
    const char* named;
  } cases[] = {
      {{"-v"}, "-v"},
      {{"-x", "song.mid"}, "-x"},
      {{"200", "-H"}, "-H"},
      {{"-5"}, "-5"},
      {{"-hx"}, "-x"},
      {{"--fullscreen"}, "--fullscreen"},
      {{"--out", "synth"}, "--out"},
      {{"--sca=2"}, "--sca"},
      {{"--list"}, "--list"},
      {{"--audio-p"}, "--audio-p"},
      {{"--version=2"}, "--version=2"},
  };
  for (const Case& c : cases) {
    HostOptions o = parse(c.args);
    EXPECT_TRUE(o.unknownOption) << c.named;
    // The newline closes the name, so that a message naming --output could not pass for one naming
    // --out.
    EXPECT_NE(o.error.find(std::string("unknown option ") + c.named + "\n"), std::string::npos) << o.error;
    // The usage line has to come in the same error text, not only the name.
    EXPECT_NE(o.error.find("SYNTAX: SONTRIX [buffer in notes (on/off)] [filename] [midiport]"), std::string::npos);
  }
}

// Keys are the option names without their dashes, compared whole: "out", "scale " with a blank and
// "--scale" all fail. Flags such as help or list-ports take no value and are no keys either.
TEST(HostOptions, ValueOptionsAreTheSetUpKeys) {
  for (const char* name : {"output", "input", "soundfont", "audio", "audio-period", "scale"})
    EXPECT_TRUE(isValueOption(name)) << name;
  for (const char* name : {"", "help", "version", "save-config", "list-ports", "out", "scale ", "--scale"})
    EXPECT_FALSE(isValueOption(name)) << name;
}

// The kinds that need an argument, wav and capture, are refused without one, and synth is refused
// with one. Arguments stay text as written: port:0 keeps "0", and the blank in a file name
// survives.
TEST(HostOptions, Outputs) {
  struct Case {
    const char* text;
    bool ok;
    OutputKind kind;
    const char* argument;
  } cases[] = {
      {"synth", true, OutputKind::Synth, ""},
      {"wav:take.wav", true, OutputKind::Wav, "take.wav"},
      {"port:Through", true, OutputKind::Port, "Through"},
      {"port:0", true, OutputKind::Port, "0"},
      {"virtual", true, OutputKind::Virtual, ""},
      {"capture:/tmp/a b.txt", true, OutputKind::Capture, "/tmp/a b.txt"},
      {"none", true, OutputKind::Discard, ""},
      {"wav:", false, OutputKind::Synth, ""},
      {"capture", false, OutputKind::Synth, ""},
      {"synth:x", false, OutputKind::Synth, ""},
      {"alsa", false, OutputKind::Synth, ""},
      {"", false, OutputKind::Synth, ""},
  };
  for (const Case& c : cases) {
    OutputSpec spec{OutputKind::Synth, ""};
    ASSERT_EQ(parseOutputSpec(c.text, spec), c.ok) << c.text;
    // For a refused text only the result is checked, so the kind and argument in those rows are
    // placeholders.
    if (!c.ok) continue;
    EXPECT_EQ(spec.kind, c.kind) << c.text;
    EXPECT_EQ(spec.argument, c.argument) << c.text;
  }
}

TEST(HostOptions, Refusals) {
  // The numeric rows sit just outside the limits: scale runs from 1 to 16 and the audio period
  // from 16 to 8192. Trailing characters spoil a number, as in 2x and 128f. Driver names are
  // case-sensitive, so JACK is refused while jack is accepted elsewhere. A flag given a value,
  // --help=yes, counts as an unknown option and not as a bad value.
  struct Case {
    std::vector<const char*> args;
    bool unknown;  // an option the parser does not know, rather than a bad or missing value
  } cases[] = {
      {{"--output"}, false},       {{"--output", "midi"}, false}, {{"--scale", "0"}, false},
      {{"--scale", "17"}, false},  {{"--scale", "2x"}, false},    {{"--scale"}, false},
      {{"--scale="}, false},       {{"--soundfont"}, false},      {{"--soundfont="}, false},
      {{"--fullscreen"}, true},    {{"--outputs", "synth"}, true}, {{"--help=yes"}, true},
      {{"--audio"}, false},        {{"--audio", "oss"}, false},   {{"--audio=JACK"}, false},
      {{"--audio-period", "15"}, false}, {{"--audio-period", "8193"}, false}, {{"--audio-period", "128f"}, false},
      {{"--audio-period"}, false},
  };
  for (const Case& c : cases) {
    HostOptions o = parse(c.args);
    EXPECT_FALSE(o.error.empty()) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(o.unknownOption, c.unknown) << c.args[0];
  }
  // Both ends of the range are accepted, and the later of two values wins.
  HostOptions o = parse({"--scale", "16", "--scale=1"});
  EXPECT_TRUE(o.error.empty());
  EXPECT_EQ(o.scale, 1);
}

// An empty driver and a period of 0 mean that the option was not given. The two options are
// independent and may come in either order; in the last row pulseaudio replaces alsa, because the
// later value wins.
TEST(HostOptions, AudioDriverAndPeriod) {
  struct Case {
    std::vector<const char*> args;
    const char* driver;
    int period;
  };
  const Case cases[] = {
      {{}, "", 0},
      {{"--audio", "jack"}, "jack", 0},
      {{"--audio=pipewire", "--audio-period", "64"}, "pipewire", 64},
      {{"--audio-period=16", "--audio", "sdl2"}, "sdl2", 16},
      {{"--audio", "alsa", "--audio=pulseaudio", "--audio-period", "8192"}, "pulseaudio", 8192},
  };
  for (const Case& c : cases) {
    HostOptions o = parse(c.args);
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.audio, c.driver);
    EXPECT_EQ(o.audioPeriod, c.period);
  }
}

TEST(HostOptions, HelpBeginsWithTheSyntaxText) {
  std::string help = hostHelpText();
  const std::string syntax = "\n\nSYNTAX: SONTRIX [buffer in notes (on/off)] [filename] [midiport]\n\n";
  // Compared at position 0, so the help must open with this text exactly, both leading newlines
  // included.
  EXPECT_EQ(help.compare(0, syntax.size(), syntax), 0);
  // Looks for each text anywhere in the help; order and layout are left free.
  for (const char* option : {"--output", "--input", "--soundfont", "--list-ports", "--scale", "--version", "--help",
                             "--audio", "--audio-period", "No sound?", "synth", "wav:FILE", "port:NAME", "virtual",
                             "capture:FILE", "none"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(HostOptions, HelpNamesTheShortFormsAndTheSetUp) {
  std::string help = hostHelpText();
  // These strings hold the short and long form together, so the help has to list them side by
  // side.
  for (const char* option : {"-h, --help", "-V, --version", "--list-ports", "--save-config", "FILE.mid"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

// Inputs know fewer kinds than outputs: synth is refused here. The number in port:2 stays text, as
// with outputs, and a port without a name is refused.
TEST(HostOptions, Inputs) {
  struct Case {
    const char* text;
    bool ok;
    MidiInputKind kind;
    const char* argument;
  } cases[] = {
      {"virtual", true, MidiInputKind::Virtual, ""},
      {"none", true, MidiInputKind::Discard, ""},
      {"port:Keystation", true, MidiInputKind::Port, "Keystation"},
      {"port:2", true, MidiInputKind::Port, "2"},
      {"port:", false, MidiInputKind::Virtual, ""},
      {"synth", false, MidiInputKind::Virtual, ""},
      {"", false, MidiInputKind::Virtual, ""},
  };
  for (const Case& c : cases) {
    MidiInputSpec spec{MidiInputKind::Virtual, ""};
    ASSERT_EQ(parseInputSpec(c.text, spec), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(spec.kind, c.kind) << c.text;
    EXPECT_EQ(spec.argument, c.argument) << c.text;
  }
}

TEST(HostOptions, SeveralInputsInOrderAndBothListNames) {
  // Inputs collect in the order given, as outputs do, whichever spelling each one uses.
  HostOptions o = parse({"--input", "port:A", "--input=port:B", "--list-ports"});
  ASSERT_TRUE(o.error.empty()) << o.error;
  ASSERT_EQ(o.inputs.size(), 2u);
  EXPECT_EQ(o.inputs[0].argument, "A");
  EXPECT_EQ(o.inputs[1].argument, "B");
  EXPECT_TRUE(o.listOutputs);
  EXPECT_TRUE(parse({"--list-outputs"}).listOutputs) << "the old name still works";
  EXPECT_TRUE(parse({}).inputs.empty()) << "the virtual input then";
  // A missing value and an unknown kind are both errors, even though no input at all is fine.
  EXPECT_FALSE(parse({"--input"}).error.empty());
  EXPECT_FALSE(parse({"--input", "alsa"}).error.empty());
}

}  // namespace

namespace {

// Count-in accepts 0 to 16 and defaults to 0; deroll accepts 1 to 1000 and defaults to 30. In
// "--count-in -1" the -1 is taken as the value and refused as out of range, not read as an option.
// --render is a flag: its two files stay positional, and --render=a.mid is refused.
TEST(HostOptions, RecordingAidsAndRender) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    int countIn, derollMs;
    bool render;
  } cases[] = {
      {{}, true, 0, 30, false},
      {{"--count-in", "4", "--deroll=45"}, true, 4, 45, false},
      {{"--count-in=16", "--deroll", "1000"}, true, 16, 1000, false},
      {{"--count-in=0"}, true, 0, 30, false},
      {{"--render", "a.mid", "b.wav"}, true, 0, 30, true},
      {{"--count-in", "17"}, false, 0, 30, false},
      {{"--count-in", "-1"}, false, 0, 30, false},
      {{"--count-in"}, false, 0, 30, false},
      {{"--deroll", "0"}, false, 0, 30, false},
      {{"--deroll", "1001"}, false, 0, 30, false},
      {{"--render=a.mid"}, false, 0, 30, false},
  };
  for (const Case& c : cases) {
    HostOptions o = parse(c.args);
    // The first row has no arguments, so c.args[0] would read outside an empty vector.
    const char* first = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(o.error.empty(), c.ok) << first << ": " << o.error;
    if (!c.ok) continue;
    EXPECT_EQ(o.countIn, c.countIn) << first;
    EXPECT_EQ(o.derollMs, c.derollMs) << first;
    EXPECT_EQ(o.render, c.render) << first;
  }
  EXPECT_EQ(parse({"--render", "a.mid", "b.wav"}).positional, (Strings{"a.mid", "b.wav"}));
  EXPECT_TRUE(isValueOption("count-in"));
  EXPECT_TRUE(isValueOption("deroll"));
  EXPECT_FALSE(isValueOption("render"));  // a set-up file never renders
}

// Undo accepts 1 to 1000 and defaults to 100. For velocity, keep sets the flag and typed names the
// default; an empty value is refused like an unknown word. The 0 in the refused rows is never
// compared.
TEST(HostOptions, UndoStepsAndVelocity) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    int undo;
    bool keep;
  } cases[] = {
      {{}, true, 100, false},
      {{"--undo", "1"}, true, 1, false},
      {{"--undo=1000", "--velocity", "keep"}, true, 1000, true},
      {{"--velocity=typed"}, true, 100, false},
      {{"--undo", "0"}, false, 0, false},
      {{"--undo", "1001"}, false, 0, false},
      {{"--undo"}, false, 0, false},
      {{"--velocity", "loud"}, false, 0, false},
      {{"--velocity", ""}, false, 0, false},
  };
  for (const Case& c : cases) {
    HostOptions o = parse(c.args);
    const char* first = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(o.error.empty(), c.ok) << first << ": " << o.error;
    if (!c.ok) continue;
    EXPECT_EQ(o.undo, c.undo) << first;
    EXPECT_EQ(o.keepVelocity, c.keep) << first;
  }
  EXPECT_TRUE(isValueOption("undo"));
  EXPECT_TRUE(isValueOption("velocity"));
}

}  // namespace
