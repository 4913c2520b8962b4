#pragma once

#include "game/support/Barrel.h"
#include "game/builder/BuilderWalls.h"
#include "game/support/CharacterRuleHooks.h"
#include "game/support/Cloak.h"
#include "game/support/Minecarts.h"
#include "game/support/Phobias.h"
#include "game/support/RideSeats.h"
#include "game/support/SocialActions.h"
#include "game/support/Sparks.h"
#include "game/support/SpellSelect.h"
#include "game/support/SuperCarry.h"
#include "game/support/TargetHolds.h"
#include "tools/testmain/TestSupport.h"

// Empties every gameplay unit's service table for one test and restores it after.
inline void KeepServiceTables(ry::test::KeptGlobals& kept)
{
    kept(gBarrelServices, BarrelServices{});
    kept(gBuilderWallServices, BuilderWallServices{});
    kept(gCharacterRules, CharacterRuleServices{});
    kept(gCloakServices, CloakServices{});
    kept(gMinecartServices, MinecartServices{});
    kept(gPhobiaServices, PhobiaServices{});
    kept(gRideSeatServices, RideSeatServices{});
    kept(gSocialServices, SocialServices{});
    kept(gSparkServices, SparkServices{});
    kept(gChooseServices, ChooseServices{});
    kept(gSuperCarryServices, SuperCarryServices{});
    kept(gBoltTargets, BoltTargetServices{});
}
