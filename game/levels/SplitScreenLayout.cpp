/*
 * Picks a split layout by falling through the level's own setting, then the players' camera zones,
 * then 0.
 */
#include "game/levels/SplitScreenLayout.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/splitview/VirtualSplitScreen.h"

int32_t SplitScreen_LayoutFor(const WorldInfo* world)
{
    if (!world)
        return 0;
    if (world->level && world->level->splitScreenMode)
        return static_cast<int32_t>(world->level->splitScreenMode);
    if (!world->zoneFlags)
        return 0;
    // The cap keeps the loop inside PlayerSlots even if the player count is larger.
    const int32_t count = gPlayerCount < kMaxPlayers ? gPlayerCount : kMaxPlayers;
    for (int32_t k = 0; k < count; ++k) {
        const CharacterInstance* c = PlayerSlots[k];
        if (!c || c->zone.zone >= world->zoneCount)
            continue;
        const uint32_t flags = world->zoneFlags[c->zone.zone];
        // 0x10 is tested first, so a zone flagged 0x30 gives 1. A player in an unflagged zone
        // doesn't end the search.
        if (flags & 0x10)
            return 1;
        if (flags & 0x20)
            return 2;
    }
    return 0;
}

void SplitScreen_ChooseLayout(VirtualSplitScreen* state, const WorldInfo* world)
{
    if (state && state->mode == 2)
        state->layout = SplitScreen_LayoutFor(world);
}
