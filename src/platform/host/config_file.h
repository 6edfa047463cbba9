// The remembered set-up: $XDG_CONFIG_HOME/sontrix/sontrix.conf holds options
// by their long names, one "key = value" a line, with "#" comment lines.
// Every option that takes a value is a key, checked by the command-line
// parser itself: an option the parser learns is a key here as well.
#pragma once

#include <string>
#include <vector>

struct ConfigLine {
  std::string key;
  std::string value;
};

// $XDG_CONFIG_HOME/sontrix/sontrix.conf, or ~/.config/sontrix/sontrix.conf
// when XDG_CONFIG_HOME is unset or not absolute; empty when neither is known.
std::string configFilePath(const char* xdgConfigHome, const char* home);
// The file's usable lines in their order; each bad line is skipped and
// described in `problems` as "line N: why", quoting at most a few dozen
// characters of it; after ten such, the rest are counted in one more text.
std::vector<ConfigLine> readConfigText(const std::string& text, std::vector<std::string>& problems);
// The arguments in effect, argv[0] first: the file's lines as "--key=value",
// but none of a key the command line gives, then the command line's own.
std::vector<std::string> argumentsWithConfig(const std::vector<ConfigLine>& file, int argc,
                                             const char* const* argv);
// The file that reads back as the options with a value among `arguments`
// (argv[0] first, as argumentsWithConfig gives them): what --save-config
// writes.
std::string configText(const std::vector<std::string>& arguments);
