#pragma once

// Short strings: heap blocks of n + 2 bytes, byte 0 the block size, then the
// n characters (at most 253) and a zero. A null pointer is the empty string.

#include <cstdint>

constexpr int kShortStringMax = 253;

// Appends length bytes of data (with trim, trailing zero bytes dropped first).
// Returns 1 when characters were added, 0 otherwise (the field is unchanged).
int ShortString_Append(uint8_t** field, const void* data, int32_t length, int trim);
// The characters, "" for a null string.
const char* ShortString_Text(const uint8_t* string);
int32_t ShortString_Length(const uint8_t* string);
// A new short string holding a copy of the text (null for null or "").
uint8_t* ShortString_Create(const char* text);
// Frees the block and clears the field.
void ShortString_Free(uint8_t** field);
