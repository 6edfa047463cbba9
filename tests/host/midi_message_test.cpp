/*
 * Checks how a stream of single MIDI bytes becomes whole messages, and how a message becomes a
 * line of capture text. The assembler cases feed bytes one at a time through a fresh state and
 * compare the completed messages as hex text, in order of completion. The length table and the
 * line format are tested directly, without the assembler.
 */
#include "platform/host/midi_message.h"

#include <gtest/gtest.h>

#include "hex_text.h"

#include <string>
#include <vector>

namespace {

// Feeds the bytes and lists the whole messages in the order they completed.
std::vector<std::string> assemble(const std::vector<int>& bytes) {
  // The empty braces zero the state, so each call starts with no running status and no partial
  // message.
  MidiAssembler a{};
  std::vector<std::string> out;
  for (int b : bytes) {
    const uint8_t* m = nullptr;
    // A result of 0 means that no message is complete yet. Otherwise m points at n bytes, which
    // are turned into text before the next byte goes in, so the pointer need not last.
    int n = midiAssemble(a, static_cast<uint8_t>(b), &m);
    if (n > 0) out.push_back(hex(m, n));
  }
  return out;
}

using Messages = std::vector<std::string>;

// Order matters where messages overlap: F8 arrives between the data bytes of a note and comes out
// first, without disturbing it. After F3 01 the bytes 3C 7F give nothing, because the earlier 90
// no longer applies.
TEST(MidiAssembler, WholeMessages) {
  struct Case {
    const char* what;
    std::vector<int> bytes;
    Messages messages;
  } cases[] = {
      {"note on", {0x90, 0x3C, 0x7F}, {"90 3C 7F"}},
      {"program change is two bytes", {0xC9, 0x00, 0xB0, 0x07, 0x64}, {"C9 00", "B0 07 64"}},
      {"channel pressure", {0xD3, 0x40}, {"D3 40"}},
      {"pitch bend", {0xE0, 0x00, 0x40}, {"E0 00 40"}},
      {"running status", {0x90, 0x3C, 0x7F, 0x3C, 0x00}, {"90 3C 7F", "90 3C 00"}},
      {"a new status drops a partial message", {0x90, 0x3C, 0xB1, 0x7B, 0x00}, {"B1 7B 00"}},
      {"data with no status is dropped", {0x3C, 0x7F, 0x99, 0x21, 0x7F}, {"99 21 7F"}},
      {"real time inside a message", {0x90, 0x3C, 0xF8, 0x7F}, {"F8", "90 3C 7F"}},
      {"system exclusive", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {"F0 7E 7F 09 01 F7"}},
      {"system common ends running status", {0x90, 0x3C, 0x7F, 0xF3, 0x01, 0x3C, 0x7F}, {"90 3C 7F", "F3 01"}},
      {"song position", {0xF2, 0x10, 0x20}, {"F2 10 20"}},
      {"tune request", {0xF6}, {"F6"}},
      {"a lone F7", {0xF7}, {"F7"}},
  };
  for (const Case& c : cases) EXPECT_EQ(assemble(c.bytes), c.messages) << c.what;
}

TEST(MidiAssembler, AnOverlongSystemExclusiveIsDropped) {
  std::vector<int> bytes = {0xF0};
  for (int i = 0; i < kMaxMidiMessage + 10; ++i) bytes.push_back(0x11);
  // This F7 ends the dropped message and must not come out as a message by itself, as a lone F7
  // would. The note after it shows that the assembler recovers.
  bytes.push_back(0xF7);
  bytes.insert(bytes.end(), {0x90, 0x40, 0x7F});
  EXPECT_EQ(assemble(bytes), Messages{"90 40 7F"});
}

// F0 has length 0 because a system exclusive message has no fixed size; it runs until F7.
TEST(MidiAssembler, LengthsByStatus) {
  struct Case {
    int status, length;
  } cases[] = {{0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
               {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xF8, 1}, {0xFF, 1}};
  for (const Case& c : cases) EXPECT_EQ(midiMessageLength(static_cast<uint8_t>(c.status)), c.length) << c.status;
}

TEST(CaptureLine, Format) {
  char line[kMaxCaptureLine];
  const uint8_t note[] = {0x90, 0x0A, 0x7F};
  // The result counts the characters without the closing null: 7 digits, three times a blank and
  // two hex digits, and the newline make 17.
  EXPECT_EQ(formatCaptureLine(line, sizeof line, 1234567, note, 3, false), 17);
  EXPECT_STREQ(line, "1234567 90 0A 7F\n");
  const uint8_t command[] = {0x3F};
  formatCaptureLine(line, sizeof line, 0, command, 1, true);
  EXPECT_STREQ(line, "0 cmd 3F\n");
  const uint8_t program[] = {0xC9, 0x00};
  // The largest 64-bit time has 20 digits, the longest a time can be.
  formatCaptureLine(line, sizeof line, 18446744073709551615ull, program, 2, false);
  EXPECT_STREQ(line, "18446744073709551615 C9 00\n");
}

TEST(CaptureLine, TooSmallABufferWritesNothing) {
  char line[8];
  const uint8_t note[] = {0x90, 0x0A, 0x7F};
  // The line needs 17 characters and the buffer has 8. The result is 0 rather than a shortened
  // line, which would read as a different message.
  EXPECT_EQ(formatCaptureLine(line, sizeof line, 1234567, note, 3, false), 0);
}

}  // namespace
