#include "game/characters/CharacterSteps.h"
#include "platform/foundation/system/Pending.h"

#include "game/actions/TakeOver.h"
#include "game/actions/Transformations.h"
#include "game/characters/BlobShadows.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterServices.h"
#include "game/levels/GameWorld.h"
#include "game/chartypes/CharList.h"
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

namespace {
constexpr int16_t kTakeOverChange = 16; // the temporary change a take-over makes

// A take-over's change of form still holds the character.
bool TakenOverForm(const CharacterInstance* c)
{
    return c->transformRecord >= 0 || (c->takeOverState & kTransformStateMask) ||
           (c->tempChange && c->tempChange->source == kTakeOverChange);
}
} // namespace

// Leaving a level: every player character lets go of what holds it and
// starts the next level with no action under way; a next level that forgets
// take-overs turns a taken-over character back. When the game names a start
// point, the first camera target goes there in a change effect.
void Characters_ReleaseForLevelChange()
{
    const LevelRecord* next = gLevels && gCurrentLevelIndex >= 0 && gCurrentLevelIndex < gLevelCount
                                  ? &gLevels[gCurrentLevelIndex]
                                  : nullptr;
    const bool forget = next && (next->flags & kLevelNoKeptTakeOvers);
    const int32_t count = gPlayerCount < kMaxPlayers ? gPlayerCount : kMaxPlayers;
    for (int32_t k = 0; k < count; ++k)
        if (CharacterInstance* c = PlayerSlots[k]) {
            Character_DetachFromGizmos(c, 1);
            Character_ResetActionState(c);
            if (forget && TakenOverForm(c))
                TakeOver_RestoreCharacter(c);
        }
    const float* start = gCharacterServices.levelChangeStartPoint ? gCharacterServices.levelChangeStartPoint() : nullptr;
    if (!start)
        return;
    Players_UpdateFocus();
    if (CharacterInstance* target = PlayerFocus1) {
        Character_SpawnChangeEffect(target, nullptr);
        Character_Teleport(target, start);
        Character_UpdateCentrePoint(target);
        Character_SpawnChangeEffect(target, nullptr);
    }
}
void Players_InitSlots() { Players_InitSlots(&gPlayerTable); }
void Players_ClearSlots()
{
    for (CharacterInstance*& slot : PlayerSlots)
        slot = nullptr;
}

void CharShadows_InitMaterial() { ShadowMaterial_Create(nullptr); }
// The fight kept alive by the last play's deaths ends.
void CharDamage_Reset(int32_t) { Characters_DamageLevelStart(); }
// A full restart: no temporary change of the last play is left pending.
void CharLogic_ResetWorld(struct WorldInfo*) { CharLogic_LevelStart(); }
// The slot's character starts with no action under way.
void CharacterLogic_ResetSlot(int32_t slot)
{
    if (slot >= 0 && slot < kMaxPlayers)
        Character_ResetActionState(PlayerSlots[slot]);
}

bool Character_IsPlayable(const CharacterInstance* c)
{
    const CharListEntry* entry =
        c && gCharList && c->typeId >= 0 && c->typeId < gCharListCount ? &gCharList[c->typeId] : nullptr;
    return entry && !(entry->kindFlags & kCharKindNotCharacter);
}
void Players_SetStateBytes(int32_t value)
{
    for (CharacterInstance* c : PlayerSlots)
        if (c)
            c->stateFlags = (c->stateFlags & 0x00FFFFFFu) | (uint32_t(value & 0xFF) << 24);
}
// Playable characters start protected for 2.5 seconds; the others not at all.
void Players_SetStartTimers()
{
    for (CharacterInstance* c : PlayerSlots)
        if (c)
            c->protectionTimer = Character_IsPlayable(c) ? 2.5f : 0.0f;
}
