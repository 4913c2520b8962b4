#include "game/actions/RailSystem.h"

#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/actions/Minecarts.h"
#include "ry2api/ry3d/ryspecial.h"

namespace {

// The cart record the player's character sits in, or -1.
int32_t PlayerRail(WorldInfo* level, int32_t player)
{
    if (!level || !level->cartTable || player < 0 || player >= kMaxPlayers || !PlayerSlots[player])
        return -1;
    return Minecart_FindByCharacter(level->cartTable, PlayerSlots[player]);
}

} // namespace

void RailSystem_Attach(WorldInfo* level, int32_t player, const RyHSpecial* special)
{
    const int32_t rail = PlayerRail(level, player);
    if (rail < 0)
        return;
    if (special) {
        RailSystem_Attach(level->cartTable, rail, special);
        return;
    }
    // Off the rail: the cart keeps its rider but no segment places it.
    MinecartRecord& r = level->cartTable->records[rail];
    r.previousSegment = r.segment;
    RySpecialClear(&r.segment);
}

void RailSystem_SetJump(WorldInfo* level, int32_t player, int32_t jump)
{
    const int32_t rail = PlayerRail(level, player);
    if (rail >= 0)
        Minecart_SetLaunchMode(level->cartTable, rail, jump);
}
