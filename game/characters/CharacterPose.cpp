/*
 * Evaluates each character's world matrix into locator matrices, then uses them to pose whoever is
 * linked to it. Character_PoseOne poses the character before calling Character_PlaceRider, because
 * the ride, victim and weapon locators are read from the matrices just written. Evaluation sets
 * kCharLocatorsCached, and Placed requires that bit. Linked characters go through
 * Character_EvaluatePose, not Character_PoseOne, so their own links are not followed from here.
 */
#include "game/characters/CharacterPose.h"

#include "game/vehicles/VehicleManager.h"
#include "game/actions/SpecialMoves.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kStateInVehicle = 0x100000;  // +4 bit 20
constexpr uint32_t kCarrying = 0x4;             // +3804 bit 2
constexpr float kShrink = 0.5f;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }

bool InAction(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }

bool Placed(const CharacterInstance* c, uint8_t locator)
{
    return Character_HasLocator(c, locator) && (c->typeBlock.flags3804 & kCharLocatorsCached);
}

void PoseAt(CharacterInstance* c, const float* matrix)
{
    if (c)
        Character_EvaluatePose(c, matrix, c->typeBlock.locators, c->layerMask);
}

// A rotation about Y by the yaw at a point.
void YawMatrix(float* m, uint32_t yaw, const float* at)
{
    // A full turn is 0x10000, so the mask drops whole turns: 0x18000 becomes 0x8000.
    RyMtxSetRotationY(m, static_cast<int32_t>(yaw & 0xFFFFu));
    m[12] = at[0];
    m[13] = at[1];
    m[14] = at[2];
    m[15] = 1.0f;
}

// A move with the draw override places its victim at the attacker's locator
// instead of letting the victim be posed on its own.
bool AttackerPosesVictim(const CharacterInstance* c)
{
    const SpecialMove* m = SpecialMove_Of(c);
    return m && (m->flags & kSmOverrideDraw);
}

// False when the move does not place its victim.
bool PoseVictim(CharacterInstance* c)
{
    CharacterInstance* victim = c->typeBlock.action.target;
    const int32_t locator = AttackerPosesVictim(c) ? SpecialMove_Of(c)->victimCollisionLocator : -1;
    // The -1 chosen for a move without the override fails here too, before it can index the
    // locators.
    if (!victim || locator < 0 || locator > 63)
        return false;
    const float* row = c->typeBlock.locators[locator];
    // Half a turn is added so the victim faces against the locator's third row. A row along +x
    // gives about 0x4000, and the sum of about 0xC000 faces -x. The cast passes through int32_t
    // because converting a negative float straight to unsigned is undefined.
    const uint32_t yaw =
        static_cast<uint32_t>(static_cast<int32_t>(std::atan2(row[8], row[10]) * kAngleUnitsPerRadian)) + 0x8000u;
    // Only the heading comes from the locator; the position is the attacker's plus the victim's
    // own offset.
    const float at[3] = {c->position[0] + victim->typeBlock.action.victimOffset[0],
                         c->position[1] + victim->typeBlock.action.victimOffset[1],
                         c->position[2] + victim->typeBlock.action.victimOffset[2]};
    float m[16];
    YawMatrix(m, yaw, at);
    PoseAt(victim, m);
    return true;
}

void PoseCarried(CharacterInstance* c, const CharacterParams* p)
{
    // A special move's victim sits in this same field, so the carry bit decides whether the target
    // is carried.
    CharacterInstance* carried = c->typeBlock.action.target;
    if (!(c->typeBlock.flags3804 & kCarrying) || !carried)
        return;
    if (p && Placed(c, p->weaponLocators[0])) {
        Character_EvaluatePose(carried, c->typeBlock.locators[p->weaponLocators[0]], carried->typeBlock.locators,
                               carried->layerMask);
        return;
    }
    // Held flat in front: pitched a quarter turn down, 1.75 radii ahead, at
    // 60 % of the box's height.
    float m[16];
    // With yaw 0x4000, half width 0.4 and a box from 0 to 2, the offset is 0.7 along x and the
    // height 1.2.
    const float at[3] = {c->position[0] + Angle_Sin16(c->yaw) * 1.75f * c->halfWidth,
                         c->boxMin[1] + 0.6f * (c->boxMax[1] - c->boxMin[1]),
                         c->position[2] + Angle_Cos16(c->yaw) * 1.75f * c->halfWidth};
    RyMtxSetRotateX(m, -0x4000);
    RyMtxRotateY(m, static_cast<int32_t>(c->yaw));
    m[12] = at[0];
    m[13] = at[1];
    m[14] = at[2];
    m[15] = 1.0f;
    PoseAt(carried, m);
}


} // namespace

void Character_EvaluatePose(CharacterInstance* c, const float* world, float (*locators)[16], uint32_t layerMask)
{
    if (!c || !world)
        return;
    float m[16];
    std::memcpy(m, world, sizeof m);
    const CharacterParams* p = ParamsOf(c);
    // Scales elements 0-2, 4-6 and 8-10, the three axes. The translation in 12-14 is untouched, so
    // the character shrinks in place.
    if (p && (p->traits & kTypeDragBomb) && gCharacterServices.shrinkActive && gCharacterServices.shrinkActive())
        for (int32_t i = 0; i < 12; ++i)
            if (i % 4 != 3)
                m[i] *= kShrink;
    if (c->stateFlags & kStateInVehicle)
        Vehicle_ApplyRiderMatrix(c, m);
    c->typeBlock.flags3804 |= kCharLocatorsCached;
    // The returned mask replaces the stored one and is what the next pose starts from.
    c->layerMask = Character_PoseInstance(c, m, locators, layerMask);
}

// Poses at most one linked character: the controlled one, else a move's victim, else a carried
// one. The two take-over actions skip straight to the carried step, while a controlled character
// excluded by the riding bit or kRiderDontDraw leaves both later steps open.
void Character_PlaceRider(CharacterInstance* c)
{
    if (!c)
        return;
    const CharacterParams* p = ParamsOf(c);
    CharacterInstance* ridden = c->typeBlock.controller;
    bool victimStep = true;
    if (ridden) {
        if (InAction(c, gFixedActions.beenTakenOver) || InAction(c, gFixedActions.mindControl)) {
            victimStep = false;
        } else if (!(c->riding & 1) && !(p && (p->riderFlags & kRiderDontDraw))) {
            if (p && Placed(c, p->namedLocators[kNamedLocatorRide])) {
                Character_EvaluatePose(ridden, c->typeBlock.locators[p->namedLocators[kNamedLocatorRide]], ridden->typeBlock.locators,
                                       ridden->layerMask);
            } else {
                float m[16];
                std::memcpy(m, c->model, sizeof m);
                m[12] = c->centre[0];
                m[13] = c->centre[1];
                m[14] = c->centre[2];
                PoseAt(ridden, m);
            }
            return;
        }
    }
    if (!(victimStep && InAction(c, gFixedActions.specialMoveAttacker) && PoseVictim(c)))
        PoseCarried(c, p);
    // The held items are drawn by the draw pass itself, not posed here.
}

void Character_PlaceRiderForDraw(CharacterInstance* c) { Character_PlaceRider(c); }

void Character_PoseOne(CharacterInstance* c)
{
    if (!c || !(c->stateFlags & kCharInUse))
        return;
    if ((c->sideFlags & kCharBodyOutOfScene) && !c->typeBlock.partner)
        return;
    // The attacker's Character_PlaceRider poses this victim; posing it here as well could
    // overwrite that placement with its own model matrix, depending on pool order.
    if (InAction(c, gFixedActions.specialMoveVictim) && AttackerPosesVictim(c))
        return;
    Character_EvaluatePose(c, c->model, c->typeBlock.locators, c->layerMask);
    c->boxLocatorOn = 1;
    // The count is stored plus one, so frame 0 becomes 1 and differs from the 0 stored without a
    // framework.
    c->posedFrame = gGameFramework ? gGameFramework->frame.frameCount + 1u : 0u;
    const bool paused = gGameFramework && gGameFramework->frame.paused;
    // The type's pose callback.
    if (!paused && c->entry && c->entry->callbacks[2])
        c->entry->callbacks[2](c);
    // Runs after the callback so that linked characters follow any locator it changed.
    Character_PlaceRider(c);
}

void Characters_PosePass()
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        Character_PoseOne(&gCharacterInstances[i]);
}
