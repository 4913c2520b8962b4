/*
 * Keeps one tag hint per pool character, handed out as a writable pointer.
 */
#include "game/characters/TagHints.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"

#include <algorithm>
#include <iterator>

namespace {
// The initialiser gives only entry 0 the -1, so gReady makes the first lookup fill the rest.
int8_t gTagTo[kCharacterPoolSize] = {-1};
bool gReady = false;
} // namespace

void TagHints_Reset()
{
    std::fill(std::begin(gTagTo), std::end(gTagTo), int8_t{-1});
    gReady = true;
}

int8_t* Character_TagToIndex(const CharacterInstance* c)
{
    if (!gReady)
        TagHints_Reset();
    return c && c->index < kCharacterPoolSize ? &gTagTo[c->index] : nullptr;
}
