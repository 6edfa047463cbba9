// Builds the data files SONTRIX reads from their readable sources:
//
//   make_assets glyphs  <glyphs.txt>  <chars.pic>
//   make_assets picture <logo.txt>    <name.pic>
//   make_assets patches <patches.txt> <patches.lst>
//
// Picture file: 1536 bytes not read by the program, width, a pad byte,
// height, a pad byte, then two bytes per pixel (colour number, pad) column by
// column from the left, each column from top to bottom.
//
// Glyph source: blocks of "glyph N <what>" followed by 8 rows of 8 cells,
// '#' for ink and '.' for none. Glyph N goes to cell column N mod 9 and row
// N div 9 of the sheet, 9 pixels apart.
//
// Picture source: "colour C N" lines give the colour number N (0 transparent)
// of the character C; "picture" starts the rows, all of one width.
//
// Patch source: "N name" lines for patch numbers 1..192; the list gets one
// line per patch number, empty where no name is given.
//
// Lines starting with '#' are comments in every source.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphCount = 54;
constexpr int kGlyphSize = 8;
constexpr int kSheetColumns = 9;
constexpr int kSheetRows = 6;
constexpr int kPatchCount = 192;
constexpr size_t kPatchNameMax = 21;

[[noreturn]] void fail(const std::string& file, int line, const std::string& why) {
  std::cerr << file << ":" << line << ": " << why << "\n";
  std::exit(1);
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot open");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool isComment(const std::string& line) { return !line.empty() && line[0] == '#'; }

// colours[x][y], 0 transparent.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> colours;  // column by column
  uint8_t& at(int x, int y) { return colours[static_cast<size_t>(x) * height + y]; }
};

void writePicture(const Picture& pic, const std::string& path) {
  std::vector<uint8_t> bytes(1536, 0);
  bytes.push_back(static_cast<uint8_t>(pic.width));
  bytes.push_back(0);
  bytes.push_back(static_cast<uint8_t>(pic.height));
  bytes.push_back(0);
  for (uint8_t c : pic.colours) {
    bytes.push_back(c);
    bytes.push_back(0);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail(path, 0, "cannot write");
}

void makeGlyphSheet(const std::string& src, const std::string& dst) {
  std::vector<std::string> lines = readLines(src);
  Picture pic;
  pic.width = kSheetColumns * (kGlyphSize + 1) - 1;
  pic.height = kSheetRows * (kGlyphSize + 1) - 1;
  pic.colours.assign(static_cast<size_t>(pic.width) * pic.height, 0);
  bool seen[kGlyphCount] = {};
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || isComment(line)) continue;
    int glyph = -1;
    if (std::sscanf(line.c_str(), "glyph %d", &glyph) != 1 || glyph < 0 || glyph >= kGlyphCount)
      fail(src, static_cast<int>(i + 1), "expected \"glyph N\" with N 0..53");
    if (seen[glyph]) fail(src, static_cast<int>(i + 1), "glyph given twice");
    seen[glyph] = true;
    int left = (glyph % kSheetColumns) * (kGlyphSize + 1);
    int top = (glyph / kSheetColumns) * (kGlyphSize + 1);
    for (int q = 0; q < kGlyphSize; ++q) {
      ++i;
      if (i >= lines.size() || lines[i].size() != kGlyphSize)
        fail(src, static_cast<int>(i + 1), "a glyph row is 8 cells of '#' or '.'");
      for (int p = 0; p < kGlyphSize; ++p) {
        char c = lines[i][p];
        if (c != '#' && c != '.') fail(src, static_cast<int>(i + 1), "cells are '#' or '.'");
        // Any colour but 0 is ink to the font capture; white shows best.
        if (c == '#') pic.at(left + p, top + q) = 15;
      }
    }
  }
  for (int g = 0; g < kGlyphCount; ++g)
    if (!seen[g]) fail(src, 0, "glyph " + std::to_string(g) + " is missing");
  writePicture(pic, dst);
}

void makePicture(const std::string& src, const std::string& dst) {
  std::vector<std::string> lines = readLines(src);
  std::map<char, int> legend;
  std::vector<std::string> rows;
  bool inPicture = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (inPicture) {
      if (line.empty()) continue;
      rows.push_back(line);
      for (char c : line)
        if (!legend.count(c)) fail(src, static_cast<int>(i + 1), std::string("no colour for '") + c + "'");
      if (line.size() != rows[0].size()) fail(src, static_cast<int>(i + 1), "rows differ in width");
      continue;
    }
    if (line.empty() || isComment(line)) continue;
    if (line == "picture") {
      inPicture = true;
      continue;
    }
    char symbol = 0;
    int colour = -1;
    if (line.size() >= 10 && line.compare(0, 7, "colour ") == 0) {
      symbol = line[7];
      colour = std::atoi(line.c_str() + 9);
    }
    if (symbol == 0 || colour < 0 || colour > 15)
      fail(src, static_cast<int>(i + 1), "expected \"colour C N\" with N 0..15, or \"picture\"");
    legend[symbol] = colour;
  }
  if (rows.empty() || rows.size() > 255 || rows[0].size() > 255) fail(src, 0, "picture must be 1..255 square");
  Picture pic;
  pic.width = static_cast<int>(rows[0].size());
  pic.height = static_cast<int>(rows.size());
  pic.colours.assign(static_cast<size_t>(pic.width) * pic.height, 0);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) pic.at(x, y) = static_cast<uint8_t>(legend[rows[y][x]]);
  writePicture(pic, dst);
}

void makePatchList(const std::string& src, const std::string& dst) {
  std::vector<std::string> lines = readLines(src);
  std::vector<std::string> names(kPatchCount);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || isComment(line)) continue;
    char* end = nullptr;
    long number = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str() || number < 1 || number > kPatchCount || *end != ' ')
      fail(src, static_cast<int>(i + 1), "expected \"N name\" with N 1..192");
    std::string name = end + 1;
    if (name.empty() || name.size() > kPatchNameMax)
      fail(src, static_cast<int>(i + 1), "a name has 1..21 characters");
    if (name[0] == '#' || name[0] == ' ') fail(src, static_cast<int>(i + 1), "a name starts with a letter or digit");
    if (!names[number - 1].empty()) fail(src, static_cast<int>(i + 1), "patch named twice");
    names[number - 1] = name;
  }
  std::ofstream out(dst);
  out << "# SONTRIX patch names: one line per patch number from 1 on.\n"
         "# Lines 1..128 name the programs of channels 1..9 and 11..16, lines\n"
         "# 129..192 the drum kits of channel 10 (kit = patch - 128); an empty\n"
         "# line leaves a patch unnamed. Lines starting with '#' are comments.\n";
  for (const std::string& name : names) out << name << "\n";
  if (!out) fail(dst, 0, "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_assets glyphs|picture|patches <source> <output>\n";
    return 2;
  }
  std::string what = argv[1];
  if (what == "glyphs") makeGlyphSheet(argv[2], argv[3]);
  else if (what == "picture") makePicture(argv[2], argv[3]);
  else if (what == "patches") makePatchList(argv[2], argv[3]);
  else {
    std::cerr << "unknown kind: " << what << "\n";
    return 2;
  }
  return 0;
}
