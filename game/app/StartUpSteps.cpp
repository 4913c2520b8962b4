#include "game/app/StartUpSteps.h"

#include "game/gizmos/GizmoMessages.h"
#include "game/characters/AbilityRules.h"
#include "game/extras/Extras.h"
#include "game/app/GameIdentity.h"
#include "game/app/KuboGameFramework.h"
#include "game/basics/PermBuffer.h"
#include "game/levels/LevelStart.h"
#include "game/progress/StoryYears.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/rystring.h"

GameOptionSwitches gGameOptionSwitches;
SpecialThingRegistry gSpecialThings;

void GameOptions_SetLowBits()
{
    uint8_t& byte = gKuboGameFramework.gameOptionByte;
    byte = static_cast<uint8_t>(byte | 7);
    gGameOptionSwitches.engine = (byte >> 1) & 1;
    gGameOptionSwitches.framework = (byte >> 2) & 1;
}

// The message system is made on first use; the load makes it before any level.
void MessageSystem_Create() { (void)KUBOMessageSys::Get(); }


// A registration past the table's end is dropped: the game registers four.
void SpecialThing_Register(const char* name, float radius, void (*callback)())
{
    SpecialThingRegistry& r = gSpecialThings;
    if (r.count < kSpecialThingMax)
        r.records[r.count++] = SpecialThingRecord{name, radius, callback};
}

const SpecialThingRecord* SpecialThing_Find(const char* name)
{
    for (int32_t i = 0; name && i < gSpecialThings.count; ++i)
        if (gSpecialThings.records[i].name && RyStrICmp(gSpecialThings.records[i].name, name) == 0)
            return &gSpecialThings.records[i];
    return nullptr;
}

// This game's door-type lookups are its ability rules' door pass.
void DoorAbilities_Lookup() { CharDefs_ApplyDoorAbilities(); }
