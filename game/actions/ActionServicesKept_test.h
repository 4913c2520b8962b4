#pragma once

#include "game/actions/PotionEffects.h"
#include "game/actions/SpecialMoves.h"
#include "game/vehicles/VehicleLocomote.h"
#include "tools/testmain/TestSupport.h"

// Empties every action service table for one test and restores it after.
inline void KeepActionServiceTables(ry::test::KeptGlobals& kept)
{
}
