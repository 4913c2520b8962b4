/*
 * Holds the rail attach and jump entry points, which ignore their arguments and only mark
 * themselves as pending.
 */
#include "game/support/RailSystem.h"

#include "platform/foundation/system/Pending.h"

void RailSystem_Attach(WorldInfo* level, int32_t player, const RyHSpecial* special)
{
    (void)level, (void)player, (void)special;
    PENDING("RailSystem_Attach");
}

void RailSystem_SetJump(WorldInfo* level, int32_t player, int32_t jump)
{
    (void)level, (void)player, (void)jump;
    PENDING("RailSystem_SetJump");
}
