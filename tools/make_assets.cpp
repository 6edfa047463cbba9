// Builds the data files SONTRIX reads from their readable sources:
//
//   make_assets glyphs  <glyphs.txt>  <chars.pic>
//   make_assets picture <logo.txt>    <name.pic>
//   make_assets patches <patches.txt> <patches.lst>
//   make_assets icon    <logo.txt>    <size>x<size> <icon.png>
//   make_assets man     <page.md>     <page.1>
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
// Icon: the picture source drawn into a square PNG with an alpha channel in
// the colours of the VGA palette, centred; enlarged by whole steps where it
// fits, reduced by averaging where it does not.
//
// Manual page source: a small Markdown. "title: ARGS" gives the .TH line;
// "# NAME" a section; "**bold**", "*italic*" and `code` (bold) inline; a line
// "- text" an item; a line starting with "*" followed by lines starting
// with ": " a tagged paragraph; ``` fences an unfilled block; an empty line
// ends a paragraph.
//
// Lines starting with '#' are comments in the text sources (not the manual
// page, where they are headings).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/vga.h"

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

Picture readPictureSource(const std::string& src) {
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
  return pic;
}

void makePicture(const std::string& src, const std::string& dst) { writePicture(readPictureSource(src), dst); }

void makeIcon(const std::string& src, const std::string& sizeText, const std::string& dst) {
  Picture pic = readPictureSource(src);
  int size = std::atoi(sizeText.c_str());
  if (size < 8 || size > 1024 || sizeText != std::to_string(size) + "x" + std::to_string(size))
    fail(sizeText, 0, "the icon size is NxN, N 8..1024");
  // Red, green, blue, alpha of each pixel; colour 0 of the picture is clear.
  std::vector<double> rgba(static_cast<size_t>(size) * size * 4, 0.0);
  int longest = std::max(pic.width, pic.height);
  if (size >= longest) {
    int step = size / longest;
    int left = (size - pic.width * step) / 2, top = (size - pic.height * step) / 2;
    for (int y = 0; y < pic.height * step; ++y)
      for (int x = 0; x < pic.width * step; ++x) {
        int c = pic.at(x / step, y / step);
        if (c == 0) continue;
        uint32_t p = vgaDefaultPalette(c);
        double* out = &rgba[(static_cast<size_t>(top + y) * size + left + x) * 4];
        out[0] = (p & 63) / 63.0, out[1] = (p >> 8 & 63) / 63.0, out[2] = (p >> 16 & 63) / 63.0, out[3] = 1.0;
      }
  } else {
    // Each target pixel averages the source area it covers, weighted by how
    // much of each source pixel falls inside it.
    double scale = static_cast<double>(longest) / size;
    int width = static_cast<int>(pic.width / scale + 0.5), height = static_cast<int>(pic.height / scale + 0.5);
    int left = (size - width) / 2, top = (size - height) / 2;
    for (int ty = 0; ty < height; ++ty)
      for (int tx = 0; tx < width; ++tx) {
        double sum[4] = {0, 0, 0, 0}, area = 0;
        double x0 = tx * scale, x1 = std::min((tx + 1) * scale, double(pic.width));
        double y0 = ty * scale, y1 = std::min((ty + 1) * scale, double(pic.height));
        for (int sy = static_cast<int>(y0); sy < y1; ++sy)
          for (int sx = static_cast<int>(x0); sx < x1; ++sx) {
            double w = (std::min(sx + 1.0, x1) - std::max(double(sx), x0)) *
                       (std::min(sy + 1.0, y1) - std::max(double(sy), y0));
            area += w;
            int c = pic.at(sx, sy);
            if (c == 0) continue;
            uint32_t p = vgaDefaultPalette(c);
            sum[0] += w * (p & 63) / 63.0, sum[1] += w * (p >> 8 & 63) / 63.0;
            sum[2] += w * (p >> 16 & 63) / 63.0, sum[3] += w;
          }
        double* out = &rgba[(static_cast<size_t>(top + ty) * size + left + tx) * 4];
        if (sum[3] > 0)
          for (int k = 0; k < 3; ++k) out[k] = sum[k] / sum[3];
        out[3] = area > 0 ? sum[3] / area : 0;
      }
  }
  FILE* f = std::fopen(dst.c_str(), "wb");
  if (!f) fail(dst, 0, "cannot write");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) fail(dst, 0, "cannot write the PNG");
  png_init_io(png, f);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (size_t i = 0; i < row.size(); ++i)
      row[i] = static_cast<png_byte>(rgba[static_cast<size_t>(y) * size * 4 + i] * 255.0 + 0.5);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) fail(dst, 0, "cannot write");
}

// --- The manual page ----------------------------------------------------------

// Roff for a piece of running text: escapes, then the inline marks.
std::string roffInline(const std::string& text, bool marks = true) {
  std::string out;
  bool bold = false, italic = false, code = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!marks && (c == '`' || c == '*')) {
      out += c;
    } else if (c == '`') {
      code = !code;
      out += code ? "\\fB" : "\\fR";
    } else if (!code && c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      bold = !bold;
      out += bold ? "\\fB" : "\\fR";
      ++i;
    } else if (!code && c == '*') {
      italic = !italic;
      out += italic ? "\\fI" : "\\fR";
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // A line may not start with a control character.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// A line in bold or italic followed by ": " lines: the tag of a paragraph.
bool startsTag(const std::vector<std::string>& lines, size_t i) {
  return i + 1 < lines.size() && !lines[i].empty() && lines[i][0] == '*' && lines[i + 1].compare(0, 2, ": ") == 0;
}

void makeManualPage(const std::string& src, const std::string& dst) {
  std::vector<std::string> lines = readLines(src);
  std::string out;
  bool fenced = false, sawTitle = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.compare(0, 3, "```") == 0) {
      fenced = !fenced;
      out += fenced ? ".PP\n.RS 4\n.nf\n" : ".fi\n.RE\n";
      continue;
    }
    if (fenced) {
      std::string text = roffInline(line, false);
      out += (text.empty() ? std::string("\\&") : text) + "\n";
    } else if (line.compare(0, 7, "title: ") == 0) {
      out += ".TH " + line.substr(7) + "\n";
      sawTitle = true;
    } else if (line.compare(0, 2, "# ") == 0) {
      out += ".SH " + line.substr(2) + "\n";
    } else if (line.compare(0, 3, "## ") == 0) {
      out += ".SS " + line.substr(3) + "\n";
    } else if (line.compare(0, 2, "- ") == 0) {
      out += ".IP \\(bu 2\n" + roffInline(line.substr(2)) + "\n";
    } else if (startsTag(lines, i)) {
      out += ".TP\n" + roffInline(line) + "\n";
    } else if (line.compare(0, 2, ": ") == 0) {
      out += roffInline(line.substr(2)) + "\n";
    } else if (line.compare(0, 2, "  ") == 0 && !out.empty()) {
      out += roffInline(line.substr(2)) + "\n";  // goes on with the item or paragraph above
    } else if (line.empty()) {
      if (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] != '#' &&
          lines[i + 1].compare(0, 2, "- ") != 0 && !startsTag(lines, i + 1) && lines[i + 1].compare(0, 3, "```") != 0)
        out += ".PP\n";
    } else {
      out += roffInline(line) + "\n";
    }
  }
  if (!sawTitle) fail(src, 0, "no \"title: \" line");
  if (fenced) fail(src, 0, "an unfilled block is not closed");
  std::ofstream file(dst);
  file << ".\\\" Made by make_assets from " << src.substr(src.find_last_of('/') + 1) << "; edit that file.\n" << out;
  if (!file) fail(dst, 0, "cannot write");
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
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "icon" && argc == 5) {
    makeIcon(argv[2], argv[3], argv[4]);
    return 0;
  }
  if (argc != 4) {
    std::cerr << "usage: make_assets glyphs|picture|patches|man <source> <output>\n"
                 "       make_assets icon <source> NxN <output>\n";
    return 2;
  }
  if (what == "man") makeManualPage(argv[2], argv[3]);
  else if (what == "glyphs") makeGlyphSheet(argv[2], argv[3]);
  else if (what == "picture") makePicture(argv[2], argv[3]);
  else if (what == "patches") makePatchList(argv[2], argv[3]);
  else {
    std::cerr << "unknown kind: " << what << "\n";
    return 2;
  }
  return 0;
}
