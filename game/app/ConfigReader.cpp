/*
 * Reads on/off values and runs the handler whose keyword matches a word, singly or for the rest of
 * a line; loop and handlers share one parser position.
 */
#include "game/app/GameConfig.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

namespace {
// Only the main thread reads configuration files.
bool gEndLine = false;
} // namespace

// A missing word counts as on, as does anything but "off".
int32_t Config_ReadFlag(RyParser* parser)
{
    char word[16];
    if (!RyParReadWord(parser, word, sizeof word))
        return 1;
    return RyStrICmp(word, "off") == 0 ? 0 : 1;
}

bool Config_RunKeyword(const ConfigKeyword* rows, int count, const char* word, RyParser* parser)
{
    for (int i = 0; i < count; ++i) {
        if (RyStrICmp(rows[i].name, word) == 0) {
            rows[i].handler(parser);
            return true;
        }
    }
    return false;
}

void Config_RunSubKeywords(const ConfigKeyword* rows, int count, RyParser* parser)
{
    // Cleared on both sides so that one list's early stop can't cut short the next.
    gEndLine = false;
    char word[64];
    while (!gEndLine && RyParReadWord(parser, word, sizeof word))
        Config_RunKeyword(rows, count, word, parser);
    gEndLine = false;
}

void Config_EndLine() { gEndLine = true; }
