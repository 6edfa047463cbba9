/*
 * Turns an argument vector into a filled HostOptions, or into one whose `error` says why it was
 * refused. Two tables drive the work: one pairs each value-taking name with a setter, the other
 * pairs each flag with a bool member. The getopt_long tables are built from them on every parse,
 * and the code getopt_long returns leads back to the entry by arithmetic, so the order of entries
 * and of the two tables matters. Scanning stops at the first refusal, leaving the options read
 * before it in place. getopt keeps its state in globals, so two parses must not run at once.
 */
#include "platform/host/options.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>

namespace {

// compare() clamps the length to what `s` holds, so a string shorter than the prefix compares
// unequal and is no match.
bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// A whole decimal number from lo to hi, nothing else around it.
bool wholeNumber(const char* text, long lo, long hi, int& out) {
  // strtol on "" yields 0 with `end` at the terminator, which would pass for a number wherever
  // `lo` is 0, as in --count-in.
  if (!*text) return false;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  // A tail as in "12x" leaves `end` on the x and is refused. A number too large for long comes
  // back from strtol as its limit, which lies outside the ranges used here. `out` is written only
  // after these tests, so a refused value leaves the default standing.
  if (*end != 0 || n < lo || n > hi) return false;
  out = static_cast<int>(n);
  return true;
}

// Takes the value or says why not; `error` is set only for a refused value.
using ValueSetter = bool (*)(const char* value, HostOptions& o, std::string& error);

// The setters are plain function pointers, so the lambdas in the table can capture nothing; all
// they change goes through `o` and `error`.
struct ValueOption {
  const char* name;     // the long name, also the set-up file's key
  const char* missing;  // said when no value follows; null: what the setter says of ""
  ValueSetter set;
};

// Every option that takes a value. Each is also a key of the set-up file.
const ValueOption kValueOptions[] = {
    {"output", "--output needs a value: synth, wav:FILE, port:NAME, virtual, capture:FILE or none",
     [](const char* value, HostOptions& o, std::string& error) {
       OutputSpec spec;
       if (!parseOutputSpec(value, spec)) {
         error = std::string("unknown output \"") + value + "\" (synth, wav:FILE, port:NAME, virtual, capture:FILE, none)";
         return false;
       }
       // A repeated --output adds to the list, as --input does; for the other value options the
       // last one given wins.
       o.outputs.push_back(spec);
       return true;
     }},
    {"input", "--input needs a value: virtual, port:NAME or none",
     [](const char* value, HostOptions& o, std::string& error) {
       MidiInputSpec spec;
       if (!parseInputSpec(value, spec)) {
         error = std::string("unknown input \"") + value + "\" (virtual, port:NAME, none)";
         return false;
       }
       o.inputs.push_back(spec);
       return true;
     }},
    {"soundfont", nullptr,
     [](const char* value, HostOptions& o, std::string& error) {
       // An empty value gets here both from "--soundfont=" and from a --soundfont that ends the
       // line, since this entry has no `missing` text.
       if (!*value) error = "--soundfont needs a file name";
       o.soundfont = value;
       return *value != 0;
     }},
    {"audio", nullptr,
     [](const char* value, HostOptions& o, std::string& error) {
       for (const char* d : kAudioDrivers)
         if (std::strcmp(value, d) == 0) {
           o.audio = value;
           return true;
         }
       // The names are spelled out here, apart from kAudioDrivers; a driver added to that array
       // must be added to this text and to the help text too.
       error = "--audio needs a driver: jack, pipewire, pulseaudio, alsa or sdl2";
       return false;
     }},
    {"audio-period", nullptr,
     [](const char* value, HostOptions& o, std::string& error) {
       if (wholeNumber(value, kMinAudioPeriod, kMaxAudioPeriod, o.audioPeriod)) return true;
       error = "--audio-period needs a number of frames from " + std::to_string(kMinAudioPeriod) + " to " +
               std::to_string(kMaxAudioPeriod);
       return false;
     }},
    {"scale", nullptr,
     [](const char* value, HostOptions& o, std::string& error) {
       if (wholeNumber(value, 1, kMaxScale, o.scale)) return true;
       error = "--scale needs a whole number from 1 to " + std::to_string(kMaxScale);
       return false;
     }},
    {"count-in", nullptr,
     [](const char* value, HostOptions& o, std::string& error) {
       // Zero is a legal value here, unlike for scale, deroll and undo, which start at 1.
       if (wholeNumber(value, 0, kMaxCountIn, o.countIn)) return true;
       error = "--count-in needs a number of clicks from 0 to " + std::to_string(kMaxCountIn);
       return false;
     }},
    {"deroll", nullptr,
     [](const char* value, HostOptions& o, std::string& error) {
       if (wholeNumber(value, 1, kMaxDerollMs, o.derollMs)) return true;
       error = "--deroll needs a number of milliseconds from 1 to " + std::to_string(kMaxDerollMs);
       return false;
     }},
    {"undo", nullptr,
     [](const char* value, HostOptions& o, std::string& error) {
       if (wholeNumber(value, 1, kMaxUndo, o.undo)) return true;
       error = "--undo needs a number of steps from 1 to " + std::to_string(kMaxUndo);
       return false;
     }},
    {"velocity", nullptr,
     [](const char* value, HostOptions& o, std::string& error) {
       // Assigned before the value is checked, so a later "typed" takes back an earlier "keep".
       o.keepVelocity = std::strcmp(value, "keep") == 0;
       if (o.keepVelocity || std::strcmp(value, "typed") == 0) return true;
       error = "--velocity needs typed or keep";
       return false;
     }},
};
// Also the border between the two kinds of code: with ten entries, value options have codes 256 to
// 265 and flags start at 266.
constexpr int kValueOptionCount = sizeof kValueOptions / sizeof kValueOptions[0];

// The pointer to member lets one assignment in the parser serve every flag; a new flag needs a
// bool in HostOptions and a row in the table.
struct FlagOption {
  const char* name;
  char shortName;  // 0 = none
  bool HostOptions::*flag;
};

const FlagOption kFlagOptions[] = {
    {"list-ports", 0, &HostOptions::listOutputs}, {"list-outputs", 0, &HostOptions::listOutputs},
    {"version", 'V', &HostOptions::version},      {"help", 'h', &HostOptions::help},
    {"save-config", 0, &HostOptions::saveConfig}, {"render", 0, &HostOptions::render},
    {"keyboard-test", 0, &HostOptions::keyboardTest},
};
constexpr int kFlagOptionCount = sizeof kFlagOptions / sizeof kFlagOptions[0];

// getopt_long's codes: a long option's code is its place in the tables, above
// every character; a value option first.
constexpr int kFirstLongCode = 256;

// The null `flag` field makes getopt_long return the code itself. The entries point at the names
// in the static tables, so they stay valid as long as the vector does.
std::vector<option> longOptionTable() {
  std::vector<option> table;
  for (int k = 0; k < kValueOptionCount; ++k)
    table.push_back({kValueOptions[k].name, required_argument, nullptr, kFirstLongCode + k});
  for (int k = 0; k < kFlagOptionCount; ++k)
    table.push_back({kFlagOptions[k].name, no_argument, nullptr, kFirstLongCode + kValueOptionCount + k});
  // getopt_long finds the end of the table by this all-zero entry.
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

// "-" first: every argument comes back in its place, a non-option as code 1;
// ":" next: a missing value is told apart from an unknown option.
std::string shortOptionText() {
  // With the present flags the result is "-:Vh"; no short option takes a value, so no letter is
  // followed by a colon.
  std::string text = "-:";
  for (const FlagOption& f : kFlagOptions)
    if (f.shortName) text += f.shortName;
  return text;
}

// The option as written: "--name" of "--name=value", "-x" of a short one.
std::string writtenOption(const char* arg, int code) {
  std::string text = arg;
  // Without "=" find() gives npos and substr keeps the whole text. For a short option the code is
  // used instead of the argument, because letters can be joined: the x of "-Vx" is reported as
  // "-x".
  if (startsWith(text, "--")) return text.substr(0, text.find('='));
  return std::string("-") + static_cast<char>(code);
}

void refuseUnknown(HostOptions& o, const std::string& what) {
  o.error = "unknown option " + what + "\n" + kSyntaxLine + "\nsontrix --help lists the options";
  o.unknownOption = true;
}

}  // namespace

bool isValueOption(const std::string& name) {
  for (const ValueOption& v : kValueOptions)
    if (name == v.name) return true;
  return false;
}

bool parseOutputSpec(const std::string& text, OutputSpec& out) {
  struct Kind {
    const char* prefix;
    OutputKind kind;
    bool takesArgument;
  };
  static const Kind kKinds[] = {
      {"synth", OutputKind::Synth, false},   {"virtual", OutputKind::Virtual, false},
      {"none", OutputKind::Discard, false},     {"wav:", OutputKind::Wav, true},
      {"port:", OutputKind::Port, true},     {"capture:", OutputKind::Capture, true},
  };
  // Words without an argument must match exactly, so "synth:" is refused. The others need at least
  // one character after the colon: "wav:" fails, while "port:a:b" gives the argument "a:b". `out`
  // is untouched on failure.
  for (const Kind& k : kKinds) {
    if (!k.takesArgument) {
      if (text == k.prefix) {
        out = {k.kind, ""};
        return true;
      }
    } else if (startsWith(text, k.prefix) && text.size() > std::strlen(k.prefix)) {
      out = {k.kind, text.substr(std::strlen(k.prefix))};
      return true;
    }
  }
  return false;
}

bool parseInputSpec(const std::string& text, MidiInputSpec& out) {
  if (text == "virtual" || text == "none") {
    out = {text == "virtual" ? MidiInputKind::Virtual : MidiInputKind::Discard, ""};
    return true;
  }
  // Five is the length of "port:", so this refuses a port without a name.
  if (!startsWith(text, "port:") || text.size() == 5) return false;
  out = {MidiInputKind::Port, text.substr(5)};
  return true;
}

HostOptions parseHostOptions(int argc, const char* const* argv) {
  HostOptions o;
  // getopt_long may write into the vector it is given, never into the strings.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
  args.push_back(nullptr);
  const std::vector<option> longOptions = longOptionTable();
  const std::string shortOptions = shortOptionText();

  optind = 0;  // a fresh scan each time (getopt keeps its place in globals)
  // Keeps getopt_long from printing its own messages; the caller gets the reason in `error`.
  opterr = 0;
  for (;;) {
    // Taken before the call, which moves optind on. The 0 that asks for a fresh scan means the
    // first argument, index 1. Within joined short options such as "-Vh", optind stays on the
    // argument until its last letter is read, so `at` still names the right one.
    const int at = optind == 0 ? 1 : optind;
    const int code = getopt_long(argc, args.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    const char* arg = at < argc ? argv[at] : "";
    if (code == 1) {
      o.positional.push_back(optarg);
      continue;
    }
    // The table entry of a long option (or of one that lacks its value).
    const int k = code >= kFirstLongCode ? code - kFirstLongCode : code == ':' ? optopt - kFirstLongCode : -1;
    // getopt_long would take "--out" for "--output"; only whole names count,
    // as in the set-up file, so that no later option changes what one means.
    if (k >= 0 && writtenOption(arg, code) != std::string("--") + longOptions[k].name) {
      refuseUnknown(o, writtenOption(arg, code));
      return o;
    }
    if (code == ':') {
      // k is a valid index here: only value options can lack a value, and their codes come first.
      const ValueOption& v = kValueOptions[k];
      // A null `missing` obliges the setter to refuse "" and to set the error, since its result is
      // ignored here. This case arises only at the end of the line; in "--output --help" the
      // second word is taken as the value.
      if (v.missing) o.error = v.missing;
      else v.set("", o, o.error);
      return o;
    }
    if (code == '?') {
      // The program's own help request, "-?", reaches here as an unknown character.
      if (optopt == '?' && !startsWith(arg, "--")) {
        o.syntax = true;
        continue;
      }
      // A long option is quoted whole, its value included. A flag given a value, as in "--help=1",
      // also ends here.
      refuseUnknown(o, startsWith(arg, "--") ? std::string(arg) : writtenOption(arg, optopt));
      return o;
    }
    if (code >= kFirstLongCode + kValueOptionCount) {
      // For --render the code is 256 + 10 + 5 = 271, which leads back to entry 5. Flags are tested
      // first because their codes also satisfy the value options' test below.
      o.*kFlagOptions[code - kFirstLongCode - kValueOptionCount].flag = true;
    } else if (code >= kFirstLongCode) {
      const ValueOption& v = kValueOptions[code - kFirstLongCode];
      if (!v.set(optarg, o, o.error)) return o;
    } else {
      for (const FlagOption& f : kFlagOptions)
        if (f.shortName == code) o.*f.flag = true;
    }
  }
  // After "--" optind stands on the argument behind it, and the rest is copied unread, even words
  // that begin with "-". Without "--" nothing is left, as code 1 has already delivered the
  // positional arguments.
  for (int i = optind; i < argc; ++i) o.positional.push_back(argv[i]);
  return o;
}

// Written by hand, not built from the tables: a new option, or a change to a limit such as
// kMaxCountIn or kMaxUndo, or to a default, has to be repeated here.
std::string hostHelpText() {
  return std::string("\n\n") + kSyntaxLine + "\n\n" +
         "Also:  sontrix [options] FILE.mid   (a song that exists is loaded at start)\n\n"
         "Options (anywhere on the line; an argument that begins with - is an option, -- ends them):\n"
         "  --output OUT      where the MIDI goes; may be given several times:\n"
         "                      synth          the embedded synthesizer (the default)\n"
         "                      wav:FILE       the synthesizer rendering into a WAV file\n"
         "                      port:NAME      the MIDI port whose name contains NAME, or its number\n"
         "                      virtual        a virtual MIDI port: \"SONTRIX\" (ALSA), SONTRIX:midi_out (JACK)\n"
         "                      capture:FILE   a text log of every message, with its time\n"
         "                      none           nothing\n"
         "  --input IN        where notes come from; may be given several times:\n"
         "                      virtual        a virtual MIDI input (the default): \"SONTRIX\" (ALSA),\n"
         "                                     SONTRIX:midi_in (JACK)\n"
         "                      port:NAME      the MIDI source whose name contains NAME, or its number\n"
         "                      none           nothing\n"
         "  --soundfont FILE  the soundfont of the synthesizer\n"
         "  --audio DRIVER    the synthesizer's audio driver: jack, pipewire, pulseaudio, alsa or sdl2\n"
         "                    (default: JACK when a JACK server runs, else the PipeWire or PulseAudio\n"
         "                    server when one runs, else ALSA, else SDL; no sound server is started)\n"
         "  --audio-period FRAMES  frames per audio period (default 128, two periods, at 48 kHz)\n"
         "  --list-ports      list the outputs, the inputs, the MIDI ports and the keyboards\n"
         "                    (also --list-outputs)\n"
         "  --keyboard-test   a screen that shows how many keys the keyboard reports at once and\n"
         "                    which chords arrive whole; Esc prints the result\n"
         "  --scale N         window size: N times 640 x 480 (default: the largest that fits)\n"
         "  --count-in N      F5 and F6 first sound N metronome clicks (0 to 16, default 0: none);\n"
         "                    ScrollLock switches them off and on\n"
         "  --deroll MS       keypad 5's de-roll moves a chord's presses that begin within MS\n"
         "                    milliseconds of each other together (default 30)\n"
         "  --undo N          how many takes and edits undo (F10) can take back, 1 to 1000\n"
         "                    (default 100; 1: the last one only); F12 redoes\n"
         "  --velocity V      typed (default): notes are stored as typed, at 127, saved at 110;\n"
         "                    keep: notes keep the velocity played (MIDI input, mouse wheel, file)\n"
         "  --render SONG.mid OUT.wav  the song into a WAV file (or FLAC for OUT.flac), then end\n"
         "  --save-config     remember the options that take a value in\n"
         "                    ~/.config/sontrix/sontrix.conf, then start\n"
         "  -V, --version     print the version\n"
         "  -h, --help        print this text\n"
         "  -?                print the syntax alone\n"
         "\n"
         "No sound? The synthesizer found no audio device: start your sound server (JACK,\n"
         "PipeWire, PulseAudio) or name the driver with --audio; standard error says what\n"
         "was tried. --output wav:FILE and --output port:NAME need no audio device.\n";
}
