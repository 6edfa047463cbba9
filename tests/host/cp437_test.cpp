/*
 * Checks the conversion of code page 437 text to UTF-8 for a terminal, from single code points to
 * a whole framed message. The utf8 helper runs the converter on a string and returns just the
 * bytes it produced. The last test covers the decision whether the terminal wants UTF-8 at all.
 */
#include "platform/host/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const std::string& cp437) {
  // Three bytes for each character are enough, because a 16-bit code point never needs more in
  // UTF-8. The second resize cuts the string to the length the converter returns.
  std::string out(3 * cp437.size(), '\0');
  out.resize(cp437ToUtf8(reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size(), &out[0]));
  return out;
}

TEST(Cp437, TheFarewellBoxBecomesDoubleLines) {
  std::string box = "\n\xC9";
  box.append(50, '\xCD');
  box += "\xBB\n\xBA Hope you had fun with SONTRIX - see you later... \xBA\n\xC8";
  box.append(50, '\xCD');
  box += "\xBC\n\n";
  std::string line;
  for (int i = 0; i < 50; ++i) line += "\u2550";
  EXPECT_EQ(utf8(box), "\n\u2554" + line + "\u2557\n\u2551 Hope you had fun with SONTRIX - see you later... \u2551\n\u255A" +
                           line + "\u255D\n\n");
}

// The bytes below 0x80 listed here, line ends included, keep their value; those from 0x80 up get a
// different code point.
TEST(Cp437, CodePoints) {
  struct Case {
    uint8_t byte;
    uint16_t cp;
  } cases[] = {{0x0A, 0x0A}, {0x0D, 0x0D}, {'A', 'A'},     {0x7F, 0x7F},    {0x80, 0x00C7}, {0x81, 0x00FC},
               {0x9B, 0x00A2}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE1, 0x00DF},
               {0xE3, 0x03C0}, {0xF8, 0x00B0}, {0xFE, 0x25A0}, {0xFF, 0x00A0}};
  for (const Case& c : cases) EXPECT_EQ(cp437CodePoint(c.byte), c.cp) << int(c.byte);
}

TEST(Cp437, Utf8Lengths) {
  EXPECT_EQ(utf8("abc\r\n"), "abc\r\n");
  EXPECT_EQ(utf8("\x80"), "\xC3\x87");       // two bytes
  EXPECT_EQ(utf8("\xC9"), "\xE2\x95\x94");   // three bytes
  EXPECT_EQ(utf8(""), "");
}

// The variables are asked only when the codeset is plain ASCII or null; another codeset, such as
// ISO-8859-1, decides alone.
TEST(Cp437, WhenTheTerminalWantsUtf8) {
  struct Case {
    const char *codeset, *lcAll, *lcCtype, *lang;
    bool utf8;
  } cases[] = {
      {"UTF-8", nullptr, nullptr, nullptr, true},
      {"ISO-8859-1", nullptr, nullptr, "en_US.UTF-8", false},          // the set locale decides
      {"ANSI_X3.4-1968", nullptr, nullptr, "en_US.UTF-8", true},       // locale not installed: LANG
      {"ANSI_X3.4-1968", "C", nullptr, "en_US.UTF-8", false},          // LC_ALL wins over LANG
      {"ANSI_X3.4-1968", nullptr, "de_DE.utf8", nullptr, true},
      {"ANSI_X3.4-1968", nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, nullptr, "C.UTF-8", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(localeIsUtf8(c.codeset, c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.codeset ? c.codeset : "-") << " " << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
}

}  // namespace
