// Data files (pictures, patch list) are looked for in the current directory
// first, then in the installed data directory.
#pragma once

#include <cstdio>

FILE* openDataFile(const char* name, const char* mode);
