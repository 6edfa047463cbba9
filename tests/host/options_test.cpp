#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HostOptions parse(std::vector<const char*> args) {
  args.insert(args.begin(), "sontrix");
  return parseHostOptions(static_cast<int>(args.size()), args.data());
}

using Strings = std::vector<std::string>;

TEST(HostOptions, OptionsMayStandAnywhere) {
  HostOptions o = parse({"5000", "--output", "capture:log.txt", "song", "--scale", "3", "--output=synth", "800"});
  EXPECT_TRUE(o.error.empty()) << o.error;
  EXPECT_EQ(o.positional, (Strings{"5000", "song", "800"}));
  ASSERT_EQ(o.outputs.size(), 2u);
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
  EXPECT_TRUE(o.positional.empty());
  HostOptions none = parse({});
  EXPECT_TRUE(none.outputs.empty());  // the synthesizer then
  EXPECT_EQ(none.scale, 0);
}

TEST(HostOptions, ShortAndNewNames) {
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
      {{"?"}, false, false, false, {"?"}},
      {{"-v", "-H"}, false, false, false, {"-v", "-H"}},
      {{"--", "-h"}, false, false, false, {"-h"}},
  };
  for (const Case& c : cases) {
    HostOptions o = parse(c.args);
    EXPECT_TRUE(o.error.empty()) << c.args[0];
    EXPECT_EQ(o.help, c.help) << c.args[0];
    EXPECT_EQ(o.version, c.version) << c.args[0];
    EXPECT_EQ(o.listOutputs, c.listPorts) << c.args[0];
    EXPECT_EQ(o.positional, c.positional) << c.args[0];
  }
}

TEST(HostOptions, ProgramArgumentsKeepTheirForm) {
  // A single dash, a question mark and blanks belong to the program.
  HostOptions o = parse({"-?", " 12", "my.song"});
  EXPECT_EQ(o.positional, (Strings{"-?", " 12", "my.song"}));
  HostOptions after = parse({"--", "--output", "x"});
  EXPECT_EQ(after.positional, (Strings{"--output", "x"}));
  EXPECT_TRUE(after.outputs.empty());
}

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
    if (!c.ok) continue;
    EXPECT_EQ(spec.kind, c.kind) << c.text;
    EXPECT_EQ(spec.argument, c.argument) << c.text;
  }
}

TEST(HostOptions, Refusals) {
  const std::vector<std::vector<const char*>> bad = {
      {"--output"},        {"--output", "midi"}, {"--scale", "0"},     {"--scale", "17"},
      {"--scale", "2x"},   {"--scale"},          {"--soundfont"},      {"--soundfont="},
      {"--fullscreen"},    {"--outputs", "synth"}, {"--input", "x"},  {"--scale="},
  };
  for (const auto& args : bad) {
    HostOptions o = parse(args);
    EXPECT_FALSE(o.error.empty()) << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }
  HostOptions o = parse({"--scale", "16", "--scale=1"});
  EXPECT_TRUE(o.error.empty());
  EXPECT_EQ(o.scale, 1);
}

TEST(HostOptions, HelpBeginsWithTheSyntaxText) {
  std::string help = hostHelpText();
  const std::string syntax = "\n\nSYNTAX: SONTRIX [buffer in notes (on/off)] [filename] [midiport]\n\n";
  EXPECT_EQ(help.compare(0, syntax.size(), syntax), 0);
  for (const char* option : {"--output", "--soundfont", "--list-outputs", "--list-ports", "--scale", "--version",
                             "--help", "-h", "-V", "--save-config",
                             "synth", "wav:FILE", "port:NAME", "virtual", "capture:FILE", "none"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

// --- The set-up file ----------------------------------------------------------

std::string outputsText(const HostOptions& o) {
  std::string text;
  for (const OutputSpec& spec : o.outputs) text += (text.empty() ? "" : " ") + outputSpecText(spec);
  return text;
}

TEST(SetupFile, Lines) {
  struct Case {
    const char* text;            // the file
    std::vector<const char*> commandLine;
    const char* outputs;         // in effect, as written
    const char* soundfont;
    int scale;
    Strings inputs;
    Strings problems;
  } cases[] = {
      {"", {}, "", "", 0, {}, {}},
      {"output = synth\n", {}, "synth", "", 0, {}, {}},
      {"  output=port:FLUID Synth  \r\nsoundfont = /a b/c.sf2\nscale = 2\n", {}, "port:FLUID Synth", "/a b/c.sf2",
       2, {}, {}},
      {"# a comment\n\n   # indented comment\noutput = none", {}, "none", "", 0, {}, {}},
      {"output = virtual\noutput = capture:log.txt\n", {}, "virtual capture:log.txt", "", 0, {}, {}},
      {"input = port:Keystation\ninput = port:2\n", {}, "", "", 0, {"port:Keystation", "port:2"}, {}},
      {"soundfont = a.sf2\nsoundfont = b.sf2\n", {}, "", "b.sf2", 0, {}, {}},
      // The command line replaces the key, all its lines, and leaves the others.
      {"output = virtual\noutput = none\nscale = 2\n", {"--output", "synth"}, "synth", "", 2, {}, {}},
      {"soundfont = a.sf2\nscale = 3\n", {"--scale=1", "--soundfont", "c.sf2"}, "", "c.sf2", 1, {}, {}},
      {"output = none\n", {"--output", "wav:x.wav", "--output", "virtual"}, "wav:x.wav virtual", "", 0, {}, {}},
      // Bad lines are skipped with their numbers; the good ones stay.
      {"output = midi\nscale = 2\n", {}, "", "", 2, {}, {"line 1: unknown output"}},
      {"scale 2\noutput = none\nscale = 99\n", {}, "none", "", 0, {}, {"line 1: not", "line 3: --scale"}},
      {"volume = 3\n\nsoundfont =\n", {}, "", "", 0, {}, {"line 1: unknown key", "line 3: --soundfont"}},
      {"= synth\nhelp = yes\ninput =\n", {}, "", "", 0, {}, {"line 1: unknown key", "line 2: unknown key",
                                                             "line 3: input"}},
  };
  for (const Case& c : cases) {
    HostOptions file;
    std::vector<std::string> problems;
    readConfigText(c.text, file, problems);
    HostOptions o = mergeOptions(file, parse(c.commandLine));
    EXPECT_EQ(outputsText(o), c.outputs) << c.text;
    EXPECT_EQ(o.soundfont, c.soundfont) << c.text;
    EXPECT_EQ(o.scale, c.scale) << c.text;
    EXPECT_EQ(o.inputs, c.inputs) << c.text;
    ASSERT_EQ(problems.size(), c.problems.size()) << c.text;
    for (size_t i = 0; i < problems.size(); ++i)
      EXPECT_EQ(problems[i].compare(0, c.problems[i].size(), c.problems[i]), 0) << problems[i];
  }
}

TEST(SetupFile, SavedTextReadsBackAsTheOptions) {
  HostOptions o = parse({"--output", "port:FLUID Synth", "--output=capture:/tmp/x y.txt", "--soundfont",
                         "/usr/share/sounds/sf2/TimGM6mb.sf2", "--scale", "3"});
  o.inputs = {"port:Keystation"};
  std::string text = configText(o);
  HostOptions back;
  std::vector<std::string> problems;
  readConfigText(text, back, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(outputsText(back), "port:FLUID Synth capture:/tmp/x y.txt");
  EXPECT_EQ(back.inputs, o.inputs);
  EXPECT_EQ(back.soundfont, o.soundfont);
  EXPECT_EQ(back.scale, 3);
  // Nothing given, nothing written but the comments.
  std::string empty = configText(HostOptions{});
  EXPECT_EQ(empty.find("\n", empty.rfind("#")), empty.size() - 1);
}

TEST(SetupFile, Place) {
  EXPECT_EQ(configFilePath("/x/conf", "/home/u"), "/x/conf/sontrix/sontrix.conf");
  EXPECT_EQ(configFilePath(nullptr, "/home/u"), "/home/u/.config/sontrix/sontrix.conf");
  EXPECT_EQ(configFilePath("", "/home/u"), "/home/u/.config/sontrix/sontrix.conf");
  EXPECT_EQ(configFilePath("relative", "/home/u"), "/home/u/.config/sontrix/sontrix.conf");
  EXPECT_EQ(configFilePath(nullptr, nullptr), "");
}

}  // namespace
