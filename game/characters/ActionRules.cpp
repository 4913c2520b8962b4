/*
 * Per-character rules, most of them tuned through gActionRules, where a value of -1 switches a
 * ride role or the emote off. The scare and the emote share the character's one action block:
 * starting one sets the action id and loads the remaining time, and later calls to the same
 * function count that time down by Game_FrameTime and put the id back to -1. Both therefore have
 * to be called every frame while their action runs, not just when the button goes down. The flash
 * timer is stepped per frame in the same way.
 */
#include "game/characters/ActionRules.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/ActionAsks.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/Jumping.h"
#include "game/sound/GameSfx.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPredicates.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoUse.h"
#include "game/basics/GameRandom.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include "ry2api/rycore/ryrandom.h"

#include <cmath>

ActionRuleServices gActionRules;

namespace {

// The animation controller keeps no channels: no channel ever has a frame.
bool Frame(const CharacterInstance*, int32_t) { return false; }

// The sign test keeps an unset role from matching a character whose own typeId is -1.
bool Is(int16_t type, int16_t role) { return role >= 0 && type == role; }

constexpr uint32_t kFlashDrawBit = 0x400;

} // namespace

void Ride_ChooseAnimation(int32_t* out, void*, CharacterInstance* c)
{
    if (!out || !c)
        return;
    const ActionRuleServices& s = gActionRules;
    const int16_t type = c->typeId;
    // Frame answers false, so the knight, broom and mushroom branches leave *out at the caller's
    // value; only the snowball writes it.
    if (Is(type, s.whiteKnight) || Is(type, s.blackKnight)) {
        if (Frame(c, 3) || Frame(c, 0))
            *out = 136;
    } else if (Is(type, s.broom)) {
        if (Frame(c, 3))
            *out = 139;
        else if (Frame(c, 0))
            *out = 137;
    } else if (Is(type, s.mushroom)) {
        if (Frame(c, 1))
            *out = 137;
        else if (Frame(c, 3))
            *out = 117;
    } else if (Is(type, s.snowball)) {
        // A character without a pad counts as a stick at rest and gets 376.
        const float stick = c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f;
        *out = stick > 0.0f ? 373 : 376;
    }
}

int32_t Character_DoomedRecovery(CharacterInstance* c)
{
    // On 0 the character is untouched; 1 means the rescue has begun.
    if (!c || !Extras_IsOn("CHEAT_DOOMEDRECOVERY"))
        return 0;
    const ActionRuleServices& s = gActionRules;
    c->recovering = 1;
    Character_ResetPhysicsBody(c, 1);
    float point[3] = {c->safePosition[0], c->safePosition[1] + 0.1f, c->safePosition[2]};
    Character_StartMoveTo(c, point, 0, 0.5f, 1.0f, 0, 0);
    ActionAsk_PlayAnim(c, s.recoveryAnimation);
    return 1;
}

void Character_StepFlashTimer(CharacterInstance* c)
{
    // noFlash freezes the timer rather than clearing it, so a flash resumes where it stopped.
    if (!c || c->flashTime == 0.0f || c->noFlash)
        return;
    float& t = c->flashTime;
    if (t > 0.5f) {
        // The phase flips every quarter second: 2.0 gives 8, even, and marks the second word; 1.75
        // gives 7, odd, and marks the first. The other word is zeroed whole, not just its flash
        // bit.
        const bool even = (static_cast<int32_t>(t * 4.0f) & 1) == 0;
        uint32_t& first = c->drawModes[0];
        uint32_t& second = c->drawModes[1];
        if (even) {
            second |= kFlashDrawBit;
            first = 0;
        } else {
            first |= kFlashDrawBit;
            second = 0;
        }
        t -= Game_FrameTime;
        return;
    }
    // The last half second is cut off, and the words are left as in an even phase. With the time
    // at exactly 0 the next call returns early, so they stay that way.
    t = 0.0f;
    c->drawModes[0] = 0;
    c->drawModes[1] |= kFlashDrawBit;
}

namespace {

bool HasAnim(const CharacterInstance* c, int32_t animation) { return ActionAsk_HasAnim(c, animation) != 0; }
float AnimLength(const CharacterInstance* c, int32_t animation)
{
    return ActionAsk_AnimTime(c, animation, 0.0f, -1.0f, 0);
}
constexpr uint32_t kScareDone = 0x200; // of the action's second flag word

void StartTimedAction(CharacterInstance* c, int16_t action, int32_t animation)
{
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, action);
    a.animation = static_cast<int16_t>(animation);
    a.remaining = AnimLength(c, animation);
}

void ScareAround(CharacterInstance* ghost)
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* other = &gCharacterInstances[i];
        if (other == ghost || !Character_MayBeScared(ghost, other))
            continue;
        float d = 0.0f;
        for (int k = 0; k < 3; ++k)
            d += (other->position[k] - ghost->position[k]) * (other->position[k] - ghost->position[k]);
        // The limit is a squared distance, about 1.41 units: a character 1.0 away hears it, one
        // 1.5 away (2.25) does not.
        if (d >= kGhostScareRangeSq)
            continue;
        // The startle itself is not given: the scared character only hears the scare.
        GameSfx_Play(kGhostScareSound, other->position, 0);
    }
}

} // namespace

int32_t Character_MayBeScared(const CharacterInstance* ghost, const CharacterInstance* other)
{
    if ((other->stateFlags & 3u) != 3u || !other->visible || other->playerIndex >= 0 ||
        (other->stateFlags & kCharPlayerControlled))
        return 0;
    const auto ghostly = [](const CharacterInstance* c) {
        return c->entry && c->entry->params && (c->entry->params->traits & kTypeGhost);
    };
    // Only a ghost facing a ghost is refused; a scarer without the ghost trait may scare ghosts.
    return ghostly(ghost) && ghostly(other) ? 0 : 1;
}

int32_t Character_MayEmote(const CharacterInstance* c)
{
    CharacterInstance* m = const_cast<CharacterInstance*>(c);
    return (c->stateFlags & kCharActive) && Character_IsPlayerControlled(c) && Character_ActionAllowsUse(c) &&
                   Character_NotUsingGizmo(m)
               ? 1
               : 0;
}

void Character_GhostScare(CharacterInstance* c)
{
    if (!c || !(c->stateFlags & kCharActive))
        return;
    CharActionBlock& a = c->typeBlock.action;
    const GamePadState* pad = c->typeBlock.control;
    // The id test stops a held button from restarting the scare each frame. Still held after the
    // action ends, it starts a new one on the next call.
    if (pad && (pad->words[1] & gPadMasks[3]) && a.id != kGhostScareAction) // the action button held
        StartTimedAction(c, kGhostScareAction, kGhostScareAnimation);
    if (a.id != kGhostScareAction)
        return;
    a.remaining -= Game_FrameTime;
    // The flag limits the scare to one per action and is cleared at the end so the next can fire.
    // An animation shorter than 2.0 s scares on its very first call.
    if (a.remaining < 2.0f && !(a.flags2 & kScareDone)) {
        a.flags2 |= kScareDone;
        ScareAround(c);
    }
    if (a.remaining < 0.0f) {
        a.flags2 &= ~kScareDone;
        Character_SetAction(&a, -1);
    }
}

void Character_StartEmote(CharacterInstance* c, int32_t pressed)
{
    const ActionRuleServices& s = gActionRules;
    if (!c || s.emoteAction < 0)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // A running emote uses up the call, whatever pressed says. It ends at 0 or less, while the
    // scare needs to fall below 0.
    if (a.id == s.emoteAction) {
        a.remaining -= Game_FrameTime;
        if (a.remaining <= 0.0f)
            Character_SetAction(&a, -1);
        return;
    }
    if (!pressed || !Character_MayEmote(c))
        return;
    static const int32_t kEmotes[4] = {8, 101, 102, 103};
    // The engine's generator picks: the game's own sequence is left as it was.
    const int32_t animation = kEmotes[RyRand() & 3];
    // If the type lacks the picked animation this press does nothing; no second pick is made.
    if (HasAnim(c, animation))
        StartTimedAction(c, s.emoteAction, animation);
}

int32_t Hook_AlwaysTrue() { return 1; }
