#include "game/characters/CharacterSteps.h"

#include "game/characters/BlobShadows.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/Players.h"
#include "gameapi/framework/GameFramework.h"

#include "platform/foundation/system/Pending.h"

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
void Characters_DamageStep() { PENDING("Characters_DamageStep"); }
void Characters_SupportSteps() { PENDING("Characters_SupportSteps"); }
void Characters_SetSupportStep() { PENDING("Characters_SetSupportStep"); }
void Characters_DamageTimeStep() { PENDING("Characters_DamageTimeStep"); }
void Characters_PreStep() { PENDING("Characters_PreStep"); }
void CharInstances_Step() { PENDING("CharInstances_Step"); }
void CharLogic_GameStep() { PENDING("CharLogic_GameStep"); }
void CharLogic_EndStep() { PENDING("CharLogic_EndStep"); }
void Players_UpdateTable() { PENDING("Players_UpdateTable"); }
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
void Characters_CopyControlBits() { PENDING("Characters_CopyControlBits"); }
void Players_InitSlots() { Players_InitSlots(&gPlayerTable); }
void CharacterGroup_Reset() { PENDING("CharacterGroup_Reset"); }
void Players_ClearSlots()
{
    for (CharacterInstance*& slot : PlayerSlots)
        slot = nullptr;
}
void CharLogic_LevelStart() { PENDING("CharLogic_LevelStart"); }
void Characters_DamageLevelStart() { PENDING("Characters_DamageLevelStart"); }

void CharShadows_InitMaterial() { ShadowMaterial_Create(nullptr); }
void CharHooks_Install() { PENDING("CharHooks_Install"); }
