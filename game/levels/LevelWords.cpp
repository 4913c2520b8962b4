#include "game/levels/LevelWords.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

void LevelWords_CopyIfFits(char* field, size_t size, const char* word)
{
    const size_t n = strlen(word);
    if (n + 1 <= size)
        memcpy(field, word, n + 1);
}

bool LevelWords_OnOff(RyParser* parser, char* buffer, int32_t size)
{
    return !RyParReadWord(parser, buffer, size) || RyStrICmp(buffer, "off") != 0;
}
