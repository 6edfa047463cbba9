#include "platform/host/options.h"

#include <cstdlib>
#include <cstring>

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

std::string trimmed(const std::string& s) {
  size_t from = s.find_first_not_of(" \t\r");
  if (from == std::string::npos) return "";
  size_t to = s.find_last_not_of(" \t\r");
  return s.substr(from, to - from + 1);
}

// The options that take a value, by their long names; the same names are the
// keys of the set-up file.
enum class Key { Output, Input, Soundfont, Scale };
struct KeyName {
  const char* name;
  Key key;
  bool onCommandLine;  // input is read from the set-up file only, so far
};
const KeyName kKeys[] = {
    {"output", Key::Output, true},
    {"input", Key::Input, false},
    {"soundfont", Key::Soundfont, true},
    {"scale", Key::Scale, true},
};

const KeyName* findKey(const std::string& name) {
  for (const KeyName& k : kKeys)
    if (name == k.name) return &k;
  return nullptr;
}

// Sets the key's value; returns why it cannot be had, or "".
std::string applyValue(HostOptions& o, Key key, const std::string& value) {
  switch (key) {
    case Key::Output: {
      OutputSpec spec;
      if (value.empty()) return "--output needs a value: synth, wav:FILE, port:NAME, virtual, capture:FILE or none";
      if (!parseOutputSpec(value, spec))
        return "unknown output \"" + value + "\" (synth, wav:FILE, port:NAME, virtual, capture:FILE, none)";
      o.outputs.push_back(spec);
      return "";
    }
    case Key::Input:
      if (value.empty()) return "input needs a value";
      o.inputs.push_back(value);
      return "";
    case Key::Soundfont:
      if (value.empty()) return "--soundfont needs a file name";
      o.soundfont = value;
      return "";
    case Key::Scale: {
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != 0 || n < 1 || n > kMaxScale)
        return "--scale needs a whole number from 1 to " + std::to_string(kMaxScale);
      o.scale = static_cast<int>(n);
      return "";
    }
  }
  return "";
}

}  // namespace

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

std::string outputSpecText(const OutputSpec& spec) {
  switch (spec.kind) {
    case OutputKind::Synth: return "synth";
    case OutputKind::Wav: return "wav:" + spec.argument;
    case OutputKind::Port: return "port:" + spec.argument;
    case OutputKind::Virtual: return "virtual";
    case OutputKind::Capture: return "capture:" + spec.argument;
    case OutputKind::Discard: return "none";
  }
  return "";
}

HostOptions parseHostOptions(int argc, const char* const* argv) {
  HostOptions o;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!optionsEnded && (arg == "-h" || arg == "-V")) {
      (arg == "-h" ? o.help : o.version) = true;
      continue;
    }
    if (optionsEnded || !startsWith(arg, "--")) {
      o.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" or "--name value".
    size_t equals = arg.find('=');
    const KeyName* key = findKey(arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
    if (key && key->onCommandLine) {
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      }
      o.error = applyValue(o, key->key, value);
      if (!o.error.empty()) return o;
      continue;
    }
    if (arg == "--list-ports" || arg == "--list-outputs") {
      o.listOutputs = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--help") {
      o.help = true;
    } else if (arg == "--save-config") {
      o.saveConfig = true;
    } else {
      o.error = "unknown option " + arg + " (see --help)";
      return o;
    }
  }
  return o;
}

std::string configFilePath(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/sontrix/sontrix.conf";
  if (home && *home) return std::string(home) + "/.config/sontrix/sontrix.conf";
  return "";
}

void readConfigText(const std::string& text, HostOptions& into, std::vector<std::string>& problems) {
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::string where = "line " + std::to_string(number) + ": ";
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      problems.push_back(where + "not \"key = value\"");
      continue;
    }
    std::string name = trimmed(line.substr(0, equals));
    const KeyName* key = findKey(name);
    if (!key) {
      problems.push_back(where + "unknown key \"" + name + "\" (output, input, soundfont, scale)");
      continue;
    }
    std::string why = applyValue(into, key->key, trimmed(line.substr(equals + 1)));
    if (!why.empty()) problems.push_back(where + why);
  }
}

HostOptions mergeOptions(const HostOptions& file, const HostOptions& commandLine) {
  HostOptions o = commandLine;
  if (o.outputs.empty()) o.outputs = file.outputs;
  if (o.inputs.empty()) o.inputs = file.inputs;
  if (o.soundfont.empty()) o.soundfont = file.soundfont;
  if (o.scale == 0) o.scale = file.scale;
  return o;
}

std::string configText(const HostOptions& options) {
  std::string text = "# SONTRIX set-up, written by sontrix --save-config.\n"
                     "# One \"key = value\" a line; an option on the command line replaces the key here.\n";
  for (const OutputSpec& spec : options.outputs) text += "output = " + outputSpecText(spec) + "\n";
  for (const std::string& input : options.inputs) text += "input = " + input + "\n";
  if (!options.soundfont.empty()) text += "soundfont = " + options.soundfont + "\n";
  if (options.scale != 0) text += "scale = " + std::to_string(options.scale) + "\n";
  return text;
}

std::string hostHelpText() {
  return "\n\nSYNTAX: SONTRIX [buffer in notes (on/off)] [filename] [midiport]\n\n"
         "Also:  sontrix [options] FILE.mid   (a song that exists is loaded at start)\n\n"
         "Options (anywhere on the line):\n"
         "  --output OUT      where the MIDI goes; may be given several times:\n"
         "                      synth          the embedded synthesizer (the default)\n"
         "                      wav:FILE       the synthesizer rendering into a WAV file\n"
         "                      port:NAME      the MIDI port whose name contains NAME, or its number\n"
         "                      virtual        a virtual MIDI port named \"SONTRIX\"\n"
         "                      capture:FILE   a text log of every message, with its time\n"
         "                      none           nothing\n"
         "  --soundfont FILE  the soundfont of the synthesizer\n"
         "  --list-ports      list the outputs and MIDI ports (also --list-outputs)\n"
         "  --scale N         window size: N times 640 x 480 (default: the largest that fits)\n"
         "  --save-config     remember these options in ~/.config/sontrix/sontrix.conf\n"
         "  -V, --version     print the version\n"
         "  -h, --help        print this text\n";
}
