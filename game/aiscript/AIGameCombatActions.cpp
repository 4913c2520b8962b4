// Scripted buttons and animations, the opponent choice, stuns and the
// animation override.

#include "game/aiscript/AIGameActionWords.h"
#include "game/actions/ActionIds.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/combat/Blasts.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "gameapi/ai/AIScriptActions.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using namespace aigame;

namespace {


// The game-wide button masks.
uint32_t ActionButton() { return gPadMasks[3]; }
uint32_t SpecialButton() { return gPadMasks[4]; }
uint32_t TagButton() { return gPadMasks[5]; }

// Adds to the buttons already requested, so several rows can press different ones together. A
// character without a control record is passed over.
void Press(CharacterInstance* c, uint32_t buttons)
{
    if (c->typeBlock.control)
        c->typeBlock.control->requested |= buttons;
}
// Held buttons go into a mask of their own, apart from the presses, so a row that wants both has
// to set both.
void Hold(CharacterInstance* c, uint32_t buttons)
{
    if (c->typeBlock.control)
        c->typeBlock.control->words[1] |= buttons;
}


} // namespace

// ---- buttons ----------------------------------------------------------------------

// Scratch bytes: 0 holds the button, 1 presses it only once.
int32_t AIAct_PressSpecialButton(RY_AIACT_ARGS)
{
    (void)system;
    // The words are read on the first call only and kept as scratch bytes, which are cleared first
    // because they may still hold what an earlier row left.
    if (first) {
        instance->scratchBytes[0] = instance->scratchBytes[1] = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (Whole(words[i], "hold_button"))
                instance->scratchBytes[0] = 1;
            else if (Whole(words[i], "debounce"))
                instance->scratchBytes[1] = 1;
        }
    }
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    constexpr uint8_t kSpecialRequestKind = 9;
    // Asked for again on every call, including the later calls of a debounced line that no longer
    // press the button.
    Character_SetSpecialRequest(c, nullptr, kSpecialRequestKind, 2, 0.0f);
    const bool hold = instance->scratchBytes[0] != 0;
    // From the second call on, "debounce" leaves the press out and only keeps the button held.
    // With "hold_button" the row returns 0 every time, so it does not end by itself.
    if (!first && instance->scratchBytes[1]) {
        if (!hold)
            return 1;
        Hold(c, SpecialButton());
        return 0;
    }
    Press(c, SpecialButton());
    if (!hold)
        return 1;
    Hold(c, SpecialButton());
    return 0;
}

int32_t AIAct_PressTagButton(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
        Press(c, TagButton());
    return 1;
}

int32_t AIAct_PressActionButton(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    // The place in this list plus 1 is the number stored, from 1 for PUNCH_1 to 7 for SHOOT; 0 is
    // kept for no override.
    static const char* const kOverrides[] = {"PUNCH_1", "PUNCH_2", "PUNCH_3", "PUNCH_BEHIND",
                                             "PUNCH_SPECIAL", "BLOCK", "SHOOT"};
    int32_t override = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The keyword has 15 letters and a separator follows, so the name starts 16 characters on,
        // and the length test keeps that inside the word. "attack_override=BLOCK" leaves "BLOCK",
        // place 5, which is stored as 6.
        const char* at = RyStrIStr(words[i], "attack_override");
        if (!at || std::strlen(at) < 16)
            continue;
        // The last such word counts. A name that is not in the list takes back one found earlier.
        override = 0;
        for (int32_t k = 0; k < 7; ++k)
            if (Whole(at + 16, kOverrides[k]))
                override = k + 1;
    }
    // Without a valid name the override the character already has is left as it is.
    if (override)
        c->attackOverride = uint8_t(override);
    Press(c, ActionButton());
    c->behaviourFlags[0] |= (1u << 12) | (1u << 17);
    return 1;
}

// ---- animations ------------------------------------------------------------------

// Scratch: byte 0 the wait flag, byte 1 the blend flag, the 16-bit value the animation started (-1 none).
int32_t AIAct_ContextSetAnimation(RY_AIACT_ARGS)
{
    // Worked out on every call, because the wait below has to look at the same character that was
    // given the animation.
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    for (int32_t i = 0; i < count; ++i) {
        if (Whole(words[i], "character=rideobject"))
            target = target && target->typeBlock.controller ? target->typeBlock.controller : target;
        else if (const char* n = After(words[i], "character="))
            target = GameHook_Call(system, n);
    }
    if (first) {
        instance->scratchBytes[0] = instance->scratchBytes[1] = 0;
        // The 16-bit form of -1, so a line that starts nothing is not mistaken for one that is
        // waiting.
        instance->scratchValue = 0xFFFF;
        if (!target)
            return 1;
        int32_t anim = -1;
        const char* named = nullptr;
        float cycles = 0.0f;
        bool infinite = false, allowBlend = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (const char* a = After(w, "action=")) {
                anim = CharAnim_FindActionByName(a);
                named = a;
            }
            else if (const char* n = After(w, "ncycles="))
                cycles = AIScript_WordValue(instance, n);
            else if (Whole(w, "infinite"))
                infinite = true;
            else if (Whole(w, "wait_until_finished"))
                instance->scratchBytes[0] = 1;
            else if (Whole(w, "allow_blend"))
                allowBlend = true;
            else if (Whole(w, "blendNextAnim"))
                instance->scratchBytes[1] = 1;
        }
        // Only a name that was given and not found is reported. A line without "action=" ends
        // quietly.
        if (anim < 0) {
            // The creature plays nothing and its script goes on.
            if (named)
                AIScript_ReportError(instance, words, count, named, "No animation of this name.");
            return 1;
        }
        // Cuts straight to the animation. With "allow_blend" this step is left out and only the
        // action below asks for it.
        if (!allowBlend)
            CharAnim_SetNow(&target->animation, anim);
        // The action is set before its animation and time are filled in, so that nothing it sets
        // up can replace them.
        Character_SetAction(&target->typeBlock.action, kActionScriptAnimation);
        target->typeBlock.action.animation = int16_t(anim);
        instance->scratchValue = uint16_t(anim);
        // For a 2 second animation, ncycles=3 gives 6 seconds; a missing or zero count plays it
        // once. "blendNextAnim" adds half a second, which the wait below takes off again.
        // "infinite" is a time of 1e9 seconds.
        float time = infinite ? 1000000000.0f : CharDef_GetAnimTime(target->typeId, anim, 0.0f, 0.0f, 1);
        if (!infinite && cycles != 0.0f)
            time *= cycles;
        if (instance->scratchBytes[1])
            time += 0.5f;
        target->typeBlock.action.remaining = time;
    }
    if (!instance->scratchBytes[0] || !target || instance->scratchValue == 0xFFFF)
        return 1;
    const CharActionBlock& a = target->typeBlock.action;
    // Another action, or another animation in the same action, has taken over, so there is nothing
    // left to wait for.
    if (a.id != kActionScriptAnimation || uint16_t(a.animation) != instance->scratchValue)
        return 1;
    // With "blendNextAnim" the row ends while half a second is still left, so the next animation
    // can start before this one stops. Without it the row waits until the action itself gives way.
    return instance->scratchBytes[1] && a.remaining <= 0.5f ? 1 : 0;
}

int32_t AIAct_OverrideAnimation(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    if (!first || !own)
        return 1;
    // Stored in place of an animation number when every animation is to be replaced, so it is not
    // looked up on the character.
    constexpr int32_t kAll = 878;
    CharacterInstance* target = own;
    int32_t from = -1, to = -1;
    // Gives the action's number only if the target has that animation, else -1. It sees the target
    // as it stands at that word, so "character=" has to come before the names that are meant for
    // that character.
    auto action = [&](const char* name) {
        const int32_t id = CharAnim_FindActionByName(name);
        return id >= 0 && target && target->record && CharDef_HasAnim(target->record, id) ? id : -1;
    };
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // Tested ahead of the general prefixes, since "from_action=All" would otherwise be looked
        // up as the name of an action.
        if (Whole(w, "from=All") || Whole(w, "from_action=All") || Whole(w, "from_action==All"))
            from = kAll;
        else if (const char* fa = After(w, "from_action="))
            from = action(fa);
        else if (const char* ta = After(w, "to_action="))
            to = action(ta);
        else if (const char* f = After(w, "from="))
            from = target ? CharAnim_FindAnimByName(target->record, f) : -1;
        else if (const char* t = After(w, "to="))
            to = target ? CharAnim_FindAnimByName(target->record, t) : -1;
        else if (Whole(w, "character=rideobject"))
            target = own->typeBlock.controller ? own->typeBlock.controller : own;
        else if (const char* n = After(w, "character="))
            target = GameHook_Call(system, n);
    }
    // A "character=" name that found nobody ends up here, and nothing is changed.
    if (!target)
        return 1;
    // Without a usable replacement both values are written as -1, which also wipes an earlier
    // override.
    if (to == -1)
        from = -1;
    target->ai.animRequests[0] = int16_t(from);
    target->ai.animRequests[1] = int16_t(to);
    return 1;
}

int32_t AIAct_OverrideRecoilAnim(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    // Only the line's first call names the recoil; every later one gives it back.
    int32_t recoil = -1;
    for (int32_t i = 0; first && i < count; ++i) {
        if (const char* a = After(words[i], "action=")) {
            recoil = CharAnim_FindActionByName(a);
        } else if (const char* n = After(words[i], "anim=")) {
            // Unlike "action=", this form also checks that the character has the animation and
            // otherwise gives -1, which means no override.
            const int32_t id = CharAnim_FindActionByName(n);
            recoil = id >= 0 && c->record && CharDef_HasAnim(c->record, id) ? id : -1;
        }
    }
    c->recoilOverride = int16_t(recoil);
    return 1;
}

// There is no test for the first call, so each call sets off an explosion; the row returns 1 at
// once to keep it to one for each line.
int32_t AIAct_Explode(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)first;
    constexpr uint32_t kLethal = 39, kNonLethal = 7;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    bool nonLethal = false;
    // "plug=Gate" looks for the gizmo "Gate": the keyword is followed by one separator, which is
    // skipped. A bare "plug" names nothing.
    const GizmoBase* plug = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (Whole(words[i], "nonlethal"))
            nonLethal = true;
        else if (const char* n = After(words[i], "plug"))
            plug = *n ? Gizmo_AsBase(GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), gGizmoPlugType, n + 1))
                      : nullptr;
    }
    // The plug's position comes first, then the character's own, also when the named plug was not
    // found. With neither there is no explosion.
    const float* at = plug ? plug->position : (c ? c->position : nullptr);
    if (at)
        Game_Explosion(at, nonLethal ? kNonLethal : kLethal, 1.0f);
    return 1;
}

// ---- opponents ------------------------------------------------------------------

namespace {

// The top byte of stateFlags must be 0, but a running protection timer makes up for it.
bool InPlay(const CharacterInstance* c) { return (c->stateFlags >> 24) == 0 || c->protectionTimer > 0.0f; }
bool ActiveInWorld(const CharacterInstance* c) { return (c->stateFlags & kCharActive) != 0; }
bool NotWithParty(const CharacterInstance* c) { return (c->behaviourFlags[2] & 0x1u) != 0; }

// Compares squared distances between centres, which gives the same order without a square root. On
// a tie the earlier slot wins, and the result is null when no player passes the tests.
CharacterInstance* NearestPlayer(const CharacterInstance* from, bool underControl, bool visible)
{
    CharacterInstance* best = nullptr;
    float bestD = 1000000000.0f;
    for (CharacterInstance* p : PlayerSlots) {
        if (!p || !ActiveInWorld(p) || !InPlay(p) || NotWithParty(p))
            continue;
        if (underControl && !(p->stateFlags & kCharPlayerControlled))
            continue;
        // Either of the two bits is enough to rule a player out.
        if (visible && (p->behaviourFlags[4] & 0x30000u))
            continue;
        const float d = DistanceSq(from->centre, p->centre);
        if (d < bestD) {
            bestD = d;
            best = p;
        }
    }
    return best;
}

} // namespace

int32_t AIAct_SetOpponent(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // Starts from the present opponent, so a line without a word it knows changes nothing. The
    // words are taken in order and a later choice replaces an earlier one.
    CharacterInstance* opponent = c->fightOpponent;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (Whole(w, "opponent=nearest_enemy")) {
            opponent = nullptr;
        } else if (Whole(w, "opponent=nearest_player")) {
            opponent = NearestPlayer(c, true, false);
        } else if (Whole(w, "opponent=nearest_visible")) {
            opponent = NearestPlayer(c, false, true);
        } else if (const char* r = After(w, "nearest_nonplayer=")) {
            const float range = AIScript_WordValue(instance, r);
            // The squared range is the first limit and each hit lowers it. For a range of 5 it
            // starts at 25, and a character 3 away brings it to 9. One exactly at the range still
            // counts, and on a tie the later pool entry wins.
            float best = range * range;
            opponent = nullptr;
            for (int32_t k = 0; k < PoolCount(); ++k) {
                CharacterInstance& o = gCharacterInstances[k];
                if (&o == c || !ActiveInWorld(&o) || (o.stateFlags & kCharPlayerControlled))
                    continue;
                const float d = DistanceSq(c->centre, o.centre);
                if (d <= best) {
                    best = d;
                    opponent = &o;
                }
            }
        } else if (Whole(w, "opponent=nearest")) {
            opponent = c->ai.nearest;
        } else if (Whole(w, "opponent=opponent")) {
            // If the creature's opponent has no character, the choice made so far stays.
            if (CharacterInstance* o = AIGame_CreatureCharacter(creature->opponent))
                opponent = o;
        } else if (Whole(w, "opponent=Player1")) {
            opponent = PlayerSlots[0];
        } else if (Whole(w, "opponent=Player2")) {
            opponent = PlayerSlots[1];
        } else if (Whole(w, "last_attacker")) {
            opponent = c->lastAttacker;
        } else if (RyStrNICmp(w, "opponentType", 12) == 0) {
            // Skips the 12 letters of the keyword and one separator, so "opponentType=Rat" asks
            // for "Rat". The first character in use of that type, in pool order, is taken; a type
            // that is not found leaves the choice alone.
            const int32_t type = AIGame_TypeIdByName(system, std::strlen(w) > 13 ? w + 13 : "");
            for (int32_t k = 0; type >= 0 && k < PoolCount(); ++k)
                if ((gCharacterInstances[k].stateFlags & kCharInUse) && gCharacterInstances[k].typeId == type) {
                    opponent = &gCharacterInstances[k];
                    break;
                }
        } else if (const char* n = After(w, "opponent=")) {
            // Kept as the last test, because the fixed choices above also begin with "opponent="
            // and would be looked up as names.
            opponent = GameHook_Call(system, n);
        }
    }
    c->fightOpponent = opponent;
    return 1;
}

int32_t AIAct_StunOpponent(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* self = AIGame_CreatureCharacter(creature);
    CharacterInstance* attacker = self;
    // The default victim is the creature's current opponent, stunned for 5 seconds with the
    // script's own character as the attacker.
    CharacterInstance* victim = creature ? AIGame_CreatureCharacter(creature->opponent) : nullptr;
    float time = 5.0f;
    uint32_t flags = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // The value follows nine letters and a separator, so "stun_time=3" gives "3". The word
        // itself contains the letters "me", so its test has to stay ahead of the one for "me".
        if (const char* t = RyStrIStr(w, "stun_time"))
            time = AIScript_WordValue(instance, std::strlen(t) > 10 ? t + 10 : "");
        else if (Holds(w, "stun_player"))
            flags = 0x80000;
        else if (Holds(w, "nearest"))
            victim = creature ? AIGame_CreatureCharacter(creature->nearestOpponent) : nullptr;
        else if (Holds(w, "me")) {
            // When the character stuns itself, the stun is passed on with no attacker.
            victim = self;
            attacker = nullptr;
        }
    }
    if (victim)
        Character_Stun(victim, attacker, time, flags, 15, -1, 0.0f);
    return 1;
}

// ---- the freeze gun ------------------------------------------------------------------

// Scratch: byte 0 spraying; values 0 the elapsed time, 1 the duration, 2 the base yaw.
int32_t AIAct_UseFreezeGun(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    if (first) {
        instance->scratchBytes[0] = 0;
        instance->scratchValues[0] = 0.0f;
        // Lasts 4 seconds and faces the way the character looks now, unless the words say
        // otherwise.
        instance->scratchValues[1] = 4.0f;
        instance->scratchValues[2] = float(c->yaw);
        for (int32_t i = 0; i < count; ++i) {
            // "roty" is given in degrees and turned into 16-bit angle units, 65536 to a full turn,
            // so roty=90 becomes 16384. The number starts after the four letters and one
            // separator.
            const char* w = words[i];
            if (Whole(w, "spray"))
                instance->scratchBytes[0] = 1;
            else if (const char* t = After(w, "time="))
                instance->scratchValues[1] = AIScript_WordValue(instance, t);
            else if (const char* r = RyStrIStr(w, "roty"))
                instance->scratchValues[2] =
                    float(uint16_t(AIGame_ToInt(AIScript_WordValue(instance, std::strlen(r) > 5 ? r + 5 : "") * 182.04445f)));
        }
    }
    // Aiming needs an opponent: without one the row waits, never timing out.
    const bool spray = instance->scratchBytes[0] != 0;
    // Looked up again on each call, so the aim follows a change of opponent. Spraying needs none.
    const CharacterInstance* o = spray ? nullptr : AIGame_CreatureCharacter(creature->opponent);
    if (!spray && !o)
        return 0;
    float& elapsed = instance->scratchValues[0];
    const float duration = instance->scratchValues[1];
    // The time is added before the test, so the call that reaches the duration ends the row
    // without pressing anything. A duration of 0 also ends here and does not reach the division
    // below.
    elapsed += Game_FrameTime;
    if (elapsed >= duration)
        return 1;
    uint16_t yaw;
    if (spray) {
        constexpr int32_t kSweeps = 2, kAmplitude = 0x2AAA;
        // Two full turns of the sine over the whole time. With 4 seconds, at 0.5 the phase is
        // 16384, a quarter turn, and the aim is 0x2AAA, about 60 degrees, to one side; at 1 second
        // it is back in the middle.
        const uint32_t phase = uint32_t(AIGame_ToInt(elapsed * 65536.0f * kSweeps / duration));
        // The cut to 16 bits lets the sum wrap round, as an angle should.
        yaw = uint16_t(AIGame_ToInt(instance->scratchValues[2]) + AIGame_ToInt(kAmplitude * Angle_Sin16(phase)));
    } else {
        yaw = Angle_FromVector(o->centre[0] - c->centre[0], o->centre[2] - c->centre[2]);
    }
    c->targetYaw = yaw;
    constexpr uint8_t kFreezeGunRequest = 9;
    // The request and both button masks are set afresh on every call until the time runs out.
    Character_SetSpecialRequest(c, nullptr, kFreezeGunRequest, 2, 0.0f);
    Hold(c, ActionButton());
    Press(c, ActionButton());
    return 0;
}

// ---- rows without effect ---------------------------------------------------------

namespace {
// Returning 1 ends the row on its first call, so the script moves straight on.
int32_t NoEffect() { return 1; }
} // namespace

int32_t AIAct_AddExplosion(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return NoEffect();
}
int32_t AIAct_SuppressBookend(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return NoEffect();
}
// The words are compared by the game and nothing else happens.
int32_t AIAct_FireSeed(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return NoEffect();
}
// The words are accepted without being looked at, so an unknown one is not reported.
int32_t AIAct_SetZoneCapabilites(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return NoEffect();
}
