#pragma once

// The game configuration file "stuff\game.txt": rule switches, tuning values
// and the super-counter blocks, read once during the permanent load.

#include <cstdint>

struct RyParser;

// Reads the file at path; the super-counter array (capacity records) is taken
// from the cursor, aligned to 4 and never past end. A file that does not open
// changes nothing.
void GameConfig_Load(const char* path, uint8_t** cursor, uint8_t* const* end, int32_t capacity);
// The same over an open parser, which stays open.
void GameConfig_Read(RyParser* parser, uint8_t** cursor, uint8_t* const* end, int32_t capacity);

// Called with the parser after a keyword the file reader does not know.
extern void (*GameConfig_UnknownKeywordHook)(RyParser* parser);

// A flag value: no next word or any word but "off" gives 1.
int32_t Config_ReadFlag(RyParser* parser);

// The keyword rows of a line reader: the first row whose name matches the
// word (case-insensitive) runs; false when none does.
struct ConfigKeyword {
    const char* name;
    void (*handler)(RyParser* parser);
};
bool Config_RunKeyword(const ConfigKeyword* rows, int count, const char* word, RyParser* parser);
// Reads the rest of the line word by word, running each matching row and
// skipping the rest.
void Config_RunSubKeywords(const ConfigKeyword* rows, int count, RyParser* parser);
// Set by a sub-keyword row that ends its line ("levelname all").
void Config_EndLine();

template <int N> bool Config_RunKeyword(const ConfigKeyword (&rows)[N], const char* word, RyParser* parser)
{
    return Config_RunKeyword(rows, N, word, parser);
}
template <int N> void Config_RunSubKeywords(const ConfigKeyword (&rows)[N], RyParser* parser)
{
    Config_RunSubKeywords(rows, N, parser);
}
