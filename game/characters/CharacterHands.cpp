/*
 * Finds where a character holds things: picks a hand locator from its type's parameters, then
 * turns that index into a world point.
 */
#include "game/characters/CharacterHands.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <cstring>

int32_t Character_HandLocator(const CharacterInstance* c)
{
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    if (!p)
        return -1;
    return p->handLocators[1] != -1 ? p->handLocators[1] : p->handLocators[0];
}

bool Character_LocatorOrEyePoint(CharacterInstance* c, int32_t locator, float* out)
{
    if (!c || !out || locator < 0 || locator > 63)
        return false;
    const float* point = nullptr;
    // The matrix point needs a successful lookup, a non-null result and the cached flag together.
    // Otherwise topPoint is copied and the call still returns true, so true does not prove the
    // locator was found.
    if (Character_GetLocatorPoint(c, locator, &point) && point && (c->typeBlock.flags3804 & kCharLocatorsCached))
        std::memcpy(out, point, 3 * sizeof(float));
    else
        std::memcpy(out, c->topPoint, sizeof c->topPoint);
    return true;
}

bool Character_GetHandPoint(CharacterInstance* c, float* out)
{
    return Character_LocatorOrEyePoint(c, Character_HandLocator(c), out);
}
