#pragma once

// Word helpers shared by the level, area and episode file readers.

#include <cstddef>
#include <cstdint>

struct RyParser;

// Copies the word when it fits the field (size - 1 characters); a longer
// word is ignored and the field kept.
void LevelWords_CopyIfFits(char* field, size_t size, const char* word);
// The optional on/off word after a keyword: no word, or any word but "off",
// means on. The word read (if any) is left in buffer.
bool LevelWords_OnOff(RyParser* parser, char* buffer, int32_t size);
