/*
 * Answers questions about a character by checking the pointers and passing the work to the
 * animation, pool, pad and facing code. A null character gives zero, or -1 from
 * ActionAsk_CurrentAnim, and the two commands, PlayAnim and Rumble, then do nothing. Animation
 * times come through ActionAsk_AnimTime, except the length less blend-out, which reads the
 * animation's info itself.
 */
#include "game/actions/ActionAsks.h"

#include "game/actions/CharFacing.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"

int32_t ActionAsk_HasAnim(const CharacterInstance* c, int32_t anim)
{
    return c && c->record ? CharDef_HasAnim(c->record, anim) : 0;
}

float ActionAsk_AnimLength(const CharacterInstance* c, int32_t anim) { return ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, 0); }

int32_t ActionAsk_AnimSpeeds(const CharacterInstance* c, int32_t anim, float* x, float* z)
{
    // On a refusal before the lookup x and z are not written, so callers set them first or test
    // the result.
    return c && c->record && anim >= 0 && CharDef_GetAnimSpeeds(c->record, anim, x, z) ? 1 : 0;
}

float ActionAsk_AnimLengthLessBlendOut(const CharacterInstance* c, int32_t anim)
{
    CharAnimInfo info;
    if (!c || !c->record || !CharDef_GetAnimInfo(c->record->definition, anim, &info))
        return 0.0f;
    // A time of 1.0 with a blend-out of 0.25 gives 0.75; a blend-out as long as the animation
    // gives 0, not a negative length.
    return info.time > info.blendOut ? info.time - info.blendOut : 0.0f;
}

void ActionAsk_PlayAnim(CharacterInstance* c, int32_t anim)
{
    if (c)
        CharAnim_SetNow(&c->animation, anim);
}

int32_t ActionAsk_HasPlayerSlot(const CharacterInstance* c) { return c && c->playerIndex >= 0 ? 1 : 0; }

int32_t ActionAsk_YawLocked(const CharacterInstance* c) { return c && Character_YawLocked(c) ? 1 : 0; }

CharacterInstance* ActionAsk_Character(int32_t i)
{
    return i >= 0 && i < gCharacterCount && gCharacterInstances ? &gCharacterInstances[i] : nullptr;
}

CharacterInstance** ActionAsk_Characters(int32_t* count)
{
    static CharacterInstance* list[kCharacterPoolSize];
    int32_t n = 0;
    // n stops at the array's size, so a larger gCharacterCount cannot write past list. A null pool
    // gives a count of 0 and still returns the array.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount && n < kCharacterPoolSize; ++i)
        if (gCharacterInstances[i].stateFlags & kCharInUse)
            list[n++] = &gCharacterInstances[i];
    if (count)
        *count = n;
    return list;
}

void ActionAsk_Rumble(CharacterInstance* c, float strength)
{
    if (c)
        Character_RumblePattern(c, strength, 0);
}

float ActionAsk_AnimZSpeed(const CharacterInstance* c, int32_t anim)
{
    return c && c->record ? CharDef_GetAnimZSpeed(c->record, anim) : 0.0f;
}

int32_t ActionAsk_CurrentAnim(const CharacterInstance* c) { return c ? CharAnim_GetCurrentAction(&c->animation) : -1; }

CharacterInstance* ActionAsk_PlayerSlot(int32_t slot)
{
    return slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr;
}

float ActionAsk_AnimTime(const CharacterInstance* c, int32_t anim, float from, float to, int32_t lessBlendOut)
{
    if (!c || !c->record)
        return 0.0f;
    return CharDef_EntryTime(CharDef_AnimEntry(c->record->definition, anim), from, to, lessBlendOut);
}
