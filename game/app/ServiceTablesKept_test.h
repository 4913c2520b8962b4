/*
 * Hands seven service tables to the caller's KeptGlobals with an empty value for each. Call it
 * before ServiceTables_Install, which fills only empty entries. The special resolver is not among
 * them, so a test that needs it empty clears it itself.
 */
#pragma once

#include "game/characters/CharacterRuleHooks.h"
#include "game/characters/Cloak.h"
#include "game/actions/Minecarts.h"
#include "game/actions/Phobias.h"
#include "game/actions/RideSeats.h"
#include "game/characters/SocialActions.h"
#include "game/levels/Sparks.h"
#include "game/spells/SpellSelect.h"
#include "game/actions/SuperCarry.h"
#include "game/spells/TargetHolds.h"
#include "tools/testmain/TestSupport.h"

// Empties every gameplay unit's service table for one test and restores it after.
inline void KeepServiceTables(ry::test::KeptGlobals& kept)
{
    kept(gCharacterRules, CharacterRuleServices{});
    kept(gCloakServices, CloakServices{});
    kept(gMinecartServices, MinecartServices{});
    kept(gRideSeatServices, RideSeatServices{});
    kept(gSparkServices, SparkServices{});
    kept(gChooseServices, ChooseServices{});
    kept(gSuperCarryServices, SuperCarryServices{});
}
