#include "platform/host/options.h"

#include <cstdlib>
#include <cstring>

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// "--name=value" or "--name value"; false when no value follows.
bool takeValue(const std::string& arg, const char* name, int argc, const char* const* argv, int& i,
               std::string& value, bool& matched) {
  size_t n = std::strlen(name);
  matched = false;
  if (arg == name) {
    matched = true;
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
  }
  if (arg.size() > n && arg.compare(0, n, name) == 0 && arg[n] == '=') {
    matched = true;
    value = arg.substr(n + 1);
    return true;
  }
  return false;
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

bool parseInputSpec(const std::string& text, MidiInputSpec& out) {
  if (text == "virtual" || text == "none") {
    out = {text == "virtual" ? MidiInputKind::Virtual : MidiInputKind::Discard, ""};
    return true;
  }
  if (!startsWith(text, "port:") || text.size() == 5) return false;
  out = {MidiInputKind::Port, text.substr(5)};
  return true;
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
    std::string value;
    bool matched;
    bool has = takeValue(arg, "--output", argc, argv, i, value, matched);
    if (matched) {
      OutputSpec spec;
      if (!has) {
        o.error = "--output needs a value: synth, wav:FILE, port:NAME, virtual, capture:FILE or none";
      } else if (!parseOutputSpec(value, spec)) {
        o.error = "unknown output \"" + value + "\" (synth, wav:FILE, port:NAME, virtual, capture:FILE, none)";
      } else {
        o.outputs.push_back(spec);
        continue;
      }
      return o;
    }
    has = takeValue(arg, "--input", argc, argv, i, value, matched);
    if (matched) {
      MidiInputSpec spec;
      if (!has || !parseInputSpec(value, spec)) {
        o.error = has ? "unknown input \"" + value + "\" (virtual, port:NAME, none)"
                      : "--input needs a value: virtual, port:NAME or none";
        return o;
      }
      o.inputs.push_back(spec);
      continue;
    }
    has = takeValue(arg, "--soundfont", argc, argv, i, value, matched);
    if (matched) {
      if (!has || value.empty()) {
        o.error = "--soundfont needs a file name";
        return o;
      }
      o.soundfont = value;
      continue;
    }
    has = takeValue(arg, "--audio", argc, argv, i, value, matched);
    if (matched) {
      bool known = false;
      for (const char* d : kAudioDrivers) known = known || value == d;
      if (!has || !known) {
        o.error = "--audio needs a driver: jack, pipewire, pulseaudio, alsa or sdl2";
        return o;
      }
      o.audio = value;
      continue;
    }
    has = takeValue(arg, "--audio-period", argc, argv, i, value, matched);
    if (matched) {
      char* end = nullptr;
      long n = has ? std::strtol(value.c_str(), &end, 10) : 0;
      if (!has || value.empty() || *end != 0 || n < kMinAudioPeriod || n > kMaxAudioPeriod) {
        o.error = "--audio-period needs a number of frames from " + std::to_string(kMinAudioPeriod) + " to " +
                  std::to_string(kMaxAudioPeriod);
        return o;
      }
      o.audioPeriod = static_cast<int>(n);
      continue;
    }
    has = takeValue(arg, "--scale", argc, argv, i, value, matched);
    if (matched) {
      char* end = nullptr;
      long n = has ? std::strtol(value.c_str(), &end, 10) : 0;
      if (!has || value.empty() || *end != 0 || n < 1 || n > kMaxScale) {
        o.error = "--scale needs a whole number from 1 to " + std::to_string(kMaxScale);
        return o;
      }
      o.scale = static_cast<int>(n);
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
    } else if (arg == "--render") {
      o.render = true;
    } else {
      o.error = "unknown option " + arg + " (see --help)";
      o.unknownOption = true;
      return o;
    }
  }
  return o;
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
         "  --input IN        where notes come from; may be given several times:\n"
         "                      virtual        a virtual MIDI input named \"SONTRIX\" (the default)\n"
         "                      port:NAME      the MIDI source whose name contains NAME, or its number\n"
         "                      none           nothing\n"
         "  --soundfont FILE  the soundfont of the synthesizer\n"
         "  --audio DRIVER    the synthesizer's audio driver: jack, pipewire, pulseaudio, alsa or sdl2\n"
         "                    (default: JACK when a JACK server runs, else the PipeWire or PulseAudio\n"
         "                    server when one runs, else ALSA, else SDL; no sound server is started)\n"
         "  --audio-period FRAMES  frames per audio period (default 128, two periods, at 48 kHz)\n"
         "  --list-ports      list the outputs, the inputs and the MIDI ports (also --list-outputs)\n"
         "  --scale N         window size: N times 640 x 480 (default: the largest that fits)\n"
         "  --save-config     remember the options that take a value in\n"
         "                    ~/.config/sontrix/sontrix.conf, then start\n"
         "  -V, --version     print the version\n"
         "  -h, --help        print this text\n"
         "\n"
         "No sound? The synthesizer found no audio device: start your sound server (JACK,\n"
         "PipeWire, PulseAudio) or name the driver with --audio; standard error says what\n"
         "was tried. --output wav:FILE and --output port:NAME need no audio device.\n";
}
