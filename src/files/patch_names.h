// The patch name list "patches.lst": 192 names, entry i for patch i + 1.
#pragma once

constexpr int kPatchNameCount = 192;
constexpr int kPatchNameSize = 22;  // 21 characters and the terminator

// Reads "patches.lst"; returns 1 when read, 0 when it cannot be opened.
int loadPatchNames();
// The same from text in memory (also fuzzed).
void loadPatchNamesFromText(const char* text, long size);
// The name of a patch number, "" outside 1..192.
const char* patchName(int patch);
