/*
 * Converts code page 437 bytes to UTF-8 and, separately, judges from locale strings whether UTF-8
 * is in use. The conversion looks each byte up as a code point and then encodes it; the locale
 * check only searches names handed in by the caller and reads no environment itself.
 */
#include "platform/host/cp437.h"

#include <cstring>

namespace {

// Code points of the bytes 128..255.
const uint16_t kUpperHalf[] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};
// cp437CodePoint indexes the table with byte - 128, up to 127, without a check of its own.
static_assert(sizeof kUpperHalf / sizeof kUpperHalf[0] == 128, "one code point per upper byte");

// Accepts utf8 and utf-8 in any case and anywhere in the text, as in en_US.UTF-8 or C.utf8; utf-16
// does not match.
bool mentionsUtf8(const char* value) {
  if (!value) return false;
  for (const char* p = value; *p; ++p) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    // The tests stop at the first mismatch, so the closing zero is not read past.
    if (lower(p[0]) == 'u' && lower(p[1]) == 't' && lower(p[2]) == 'f') {
      const char* q = p + 3;
      if (*q == '-') ++q;
      if (*q == '8') return true;
    }
  }
  return false;
}

}  // namespace

uint16_t cp437CodePoint(uint8_t byte) { return byte < 128 ? byte : kUpperHalf[byte - 128]; }

// Writes no closing zero and checks no room: out must hold up to 3 bytes for each input byte, and
// the return value is the length.
size_t cp437ToUtf8(const uint8_t* in, size_t count, char* out) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    uint16_t cp = cp437CodePoint(in[i]);
    if (cp < 0x80) {
      out[n++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
      // Byte 0x81 is U+00FC and becomes C3 BC.
      out[n++] = static_cast<char>(0xC0 | (cp >> 6));
      out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Byte 0xC4 is U+2500 and becomes E2 94 80. Three bytes are enough for any 16-bit code
      // point.
      out[n++] = static_cast<char>(0xE0 | (cp >> 12));
      out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return n;
}

bool localeIsUtf8(const char* codeset, const char* lcAll, const char* lcCtype, const char* lang) {
  // Any other codeset settles the matter: ISO-8859-1 gives false even when lang names UTF-8.
  if (codeset && *codeset && std::strcmp(codeset, "ANSI_X3.4-1968") != 0) return mentionsUtf8(codeset);
  // The C locale's codeset says nothing when the locale could not be set;
  // the variable that would apply decides.
  const char* value = lcAll && *lcAll ? lcAll : (lcCtype && *lcCtype ? lcCtype : lang);
  // An empty variable counts as unset; with none set the answer is false.
  return mentionsUtf8(value);
}
