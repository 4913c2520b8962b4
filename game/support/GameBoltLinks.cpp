/*
 * Answers both bolt-type queries with null, so a caller has to test the result before reading it.
 */
#include "game/support/GameBoltLinks.h"

#include "platform/foundation/system/Pending.h"

const BoltTypeLink* Game_BoltTypeLinks()
{
    PENDING("Game_BoltTypeLinks");
    return nullptr;
}

const BoltTypeCallbacks* Game_TorpedoDefaults()
{
    PENDING("Game_TorpedoDefaults");
    return nullptr;
}
