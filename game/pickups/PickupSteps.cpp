#include "game/pickups/PickupSteps.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/StudValues.h"

PickupConfig gPickupConfig;

// After the play frame's scripts and flow: their shows and hides reach the
// display lights before the frame is drawn.
void PickupGroup_Update() { Pickups_ApplyDisplayLights(Pickups_GetManager(gCurrentWorld)); }

// The level is about to change: nothing made while playing it, and no light
// object in its scene, may outlive it.
void PickupGroup_Release() { Pickups_ReleaseLevelObjects(Pickups_GetManager(gCurrentWorld)); }

// While paused the players' stud records still settle (pulse, multiplier).
void Pickups_PlayerStep()
{
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (CharacterInstance* c = PlayerSlots[i])
            Pickups_UpdateStudRecord(Pickups_StudRecordOf(c), Pickups_InPlay(c) ? 1 : 0, i);
}

void Pickups_SetConfigWord(const void* configuration, int32_t count)
{
    gPickupConfig.configuration = configuration;
    gPickupConfig.count = count;
}

// The configuration is the kind table the permanent load selected (none for
// other games), with the two players.
void Pickups_SetConfig() { Pickups_SetConfigWord(gPickupKinds, 2); }
