// The host's command-line options and the remembered set-up file. Options
// begin with "--" (or are -h / -V) and may stand anywhere; everything else is
// a positional argument for the program. The set-up file holds the same
// options by their long names, one "key = value" a line.
#pragma once

#include <string>
#include <vector>

enum class OutputKind { Synth, Wav, Port, Virtual, Capture, Discard };

struct OutputSpec {
  OutputKind kind;
  std::string argument;  // FILE of wav: and capture:, NAME of port:
};

struct HostOptions {
  std::vector<OutputSpec> outputs;     // in the order given; empty = synth
  std::vector<std::string> inputs;     // input lines of the set-up file, as written
  std::string soundfont;               // --soundfont, empty = search
  bool listOutputs = false;            // --list-ports, --list-outputs
  bool version = false;                // --version, -V
  bool help = false;                   // --help, -h
  bool saveConfig = false;             // --save-config
  int scale = 0;                       // --scale N; 0 = the largest that fits
  std::vector<std::string> positional; // the program's own arguments
  std::string error;                   // why the command line was refused; empty = fine
};

constexpr int kMaxScale = 16;

HostOptions parseHostOptions(int argc, const char* const* argv);
// "synth", "wav:FILE", "port:NAME", "virtual", "capture:FILE", "none".
bool parseOutputSpec(const std::string& text, OutputSpec& out);
std::string outputSpecText(const OutputSpec& spec);
// --help: the program's SYNTAX text followed by the options.
std::string hostHelpText();

// --- The set-up file ----------------------------------------------------------
// $XDG_CONFIG_HOME/sontrix/sontrix.conf, or ~/.config/sontrix/sontrix.conf
// when XDG_CONFIG_HOME is unset or not absolute; empty when neither is known.
std::string configFilePath(const char* xdgConfigHome, const char* home);
// Takes the file's lines into `into`; each bad line is skipped and described
// in `problems` as "line N: why".
void readConfigText(const std::string& text, HostOptions& into, std::vector<std::string>& problems);
// The options in effect: every key the command line gives replaces all the
// file's lines of that key.
HostOptions mergeOptions(const HostOptions& file, const HostOptions& commandLine);
// The set-up file that reads back as these options (what --save-config writes).
std::string configText(const HostOptions& options);
