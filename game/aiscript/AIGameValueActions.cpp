// The value rows: animation speed, hover height, the alter-ego hold, drop
// items, speeds, turn limit, hit points, scale and the stored values.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/HitPoints.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace aigame;

namespace {

// Runs the script rows that set a character's tunable values. Usually a row settles which
// character it means, the creature's own or one named in its words, then reads the words in order
// and writes fields or flag bits. A row returns 1 when it is done and 0 when it has to run again;
// `first` marks the call that reads the words of a row lasting several frames. Run speed and scale
// carry their target and progress between calls in the instance's scratch fields. kNone stands for
// no override or no limit, so such values are tested with >= kNone.
constexpr float kNone = 1.0e9f;

// The text from the nth character of a word (1-based), "" past its end.
const char* From(const char* w, size_t n) { return std::strlen(w) >= n ? w + n - 1 : ""; }

// Null for a null character, so callers need only one check before they read type defaults.
const CharacterParams* Params(const CharacterInstance* c) { return c ? CharList_Params(c->typeId) : nullptr; }

// Hit points are stored in a signed byte: -3 becomes 0 and 200 becomes 127.
int8_t ClampHitPoints(int32_t v) { return static_cast<int8_t>(v < 0 ? 0 : v > 127 ? 127 : v); }

} // namespace

// ---- behaviour values ------------------------------------------------------------

int32_t AIAct_StopAlterEgoReturn(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!target)
        return 1;
    // Written again on every call, and the row never finishes while it has a target, so the delay
    // is kept at 2 for as long as the row runs.
    target->alterEgoReturnDelay = 2.0f;
    bool playerSlot = false;
    for (CharacterInstance* s : PlayerSlots)
        playerSlot |= s == target;
    // Bit 12 is set for everyone except a character that sits in a player slot and is under player
    // control; for that one it is cleared. Checked on each call, so a change of control takes
    // effect while the row runs.
    AIGame_WriteBit(&target->behaviourFlags[1], 1u << 12,
                    !(playerSlot && (target->stateFlags & kCharPlayerControlled)));
    return 0;
}

// Sets the height and switches hovering on, or off when a word holds "False". The height is stored
// in both cases.
int32_t AIAct_SetHoverHeight(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!target)
        return 1;
    const char* h = AIGame_FindKeyValue(words, count, "Height=");
    float height = h ? AIScript_WordValue(instance, h) : 0.0f;
    // A height of zero, or a missing "Height=", is stored as 0.00001, so the field never holds
    // exactly zero after this row.
    if (std::fabs(height) <= 0.00001f)
        height = 0.00001f;
    target->hoverHeight = height;
    bool off = false;
    for (int32_t i = 0; i < count; ++i)
        off |= Holds(words[i], "False");
    AIGame_WriteBit(&target->flags4536, 0x10, !off);
    return 1;
}

int32_t AIAct_SnapWeaponOut(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return 1;
}

// Sets or scales the animation speed. Nothing here looks at `first`, so each call with a
// multiply_by= scales the speed once more.
int32_t AIAct_SetAnimSpeedMul(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || count == 0)
        return 1;
    float factor = 1.0f, lo = 0.0f, hi = 1000000000.0f;
    for (int32_t i = 0; i < count; ++i) {
        // "value=" goes straight to the character while the other words are only collected. The
        // multiplication after the loop therefore starts from the new value, whatever the order of
        // the words.
        if (const char* v = After(words[i], "value="))
            c->animSpeedMul = AIScript_WordValue(instance, v);
        else if (const char* m = After(words[i], "multiply_by="))
            factor = AIScript_WordValue(instance, m);
        else if (const char* a = After(words[i], "min="))
            lo = AIScript_WordValue(instance, a);
        else if (const char* b = After(words[i], "max="))
            hi = AIScript_WordValue(instance, b);
    }
    // The limits belong to the multiplication: with value=2 multiply_by=3 max=5 the speed goes to
    // 6 and is cut to 5, while value=6 max=5 without a factor stays 6.
    if (factor != 1.0f) {
        c->animSpeedMul *= factor;
        if (c->animSpeedMul > hi)
            c->animSpeedMul = hi;
        else if (c->animSpeedMul < lo)
            c->animSpeedMul = lo;
    }
    return 1;
}

int32_t AIAct_PlayActionMusic(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!first)
        return 1;
    // On unless a word says "false", so a row without words switches the music on.
    gAIGameActionMusic = 1;
    for (int32_t i = 0; i < count; ++i)
        if (Whole(words[i], "false"))
            gAIGameActionMusic = 0;
    return 1;
}

int32_t AIAct_SetDropItemFlags(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // One bit for each event in the sixth behaviour word. A key that is not in the row leaves its
    // bit as it was.
    static const struct {
        const char* key;
        uint32_t bit;
    } kKeys[] = {{"hit=", 1u << 8}, {"stun=", 1u << 9}, {"kill=", 1u << 10}};
    for (int32_t i = 0; i < count; ++i)
        for (const auto& k : kKeys)
            if (const char* v = After(words[i], k.key))
                AIGame_WriteBit(&c->behaviourFlags[5], k.bit, Whole(v, "true"));
    return 1;
}

// The bit changes only when the row says so: "ignore=all" sets it, "RESET" clears it, and other
// words leave it alone.
int32_t AIAct_SetIgnorePlayerItemsTargetting(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    bool reset = false, all = false;
    for (int32_t i = 0; i < count; ++i) {
        reset |= Whole(words[i], "RESET");
        if (const char* v = After(words[i], "ignore="))
            all |= Whole(v, "all");
    }
    // `all` is also the value written, so a row with both words ends with the bit set.
    if (reset || all)
        AIGame_WriteBit(&target->behaviourFlags[6], 1u << 2, all);
    return 1;
}

// ---- speeds and turning ------------------------------------------------------------

// Scratch use while seeking: pointer the target, values 0 the goal, 1 the rate.
int32_t AIAct_SetRunSpeed(RY_AIACT_ARGS)
{
    CharacterInstance* target = nullptr;
    // The words are read on the first call only. A row without "seek=" finishes inside this block;
    // a seeking one stores its goal and rate and falls through to take its first step in the same
    // call.
    if (first) {
        // With kNone as the upper limit nothing is cut, and with kNone as the speed the override
        // is removed.
        float speed = kNone, multiplier = 1.0f, hi = kNone, lo = 0.0f, seek = 0.0f;
        bool multiplying = false;
        target = AIGame_CreatureCharacter(creature);
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (const char* m = After(w, "multiply=")) {
                multiplier = AIScript_WordValue(instance, m);
                multiplying = true;
            } else if (const char* n = After(w, "character=")) {
                // Changes the target for the words that follow too: a "default" after this word
                // reads the named character's type, one before it reads the creature's own.
                target = GameHook_Call(system, n);
            } else if (Whole(w, "max=default")) {
                // Tested before the plain "max=" below, which would otherwise take "default" as a
                // number to evaluate.
                const CharacterParams* p = Params(target);
                hi = p ? p->runSpeed : hi;
            } else if (Whole(w, "default")) {
                const CharacterParams* p = Params(target);
                speed = p ? p->runSpeed : speed;
            } else if (Whole(w, "clear")) {
                speed = kNone;
            } else if (const char* a = After(w, "max=")) {
                hi = AIScript_WordValue(instance, a);
            } else if (const char* b = After(w, "min=")) {
                lo = AIScript_WordValue(instance, b);
            } else if (const char* s = After(w, "seek=")) {
                seek = AIScript_WordValue(instance, s);
            } else if (Holds(w, "player_run_speed")) {
                // Borrows the type speed of the focused player's character; without one the speed
                // read so far stays.
                const CharacterParams* p = Params(PlayerFocus1);
                speed = p ? p->runSpeed : speed;
            } else {
                // Whatever matches no keyword is evaluated as the speed itself, so a new keyword
                // needs its own test above this line.
                speed = AIScript_WordValue(instance, w);
            }
        }
        // Stored even when null, so that a later call does not pick up a pointer left in the
        // scratch by something else.
        instance->scratchPointer = target;
        if (!target)
            return 1;
        // The limits are compared as magnitudes, so that a negative speed is limited in the same
        // way and keeps its sign.
        const float m = std::fabs(lo), big = std::fabs(hi);
        float goal = speed;
        if (multiplying) {
            const CharacterParams* p = Params(target);
            // Scales the override in force, or the type's run speed when there is none. Repeated
            // rows therefore build on each other: 4 with multiply=0.5 gives 2, then 1.
            const float base = target->runSpeedOverride < kNone ? target->runSpeedOverride : (p ? p->runSpeed : 0.0f);
            goal = base * multiplier;
            // With a base of 4, multiply=-2 and max=5 the goal is -8 and becomes -5. The lower
            // limit counts only while it is below the upper one. A speed given outright is not
            // limited.
            if (std::fabs(goal) > big)
                goal = std::copysign(big, goal);
            else if (big > m && std::fabs(goal) < m)
                goal = std::copysign(m, goal);
        }
        if (seek == 0.0f) {
            target->runSpeedOverride = goal;
            return 1;
        }
        instance->scratchValues[0] = goal;
        instance->scratchValues[1] = seek;
    }
    target = static_cast<CharacterInstance*>(instance->scratchPointer);
    // Easing needs an override to start from; when none is set the row ends and leaves the speed
    // alone.
    if (!target || target->runSpeedOverride >= kNone)
        return 1;
    const float goal = instance->scratchValues[0], rate = instance->scratchValues[1];
    if (rate > 0.0f)
        target->runSpeedOverride = Math_LerpFrameScaled(target->runSpeedOverride, goal, rate);
    // Easing may only creep towards the goal, so within 0.01 the exact goal is stored and the row
    // ends.
    if (std::fabs(target->runSpeedOverride - goal) <= 0.01f) {
        target->runSpeedOverride = goal;
        return 1;
    }
    return 0;
}

int32_t AIAct_SetWalkSpeed(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // Cleared first, so a row without words removes the override. Only the first word is read.
    c->walkSpeedOverride = kNone;
    if (count > 0)
        c->walkSpeedOverride = AIScript_WordValue(instance, words[0]);
    return 1;
}

// A bare row and "clear" both store kNone, which lifts the limit.
int32_t AIAct_SetMaxYRotSeek(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    float limit = kNone;
    for (int32_t i = 0; i < count; ++i)
        if (!Whole(words[i], "clear"))
            limit = std::fmax(0.0f, AIScript_WordValue(instance, words[i]));
    c->turnSeekLimit = limit;
    return 1;
}

// ---- hit points ----------------------------------------------------------------

int32_t AIAct_SetHitPoints(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    // -1 means not given. A negative number in the script therefore counts as absent for these
    // values.
    int32_t value = -1, maxGiven = -1, rangeLo = -1, rangeHi = -1, dec = -1, inc = -1;
    bool dontSetMax = false, noFlicker = false, valueGiven = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* n = After(w, "character=")) {
            target = GameHook_Call(system, n);
        } else if (const char* np = After(w, "nonPartyChar=")) {
            // Takes the first character in use that has no player index and whose type name holds
            // the text. Without a match the earlier target stays.
            for (int32_t k = 0; gCharacterInstances && k < gCharacterCount; ++k) {
                CharacterInstance& c = gCharacterInstances[k];
                if ((c.stateFlags & kCharInUse) && c.playerIndex < 0 && c.typeName && Holds(c.typeName, np)) {
                    target = &c;
                    break;
                }
            }
        } else if (const char* d = After(w, "decrement=")) {
            dec = AIGame_ToInt(AIScript_WordValue(instance, d));
        } else if (const char* in = After(w, "increment=")) {
            inc = AIGame_ToInt(AIScript_WordValue(instance, in));
        } else if (const char* mx = After(w, "max_hit_points=")) {
            // Must be tested before the loose "max" test below, which this word would also match.
            maxGiven = AIGame_ToInt(AIScript_WordValue(instance, mx));
        } else if (Whole(w, "dont_set_max")) {
            dontSetMax = true;
        } else if (Whole(w, "NoFlicker")) {
            noFlicker = true;
        } else if (Whole(w, "ignore_dont_take_damage")) {
            // accepted; the damage goes the same way
        } else if (const char* df = After(w, "default=")) {
            value = AIGame_ToInt(AIScript_WordValue(instance, df));
            valueGiven = true;
        } else if (Holds(w, "min")) {
            // Skips the key and one separator: in "min=3" the fifth character is the "3". A word
            // that ends at the separator gives an empty text.
            rangeLo = AIGame_ToInt(AIScript_WordValue(instance, From(RyStrIStr(w, "min"), 5)));
        } else if (Holds(w, "max")) {
            rangeHi = AIGame_ToInt(AIScript_WordValue(instance, From(RyStrIStr(w, "max"), 5)));
        } else {
            value = AIGame_ToInt(AIScript_WordValue(instance, w));
            valueGiven = true;
        }
    }
    if (!target)
        return 1;
    int32_t damage = 0;
    const int32_t hp = target->hitPoints;
    // The sources are ranked: decrement, increment, random range, then a plain value, and last the
    // type's own hit points. A weaker one in the same row is ignored.
    if (dec >= 0) {
        // The damage never exceeds what is left: 3 hit points less 5 gives the value 0 and a
        // damage of 3.
        value = hp - dec < 0 ? 0 : hp - dec;
        damage = hp - value;
    } else if (inc >= 0) {
        // max_hit_points= also caps the sum here: 4 plus 3 with a maximum of 6 gives 6.
        value = hp + inc;
        if (maxGiven >= 0 && value > maxGiven)
            value = maxGiven;
    } else if (rangeLo >= 0 && rangeHi >= rangeLo) {
        // For a range of 2 to 4 the divisor is 65535 / 3 + 1 = 21846, so a draw of 65535 gives 2
        // and the result 4. Without the + 1 that draw would give 3 and leave the range.
        value = rangeLo + int32_t(Game_Random() / (0xFFFFu / uint32_t(rangeHi + 1 - rangeLo) + 1));
    } else if (!valueGiven && maxGiven < 0) {
        // Reached when the row names no amount at all. With only max_hit_points= the value stays
        // -1, so the maximum changes and the hit points do not.
        const CharacterParams* p = Params(target);
        value = p ? p->hitPoints : 0;
    }
    // An explicit maximum wins. Otherwise the maximum follows the new value, a decremented or
    // incremented one too, unless the row says "dont_set_max".
    if (maxGiven >= 0)
        target->maxHitPoints = uint8_t(ClampHitPoints(maxGiven));
    else if (!dontSetMax && value >= 0)
        target->maxHitPoints = uint8_t(ClampHitPoints(value));
    // The byte holds at most 127: a larger value would wrap negative and kill.
    if (value >= 0) {
        // A real loss goes through the damage routine; a gain, a set value or a loss of 0 is
        // written directly.
        if (damage > 0)
            Character_LoseHitPoints(target, damage);
        else
            target->hitPoints = ClampHitPoints(value);
    }
    // Comes after the hit points change, so a flicker time set by that change is cleared as well.
    if (noFlicker)
        target->flickerTime = 0.0f;
    return 1;
}

int32_t AIAct_SetShieldHitPoints(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!target)
        return 1;
    // The last word that is not the character key wins. A negative result, like a missing one,
    // falls back to the type's shield hit points.
    int32_t value = -1;
    for (int32_t i = 0; i < count; ++i)
        if (!Holds(words[i], "character="))
            value = AIGame_ToInt(AIScript_WordValue(instance, words[i]));
    if (value < 0) {
        const CharacterParams* p = Params(target);
        value = p ? p->shieldHitPoints : 0;
    }
    // Limited to what the unsigned byte can hold: 300 is stored as 255, where a bare cast would
    // leave 44.
    target->typeBlock.shieldHitPoints = uint8_t(value > 255 ? 255 : value);
    return 1;
}

// ---- scale ---------------------------------------------------------------

// Scratch while growing: values 0 the time left, 1 the rate; pointer the character.
int32_t AIAct_SetScaleOverride(RY_AIACT_ARGS)
{
    (void)system;
    if (first) {
        CharacterInstance* c = AIGame_CreatureCharacter(creature);
        // Cleared before the check, so a row whose creature has no character cannot go on to grow
        // one left in the scratch.
        instance->scratchPointer = nullptr;
        if (!c)
            return 1;
        // kNone as the target means no override, which is also what "reset" and a row without a
        // size give.
        float target = kNone, lo = 0.0f, hi = 0.0f, time = 0.0f;
        bool haveLo = false, haveHi = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (Whole(w, "reset"))
                target = kNone;
            else if (const char* a = After(w, "min=")) {
                lo = AIScript_WordValue(instance, a);
                haveLo = true;
            } else if (const char* b = After(w, "max=")) {
                hi = AIScript_WordValue(instance, b);
                haveHi = true;
            } else if (Holds(w, "time"))
                time = AIScript_WordValue(instance, From(RyStrIStr(w, "time"), 6));
            else
                target = AIScript_WordValue(instance, w);
        }
        // A random size needs both ends; with only one of them the plain target is used.
        const bool range = haveLo && haveHi;
        if (time == 0.0f) {
            if (range) {
                // Picks a point between the ends: r = 0.25 with min=1 and max=3 gives 0.75 + 0.75
                // = 1.5.
                const float r = RyRandFloat();
                c->scaleOverride = (1.0f - r) * lo + r * hi;
            } else {
                c->scaleOverride = target;
            }
            return 1;
        }
        if (range) {
            const float r = RyRandFloat();
            target = (1.0f - r) * lo + r * hi;
        }
        // Without an override the growth starts from the present scale; starting from kNone would
        // make the rate enormous.
        if (c->scaleOverride >= kNone)
            c->scaleOverride = c->scale;
        instance->scratchPointer = c;
        instance->scratchValues[0] = time;
        // The change per unit of time: from 1 to 3 in 4 gives 0.5. The first step follows in this
        // same call.
        instance->scratchValues[1] = (target - c->scaleOverride) / time;
    }
    CharacterInstance* c = static_cast<CharacterInstance*>(instance->scratchPointer);
    float& remaining = instance->scratchValues[0];
    // Written as a negated test, so a negative time ends the row as well.
    if (!c || !(remaining > 0.0f))
        return 1;
    const float rate = instance->scratchValues[1];
    // The last step covers only the time left, not a whole frame, so the scale ends on the target
    // instead of running past it.
    if (remaining <= Game_FrameTime) {
        c->scaleOverride += remaining * rate;
        remaining = 0.0f;
        return 1;
    }
    c->scaleOverride += Game_FrameTime * rate;
    remaining -= Game_FrameTime;
    return 0;
}

int32_t AIAct_SetTrackable(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    // Trackable only with "TRUE"; a row without either word clears the bit, and of several the
    // last one counts.
    int32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (Whole(words[i], "TRUE"))
            value = 1;
        else if (Whole(words[i], "FALSE"))
            value = 0;
    }
    AIGame_WriteBit(&target->vehicleFlags, 0x20, value);
    return 1;
}

// ---- stored values -----------------------------------------------------------

int32_t AIAct_IgnoreTriggerSet(RY_AIACT_ARGS)
{
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    uint32_t mask = 0;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = After(words[i], "set=")) {
            const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, v));
            // Sets count from 1 and map to bits 0 to 30: set=3 gives the mask 0x4. Numbers outside
            // the range are dropped, which also keeps the shift valid.
            if (n >= 1 && n <= 31)
                mask |= 1u << (n - 1);
        }
    // Added to the sets ignored so far; this row does not take any away.
    target->ignoredTriggerSets |= mask;
    return 1;
}

int32_t AIAct_SetShootAccuracy(RY_AIACT_ARGS)
{
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    // A row without a number means full accuracy, stored as no inaccuracy.
    float accuracy = 100.0f;
    for (int32_t i = 0; i < count; ++i)
        if (!Holds(words[i], "character="))
            accuracy = AIScript_WordValue(instance, words[i]);
    // The byte holds the reverse of the script's percentage: 100 is stored as 0, 0 as 255, and 25
    // as 255 - 64 = 191. Both ends are caught first so the byte cannot wrap.
    if (accuracy >= 100.0f)
        target->shootInaccuracy = 0;
    else if (accuracy < 0.0f)
        target->shootInaccuracy = 255;
    else
        target->shootInaccuracy = uint8_t(255 - AIGame_ToInt(accuracy * 2.55f + 0.5f));
    return 1;
}

int32_t AIAct_SetOnlyAttackSet(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // 255 stands for "all" and is also what a row without words stores.
    int32_t value = 255;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* p = After(words[i], "scriptparam=")) {
            // Takes the set from one of the script's own parameters. An index outside them leaves
            // the value read so far.
            const int32_t n = AIGame_ToInt(AIScript_WordValue(nullptr, p));
            value = n >= 0 && n < kAIScriptParams && instance ? AIGame_ToInt(instance->params[n]) : value;
        } else if (Holds(words[i], "all")) {
            value = 255;
        } else {
            value = AIGame_ToInt(AIScript_WordValue(instance, words[i]));
        }
    }
    c->onlyAttackSet = uint8_t(value);
    return 1;
}

int32_t AIAct_ModifyPushPriority(RY_AIACT_ARGS)
{
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    // Without a number the priority goes back to 0; of several numbers the last counts. Only the
    // low byte is stored.
    int32_t value = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!Holds(words[i], "character="))
            value = AIGame_ToInt(AIScript_WordValue(instance, words[i]));
    target->pushPriority = uint8_t(value);
    return 1;
}

// ---- visibility, drawing, waggles and the generic enemy types -------------------------

int32_t gAIGameGenericGoonType = -1;
// Like the type above it, -1 until a row sets it; 255 is stored for a type name that was not
// found.
int32_t gAIGameGenericGoonNoGunType = -1;

namespace {
// The mode is a two-bit field, bits 16 and 17: 0 is visible, 1 invisible and 2 not rendered, so
// mode 2 reads 0x20000 in the word. Bit 19 is kept beside it.
constexpr uint32_t kInvisibleModeShift = 16;
constexpr uint32_t kInvisibleModeBits = 0x30000;
constexpr uint32_t kInvisibleBit = 1u << 19;
} // namespace

int32_t AIAct_TurnInvisible(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    CharacterInstance* target = own;
    // A name that finds nobody leaves the creature's own character as the target.
    if (const char* n = AIGame_FindKeyValue(words, count, "character="))
        if (CharacterInstance* named = GameHook_Call(system, n))
            target = named;
    uint32_t mode = 1;
    for (int32_t i = 0; i < count; ++i) {
        if (Whole(words[i], "FALSE")) {
            mode = 0;
        } else if (Whole(words[i], "DONT_RENDER") && target) {
            // Cleared here because the write at the end is skipped for mode 2.
            target->behaviourFlags[4] &= ~kInvisibleBit;
            mode = 2;
        }
    }
    if (!target)
        return 1;
    uint32_t& w = target->behaviourFlags[4];
    // Replaces both mode bits at once; setting without clearing would turn mode 1 followed by 2
    // into 3.
    w = (w & ~kInvisibleModeBits) | (mode << kInvisibleModeShift);
    target->invisibilityTimer = 0.0f;
    // Modes 0 and 1 double as the value of bit 19, so "FALSE" clears it and a bare row sets it.
    if (mode < 2)
        AIGame_WriteBit(&w, kInvisibleBit, int32_t(mode));
    return 1;
}

// Covers the player slots only, empty ones skipped, and clears the mode together with bit 19, so
// "not rendered" is undone as well.
int32_t AIAct_MakeAllVisible(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    for (CharacterInstance* c : PlayerSlots)
        if (c)
            c->behaviourFlags[4] &= ~(kInvisibleBit | kInvisibleModeBits);
    return 1;
}

int32_t AIAct_SetDontDrawNumFrames(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    float frames = 1.0f;
    for (int32_t i = 0; i < count; ++i)
        if (const char* at = RyStrIStr(words[i], "num_frames"))
            frames = AIScript_WordValue(instance, std::strlen(at) > 11 ? at + 11 : "");
    const int32_t n = AIGame_ToInt(frames);
    c->dontDrawFrames = uint8_t(n);
    return 1;
}

int32_t AIAct_ResetWaggleCount(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    if (CharacterInstance* c = PlayerFocus1) {
        c->waggleCount = 0;
        c->waggleAllowance = 0;
    }
    return 1;
}

// Acts on the creature's own character and grants an allowance of 20, where the reset row above
// acts on the focused player and leaves 0.
int32_t AIAct_WaggleFree(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature)) {
        c->waggleCount = 0;
        c->waggleAllowance = 20;
    }
    return 1;
}

int32_t AIAct_SetGenericGoon(RY_AIACT_ARGS)
{
    (void)instance, (void)creature, (void)first;
    // A row without words keeps both stored types; one with words but no "type=" puts the chosen
    // one back to -1.
    if (count == 0)
        return 1;
    int32_t type = -1;
    bool noGun = false;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* t = After(words[i], "type=")) {
            const int32_t id = AIGame_TypeIdByName(system, t);
            // An unknown name becomes 255, which keeps it apart from -1 for no type given.
            type = id < 0 ? 255 : id;
        } else if (Whole(words[i], "no_gun")) {
            // Only selects which of the two globals is written after the loop, so its place among
            // the words does not matter.
            noGun = true;
        }
    }
    (noGun ? gAIGameGenericGoonNoGunType : gAIGameGenericGoonType) = type;
    return 1;
}

// ---- context reset and special requests -------------------------------------------

namespace {
// Frees the character from its gizmos first, then resets its action state; the three scopes of the
// reset row share this order.
void ReleaseAndReset(CharacterInstance* c)
{
    Character_DetachFromGizmos(c, 1);
    Character_ResetActionState(c);
}
} // namespace

// Resets one scope, the first that fits: all players, then the members of a set, then a single
// character.
int32_t AIAct_ResetContext(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        if (!Whole(words[i], "allPlayers"))
            continue;
        // Takes active players whose top state byte is zero; one with that byte set is reset only
        // while its protection timer runs.
        for (CharacterInstance* p : PlayerSlots)
            if (p && (p->stateFlags & kCharActive) && ((p->stateFlags >> 24) == 0 || p->protectionTimer > 0.0f))
                ReleaseAndReset(p);
        return 1;
    }
    // 0 means the row names no set, and the single character below is tried instead.
    if (const int32_t set = AIGame_SetWord(instance, words, count)) {
        for (int32_t i = 0; i < PoolCount(); ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            if ((c.stateFlags & kCharInUse) && c.ai.spawnGroup == set)
                ReleaseAndReset(&c);
        }
        return 1;
    }
    if (CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count))
        ReleaseAndReset(target);
    return 1;
}

int32_t AIAct_SetMagnetClimb(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count;
    constexpr uint8_t kMagnetClimb = 11;
    // The request is made on the first call only, so a repeated row does not ask again.
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
        if (first)
            Character_SetSpecialRequest(c, nullptr, kMagnetClimb, 0, 1.0f);
    return 1;
}
