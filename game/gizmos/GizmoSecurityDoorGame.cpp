// The game's routines the security doors call.
#include "game/gizmos/GizmoSecurityDoor.h"

#include "game/characters/AreaPush.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoSecurityDoorStep.h"
#include "game/items/GizItem.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudValues.h"
#include "game/characters/ActionBlock.h"
#include "game/app/GameDrawing.h"
#include "game/characters/SocialActions.h"
#include "game/sound/GameSfx.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/rysceneupdate.h"

namespace {

// Stands for a missing floor height. The marker code compares it exactly, so a point without a
// floor must carry this very value, not just a large one.
constexpr float kNoFloor = 2000000.0f;

// Gives null both for a null view and for a view made of no character, so most callers need one
// test for the two cases.
CharacterInstance* Of(SecurityDoorCharacter* c) { return c ? static_cast<CharacterInstance*>(c->character) : nullptr; }

} // namespace

void SecurityDoor_PlaySound(int32_t sample, const float* position) { GameSfx_PlaySoundDefault(sample, position, 0); }

// Every character but the door's user is pushed out of the doorway.
void SecurityDoor_PushOut(const float* centre, float radius, SecurityDoorCharacter* excluded, float strength)
{
    CharacterInstance* user = Of(excluded);
    CharacterInstance* const exclusions[1] = {user};
    // Without a user the exclusion count is 0, so the null entry in the array is not offered as a
    // character to skip.
    Characters_ApplyAreaEffect(centre, radius, nullptr, nullptr, nullptr, exclusions, user ? 1 : 0, strength, 1);
}

bool SecurityDoor_SpawnRewardStuds(const float* position, const float* direction, float speed)
{
    const uint64_t value = gSecurityDoorIds.rewardValue;
    if (value == 0)
        return false;
    // The direction is not normalised here, so its length scales the launch too: (0, 2, 0) at
    // speed 3 launches at (0, 6, 0).
    const float launch[3] = {direction[0] * speed, direction[1] * speed, direction[2] * speed};
    Pickups_SpawnValue(value, 0, 0, position, launch, -1, 1.0f, kNoFloor, nullptr, 0, 0);
    return true;
}

int32_t SecurityDoor_SampleIndex(const char* name)
{
    // A missing sound system or a null name gives the same -1 as an unknown sample, which
    // SecurityDoor_AddSound then drops.
    return gSoundSystem && name ? Sfx_FindSampleIndex(gSoundSystem, name) : -1;
}

// The level being loaded lists the samples its doors play.
void SecurityDoor_AddSound(int32_t sample)
{
    // The loading level comes first because the current one may still be another level while a
    // load runs.
    if (WorldInfo* level = gLoadingWorld ? gLoadingWorld : gCurrentWorld; level && sample >= 0)
        LevelSfxList_Add(&level->levelSfx, nullptr, nullptr, sample);
}

void SecurityDoor_SetCharacterAction(SecurityDoorCharacter* c, int32_t action)
{
    if (CharacterInstance* ch = Of(c))
        Character_SetAction(&ch->typeBlock.action, static_cast<int16_t>(action));
    // The view's copy is written even without a character, so later reads through the view see the
    // new action.
    c->action = action;
}

bool SecurityDoor_CharacterHasAnim(SecurityDoorCharacter* c, int32_t anim)
{
    CharacterInstance* ch = Of(c);
    return ch && CharDef_HasAnim(ch->record, anim) != 0;
}

float SecurityDoor_CharacterAnimTime(SecurityDoorCharacter* c, int32_t anim)
{
    CharacterInstance* ch = Of(c);
    // The time is 0 without a character, so a caller must check it before dividing by it.
    return ch ? CharDef_GetAnimTime(ch->typeId, anim, 0.0f, 0.0f, 1) : 0.0f;
}

// The action's animation starts afresh.
void SecurityDoor_ResetCharacterAnim(SecurityDoorCharacter* c)
{
    if (CharacterInstance* ch = Of(c))
        CharAnim_SetNow(&ch->animation, -1);
}

// The character's own refusal (its shrug).
void SecurityDoor_Refuse(SecurityDoorCharacter* c) { Character_StartShrug(Of(c), -1, 0, nullptr); }

void SecurityDoor_HideCarriedItem(void* item)
{
    // The cast from void is unchecked: the item must have been stored as a GizmoBase pointer, or
    // be null.
    auto* letter = static_cast<GizmoBase*>(item);
    if (auto* gi = dynamic_cast<GizItem*>(letter))
        gi->status &= static_cast<uint16_t>(~(kGizItemInPlug | kGizItemBeingPickedUp));
    if (letter) {
        letter->SetVisible(0);
        letter->SetActive(0);
    }
}

// Thing -1 is the game's own use marker.
void SecurityDoor_DrawFloorMarker(WorldInfo* level, int32_t thing, const float* point, const uint16_t* tilt,
                                  float alpha)
{
    if (thing < 0) {
        TargetMarkers_Draw(nullptr, point, tilt[0], tilt[1], alpha, 1.0f, -1, -1);
        return;
    }
    // Alpha only decides whether a level thing is drawn: 0.1 and 1.0 look the same, as the draw
    // call takes no alpha. Written this way, the test also rejects NaN.
    if (!(alpha > 0.0f) || point[1] == kNoFloor)
        return;
    alignas(16) float m[16];
    RyMtxSetIdentity(m);
    // The matrix is built up in place, so the order matters: the tilts go in before the move to
    // the point.
    RyMtxRotateZ(m, tilt[1]);
    RyMtxRotateX(m, tilt[0]);
    RyMtxTranslate(m, point);
    Game_DrawThing(level, thing, m);
}

bool SecurityDoor_PlayerCarriesLetter()
{
    for (const CharacterInstance* c : PlayerSlots)
        if (c && SecurityDoor_CarriesLetter(c))
            return true;
    return false;
}

// The level thing's own animation at the frame.
bool SecurityDoor_ThingAnimMatrix(WorldInfo* level, int32_t thing, float frame, float* matrix)
{
    // A negative thing skips the lookup and returns false with the matrix unwritten, so the caller
    // must supply its own.
    const RyHSpecial* special = thing >= 0 ? Game_ThingObject(level, thing) : nullptr;
    return special && RySpecialEvalAnimMatrix(special, frame, matrix, 0) != 0;
}
