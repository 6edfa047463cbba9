// The host's command-line options, read with getopt_long. An argument that
// begins with "-" is an option (a lone "-" is not) and may stand anywhere;
// "--" ends them; everything else is a positional argument for the program.
// Long options are taken by their whole names only.
#pragma once

#include <string>
#include <vector>

enum class OutputKind { Synth, Wav, Port, Virtual, Capture, Discard };

struct OutputSpec {
  OutputKind kind;
  std::string argument;  // FILE of wav: and capture:, NAME of port:
};

enum class MidiInputKind { Virtual, Port, Discard };

struct MidiInputSpec {
  MidiInputKind kind;
  std::string argument;  // NAME of port:
};

struct HostOptions {
  std::vector<OutputSpec> outputs;     // in the order given; empty = synth
  std::vector<MidiInputSpec> inputs;   // --input, in the order given; empty = virtual
  std::string soundfont;               // --soundfont, empty = search
  bool listOutputs = false;            // --list-ports (or its old name --list-outputs)
  bool version = false;                // --version
  bool help = false;                   // --help
  bool syntax = false;                 // -?: the program's own help request, the syntax alone
  int scale = 0;                       // --scale N; 0 = the largest that fits
  bool saveConfig = false;             // --save-config
  bool keyboardTest = false;           // --keyboard-test
  bool render = false;                 // --render SONG OUT: the song into a sound file, then end
  int countIn = 0;                     // --count-in N: clicks before a take; 0 = none
  int derollMs = 30;                   // --deroll MS: the de-roll's window
  int undo = 100;                      // --undo N: steps undo keeps
  bool keepVelocity = false;           // --velocity keep (true) or typed
  std::string audio;                   // --audio DRIVER; empty = chosen by what runs
  int audioPeriod = 0;                 // --audio-period FRAMES; 0 = the default
  std::vector<std::string> positional; // the program's own arguments
  std::string error;                   // why the command line was refused; empty = fine
  bool unknownOption = false;          // refused for an option the parser does not know
};

constexpr int kMaxScale = 16;
constexpr int kMaxCountIn = 16;
constexpr int kMaxDerollMs = 1000;
constexpr int kMaxUndo = 1000;
constexpr int kMinAudioPeriod = 16;
constexpr int kMaxAudioPeriod = 8192;
// The audio drivers --audio accepts, in the order they are tried.
constexpr const char* kAudioDrivers[] = {"jack", "pipewire", "pulseaudio", "alsa", "sdl2"};

// The program's syntax line, as its own help request shows it.
constexpr const char kSyntaxLine[] = "SYNTAX: SONTRIX [buffer in notes (on/off)] [filename] [midiport]";

HostOptions parseHostOptions(int argc, const char* const* argv);
// An option that takes a value, by its long name without "--": a key of the
// set-up file.
bool isValueOption(const std::string& name);
// "synth", "wav:FILE", "port:NAME", "virtual", "capture:FILE", "none".
bool parseOutputSpec(const std::string& text, OutputSpec& out);
// "virtual", "port:NAME", "none".
bool parseInputSpec(const std::string& text, MidiInputSpec& out);
// --help: the program's SYNTAX text followed by the options.
std::string hostHelpText();
