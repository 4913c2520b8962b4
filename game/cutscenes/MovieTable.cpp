#include "game/cutscenes/MovieTable.h"

#include "game/levels/LevelFlow.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {
char gRegistered[kMovieTableCapacity - kMovieCount][kMovieNameChars + 1];
int32_t gRegisteredCount = 0;
} // namespace

int32_t Movie_Count() { return kMovieCount + gRegisteredCount; }

const char* Movie_Name(int32_t index)
{
    if (index >= 0 && index < kMovieCount)
        return kMovieTable[index];
    if (index >= kMovieCount && index < Movie_Count())
        return gRegistered[index - kMovieCount];
    return nullptr;
}

int32_t Movie_FindByName(const char* name)
{
    for (int32_t i = 0; name && i < Movie_Count(); ++i)
        if (RyStrICmp(Movie_Name(i), name) == 0)
            return i;
    return -1;
}

int32_t Movie_Register(const char* name)
{
    if (!name || std::strlen(name) > size_t(kMovieNameChars) || Movie_Count() >= kMovieTableCapacity)
        return -1;
    std::strcpy(gRegistered[gRegisteredCount], name);
    return kMovieCount + gRegisteredCount++;
}

void Movie_ResetRegistered() { gRegisteredCount = 0; }
