/*
 * Keeps one index range over three name lists and plays movies by name. Indices run through the
 * level flow's movies, the extra built-in names and then the registered ones, so an index stays
 * valid until Movie_ResetRegistered. Movie_Play wraps the platform player with the memory context,
 * sound stop and result word.
 */
#include "game/cutscenes/MovieTable.h"

#include "game/app/LevelFlow.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <cstring>

namespace {
// After the level flow's attract and trailer movies: the developer's ident
// and three placeholders.
constexpr const char* kMoreBuiltIn[kMovieBuiltIn - kMovieCount] = {"Ident", "-", "-", "-"};
// One extra byte a row for the terminator, so a name of exactly 31 characters fits.
char gRegistered[kMovieTableCapacity - kMovieBuiltIn][kMovieNameChars + 1];
int32_t gRegisteredCount = 0;
} // namespace

int32_t Movie_Count() { return kMovieBuiltIn + gRegisteredCount; }

const char* Movie_Name(int32_t index)
{
    if (index >= 0 && index < kMovieCount)
        return kMovieTable[index];
    if (index >= kMovieCount && index < kMovieBuiltIn)
        return kMoreBuiltIn[index - kMovieCount];
    // With seven built-in entries, index 7 is gRegistered[0].
    if (index >= kMovieBuiltIn && index < Movie_Count())
        return gRegistered[index - kMovieBuiltIn];
    return nullptr;
}

int32_t Movie_FindByName(const char* name)
{
    // The first match wins, so a name registered twice is found at its lower index.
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
    // Returns the new entry's index, then counts it: the first registration gives 7.
    return kMovieBuiltIn + gRegisteredCount++;
}

void Movie_ResetRegistered() { gRegisteredCount = 0; }

int32_t gMovieResult = 0;
uint8_t gMovieOption = 0;
void (*gMoviePlayPlatform)(const char* name) = KDBMac::PlayMovie;

int32_t Movie_Play(const char* name, uint8_t*, uint8_t*, int32_t, int32_t, int32_t, uint8_t option)
{
    gMovieResult = 0;
    if (!name)
        return 0;
    RyMemHeap* heap = RyMemGlobalHeap();
    // The pop below depends on this same flag, so a context the caller pushed is left in place.
    const bool push = heap && heap->m_currentContext == 0;
    if (push)
        RyMemPushContext("Movie Player");
    // The movie has the sound device to itself.
    RySoundStopAll();
    RySoundUpdate();
    gMovieOption = option;
    if (gMoviePlayPlatform)
        gMoviePlayPlatform(name);
    if (push)
        RyMemPopContext();
    // The player reports through gMovieResult, which was cleared above, so a value left by an
    // earlier movie cannot count.
    return gMovieResult != 0 ? 1 : 2;
}

void Movie_PlayForGame(const char* name, uint8_t* buffer, uint32_t size, float volume, uint8_t sound, uint8_t* finished)
{
    if (name && name[0])
        Movie_Play(name, buffer, buffer ? buffer + size : nullptr, 0, static_cast<int32_t>(volume * 10.0f), sound);
    if (finished)
        *finished = 1;
}
