// The host's command-line options. Options begin with "--" and may stand
// anywhere; everything else is a positional argument for the program.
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
  std::string soundfont;               // --soundfont, empty = search
  bool listOutputs = false;            // --list-outputs
  bool version = false;                // --version
  bool help = false;                   // --help
  int scale = 0;                       // --scale N; 0 = the largest that fits
  std::vector<std::string> positional; // the program's own arguments
  std::string error;                   // why the command line was refused; empty = fine
};

constexpr int kMaxScale = 16;

HostOptions parseHostOptions(int argc, const char* const* argv);
// "synth", "wav:FILE", "port:NAME", "virtual", "capture:FILE", "none".
bool parseOutputSpec(const std::string& text, OutputSpec& out);
// --help: the program's SYNTAX text followed by the options.
std::string hostHelpText();
