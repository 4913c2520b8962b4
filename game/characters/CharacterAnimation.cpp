/*
 * Drives a character's animation each frame and chooses its idles. The update settles the base
 * animation in the controller's next field, works out a movement amount and a playback rate from
 * the current action, and passes both to the controller; item updates follow, so they see the new
 * frame. The idle functions share currentIdle, idleTimer and idleDuration: the base idle plays for
 * its duration, a variation follows, and then the base returns.
 */
#include "game/characters/CharacterAnimation.h"

#include "game/characters/CharDefaultActions.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/items/ItemUse.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/basics/GameMaths.h"

#include <cmath>
#include "gameapi/charsys/CharInst.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/DigCharacter.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/HitPoints.h"

// Scales the time step, not the movement, and only in a punch with bit 0x800000 of flags4544 set.
float gPunchTimeScale = 1.0f;

namespace {

const CharDefinition* DefinitionOf(const CharacterInstance* c) { return c->record ? c->record->definition : nullptr; }

// The result is zeroed first, so callers may read it even when this returns false; zero minCycles
// then leads them to their defaults.
bool Info(const CharDefinition* d, int32_t animation, CharAnimInfo* out)
{
    *out = CharAnimInfo{};
    return animation >= 0 && animation < kAnimNone && CharDef_GetAnimInfo(d, animation, out) != 0;
}

// A 16-bit random number scaled to 0..range-1.
uint32_t RandomBelow(uint32_t range) { return range ? Game_Random() / (0xFFFFu / range + 1u) : 0u; }

// The maximum is exclusive: 2 to 5 gives 2, 3 or 4. A maximum not above the minimum gives the
// minimum.
uint32_t Cycles(const CharAnimInfo& info)
{
    uint32_t cycles = info.minCycles;
    if (info.maxCycles > info.minCycles)
        cycles += RandomBelow(static_cast<uint32_t>(info.maxCycles - info.minCycles));
    return cycles;
}

constexpr uint32_t kStateInVehicle = 0x100000; // +4 bit 20

bool InAction(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

// Velocity projected on the facing in the ground plane, so it is negative when the character moves
// backwards.
float AlongFacing(const CharacterInstance* c) { return c->velocity[0] * c->facing[0] + c->velocity[2] * c->facing[2]; }

// How far the animation's movement goes this frame.
float MovementAmount(const CharacterInstance* c)
{
    const CharacterParams* p = ParamsOf(c);
    const GamePadState* pad = c->typeBlock.control;
    const float padSpeed = pad ? pad->stickMagnitude : 0.0f;
    const uint32_t flags = p ? p->animFlags : 0;
    if (InAction(c, gFixedActions.push) && c->pushingBlock) // the push moves a block: its speed
        return c->horizontalSpeed;
    if (flags & kAnimatesAlongFacing)
        return AlongFacing(c);
    if (CharDef_HasAnim(DefinitionOf(c), c->baseIdle)) {
        const bool vehicle = c->entry && (c->entry->kindFlags & 0x2000u);
        // The || binds before the ?:, so floating and the 0x2000 kind both take the pad speed, and
        // the rest take the last moving speed.
        return InAction(c, gFixedActions.floatAction) || vehicle ? padSpeed : pad ? pad->lastMovingSpeed : 0.0f;
    }
    if (flags & kAnimatesByWheels)
        return AlongFacing(c); // a driven vehicle reports no wheel speed: it animates by its own speed
    return padSpeed;
}

// The build-it pile the character works on sets the pace.
float BuildRate(const CharacterInstance* c)
{
    BuildItCharacter view;
    view.playerControlled = Character_IsPlayerControlled(c) != 0;
    view.action = c->typeBlock.action.id;
    view.fastBuild = Character_IsFastBuildOrProtected(c) != 0;
    // The dynamic_cast gives null when the action object is another kind of gizmo.
    view.actionObject = dynamic_cast<GizmoBuildIt*>(static_cast<GizmoBase*>(c->typeBlock.action.object));
    return GizmoBuildIt_GetBuildAnimSpeed(&view);
}

// The playback multiplier: the rate of what the character is doing.
float PlaybackRate(const CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    float rate = 1.0f;
    if (InAction(c, gFixedActions.buildIt) && a.object)
        rate = BuildRate(c);
    else if (InAction(c, gFixedActions.digIt) && a.object)
        rate = Character_GetDigRate(c);
    // Carrying plays at its own rate and no climb is a magnet walk: neither has a rate of its own.
    else if (float r = 0.0f; Character_GetTechnoAnimSpeed(const_cast<CharacterInstance*>(c), &r))
        rate = r; // the rate the gizmo action reports
    // Checked last so that it overrides any rate found above: without a controller such a
    // character stands still in its animation.
    const CharacterParams* p = ParamsOf(c);
    if (p && (p->animFlags & kAnimatesWhenTakenOver) && !c->typeBlock.controller)
        rate = 0.0f;
    return rate;
}

} // namespace

// Makes an animation the current idle and restarts its timer. With cycles in its data it lasts
// whole cycles less the blend-out: 2 s, 3 cycles and a 0.25 s blend give 5.75 s. Otherwise the
// duration is random, from 8 to 15 s. The three wait animations are ignored and leave the idle as
// it was.
void Character_SetIdle(CharacterInstance* c, int32_t mode, int32_t animation)
{
    if (!c || animation == kAnimThrowWait || animation == kAnimGrappleWait || animation == kAnimTightropeWait)
        return;
    c->currentIdle = static_cast<int16_t>(animation);
    c->idleTimer = 0.0f;
    CharAnimInfo info;
    if (Info(DefinitionOf(c), animation, &info) && info.minCycles != 0)
        c->idleDuration = info.time * static_cast<float>(Cycles(info)) - info.blendOut;
    else
        c->idleDuration = 8.0f + 7.0f * (static_cast<float>(Game_Random() & 0xFFFFu) / 65535.0f);
    // With no previous variation, the next pick may repeat the last one.
    if (mode >= 2)
        c->previousVariation = -1;
}

void Character_SetIdleAnim(CharacterInstance* c, int32_t mode, int32_t animation) { Character_SetIdle(c, mode, animation); }

// Ids come out in rising order, each once, so out needs room for kAnimNone entries. The extra id
// goes in without any check; -1 adds none, as ids start at 0.
int32_t Character_CollectIdleVariations(int16_t* out, int32_t base, int32_t weaponBase, const CharRecord* record,
                                        int32_t extra)
{
    int32_t n = 0;
    const CharDefinition* d = record ? record->definition : nullptr;
    for (int32_t id = 0; id < kAnimNone; ++id) {
        CharAnimInfo info;
        if (id == extra) {
            out[n++] = static_cast<int16_t>(id);
            continue;
        }
        if (!Info(d, id, &info) || !(info.variationFlags & 0x10))
            continue;
        // The weapon base takes only variations with stance bit 0x20, any other base only those
        // without it.
        if ((base == weaponBase) == ((info.stanceFlags & 0x20) != 0))
            out[n++] = static_cast<int16_t>(id);
    }
    return n;
}

void Character_PickIdleVariation(CharacterInstance* c, int32_t base)
{
    if (!c)
        return;
    int16_t candidates[kAnimNone];
    const int32_t n = Character_CollectIdleVariations(candidates, base, kAnimWeaponIdle, c->record, -1);
    if (n == 0) {
        Character_SetIdle(c, 0, base);
        return;
    }
    int16_t pick = candidates[RandomBelow(static_cast<uint32_t>(n))];
    // Draws again until the variation differs from the last one; with a single candidate that
    // would never end, hence the n > 1 test.
    while (n > 1 && pick == c->previousVariation)
        pick = candidates[RandomBelow(static_cast<uint32_t>(n))];
    CharAnimInfo info;
    Info(DefinitionOf(c), pick, &info);
    float factor = 1.0f;
    if (info.minCycles != 0) {
        const uint32_t cycles = Cycles(info);
        // Two or more cycles count only with flag 0x20000. For 2 s, 3 cycles and a 0.25 s blend
        // the duration is 5.75 s with the flag and 1.75 s without.
        if (cycles < 2 || (info.runtimeFlags & 0x20000u))
            factor = static_cast<float>(cycles);
    }
    c->previousVariation = pick;
    c->currentIdle = pick;
    c->idleTimer = 0.0f;
    c->idleDuration = info.time * factor - info.blendOut;
}

void Character_UpdateIdle(CharacterInstance* c)
{
    if (!c || !c->record)
        return;
    CharAnimController& a = c->animation;
    // A switch between the plain and the weapon idle starts the new base afresh, so a variation of
    // the old stance does not carry over.
    if (a.next == kAnimIdle && a.previous == kAnimWeaponIdle) {
        Character_SetIdle(c, 1, kAnimIdle);
        return;
    }
    if (a.next == kAnimWeaponIdle && a.previous == kAnimIdle) {
        Character_SetIdle(c, 1, kAnimWeaponIdle);
        return;
    }
    // Any other animation keeps resetting the idle to its base, so the timer starts from zero when
    // idling resumes.
    if (a.next != kAnimIdle && a.next != kAnimWeaponIdle) {
        Character_SetIdle(c, 1, c->baseIdle);
        return;
    }
    c->idleTimer += Game_FrameTime;
    CharAnimInfo info;
    Info(DefinitionOf(c), c->currentIdle, &info);
    const bool mayCut = (info.runtimeFlags & 0x20000u) != 0 && c->currentIdle != c->baseIdle;
    if (c->idleTimer < c->idleDuration && !mayCut)
        return;
    if (c->idleTimer >= c->idleDuration || mayCut) {
        // A base idle gives way to a variation, and a variation goes back to the base in a.next.
        if (c->currentIdle == kAnimIdle || c->currentIdle == kAnimWeaponIdle)
            Character_PickIdleVariation(c, a.next);
        else
            Character_SetIdle(c, 1, a.next);
    }
    a.next = c->currentIdle;
}

// Picks one of n start points 0.3 s apart: at 30 fps, picks 0, 1 and 2 give frames 1, 10 and 19.
// False leaves both outputs untouched.
bool Character_BuildRestartFrame(float seconds, float fps, float exitFrame, uint32_t random, float* frame, uint32_t* k)
{
    uint32_t n = static_cast<uint32_t>(std::trunc(seconds / 0.3f));
    if (std::fmod(seconds, 3.0f) > 0.15f)
        ++n;
    if (n == 0)
        return false; // too short to restart part-way: leave the frame
    const uint32_t pick = (random & 0xFFFFu) / (0xFFFFu / n + 1u);
    const float at = 1.0f + static_cast<float>(pick) * 0.3f * fps;
    *k = pick;
    // A start at or past the exit frame is not used, yet k is set and the result is still true.
    if (at < exitFrame)
        *frame = at;
    return true;
}

void Character_UpdateAnimation(CharacterInstance* c)
{
    if (!c || (c->flags4544 & 0x80000u))
        return;
    Character_SetDefaultActions(c, 0);
    CharAnimController& a = c->animation;
    // Kept before the controller runs, as Character_UpdateIdle compares it with next to notice a
    // change of stance.
    a.previous = a.current;
    if (!(c->sideFlags & 0x40000u) && c->entry && c->entry->callbacks[1])
        c->entry->callbacks[1](c);
    // A request that names the base in force (or "none" outside the player's
    // own actions) hands the base over to its replacement.
    const int16_t request = c->ai.animRequests[0];
    const bool player = (c->stateFlags & kCharPlayerControlled) != 0;
    // For a player-controlled character, a "none" request counts only while the action id is not
    // 0.
    if (request != -1 && (request == a.next || (request == kAnimNone && (!player || c->typeBlock.action.id != 0))))
        a.next = c->ai.animRequests[1];
    if (!c->record)
        return;
    // A character that is not alive goes on animating only with word4696 set and disabledByte
    // neither 1 nor 2; otherwise its items are not updated either.
    if ((c->stateFlags >> 24) && (c->word4696 == 0 || c->disabledByte == 1 || c->disabledByte == 2))
        return;
    const float sign = (c->flags4536 & 0x400000u) ? -1.0f : 1.0f;
    float amount = MovementAmount(c);
    const float multiplier = PlaybackRate(c);
    const bool inVehicle = (c->stateFlags & kStateInVehicle) != 0;
    const float timeScale =
        InAction(c, gFixedActions.punch) && (c->flags4544 & 0x800000u) ? gPunchTimeScale : 1.0f;
    if (inVehicle && c->baseIdle == kAnimRide33 && amount < 0.0f)
        amount *= 3.0f;
    // The step is in thirtieths of a second: a 1/60 s frame gives 0.5 at rate 1. With the bit set,
    // the controller and the layer mask keep their last state.
    if (!(c->flags4556 & 0x1000000u)) {
        // The controller reads the frame step and the movement as its speed.
        CharAnim_Update(c->record, &c->animation, Game_FrameTime * 30.0f * multiplier * timeScale, sign * amount);
        if (c->animation.instance)
            c->layerMask = c->animation.instance->layerMask;
    }
    // Comes after the controller update, so the restart frame is not advanced in the same call.
    // While state bit 0x10 is set, the animation being started is the target, not the current one.
    if (a.events & 0x4) {
        const int16_t started = (a.state & 0x10) ? a.target : a.current;
        CharAnimInfo info;
        if (started == kAnimBuild && Info(DefinitionOf(c), kAnimBuild, &info)) {
            uint32_t k = 0;
            float frame = a.frame;
            if (Character_BuildRestartFrame(info.time, info.fps, info.exitFrame, Game_Random(), &frame, &k)) {
                a.frame = frame;
                // Bit 16 keeps whether the chosen step was odd.
                c->typeBlock.flags3800 = (c->typeBlock.flags3800 & ~0x10000u) | ((k & 1u) << 16);
            }
        }
    }
    Character_UpdateItems(c);
}

void Character_SetAnimNow(CharacterInstance* c, int32_t animation, int32_t randomStart)
{
    CharAnim_SetNow(&c->animation, animation);
    // The random frame is applied after the switch, so it belongs to the new animation; without a
    // record the start is left alone.
    if (randomStart && c->record)
        CharAnim_RandomiseFrame(c->record, &c->animation);
}
