// A read position over bytes in memory that knows where they end. A read past
// the end returns 0 and sets `overrun`; it never touches memory beyond the
// bytes. Readers test `overrun` after each step and give up with their own
// result code.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteCursor {
  const uint8_t* bytes;  // first byte
  size_t size;           // number of bytes
  size_t pos;            // next byte to read, 0..size
  bool overrun;          // a read asked for a byte beyond the end
};

inline ByteCursor makeByteCursor(const uint8_t* bytes, size_t size) {
  return ByteCursor{bytes, size, 0, false};
}

inline uint8_t readByte(ByteCursor& c) {
  if (c.pos < c.size) return c.bytes[c.pos++];
  c.overrun = true;
  return 0;
}

// The byte `ahead` places after the read position, or -1 beyond the end; a
// look ahead is not a read and never sets overrun.
inline int peekByte(const ByteCursor& c, size_t ahead) {
  return ahead < c.size - c.pos ? c.bytes[c.pos + ahead] : -1;
}

inline void skipBytes(ByteCursor& c, uint64_t count) {
  if (count > c.size - c.pos) {
    c.pos = c.size;
    c.overrun = true;
  } else {
    c.pos += static_cast<size_t>(count);
  }
}

inline uint32_t readBigEndian16(ByteCursor& c) {
  uint32_t high = readByte(c);
  return (high << 8) | readByte(c);
}

inline uint32_t readBigEndian24(ByteCursor& c) {
  uint32_t high = readBigEndian16(c);
  return (high << 8) | readByte(c);
}

inline uint32_t readBigEndian32(ByteCursor& c) {
  uint32_t high = readBigEndian16(c);
  return (high << 16) | readBigEndian16(c);
}

// A variable-length quantity: 7 bits a byte, most significant group first,
// bit 7 set on every byte but the last. Any number of bytes is read; a value
// that does not fit 32 bits stays at 0xFFFFFFFF.
inline uint32_t readVariableLength(ByteCursor& c) {
  uint64_t value = 0;
  for (;;) {
    uint8_t b = readByte(c);
    if (value <= 0xFFFFFFFFu) value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80) || c.overrun) break;
  }
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// True when the next four bytes are the chunk type `tag`; they are read
// either way.
inline bool readChunkTag(ByteCursor& c, const char* tag) {
  bool same = true;
  for (int i = 0; i < 4; ++i) {
    if (readByte(c) != static_cast<uint8_t>(tag[i])) same = false;
  }
  return same && !c.overrun;
}
