#include "game/levels/LevelWords.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "game/support/PermBuffer.h"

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

RyParser* LevelWords_Open(const char* path) { return RyParOpenFile(path); }
void LevelWords_Close(RyParser* parser) { RyParCloseFile(parser); }

int32_t LevelWords_ArenaCapacity(uint8_t** base, uint8_t* end, size_t alignment, size_t recordSize,
                                 int32_t capacity)
{
    Game_AlignCursor(base, &end, alignment > 4 ? alignment : 4);
    const size_t room = end && end > *base ? size_t(end - *base) / recordSize : 0;
    return static_cast<size_t>(capacity) > room ? static_cast<int32_t>(room) : capacity;
}
