/*
 * Turns set-up text into key and value lines, merges them with a command line, and turns an
 * argument list back into such text. readConfigText tests each line, argumentsWithConfig puts the
 * accepted ones in front of the command line's own arguments, and configText writes the merged
 * list out. Which names take a value is asked of isValueOption, and whether a value will do of
 * parseHostOptions, so no list of keys is kept here. The work is on strings alone: the file and
 * the environment are read by the callers.
 */
#include "platform/host/config_file.h"

#include "platform/host/options.h"

namespace {

// The carriage return is trimmed too, so a file with CRLF line ends gives the same keys and
// values.
std::string trimmed(const std::string& s) {
  size_t from = s.find_first_not_of(" \t\r");
  if (from == std::string::npos) return "";
  size_t to = s.find_last_not_of(" \t\r");
  return s.substr(from, to - from + 1);
}

// A program name goes in front because the parser expects argv[0]. The pointers belong to the
// strings in args and are good only while those live.
HostOptions parseAlone(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"sontrix"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseHostOptions(static_cast<int>(argv.size()), argv.data());
}

// "--name=value" or "--name" with the value in the next argument: the name,
// with `value` and the arguments used (1 or 2) set; "" for anything else.
std::string valueOption(const std::vector<std::string>& args, size_t i, std::string& value, size_t& used) {
  const std::string& arg = args[i];
  if (arg.compare(0, 2, "--") != 0) return "";
  size_t equals = arg.find('=');
  // In --name=value the equals sign is at 6, so the name is the 4 characters from index 2.
  std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  // On an empty return `used` is untouched: callers set it to 1 first, so their loops still move
  // on by one argument.
  if (!isValueOption(name)) return "";
  if (equals != std::string::npos) {
    value = arg.substr(equals + 1);
    used = 1;
  } else {
    if (i + 1 >= args.size()) return "";
    value = args[i + 1];
    used = 2;
  }
  return name;
}

// A bad line is quoted this far: enough to find it, never the whole of a huge one.
constexpr size_t kMostQuoted = 40;
// Bad lines described one by one; the rest are counted.
constexpr size_t kMostProblemsTold = 10;

std::string shortened(const std::string& text) {
  return text.size() <= kMostQuoted ? text : text.substr(0, kMostQuoted) + "...";
}

}  // namespace

std::string configFilePath(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/sontrix/sontrix.conf";
  if (home && *home) return std::string(home) + "/.config/sontrix/sontrix.conf";
  return "";
}

std::vector<ConfigLine> readConfigText(const std::string& text, std::vector<std::string>& problems) {
  std::vector<ConfigLine> lines;
  std::vector<std::string> told;
  size_t untold = 0;
  auto problem = [&](const std::string& why) {
    if (told.size() < kMostProblemsTold)
      told.push_back(why);
    else
      ++untold;
  };
  size_t start = 0;
  // Blank and comment lines count too, so the number told is the one an editor shows.
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = trimmed(text.substr(start, end - start));
    // Moved on before any continue, or a skipped line would be read forever. A last line without a
    // newline puts start past the end, which stops the loop.
    start = end + 1;
    // Only a leading # makes a comment; after a value it belongs to the value.
    if (line.empty() || line[0] == '#') continue;
    std::string where = "line " + std::to_string(number) + ": ";
    // The first equals sign splits the line, so a value may contain others.
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      problem(where + "not \"key = value\"");
      continue;
    }
    ConfigLine entry{trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
    if (!isValueOption(entry.key)) {
      problem(where + "unknown key \"" + shortened(entry.key) + "\" (the long name of an option with a value)");
      continue;
    }
    // Each line is parsed by itself, so an error is pinned to its own line and the others are
    // kept.
    HostOptions o = parseAlone({"--" + entry.key + "=" + entry.value});
    if (!o.error.empty()) {
      // The parser's message may quote the value in full; that quote is cut to 40 characters and
      // dots as well.
      size_t quoted = entry.value.empty() ? std::string::npos : o.error.find(entry.value);
      if (quoted != std::string::npos) o.error.replace(quoted, entry.value.size(), shortened(entry.value));
      problem(where + o.error);
      continue;
    }
    lines.push_back(entry);
  }
  // Thirteen bad lines give ten texts and then "and 3 more bad lines".
  if (untold > 0) told.push_back("and " + std::to_string(untold) + " more bad lines");
  problems.insert(problems.end(), told.begin(), told.end());
  return lines;
}

std::vector<std::string> argumentsWithConfig(const std::vector<ConfigLine>& file, int argc,
                                             const char* const* argv) {
  std::vector<std::string> commandLine(argv + 1, argv + argc);
  std::vector<std::string> given;
  // Arguments from a bare -- onwards are not options and override nothing.
  for (size_t i = 0; i < commandLine.size() && commandLine[i] != "--";) {
    std::string value;
    size_t used = 1;
    std::string name = valueOption(commandLine, i, value, used);
    if (!name.empty()) given.push_back(name);
    // Stepping over a separate value keeps one that looks like an option from counting as given.
    i += used;
  }
  std::vector<std::string> args{argc > 0 ? argv[0] : "sontrix"};
  for (const ConfigLine& line : file) {
    bool replaced = false;
    for (const std::string& name : given) replaced = replaced || name == line.key;
    if (!replaced) args.push_back("--" + line.key + "=" + line.value);
  }
  // The file's options must come first: behind a bare -- of the command line they would no longer
  // be options.
  args.insert(args.end(), commandLine.begin(), commandLine.end());
  return args;
}

std::string configText(const std::vector<std::string>& arguments) {
  std::string text =
      "# SONTRIX set-up, written by sontrix --save-config.\n"
      "# One \"key = value\" a line; an option on the command line replaces its key here.\n";
  // Starts at 1 to pass over the program name. Options without a value have no key form and are
  // left out.
  for (size_t i = 1; i < arguments.size() && arguments[i] != "--";) {
    std::string value;
    size_t used = 1;
    std::string name = valueOption(arguments, i, value, used);
    // A value of more than one line could not be read back as one.
    if (!name.empty() && value.find('\n') == std::string::npos) text += name + " = " + value + "\n";
    i += used;
  }
  return text;
}
