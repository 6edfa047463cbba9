// The patch name list: one name a line, "#" in the first column starts a
// comment line. Names are cut to what an entry holds, lines after the last
// entry are ignored, and a line of any length is one line.

#include "files/patch_names.h"

#include <cstdio>
#include <cstring>

#include "core/data_files.h"

namespace {

char patchNames[kPatchNameCount][kPatchNameSize];

constexpr const char* kPatchListName = "patches.lst";
constexpr int kLongestName = kPatchNameSize - 1;

// Where the reader stands; the text may arrive in pieces.
struct PatchListReader {
  int entry;        // next entry to name, 0..192
  int column;       // characters of the current line seen so far
  bool comment;     // the current line began with "#"
  bool pendingCR;   // the last character seen was a carriage return
};

void beginList(PatchListReader& r) {
  std::memset(patchNames, 0, sizeof patchNames);
  r = PatchListReader{0, 0, false, false};
}

void endLine(PatchListReader& r) {
  if (!r.comment && r.entry < kPatchNameCount) ++r.entry;
  r.column = 0;
  r.comment = false;
  r.pendingCR = false;
}

void putNameChar(PatchListReader& r, char c) {
  if (r.column < kLongestName && r.entry < kPatchNameCount) patchNames[r.entry][r.column] = c;
}

void readListText(PatchListReader& r, const char* text, long size) {
  for (long i = 0; i < size; ++i) {
    char c = text[i];
    if (c == '\n') {
      endLine(r);
      continue;
    }
    // A carriage return belongs to the line end (a list written on DOS)
    // only when the line ends right after it.
    if (r.pendingCR) {
      if (!r.comment) putNameChar(r, '\r');
      ++r.column;
      r.pendingCR = false;
    }
    if (c == '\r') {
      r.pendingCR = true;
      continue;
    }
    if (r.column == 0 && c == '#') r.comment = true;
    if (!r.comment) putNameChar(r, c);
    ++r.column;
  }
}

void endList(PatchListReader& r) {
  // A last line without a line end still counts.
  if (r.column > 0 || r.pendingCR) endLine(r);
}

}  // namespace

void loadPatchNamesFromText(const char* text, long size) {
  PatchListReader r;
  beginList(r);
  readListText(r, text, size);
  endList(r);
}

int loadPatchNames() {
  std::FILE* f = openDataFile(kPatchListName);
  if (!f) return 0;
  PatchListReader r;
  beginList(r);
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
    readListText(r, block, static_cast<long>(got));
  }
  endList(r);
  std::fclose(f);
  return 1;
}

const char* patchName(int patch) {
  if (patch < 1 || patch > kPatchNameCount) return "";
  return patchNames[patch - 1];
}
