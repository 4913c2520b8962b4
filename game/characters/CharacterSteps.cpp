#include "game/characters/CharacterSteps.h"
#include "platform/foundation/system/Pending.h"

#include "game/characters/BlobShadows.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/Players.h"
#include "gameapi/framework/GameFramework.h"


void Characters_ClearPerFrameBytes()
{
    // A paused frame keeps the strike of the frame it froze on.
    if ((gGameFramework && gGameFramework->frame.paused) || !gCharacterInstances)
        return;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        gCharacterInstances[i].hitLocator = -1;
        gCharacterInstances[i].strikeHit = 0;
    }
}
// The game thing's second update pass ends the frame with the shadow settings.
void Characters_PassStep() { Characters_PrepareShadows(); }
// Leaving a level: every player character lets go of what holds it and
// starts the next level with no action under way.
void Characters_ReleaseForLevelChange()
{
    const int32_t count = gPlayerCount < kMaxPlayers ? gPlayerCount : kMaxPlayers;
    for (int32_t k = 0; k < count; ++k)
        if (CharacterInstance* c = PlayerSlots[k]) {
            Character_DetachFromGizmos(c, 1);
            Character_ResetActionState(c);
        }
}
void Players_InitSlots() { Players_InitSlots(&gPlayerTable); }
void Players_ClearSlots()
{
    for (CharacterInstance*& slot : PlayerSlots)
        slot = nullptr;
}

void CharShadows_InitMaterial() { ShadowMaterial_Create(nullptr); }
void CharDamage_Reset(int32_t) { PENDING("CharDamage_Reset"); }
void CharLogic_ResetWorld(struct WorldInfo*) { PENDING("CharLogic_ResetWorld"); }
void CharacterLogic_ResetSlot(int32_t) { PENDING("CharacterLogic_ResetSlot"); }
void CharRuntime_Reset(struct WorldInfo*) { PENDING("CharRuntime_Reset"); }
void CharSlotTable_LevelReset() { PENDING("CharSlotTable_LevelReset"); }
void CharSlotTable_LevelFinish() { PENDING("CharSlotTable_LevelFinish"); }
void Players_ResetItems() { PENDING("Players_ResetItems"); }
void Players_SetStateBytes(int32_t) { PENDING("Players_SetStateBytes"); }
void Players_SetStartTimers() { PENDING("Players_SetStartTimers"); }
