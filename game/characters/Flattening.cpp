/*
 * Starts, runs and ends the flattened state and the wheelie, turns a character back along its
 * path, draws zip line ropes, and answers queries about rides, shore paths and footprints. The two
 * timed actions keep their state in the character's action block: the start sets the action, its
 * limit and its flags, then later updates add Game_FrameTime to timer and finish by setting action
 * -1. Action and animation ids come from gFlattenServices and gFixedActions, and an id of -1 there
 * stops a flatten, a wheelie or the rope drawing before it begins. The ride check goes through a
 * replaceable hook.
 */
#include "game/characters/Flattening.h"
#include "game/characters/CharacterRelease.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/levels/LevelPaths.h"
#include "game/actions/JumpingInternal.h"
#include "game/characters/Water.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GameRope.h"
#include "game/app/PermResources.h"
#include "game/characters/CharacterAIQueries.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/Players.h"
#include "game/levels/Terrain.h"
#include "game/controls/GamePads.h"
#include "game/hud/Hints.h"

namespace {

constexpr uint32_t kTerrainSlippy = 0x400; // "slippy"
constexpr uint32_t kActionUntouchable = 0x8000;

// Another live character of a type that flattens stands on (overlaps) the flattened one.
bool StoodOnByAFlattener(const CharacterInstance* c)
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance* o = &gCharacterInstances[i];
        // Both low state bits must be set and the top byte of stateFlags clear before another
        // character counts.
        if (o == c || (o->stateFlags & 0x3u) != 0x3u || (o->stateFlags >> 24) != 0 ||
            !(CharAI_Traits(*o) & kTypeCanFlatten))
            continue;
        if (const ActionType* t = ActionType_Get(o->typeBlock.action.id))
            if (t->flags & kActionUntouchable)
                continue;
        // The test is sphere against sphere with a margin of 0.1: radii 0.5 and 0.4 give a reach
        // of 1.0, so centres less than 1.0 apart overlap. Comparing squares avoids a square root.
        const float reach = c->scaledRadius + o->scaledRadius + 0.1f;
        const float dx = o->centre[0] - c->centre[0], dy = o->centre[1] - c->centre[1], dz = o->centre[2] - c->centre[2];
        if (dx * dx + dy * dy + dz * dz < reach * reach)
            return true;
    }
    return false;
}

bool SecondPlayerActive()
{
    const CharacterInstance* second = PlayerSlots[1];
    return second && (second->stateFlags & kCharPlayerControlled) != 0;
}

bool SlippySurface(int32_t surface)
{
    // The range check comes first because surface indexes gTerrain; a negative or too large number
    // simply counts as not slippy.
    return surface >= 0 && surface < kTerrainCount && (gTerrain[surface].flags & kTerrainSlippy) != 0;
}

bool AnimFlag17(const CharacterInstance* c, int32_t animation)
{
    return c->record && CharDef_GetAnimFlag17(c->record, animation) != 0;
}

// The four floats of the type's game data; a type with all four 0 has none.
const float* Footprint(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (!p)
        return nullptr;
    const float* f = p->footRect;
    return f[0] != 0.0f || f[1] != 0.0f || f[2] != 0.0f || f[3] != 0.0f ? f : nullptr;
}

void RumbleSeconds(CharacterInstance* c, float seconds)
{
    if (c->typeBlock.control && c->typeBlock.control->engineRecord)
        GamePad_RumbleSeconds(c->typeBlock.control->engineRecord, seconds);
}

} // namespace

int32_t Character_StoodOnByFlattener(const CharacterInstance* c) { return StoodOnByAFlattener(c) ? 1 : 0; }

FlattenServices gFlattenServices;

namespace {

int32_t (*gRideHook)(const CharacterInstance*) = RideCheck_Default;

const FlattenServices& S() { return gFlattenServices; }
using jumping::Act;
using jumping::Has;
using jumping::HasAnim;
using jumping::In;
using jumping::Player;
// Keeps the low 16 bits, so the result runs from 0 to 65535/65536 and stays below 1; 0x8000 gives
// 0.5.
float Random01() { return static_cast<float>(Game_Random() & 0xFFFF) / 65536.0f; }
void Rumble(CharacterInstance* c, float strength)
{
    Jump_Rumble(c, strength);
}
void RumbleFrames(CharacterInstance* c, int32_t frames)
{
    Jump_RumbleFrames(c, frames);
}
bool TwoPlayers() { return SecondPlayerActive(); }
// Surfaces from 32 up are not slippy here, even if the terrain table is longer.
bool Slippy(const CharacterInstance* c) { return c->surface < 32 && SlippySurface(c->surface); }

} // namespace

int32_t Character_IsTurning(const CharacterInstance* c)
{
    if (!c)
        return 0;
    return In(c, gFixedActions.turn) || (In(c, gFixedActions.floatAction) && c->typeBlock.action.subState == kFloatReturning)
               ? 1
               : 0;
}

int32_t Character_RidesWithPartner(const CharacterInstance* c)
{
    return c && c->typeBlock.controller && c->typeBlock.partnerLink ? 1 : 0;
}

// Only the low byte of the hook's answer survives, so a hook returning 0x100 reads as 0. A null
// hook also gives 0.
int32_t Character_RideCheck(const CharacterInstance* c) { return gRideHook ? gRideHook(c) & 0xFF : 0; }
void RideCheck_SetHook(int32_t (*hook)(const CharacterInstance*)) { gRideHook = hook; }

// Stricter than Character_RidesWithPartner, as the partner needs a controller too. This is the
// hook in force until RideCheck_SetHook replaces it.
int32_t RideCheck_Default(const CharacterInstance* c)
{
    return c && c->typeBlock.controller && c->typeBlock.partnerLink && c->typeBlock.partnerLink->typeBlock.controller
               ? 1
               : 0;
}

int32_t RideCheck_Game(const CharacterInstance* c)
{
    if (!c || !c->typeBlock.controller)
        return 0;
    if (c->typeBlock.partnerLink && c->typeBlock.partnerLink->typeBlock.controller)
        return 1;
    // With a deactivated action defined, a character outside it passes at once. One inside it, or
    // a game without that action, falls through to flag 0x200000 and then request bit 0x40.
    if (gFixedActions.deactivated != -1 && !In(c, gFixedActions.deactivated))
        return 1;
    if (!c->typeBlock.control)
        return 0;
    if (c->flags4548 & 0x200000u)
        return 1;
    return (c->typeBlock.control->requested & 0x40u) ? 1 : 0;
}

// The second path comes before the first in the parameter list, and either pointer may be null. A
// path without a slot is written as null: a flying vehicle whose specialTimer has run out gets
// neither, and a character that is no vehicle gets only the first. The flying test wins for a type
// with both vehicle traits.
void Character_GetShorePaths(WorldInfo* world, CharacterInstance* c, RySceneSpline** second, RySceneSpline** first)
{
    int32_t a = -1, b = -1;
    if (c) {
        // No special-swimmer type is given: only flying vehicles take the first pair.
        if (Has(c, "flying_vehicle")) {
            if (c->specialTimer > 0.0f) {
                a = S().shoreSlots[0];
                b = S().shoreSlots[1];
            }
        } else if (Has(c, "water_vehicle")) {
            a = S().shoreSlots[2];
            b = S().shoreSlots[3];
        } else {
            a = S().shoreSlots[4];
        }
    }
    auto path = [&](int32_t slot) -> RySceneSpline* { return slot < 0 ? nullptr : Paths_GetSpline(world, slot); };
    if (first)
        *first = path(a);
    if (second)
        *second = path(b);
}

// Returns 1 only when the victim enters the flatten action. A 0 does not mean nothing happened: a
// "flatten_die" victim takes a hit instead and still gives 0.
int32_t Character_TryFlatten(CharacterInstance* attacker, CharacterInstance* v)
{
    const int16_t flatten = S().flatten;
    // A punch already aimed at this victim takes precedence, so the same contact does not flatten
    // it as well.
    if (!attacker || !v || flatten == -1 || !Player(attacker) || (attacker->stateFlags & 0x8u) ||
        (In(attacker, gFixedActions.punch) && attacker->typeBlock.action.target == v))
        return 0;
    if (!v->onGround || (v->flags4548 & 0x1u) || In(v, gFixedActions.doomed) || In(v, flatten) ||
        In(v, gFixedActions.slide) || In(v, gFixedActions.getIn) || In(v, gFixedActions.bigJump) ||
        Has(v, "can_take_over") || (v->specialTimer != 0.0f && v->groundMode == 1))
        return 0;
    Rumble(attacker, 0.4f);
    if (Has(v, "flatten_die")) {
        Character_TakeHit(attacker, v, 3, 0, 0);
        return 0;
    }
    // The game's special types are not given, so none is kept from falling flat.
    const bool splat = HasAnim(v, S().splat);
    // A type without the splat animation can still be flattened with the fall animation; one with
    // neither is left in its current action.
    if (!splat && !HasAnim(v, JumpAnim::kFall))
        return 0;
    Jump_DetachFromGizmos(v);
    Character_ResetActionState(v);
    CharActionBlock& a = Act(v);
    Character_SetAction(&a, flatten);
    a.partner = attacker->playerIndex;
    a.animation = splat ? S().splat : static_cast<int16_t>(JumpAnim::kFall);
    v->velocity[0] *= 0.5f;
    v->velocity[2] *= 0.5f;
    a.timer = 0.0f;
    // remaining is a fixed limit that timer climbs to, not a countdown. A player gets 1 to just
    // under 2, others up to just under 3: rolls of 0.5 and 0.25 give 1.75.
    a.remaining = 1.0f + Random01();
    if (!Player(v))
        a.remaining += Random01();
    const float dx = v->centre[0] - attacker->centre[0], dz = v->centre[2] - attacker->centre[2];
    uint16_t yaw = Action_YawTowards(dx, dz);
    // Projects the push direction, attacker to victim, onto the victim's facing. Negative means
    // the attacker is in front: facing 0 with the attacker one unit ahead in z gives dz -1 and
    // along -1. The yaw then gets half a turn (0x8000) so that the victim falls backwards without
    // spinning round, and subState 1 records that case.
    const float along = dx * Angle_Sin16(v->facingYaw) + dz * Angle_Cos16(v->facingYaw);
    a.subState = 0;
    if (along < 0.0f) {
        yaw = static_cast<uint16_t>(yaw + 0x8000);
        a.subState = 1;
    }
    // Only the fall animation needs the body lined up with the push; a splat keeps its heading.
    if (!splat) {
        v->yaw = yaw;
        v->targetYaw = yaw;
        if (!v->facingLock)
            v->facingYaw = yaw;
    }
    v->protectionTimer = 0.0f;
    Rumble(attacker, 0.4f);
    // The flattened character's reaction and the stomp timer are not given.
    RumbleSeconds(v, 0.1f);
    return 1;
}

void Character_UpdateFlatten(CharacterInstance* c)
{
    if (!c || !In(c, S().flatten))
        return;
    CharActionBlock& a = Act(c);
    // Restarting the timer holds the character down while it is stood on, and the full stay begins
    // again once the flattener steps off.
    if (StoodOnByAFlattener(c)) {
        a.timer = 0.0f;
        return;
    }
    a.timer += Game_FrameTime;
    if (a.timer < a.remaining) {
        Rumble(c, 0.4f * Random01());
        return;
    }
    Character_SetAction(&a, -1);
    if (HasAnim(c, S().getUpAnim))
        Character_StartModeAction(c, 0, -1);
}

// One call both starts and runs the wheelie. The starting call returns before any time is added,
// so timer first advances on the next call.
void Character_UpdateWheelie(CharacterInstance* c)
{
    const int16_t wheelie = gFixedActions.wheelie;
    if (!c || wheelie == -1)
        return;
    CharActionBlock& a = Act(c);
    if (!In(c, wheelie)) {
        const bool floating = (Has(c, "water_vehicle")) && In(c, gFixedActions.floatAction);
        if (!Has(c, "wheelie") && !floating)
            return;
        // Flying vehicles need no ground contact, and a floating water vehicle skips the action
        // check too.
        const bool allowed = floating || (Has(c, "flying_vehicle") ? Character_ActionAllowsUse(c) != 0
                                                                    : c->onGround && Character_ActionAllowsUse(c));
        if (!allowed)
            return;
        const bool slippy = Slippy(c);
        // A slippy surface starts the wheelie unasked. The button works only when one is
        // configured, with no second player active and the character not floating, so a floating
        // vehicle can start on a slippy surface alone.
        if (!slippy && !(S().wheelieButton && c->typeBlock.control &&
                         (c->typeBlock.control->requested & S().wheelieButton) && !floating && !TwoPlayers()))
            return;
        if (Player(c))
            c->padPressBits |= 0x4u;
        Character_SetAction(&a, wheelie);
        const bool has = HasAnim(c, S().wheelieAnim);
        a.animation = has ? S().wheelieAnim : S().runAnim;
        const bool flag17 = AnimFlag17(c, a.animation);
        // The animation's own length sets the limit, unless the type lacks the animation or it
        // carries flag 17; then the default applies.
        a.remaining = !has || flag17 ? S().wheelieDefault
                                     : CharDef_GetAnimTime(c->typeId, a.animation, 0.0f, 0.0f, 1);
        a.timer = 0.0f;
        a.floats[0] = 0.0f;
        a.flags &= ~0x40u;
        a.speed = 1.0f;
        GameSfx_Play(168, c->centre, 0);
        Rumble(c, 0.4f);
        // Flag 0x200 marks a wheelie that has touched a slippy surface, and 0x40, cleared above,
        // marks that it has since left it. The later updates choose their way of ending from these
        // two bits.
        if (slippy) {
            a.value = TwoPlayers() ? S().wheelieSlippyTwoPlayers : S().wheelieSlippy;
            a.flags |= 0x200u;
        } else {
            a.value = S().wheeliePhase;
            a.flags &= ~0x200u;
        }
        if (Player(c) && S().wheelieHint >= 0)
            Hint_MarkSeen(S().wheelieHint);
        return;
    }
    if (Jump_AnimFrame(c, a.animation) >= 0.0f && HasAnim(c, a.animation) &&
        c->animation.current != a.animation)
        return; // still blending in
    const bool slippy = Slippy(c);
    if (slippy && !(a.flags & 0x200u)) {
        a.flags |= 0x200u;
        a.value = S().wheelieSlippy;
        Rumble(c, 0.3f);
    } else if (!slippy && (a.flags & 0x200u) && !(a.flags & 0x40u)) {
        if (Has(c, "wheelie")) {
            c->velocity[1] = Player(c) && TwoPlayers() ? S().hopSpeedTwoPlayers : S().hopSpeed;
            GameSfx_Play(168, c->centre, 0);
        }
        Rumble(c, 0.4f);
        a.flags |= 0x40u;
    }
    a.floats[0] += Game_FrameTime;
    if (!(a.flags & 0x40u)) {
        a.timer += Game_FrameTime;
        // The time limit ends only a wheelie that has not met a slippy surface. With 0x200 set it
        // runs on until the surface is left and the landing test below succeeds.
        if (!(a.flags & 0x200u) && a.timer >= a.remaining) {
            // The exact float comparison in the next branch works because value is a straight copy
            // of the setting; a match asks for rumbles at rate 6, anything else at 4.
            Character_SetAction(&a, -1);
            RumbleFrames(c, 2);
        } else if (Rand_RateCount(a.value == S().wheelieSlippy ? 6.0f : 4.0f, Game_FrameTime) > 0) {
            RumbleFrames(c, 1);
        }
    } else {
        a.timer += Game_FrameTime;
        // Coming down on another slippy surface does not end the action; it waits for ground that
        // is not slippy.
        if ((c->onGround & 0x1) && !slippy)
            Character_SetAction(&a, -1);
    }
}

// Returns a pointer into the type's shared data, not a copy, or null with both arrays untouched
// when the type has no footprint. Either array may be null.
const float* CharType_GetFootprint(const CharacterInstance* c, float (*local)[3], float (*world)[3])
{
    const float* f = c ? Footprint(c) : nullptr;
    if (!f)
        return nullptr;
    // The four floats are half width and z of one edge, then of the other. {1, 2, 0.5, -1} gives
    // x, z corners (-1, 2), (1, 2), (0.5, -1) and (-0.5, -1).
    const float corners[4][3] = {{-f[0], 0.0f, f[1]}, {f[0], 0.0f, f[1]}, {f[2], 0.0f, f[3]}, {-f[2], 0.0f, f[3]}};
    const float s = Angle_Sin16(c->yaw), k = Angle_Cos16(c->yaw);
    float ground[3];
    Character_GetGroundPoints(c, ground, nullptr);
    for (int i = 0; i < 4; ++i) {
        if (local)
            for (int j = 0; j < 3; ++j)
                local[i][j] = corners[i][j];
        if (world) {
            // Turns each corner by yaw about the ground point: at a quarter turn s is 1 and k is
            // 0, so corner (1, 2) lands at offset (2, -1). All corners share the ground point's
            // height.
            world[i][0] = ground[0] + corners[i][0] * k + corners[i][2] * s;
            world[i][1] = ground[1];
            world[i][2] = ground[2] - corners[i][0] * s + corners[i][2] * k;
        }
    }
    return f;
}

void Character_TurnBack(CharacterInstance* c)
{
    if (!c)
        return;
    c->padPressBits &= ~0x8u;
    // The new yaw is the old target plus half a turn, wrapped to 16 bits: 0x1000 becomes 0x9000.
    // It must be taken before targetYaw is overwritten below. With facing locked, the target
    // becomes the unchanged facing instead.
    c->yaw = static_cast<uint16_t>(c->targetYaw - 0x8000);
    if (!c->facingLock)
        c->facingYaw = c->yaw;
    c->targetYaw = c->facingYaw;
    CharacterInstance::PathFollow& f = c->pathFollow;
    for (int32_t i = 0; i < f.count && i < CharacterInstance::PathFollow::kEntries; ++i) {
        // The stored path angles must match the reversed heading. First angles turn by half a
        // circle, 0x1000 to 0x9000, while second angles are mirrored, 0x1000 to 0x7000.
        f.firstAngles[i] = static_cast<uint16_t>(f.firstAngles[i] + 0x8000);
        f.secondAngles[i] = static_cast<uint16_t>(0x8000 - f.secondAngles[i]);
    }
    if (c->typeBlock.control) {
        c->typeBlock.control->stickAngle = 0;
        c->typeBlock.control->dirX = 0.0f;
        c->typeBlock.control->dirZ = 0.0f;
    }
    c->pathSpeedFactor = 1.0f;
    c->padPressBits &= ~0x10u;
}

void ZipLines_Draw()
{
    const int16_t zip = gFlattenServices.zipDown;
    if (zip == -1 || !gCharacterInstances)
        return;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!FixedAction_Is(c->typeBlock.action.id, zip))
            continue;
        const CharacterParams* p = c->entry ? c->entry->params : nullptr;
        // The first hand the model has, while its locators are placed; else above the centre.
        const float* hand = nullptr;
        if (p && (c->typeBlock.flags3804 & kCharLocatorsCached)) {
            // Hand 1 is preferred, then hand 0, then the third; the first locator that exists
            // wins.
            const int32_t hands[3] = {p->handLocators[1], p->handLocators[0], p->thirdHandLocator};
            for (int32_t locator : hands)
                if (Character_HasLocator(c, locator)) {
                    // Element 12 starts the translation part of the locator's matrix, which gives
                    // the hand's position.
                    hand = &c->typeBlock.locators[locator][12];
                    break;
                }
        }
        float from[3] = {c->centre[0], c->centre[1] + (p ? p->zipHeight : 0.0f), c->centre[2]};
        if (hand)
            for (int32_t k = 0; k < 3; ++k)
                from[k] = hand[k];
        // The rope's far end is read as consecutive floats starting at velocityX, so during this
        // action those fields hold a point rather than a speed, and their order in the action
        // block matters.
        const float* to = &c->typeBlock.action.velocityX;
        // The zip line's rope, with the rope texture.
        Rope_Draw(from, to, 1.0f, gRopeMaterial, c->typeBlock.action.timer, 0.2f, 3.5f, 1.0f);
    }
}
