// Start-up, command line and shutdown.
#pragma once

#include <cstdint>
#include <string>

// Decimal as the command line reads it: leading blanks, one sign, digits up
// to the first other character; no digits give 0.
long parseDecimalArgument(const char* text);
// A first argument whose first or second character is "?".
bool isHelpRequest(const char* firstArgument);
// The argument that names the song: the second, or the first when that is
// not a number ("sontrix song.mid"); null when there is none.
const char* songFileArgument(int argc, const char* const* argv);
// The song file argument fits the file name buffer, ".mid" appended where it
// has no dot (an absent argument fits).
bool fileNameArgumentFits(const char* secondArgument);

// "" when every data file is found and the glyph sheet holds the font;
// otherwise which file is missing or damaged, and where it was looked for.
std::string dataFilesProblem();

// The whole run: start-up, the transport, shutdown. args are the positional
// arguments after the program name (platform options already removed).
// Returns the process exit status.
int runProgram(int argc, const char* const* argv);

// The settings the program starts with (channels, patches, positions, tempo).
void setStartupDefaults();

// The shutdown sequence (text mode, farewell box, resync, timer given back).
void shutdownProgram();

// Every record of the program back to what the program image holds before
// start-up runs (the machine is reset on its own). Tests begin with it.
void resetProgram();

// Writes a cp437 text to standard output.
void writeText(const char* text);
