// Code page 437 text as UTF-8, for terminals that expect UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

// The Unicode code point of a cp437 byte; bytes below 128 stay as they are
// (the control characters keep their meaning: line breaks stay line breaks).
uint16_t cp437CodePoint(uint8_t byte);

// Writes the UTF-8 form of count cp437 bytes to out, which must hold
// 3 x count bytes; returns the number of bytes written.
size_t cp437ToUtf8(const uint8_t* in, size_t count, char* out);

// True when a terminal with these settings expects UTF-8: the locale's
// codeset, or else the LC_ALL / LC_CTYPE / LANG value that applies.
bool localeIsUtf8(const char* codeset, const char* lcAll, const char* lcCtype, const char* lang);
