// Bytes as upper-case hex pairs separated by blanks, for readable comparisons.
#pragma once

#include <cstdint>
#include <string>

inline std::string hex(const uint8_t* b, int n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}
