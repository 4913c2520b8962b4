#include "game/chartypes/CharList.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cerrno>
#include <cstdlib>

CharListEntry* gCharList = nullptr;
int32_t gCharListCount = 0;
float gCharSysMaxBlendShapeDistance = 10.0f;

int32_t CharList_FindByName(const char* name)
{
    if (!name || !gCharList)
        return -1;
    for (int32_t i = 0; i < gCharListCount; ++i)
        if (RyStrICmp(gCharList[i].name, name) == 0)
            return i;
    return -1;
}

bool CharFile_ReadLocator(RyParser* parser, int32_t* locator)
{
    char word[32];
    if (!RyParReadWord(parser, word, sizeof word) || !word[0])
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(word, &end, 10);
    if (errno || end == word || *end || v < -1 || v > 15)
        return false;
    *locator = static_cast<int32_t>(v);
    return true;
}
