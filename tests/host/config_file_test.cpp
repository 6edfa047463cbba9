/*
 * Runs set-up text through the same steps as a start of the program, with strings in place of a
 * file. readConfigText turns text into key and value lines and adds a message for each line it
 * refuses, argumentsWithConfig joins the lines with the command line into one argument list, and
 * parseHostOptions reads that list into HostOptions. Most checks look at the final options, so
 * they hold the steps together and not the form of the list between them. The later tests cover
 * the way back through configText, the length of the messages and the place of the file.
 */
#include "platform/host/config_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/options.h"

namespace {

using Strings = std::vector<std::string>;

// The options in effect for a set-up file and a command line.
HostOptions inEffect(const std::string& file, std::vector<const char*> commandLine, Strings& problems) {
  // The parser expects the program's name in front, as in a real argv. The vector is a copy, so
  // the case's table stays as it was.
  commandLine.insert(commandLine.begin(), "sontrix");
  Strings args = argumentsWithConfig(readConfigText(file, problems), static_cast<int>(commandLine.size()),
                                     commandLine.data());
  // These pointers reach into the strings of args, so args must stay alive and unchanged until the
  // parse is done.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseHostOptions(static_cast<int>(argv.size()), argv.data());
}

// An empty soundfont and a scale of 0 mean that nothing set them. In the case "--soundfont
// --scale" the second word is the soundfont's value, so the command line names no scale and the
// file's 2 stays. After "--" the words "--scale 3" are plain arguments, so the 2 stays there too.
TEST(ConfigFile, Lines) {
  struct Case {
    const char* text;  // the file
    std::vector<const char*> commandLine;
    // In order: file order, or command line order once an --output is given there.
    Strings outputs;   // in effect, as an --output would name them
    const char* soundfont;
    int scale;
    Strings problems;  // their beginnings
  } cases[] = {
      {"", {}, {}, "", 0, {}},
      {"output = synth\n", {}, {"synth"}, "", 0, {}},
      {"  output=port:FLUID Synth  \r\nsoundfont = /a b/c.sf2\nscale = 2\n", {}, {"port:FLUID Synth"},
       "/a b/c.sf2", 2, {}},
      {"# a comment\n\n   # indented comment\noutput = none", {}, {"none"}, "", 0, {}},
      {"output = capture:a=b.txt\n", {}, {"capture:a=b.txt"}, "", 0, {}},
      // Repeated: every output counts, the last soundfont wins.
      {"output = virtual\noutput = capture:log.txt\n", {}, {"virtual", "capture:log.txt"}, "", 0, {}},
      {"soundfont = a.sf2\nsoundfont = b.sf2\n", {}, {}, "b.sf2", 0, {}},
      // The command line replaces the key, all its lines, and leaves the others.
      {"output = virtual\noutput = none\nscale = 2\n", {"--output", "synth"}, {"synth"}, "", 2, {}},
      {"soundfont = a.sf2\nscale = 3\n", {"--scale=1", "--soundfont", "c.sf2"}, {}, "c.sf2", 1, {}},
      {"output = none\n", {"--output", "wav:x.wav", "song.mid", "--output", "virtual"}, {"wav:x.wav", "virtual"},
       "", 0, {}},
      {"scale = 2\n", {"--soundfont", "--scale"}, {}, "--scale", 2, {}},
      {"scale = 2\n", {"--", "--scale", "3"}, {}, "", 2, {}},
      // Bad lines are skipped with their numbers; the good ones stay.
      {"output = midi\nscale = 2\n", {}, {}, "", 2, {"line 1: unknown output"}},
      {"scale 2\noutput = none\nscale = 99\n", {}, {"none"}, "", 0, {"line 1: not", "line 3: --scale"}},
      {"volume = 3\n\nsoundfont =\n", {}, {}, "", 0, {"line 1: unknown key", "line 3: --soundfont"}},
      {"= synth\nhelp = yes\nsave-config = 1\nlist-ports=\n-output = none\n", {}, {}, "", 0,
       {"line 1: unknown key", "line 2: unknown key", "line 3: unknown key", "line 4: unknown key",
        "line 5: unknown key"}},
  };
  for (const Case& c : cases) {
    Strings problems;
    HostOptions o = inEffect(c.text, c.commandLine, problems);
    // A bad line in the file must end up in problems and never as a parse error, which is kept for
    // the command line.
    EXPECT_TRUE(o.error.empty()) << c.text << ": " << o.error;
    // Fatal, because the loop below indexes o.outputs by the expected count.
    ASSERT_EQ(o.outputs.size(), c.outputs.size()) << c.text;
    for (size_t i = 0; i < c.outputs.size(); ++i) {
      // The starting value only fills the struct; parseOutputSpec overwrites it. Expected names go
      // through the same parser, so kind and argument are compared apart.
      OutputSpec want{OutputKind::Synth, ""};
      ASSERT_TRUE(parseOutputSpec(c.outputs[i], want));
      EXPECT_EQ(o.outputs[i].kind, want.kind) << c.text << " " << c.outputs[i];
      EXPECT_EQ(o.outputs[i].argument, want.argument) << c.text << " " << c.outputs[i];
    }
    EXPECT_EQ(o.soundfont, c.soundfont) << c.text;
    EXPECT_EQ(o.scale, c.scale) << c.text;
    // Only the beginnings are compared below, so the count has to match first: an extra message
    // would otherwise index past c.problems.
    ASSERT_EQ(problems.size(), c.problems.size()) << c.text;
    for (size_t i = 0; i < problems.size(); ++i)
      EXPECT_EQ(problems[i].compare(0, c.problems[i].size(), c.problems[i]), 0) << problems[i];
  }
}

// The second case replaces audio alone, and the file's period of 64 stays. In the third both
// values are refused, which leaves "" and 0 and gives two messages.
TEST(ConfigFile, TheAudioDriverAndPeriodAreKeys) {
  struct Case {
    const char* text;
    std::vector<const char*> commandLine;
    const char* audio;
    int period;
    size_t problems;
  } cases[] = {
      {"audio = jack\naudio-period = 64\n", {}, "jack", 64, 0},
      {"audio = jack\naudio-period = 64\n", {"--audio", "alsa"}, "alsa", 64, 0},
      {"audio = oss\naudio-period = 8\n", {}, "", 0, 2},
  };
  for (const Case& c : cases) {
    Strings problems;
    HostOptions o = inEffect(c.text, c.commandLine, problems);
    EXPECT_TRUE(o.error.empty()) << c.text << ": " << o.error;
    EXPECT_EQ(o.audio, c.audio) << c.text;
    EXPECT_EQ(o.audioPeriod, c.period) << c.text;
    EXPECT_EQ(problems.size(), c.problems) << c.text;
  }
}

// The file's options have to stand before the "--" of the command line; behind it they would be
// read as plain arguments and scale would not become 2. The "--" itself is not passed on, but the
// "--scale" after it is.
TEST(ConfigFile, CommandLineArgumentsKeepTheirPlaceAfterTheFile) {
  Strings problems;
  HostOptions o = inEffect("scale = 2\n", {"100", "--", "--scale", "song.mid"}, problems);
  EXPECT_EQ(o.positional, (Strings{"100", "--scale", "song.mid"}));
  EXPECT_EQ(o.scale, 2);
}

// What --save-config writes: the options that take a value, read back as
// they were given; flags, the program's own arguments and everything after
// "--" stay out.
TEST(ConfigFile, SavedTextReadsBackAsTheOptions) {
  // Both spellings, "--output X" and "--output=X", are saved alike. The soundfont with a line
  // break in it is left out, since one line of the file cannot hold it, and the earlier soundfont
  // stays.
  Strings args = {"sontrix", "--output", "port:FLUID Synth", "--output=capture:/x y.txt", "song.mid",
                  "--soundfont", "/usr/share/sounds/sf2/TimGM6mb.sf2", "--scale", "3", "--save-config", "-V",
                  "--soundfont=two\nlines", "--", "--scale", "4"};
  std::string text = configText(args);
  Strings problems;
  std::vector<ConfigLine> back = readConfigText(text, problems);
  EXPECT_TRUE(problems.empty());
  Strings lines;
  for (const ConfigLine& line : back) lines.push_back(line.key + "=" + line.value);
  EXPECT_EQ(lines, (Strings{"output=port:FLUID Synth", "output=capture:/x y.txt",
                            "soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2", "scale=3"}));
  // Nothing given, nothing written but the comments.
  std::string empty = configText({"sontrix", "song.mid"});
  // The first line break after the last "#" is the last character of the text, so no key follows
  // the comments.
  EXPECT_EQ(empty.find("\n", empty.rfind("#")), empty.size() - 1);
}

// A huge bad line is named by its number and a few dozen of its characters,
// and a file of bad lines by ten of them and a count.
TEST(ConfigFile, BadLinesAreToldBriefly) {
  // 10 << 20 is 10485760 characters, far more than a message may repeat.
  const std::string huge(10 << 20, 'x');
  struct Case {
    std::string text;
    const char* begins;
  } cases[] = {
      {"output = " + huge + "\n", "line 1: unknown output \"xxxx"},
      {"input = port" + huge + "\n", "line 1: unknown input \"portxxx"},
      {huge + " = 1\n", "line 1: unknown key \"xxx"},
      {"scale = " + huge + "\n", "line 1: --scale needs"},
      {huge + "\n", "line 1: not \"key = value\""},
  };
  for (const Case& c : cases) {
    Strings problems;
    EXPECT_TRUE(readConfigText(c.text, problems).empty());
    ASSERT_EQ(problems.size(), 1u) << c.begins;
    EXPECT_EQ(problems[0].compare(0, std::strlen(c.begins), c.begins), 0) << problems[0].substr(0, 80);
    // The bound covers the whole message, the line number and the quoted piece included.
    EXPECT_LT(problems[0].size(), 160u) << c.begins;
  }
  std::string many;
  for (int k = 0; k < 1000; ++k) many += k == 500 ? "scale = 2\n" : "junk\n";
  Strings problems;
  std::vector<ConfigLine> lines = readConfigText(many, problems);
  ASSERT_EQ(lines.size(), 1u) << "the good line among them is kept";
  ASSERT_EQ(problems.size(), 11u);
  EXPECT_EQ(problems[9].compare(0, 8, "line 10:"), 0) << problems[9];
  EXPECT_EQ(problems[10], "and 989 more bad lines");
}

// The first argument is the folder for settings and the second the home folder. The first counts
// only as an absolute path: null, empty or relative, it gives way to .config in the home folder.
// With neither there is no place, told by an empty string.
TEST(ConfigFile, Place) {
  EXPECT_EQ(configFilePath("/x/conf", "/home/u"), "/x/conf/sontrix/sontrix.conf");
  EXPECT_EQ(configFilePath(nullptr, "/home/u"), "/home/u/.config/sontrix/sontrix.conf");
  EXPECT_EQ(configFilePath("", "/home/u"), "/home/u/.config/sontrix/sontrix.conf");
  EXPECT_EQ(configFilePath("relative", "/home/u"), "/home/u/.config/sontrix/sontrix.conf");
  EXPECT_EQ(configFilePath(nullptr, nullptr), "");
}

}  // namespace
