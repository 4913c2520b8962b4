/*
 * Recomputes a character's for-sale bit from availability and price on each call, so a purchase
 * shows at the next update. The level pass runs the single-character update over the pool.
 */
#include "game/characters/CharacterBuyMarkers.h"

#include "game/app/GameIdentity.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharCollection.h"

#include <algorithm>

void Character_UpdateBuyMarker(CharacterInstance* character)
{
    if (!character)
        return;
    // With any other GameId_Index, players go through the price test below.
    if (GameId_Index == 1 && (character->stateFlags & kCharPlayerControlled)) {
        character->playerState &= ~kPlayerStatePurchasable;
        return;
    }
    const int32_t type = character->typeId;
    if (!Collection_HasType(type) || !Collection_IsLoaded())
        return;
    const int32_t index = IdTable_Find(type, nullptr, 0);
    if (index < 0)
        return;
    if (!CharType_IsAvailable(type, -1, 1) && gCollection.records[index].price != 0)
        character->playerState |= kPlayerStatePurchasable;
    else
        character->playerState &= ~kPlayerStatePurchasable;
}

void Characters_UpdateBuyMarkers()
{
    // The count is capped at the pool size, keeping the loop inside the array.
    const int32_t count = std::min(gCharacterCount, kCharacterPoolSize);
    for (int32_t i = 0; gCharacterInstances && i < count; ++i)
        Character_UpdateBuyMarker(&gCharacterInstances[i]);
}
