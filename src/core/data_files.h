// Data files (pictures, patch list) are looked for in the current directory
// first, then in the installed data directory, then beside the executable:
// its own directory and ../share/sontrix from it, so that an installed tree
// may be moved as a whole.
#pragma once

#include <cstdio>
#include <string>

constexpr int kDataFileCount = 4;
extern const char* const kDataFileNames[kDataFileCount];

// Opens the first regular file of that name for reading; never waits on a
// FIFO or a device.
FILE* openDataFile(const char* name);
// The path by which openDataFile finds the file, or "" when no folder has it.
std::string findDataFile(const char* name);
// The folders looked in, in order, for a message ("the current folder, /a, /b").
std::string dataFolderList();
