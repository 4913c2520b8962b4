// Attack rows: melee attacks with approach and circling, ranged fire at an
// opponent or an object, bursts of shots and thrown parts. They steer through
// the AI system's move requests and press the fire buttons a player presses.

#include "game/aiscript/AIGameCombatSupport.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/characters/CharacterSight.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/actions/ActionIds.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/spells/MagicCasting.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>

using namespace aigame;

// Raised by the three rows that attack an opponent, before they check their character or target,
// so it is set even when nothing is attacked. The object, burst and throw rows leave it alone, and
// none of the rows here lowers it.
int32_t gAIGameAttacking = 0;

namespace {

constexpr float kDefaultGoalRange = 1.5f;
constexpr float kDefaultFireInterval = 1.5f;
// Half the width of the zone in which a character holds its place: a goal of 1.5 keeps it between
// 1.0 and 2.0. It is also added to the goal to get a default fire range.
constexpr float kRangeBand = 0.5f;

// The words are counted from 1 in these notes but from 0 in the array: word 1 is behaviourFlags[0]
// and word 7 is behaviourFlags[6].
constexpr uint32_t kAttacking = 1u << 12;       // behaviour flags word 1
constexpr uint32_t kFriendlyPress = 1u << 17;   // behaviour flags word 1
constexpr uint32_t kAimAtPoint = 1u << 22;      // behaviour flags word 1
constexpr uint32_t kAimingAtObject = 1u << 23;  // behaviour flags word 1
constexpr uint32_t kPredictiveAim = 1u << 24;   // behaviour flags word 1
// The same bit as kAimingAtObject but in another word, so each of these masks must be used with
// its own array element.
constexpr uint32_t kBackingOff = 1u << 23;      // behaviour flags word 2
constexpr uint32_t kHoldsOff = 1u << 24;        // behaviour flags word 2
constexpr uint32_t kTakesTurns = 1u << 21;      // behaviour flags word 3
constexpr uint32_t kBoss = 1u << 13;            // behaviour flags word 7
// Handed to Force, not written to the behaviour flags, although its value equals kFriendlyPress.
constexpr uint32_t kForcedAttack = 1u << 17;    // the pad's forced-input word
constexpr uint32_t kNoAttackAction = 0x200;     // first flag word of an action type
constexpr uint32_t kKeepsDistance = 0x100;      // the type's game-record flags
constexpr uint64_t kRangedAbility = 1ull << 28;
// The ability mask is 64 bits wide; bit 36 would not fit a 32-bit constant.
constexpr uint64_t kSpecialFireAbility = 1ull << 36;

// The line's option bits (scratch word 0).
constexpr uint32_t kCircle = 0x1, kFriendly = 0x2, kReturnWhenAttack = 0x4, kAttackWalk = 0x8,
                   kNearestOpponent = 0x10, kIgnoreBoss = 0x20, kBand = 0x40, kOffscreen = 0x80,
                   kNoLosCheck = 0x100, kNoFireInMiniCut = 0x200, kFrontArcOnly = 0x400, kHolding = 0x800,
                   kFireRangeGiven = 0x1000;

// The line's floats.
float& Goal(AIScriptInstance* i) { return i->scratchValues[0]; }
// These accessors are names for slots of the script instance, so the values last from call to
// call. The object and burst rows use the same storage with other meanings, so a helper built on
// these names must not be called from them without checking the slots.
float& Range(AIScriptInstance* i) { return i->scratchValues[1]; } // attack or fire range
float& CircleTimer(AIScriptInstance* i) { return i->scratchValues[2]; }
// Seconds for which the waiting distance is still kept after the attack order has let the
// character in.
float& BandTimer(AIScriptInstance* i) { return i->scratchValues[3]; }
float& Interval(AIScriptInstance* i) { return i->scratchValues[4]; }
float& FireTimer(AIScriptInstance* i) { return i->scratchValues[5]; }
uint32_t& Options(AIScriptInstance* i) { return i->scratch[0]; }

float Value(const AIScriptInstance* instance, const char* text) { return AIScript_WordValue(instance, text); }

// Gives 1 to 7 by place in the list, so "BLOCK" is 6. 0 means the word is no override or names an
// unknown one, which lets callers use 0 in scratchValue for "no override".
int32_t AttackOverrideOf(const char* w)
{
    static const char* const kNames[] = {"PUNCH_1", "PUNCH_2", "PUNCH_3", "PUNCH_BEHIND", "PUNCH_SPECIAL", "BLOCK",
                                         "SHOOT"};
    const char* name = FromNth(w, "attack_override", 17);
    for (int32_t k = 0; name && k < 7; ++k)
        if (Whole(name, kNames[k]))
            return k + 1;
    return 0;
}

void StartCircling(AICreature* creature, AIScriptInstance* instance, bool randomDirection)
{
    if (creature->ai) {
        // Either a coin toss or the opposite of the present direction. The second is what makes
        // Circle turn back each time its timer ends.
        const bool clockwise = randomDirection ? Random01() < 0.5f : !(creature->ai->direction & kAICircleClockwise);
        creature->ai->direction = clockwise ? creature->ai->direction | kAICircleClockwise
                                            : creature->ai->direction & ~kAICircleClockwise;
    }
    // A random 0.5 gives 2 seconds. The timer and the option are set even when the creature has no
    // AI record to hold a direction.
    CircleTimer(instance) = 1.0f + 2.0f * Random01();
    Options(instance) |= kCircle;
}

void MoveTo(AICreature* creature, const float* point, int32_t mode, float radius, float goal, uint8_t state)
{
    // The state is written after the move request, so the caller's value is the one left standing.
    AIGame_MoveTo(creature, point, mode, radius, goal);
    creature->moveState = state;
}

CharacterInstance* CreatureTarget(AICreature* creature, AIScriptInstance* instance, CharacterInstance* c)
{
    // With this option the nearest opponent also becomes the character's fightOpponent. When there
    // is none, the result is null without falling back to creature->opponent, and fightOpponent
    // keeps its old value.
    if (Options(instance) & kNearestOpponent) {
        CharacterInstance* nearest = AIGame_CreatureCharacter(creature->nearestOpponent);
        if (nearest)
            c->fightOpponent = nearest;
        return nearest;
    }
    return AIGame_CreatureCharacter(creature->opponent);
}

// Not attacked: not active, in an action that forbids it, in a special move,
// a player still in its grace time, or a boss the line ignores.
bool CannotAttack(const CharacterInstance* t, bool ignoreBoss)
{
    if (!ActiveInWorld(t))
        return true;
    if (const ActionType* a = ActionType_Get(t->typeBlock.action.id); a && (a->flags & kNoAttackAction))
        return true;
    if (SpecialMove_Of(t))
        return true;
    // Only grace time above 1.5 protects a player: at 2.0 the player is spared, at 1.5 it can be
    // attacked again.
    if (PlayerControlled(t) && t->graceTimer > 1.5f)
        return true;
    return ignoreBoss && (t->behaviourFlags[6] & kBoss);
}

bool FightingHeldByMiniCut() { return gAIGameWorld.miniCutRunning && !gAIGameAllowFightingInMiniCut; }

// Takes-turns characters wait in their row until the attack order lets them at their target.
void TakeTurns(CharacterInstance* c, AIScriptInstance* instance)
{
    if (!(c->behaviourFlags[2] & kTakesTurns))
        return;
    // While it must wait, the goal becomes the waiting distance and kBand makes the melee row keep
    // that distance instead of closing in. A target whose holder state has bit 0x2 is given 1 unit
    // more room.
    if (!Character_MayAttackTarget(c, c->currentTarget)) {
        Goal(instance) = Character_GetWaitDistance(c);
        Options(instance) |= kBand;
        if (c->currentTarget && (Item_GetHolderState(c->currentTarget) & 0x2)) {
            Goal(instance) += 1.0f;
            // Leaves a tail of 2 seconds after the turn comes, about 40 calls at 0.05 seconds
            // each; otherwise the wait ends on the first call that allows the attack.
            BandTimer(instance) = 2.0f;
        } else {
            BandTimer(instance) = 0.0f;
        }
    } else if (Options(instance) & kBand) {
        if (BandTimer(instance) > 0.0f) {
            BandTimer(instance) -= AIGame_FrameTime();
        } else {
            // The turn has come and the tail is over. The goal becomes 0 so the character closes
            // right in; the row's words are read on its first call only, so they do not bring the
            // earlier goal back.
            Options(instance) &= ~kBand;
            Goal(instance) = 0.0f;
        }
    }
}

// Circles the target at the goal range, turning back whenever the circling time runs out.
void Circle(AICreature* creature, AIScriptInstance* instance, const CharacterInstance* t, float goal)
{
    // The target's present position is passed on every call, so the circle moves along with it.
    CircleTimer(instance) -= AIGame_FrameTime();
    if (CircleTimer(instance) <= 0.0f)
        StartCircling(creature, instance, false);
    MoveTo(creature, t->position, 3, goal, goal, 0);
}

bool Sees(const CharacterInstance* from, const CharacterInstance* to)
{
    // The pool's line-of-sight table, filled by the sight pass.
    return Character_Sees(from, to);
}

// A goodie's shot is blocked by another player standing on its line, in front of the target.
bool PlayerInLineOfFire(const CharacterInstance* shooter, const CharacterInstance* target)
{
    // Only a shooter that is neither baddie nor neutral holds fire for players; the others shoot
    // through them.
    if (shooter->sideFlags & (kCharSideBaddie | kCharSideNeutral))
        return false;
    float dir[3] = {target->centre[0] - shooter->centre[0], target->centre[1] - shooter->centre[1],
                    target->centre[2] - shooter->centre[2]};
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // Shooter and target on the same spot give no direction; leaving here avoids the division by
    // zero below.
    if (!(length > 0.0f))
        return false;
    for (float& d : dir)
        d /= length;
    const float targetSq = DistanceSq(shooter->centre, target->centre);
    for (const CharacterInstance* p : PlayerSlots) {
        if (!p || p == shooter || p == target || !ActiveInWorld(p))
            continue;
        // A player as far away as the target or farther cannot be in front of it.
        if (!(DistanceSq(shooter->centre, p->centre) < targetSq))
            continue;
        // The ray is widened by the player's radius plus 0.125: a radius of 0.25 gives 0.375. It
        // is passed squared, like the other distances here.
        const float reach = 0.125f + p->scaledRadius;
        if (Math_PointNearRay(shooter->centre, dir, p->centre, reach * reach, nullptr))
            return true;
    }
    return false;
}

// The fire step shared by the ranged rows; true when the fire button was pressed.
bool Fire(CharacterInstance* c, AIScriptInstance* instance, CharacterInstance* t, bool actionButtonOnly)
{
    const uint32_t o = Options(instance);
    const bool sees = (o & kNoLosCheck) || Sees(c, t);
    const float range = Range(instance);
    // Leaving here does not touch the timer, so the fire delay stands still while the target is
    // unseen, out of range, or the shooter is off screen without the "offscreen" option.
    if (!sees || !(c->onScreen || (o & kOffscreen)) || !(DistanceSq(c->position, t->position) < range * range))
        return false;
    instance->lookAt = t->position;
    c->shotTarget = t;
    float& timer = FireTimer(instance);
    // The timer is drawn again on each call during the cut, so at least about 2 seconds pass after
    // it ends before the first shot.
    if ((o & kNoFireInMiniCut) && gAIGameWorld.miniCutRunning)
        timer = Interval(instance) * Random01() + 2.0f;
    else
        timer -= AIGame_FrameTime();
    if (timer > 0.0f)
        return false;
    // Drawn before the two tests below, so a shot held back by a player in the way or by the
    // attack order waits a whole new delay instead of trying again on the next call. An interval
    // of 1.5 and a random 0.5 give 1.5 seconds; the spread is half to one and a half intervals.
    timer = Interval(instance) * (0.5f + Random01());
    if (PlayerInLineOfFire(c, t) || !Character_MayAttackTarget(c, t))
        return false;
    // The configuration record's first byte is 0 as the game sets it up: ability bit 36 fires the special.
    const bool special = !actionButtonOnly && (Character_GetAbilityMask(c) & kSpecialFireAbility);
    Press(c, special ? SpecialButton() : ActionButton());
    return true;
}

// The ranged rows' first call: interval, goal, first delay and their words.
void ReadRangedWords(AISystem* system, AIScriptInstance* instance, CharacterInstance* c, char** words, int32_t count,
                     float delayScale)
{
    // Cleared before the words are read, because the slots may still hold what an earlier row left
    // in them.
    Options(instance) = 0;
    Interval(instance) = kDefaultFireInterval;
    Goal(instance) = kDefaultGoalRange;
    instance->scratchValue = 0;
    instance->scratchPointer = nullptr;
    bool instant = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // An else-if chain: each word is taken by the first test it passes, so the order of the
        // tests matters.
        if (const int32_t override = AttackOverrideOf(w)) {
            instance->scratchValue = uint16_t(override);
        } else if (const char* v = FromNth(w, "firerange", 11)) {
            Range(instance) = Value(instance, v);
            // Remembers that a range was given, so the default worked out after the loop does not
            // replace it, even when the given value is 0.
            Options(instance) |= kFireRangeGiven;
        } else if (const char* g = FromNth(w, "goalrange", 11)) {
            Goal(instance) = Value(instance, g);
        } else if (const char* m = FromNth(w, "minrange=", 10)) {
            Goal(instance) = Value(instance, m);
            Options(instance) |= kBand;
        } else if (const char* f = FromNth(w, "fireinterval", 14)) {
            Interval(instance) = Value(instance, f);
        } else if (Whole(w, "static")) {
            Goal(instance) = 0.0f;
        } else if (Whole(w, "offscreen")) {
            Options(instance) |= kOffscreen;
        } else if (Whole(w, "no_los_check")) {
            Options(instance) |= kNoLosCheck;
        } else if (Whole(w, "no_fire_in_minicut")) {
            Options(instance) |= kNoFireInMiniCut;
        } else if (Whole(w, "circle")) {
            StartCircling(&c->ai.creature, instance, false);
        } else if (Whole(w, "return_when_attack")) {
            Options(instance) |= kReturnWhenAttack;
        } else if (Whole(w, "frontArcOnly")) {
            Options(instance) |= kFrontArcOnly;
        } else if (Whole(w, "instant")) {
            instant = true;
        } else if (Whole(w, "opponent=nearest_opponent")) {
            // Must come before the general "opponent=" test, which would otherwise look up
            // "nearest_opponent" as a character's name.
            Options(instance) |= kNearestOpponent;
        } else if (const char* n = After(w, "opponent=")) {
            instance->scratchPointer = GameHook_Call(system, n);
        }
    }
    // Done after the loop so that the goal's word may stand anywhere in the row. The default goal
    // of 1.5 gives a fire range of 2.0; a goal of 0, as "static" sets, gives 9999.9, in effect no
    // limit.
    if (!(Options(instance) & kFireRangeGiven))
        Range(instance) = Goal(instance) != 0.0f ? Goal(instance) + kRangeBand : 9999.9f;
    // The scale is 0.5 for AIAct_EngageOpponent and 1 for AIAct_ShootAtOpponent: with an interval
    // of 1.5 and a random 0.8 the first delay is 0.6 or 1.2 seconds. "instant" removes it.
    FireTimer(instance) = instant ? 0.0f : Random01() * Interval(instance) * delayScale;
    // An interval of 0 or less would leave no delay between shots. A character with the ranged
    // ability gets 0.5 instead and may fire at once.
    if ((Character_GetAbilityMask(c) & kRangedAbility) && Interval(instance) <= 0.0f) {
        Interval(instance) = 0.5f;
        FireTimer(instance) = 0.0f;
    }
}

CharacterInstance* Explicit(AIScriptInstance* instance)
{
    // The pointer stays stored while its character is out of the world or out of play, so a named
    // opponent becomes the target again once it returns.
    auto* t = static_cast<CharacterInstance*>(instance->scratchPointer);
    return t && ActiveInWorld(t) && InPlay(t) ? t : nullptr;
}

// Behind: the character stands on the far side of its current target's facing.
bool BehindCurrentTarget(const CharacterInstance* c)
{
    const CharacterInstance* t = c->currentTarget;
    if (!t)
        return false;
    // Projects the offset onto the target's facing. With the target at yaw 0 facing +z, a
    // character 1 unit toward -z gives -1 and counts as behind. It looks at currentTarget, which
    // need not be the opponent the row has picked.
    const float dx = c->position[0] - t->position[0], dz = c->position[2] - t->position[2];
    return dx * Angle_Sin16(t->yaw) + dz * Angle_Cos16(t->yaw) < 0.0f;
}

} // namespace

// ---- melee -----------------------------------------------------------------------

int32_t AIAct_AttackOpponent(RY_AIACT_ARGS)
{
    (void)system;
    gAIGameAttacking = 1;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        Options(instance) = 0;
        // The melee reach beyond both bodies' radii. "attackrange=" may set it to 0 or less, which
        // makes the row press the attack at any distance.
        Range(instance) = 0.2f;
        Goal(instance) = kDefaultGoalRange;
        BandTimer(instance) = 0.0f;
        instance->scratchValue = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (const int32_t override = AttackOverrideOf(w)) {
                instance->scratchValue = uint16_t(override);
            } else if (const char* a = After(w, "attackrange=")) {
                Range(instance) = Value(instance, a);
            } else if (const char* g = FromNth(w, "goalrange", 11)) {
                Goal(instance) = Value(instance, g);
            } else if (const char* r = FromNth(w, "circle", 7)) {
                // The word carries the goal range too, and the first direction is random so that
                // attackers do not all turn the same way.
                Goal(instance) = Value(instance, r);
                StartCircling(creature, instance, true);
            } else if (const char* n = FromNth(w, "range", 7)) {
                Goal(instance) = Value(instance, n);
            } else if (Whole(w, "vedraGoodie_attack")) {
                Options(instance) |= kFriendly;
            } else if (Whole(w, "return_when_attack")) {
                Options(instance) |= kReturnWhenAttack;
            } else if (Whole(w, "attackWalk")) {
                Options(instance) |= kAttackWalk;
            } else if (Whole(w, "opponent=nearest_opponent")) {
                Options(instance) |= kNearestOpponent;
            } else if (Whole(w, "ignoreBoss")) {
                Options(instance) |= kIgnoreBoss;
            }
        }
    }
    // Repeated on each call, not only the first, so the override is in place before every press.
    if (instance->scratchValue)
        c->attackOverride = uint8_t(instance->scratchValue);
    CharacterInstance* t = CreatureTarget(creature, instance, c);
    if (!t)
        return 0;
    // Set before the tests below, so the character counts as attacking even while its target
    // cannot be hit or a cut holds the fight.
    c->behaviourFlags[0] |= kAttacking;
    if (CannotAttack(t, Options(instance) & kIgnoreBoss)) {
        // It keeps watching a target it may not attack, and the row goes on waiting.
        instance->lookAt = t->position;
        return 0;
    }
    if (FightingHeldByMiniCut())
        return 0;
    TakeTurns(c, instance);

    // Read after TakeTurns, which may just have changed it.
    const float goal = Goal(instance);
    const float dist = std::sqrt(DistanceSq(c->position, t->position));
    // Without kBand the character only closes in. A goal of 1.5, a target radius of 0.3 and a
    // margin of 0.2 make it walk while it is more than 2.0 away, and it never backs off.
    if (!(Options(instance) & kBand)) {
        if (dist > goal + t->scaledRadius + creature->approachMargin)
            MoveTo(creature, t->previousPosition, 1, t->scaledRadius, goal + creature->approachMargin, 0);
        else
            instance->lookAt = t->position;
    } else if (dist < goal - kRangeBand) {
        // With kBand, mode 2 backs away from a target that is too near and mode 1 approaches one
        // that is too far; between the two limits the character stands.
        MoveTo(creature, t->previousPosition, 2, t->scaledRadius, creature->approachMargin, 0);
    } else if (dist > goal + kRangeBand) {
        MoveTo(creature, t->previousPosition, 1, t->scaledRadius, creature->approachMargin, 0);
    } else {
        instance->lookAt = t->position;
        // Circling happens only here, inside the band, so the "circle" word shows its effect in
        // this row only while kBand is set.
        if (Options(instance) & kCircle)
            Circle(creature, instance, t, goal);
    }

    bool pressed = false;
    const float reach = Range(instance);
    if (reach > 0.0f) {
        // Measured from centre to centre: radii of 0.3 each and the default 0.2 give 0.8. Compared
        // squared to save the root.
        const float r = t->scaledRadius + reach + c->scaledRadius;
        // A stunned target is still approached, but not struck.
        if (t->typeBlock.action.id != kActionStunned && DistanceSq(c->position, t->position) < r * r) {
            instance->lookAt = t->position;
            Press(c, ActionButton());
            pressed = true;
        }
    } else {
        // No reach is asked for, so the attack is forced through the pad's forced input as well as
        // pressed, without looking at the distance.
        Force(c, kForcedAttack);
        Press(c, ActionButton());
        pressed = true;
    }
    if (pressed && (Options(instance) & kFriendly))
        c->behaviourFlags[0] |= kFriendlyPress;
    // With "return_when_attack" the row ends on the call that pressed the button; otherwise it
    // goes on until the script leaves it.
    return (Options(instance) & kReturnWhenAttack) && pressed ? 1 : 0;
}

// ---- ranged -----------------------------------------------------------------------

int32_t AIAct_EngageOpponent(RY_AIACT_ARGS)
{
    gAIGameAttacking = 1;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    if (first)
        ReadRangedWords(system, instance, c, words, count, 0.5f);
    if (instance->scratchValue)
        c->attackOverride = uint8_t(instance->scratchValue);
    // A living opponent named in the row comes first; while it is out of play the creature's own
    // choice is used.
    CharacterInstance* t = Explicit(instance);
    if (!t)
        t = CreatureTarget(creature, instance, c);
    if (!t)
        return 0;
    c->behaviourFlags[0] |= kAttacking;
    // Ranged rows have no word for ignoring bosses, so a boss is always a valid target here.
    if (CannotAttack(t, false)) {
        instance->lookAt = t->position;
        return 0;
    }
    if (FightingHeldByMiniCut())
        return 0;
    TakeTurns(c, instance);

    const bool ranged = (Character_GetAbilityMask(c) & kRangedAbility) != 0;
    const bool behind = ranged && BehindCurrentTarget(c);
    const bool sees = (Options(instance) & kNoLosCheck) || Sees(c, t);
    float goal = Goal(instance);
    float band = kRangeBand;
    // Unseen, or a player while the shooter is off screen: the small goal makes the character walk
    // on until it is within 0.6, which normally ends earlier, when the view clears.
    if (!sees || (PlayerControlled(t) && !c->onScreen))
        goal = 0.1f;
    else if (behind) {
        // With the band this asks it to come within 0.4. The lower limit becomes -0.6, which no
        // distance can reach, so it does not back away from a target it stands behind.
        goal = -0.1f;
        band = 0.5f;
    }
    // The smaller of goal and target radius; it is passed to MoveTo as the radius and is negative
    // while the character is behind.
    const float speed = goal < t->scaledRadius ? goal : t->scaledRadius;
    const float dist = std::sqrt(DistanceSq(c->position, t->position));
    const bool keepsDistance = c->entry && c->entry->params && (c->entry->params->flags & kKeepsDistance);
    // Types that keep their distance step back below goal minus band, which is 1.0 with the
    // default goal.
    if (keepsDistance && !(c->behaviourFlags[1] & kHoldsOff) && dist < goal - band) {
        MoveTo(creature, t->previousPosition, 2, speed, goal, 1);
    } else if (keepsDistance && (c->behaviourFlags[1] & kHoldsOff) &&
               (dist < goal - band || ((Options(instance) & kHolding) && dist <= goal + band))) {
        // Holding remembers that backing away has begun. It starts under 1.0 and goes on up to 2.0
        // with the default goal, so the character does not flip between retreat and rest at a
        // single limit.
        Options(instance) |= kHolding;
        c->behaviourFlags[1] |= kBackingOff;
        MoveTo(creature, t->previousPosition, 2, speed, goal, 1);
    } else if (keepsDistance && (c->behaviourFlags[1] & kHoldsOff) && (Options(instance) & kHolding)) {
        // Past the far limit the retreat ends with one request to approach; from the next call on
        // the ordinary distance rules apply again.
        Options(instance) &= ~kHolding;
        MoveTo(creature, t->previousPosition, 1, speed, 0.01f, 0);
    } else if (dist > goal + band) {
        // State 2 needs a negative radius, as when the character is behind. There this branch
        // starts beyond 0.4 and the state applies up to 0.6, so it covers only the last stretch of
        // the approach.
        const uint8_t state = ranged && speed < 0.0f && dist <= kRangeBand + 0.1f ? 2 : 0;
        MoveTo(creature, t->previousPosition, 1, speed, goal, state);
    } else if ((Options(instance) & kCircle) && !behind) {
        Circle(creature, instance, t, goal);
    } else {
        instance->lookAt = t->position;
    }
    // Runs whichever way the character moved, so it can shoot while walking. The result is not
    // used: this row returns 0 on every path, and "return_when_attack" does not end it.
    Fire(c, instance, t, false);
    return 0;
}

int32_t AIAct_ShootAtOpponent(RY_AIACT_ARGS)
{
    gAIGameAttacking = 1;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    if (first)
        ReadRangedWords(system, instance, c, words, count, 1.0f);
    CharacterInstance* t = Explicit(instance);
    // Next in line after the named opponent is fightOpponent, then the creature's opponent. Each
    // must be active and in play, and the row waits without a target.
    if (!t && ActiveInWorld(c->fightOpponent) && InPlay(c->fightOpponent))
        t = c->fightOpponent;
    if (!t) {
        CharacterInstance* o = AIGame_CreatureCharacter(creature->opponent);
        t = ActiveInWorld(o) && InPlay(o) ? o : nullptr;
    }
    if (!t)
        return 0;
    const int16_t action = c->typeBlock.action.id;
    if (action == kActionTakeHit || action == kActionStunned)
        return 0;
    Character_HandleItem(c, 2, 1, 1, 0);
    // The action is read again instead of using the copy above, because handling the item may have
    // started a new one; no shot is fired during the item action.
    if (c->typeBlock.action.id == kActionGizItem)
        return 0;
    if (Options(instance) & kFrontArcOnly) {
        // The target's offset in the character's frame: ahead is +z.
        const float dx = t->position[0] - c->position[0], dz = t->position[2] - c->position[2];
        // With the shooter at yaw 0, a target 2 units toward +z gives 2 and passes. One exactly to
        // the side gives 0 and is refused, as is one behind.
        if (!(dx * Angle_Sin16(c->yaw) + dz * Angle_Cos16(c->yaw) > 0.0f))
            return 0;
    }
    // This row makes no move request itself; it only aims and fires, with the action button.
    const bool shot = Fire(c, instance, t, true);
    return shot && (Options(instance) & kReturnWhenAttack) ? 1 : 0;
}

namespace {

// The position of the named scene special nearest the point (the first of that name without one).
bool SceneSpecialPosition(const char* name, const float* near, float* out)
{
    RyGScene* scene = gCurrentWorld ? gCurrentWorld->levelScene : nullptr;
    if (!scene || !name)
        return false;
    bool found = false;
    float best = 0.0f;
    int32_t seen = 0;
    const int32_t n = RySceneGetSpecialCount(scene);
    // The limit of 50 counts specials whose name matches, not those looked at, so a large scene is
    // still searched to its end.
    for (int32_t i = 0; i < n && seen < 50; ++i) {
        RyHSpecial h{};
        RySpecialFromIndex(&h, scene, i);
        const char* own = RySpecialIsValid(&h) ? RySpecialGetName(&h) : nullptr;
        if (!own || RyStrICmp(own, name) != 0)
            continue;
        ++seen;
        const float* p = RySpecialGetPos(&h);
        // A match without a position still counts toward the limit, but it cannot be chosen.
        if (!p)
            continue;
        const float d = near ? DistanceSq(near, p) : 0.0f;
        // Strictly nearer, so of two at the same distance the one with the lower index stays. The
        // output is written only here and keeps its old contents when nothing is found.
        if (!found || d < best) {
            found = true;
            best = d;
            for (int k = 0; k < 3; ++k)
                out[k] = p[k];
        }
        if (!near)
            break;
    }
    return found;
}

} // namespace

// Scratch: values 4 the interval, 6 the delay; the point in smoothed; byte 0 set once it has one.
int32_t AIAct_EngageObject(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    if (first) {
        Goal(instance) = kDefaultGoalRange;
        Interval(instance) = kDefaultFireInterval;
        // Cleared first, so a point left by an earlier row is not taken for this one's.
        instance->scratchBytes[0] = 0;
        // Bit 0x1 of this word means "predictive" in this row, not kCircle.
        Options(instance) = 0;
        const char* name = nullptr;
        bool nearest = false, kubo = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (const char* f = FromNth(w, "fireinterval", 14))
                Interval(instance) = Value(instance, f);
            else if (Whole(w, "nearest"))
                nearest = true;
            else if (Whole(w, "predictive"))
                Options(instance) |= 0x1;
            else if (Whole(w, "kuboSpecial"))
                kubo = true;
            else if (const char* n = FromNth(w, "name", 6))
                name = n;
        }
        // Drawn after the words are read, so a given interval also shapes the first delay. It
        // lives in slot 6 rather than the FireTimer slot.
        instance->scratchValues[6] = Random01() * Interval(instance);
        bool found = false;
        // The two lookups search different places: level specials by name, or the scene's
        // specials, where "nearest" measures from where the character stands now.
        if (kubo) {
            KuboSpecial* s = name && gCurrentWorld ? GizmoWorld_FindLevelSpecial(gCurrentWorld, name)
                                                                           : nullptr;
            if (const float* p = s ? s->GetPosition() : nullptr) {
                for (int k = 0; k < 3; ++k)
                    instance->smoothed[k] = p[k];
                found = true;
            }
        } else {
            found = SceneSpecialPosition(name, nearest ? c->position : nullptr, instance->smoothed);
        }
        if (found) {
            // The point is copied once, so the character goes on aiming at that place even if the
            // object moves.
            instance->scratchBytes[0] = 1;
            c->behaviourFlags[0] |= kAimingAtObject;
            c->shotDelay = Random01() * Interval(instance);
        }
    }
    // Nothing found: the row stays idle without ending.
    if (!instance->scratchBytes[0])
        return 0;
    instance->lookAt = instance->smoothed;
    for (int k = 0; k < 3; ++k)
        c->aimPoint[k] = instance->smoothed[k];
    // These two flags are set on each call, while kAimingAtObject is set just once, when the point
    // is found.
    c->behaviourFlags[0] |= kAttacking | kAimAtPoint;
    float& delay = instance->scratchValues[6];
    delay -= AIGame_FrameTime();
    if (delay <= 0.0f) {
        // Written before the press so that this shot already carries the row's choice, and cleared
        // when the word was not given. Unlike Fire, this row tests neither range nor line of
        // sight.
        AIGame_WriteBit(&c->behaviourFlags[0], kPredictiveAim, Options(instance) & 0x1);
        delay = Interval(instance) * (0.5f + Random01());
        Press(c, ActionButton());
    }
    return 0;
}

// ---- bursts -------------------------------------------------------------------------

namespace {

constexpr uint32_t kBurstLookAtOpponent = 0x1, kBurstInCone = 0x2, kBurstNearestPlayer = 0x4;

CharacterInstance* NearestActivePlayer(const CharacterInstance* from)
{
    CharacterInstance* best = nullptr;
    float bestD = 0.0f;
    for (CharacterInstance* p : PlayerSlots) {
        if (!p || !ActiveInWorld(p))
            continue;
        const float d = DistanceSq(from->position, p->position);
        // On equal distances the earlier slot stays; with no active player the result is null.
        if (!best || d < bestD) {
            best = p;
            bestD = d;
        }
    }
    return best;
}

// The burst's shot count: min, or min + random (max + 1 - min) when min < max.
int32_t DrawBurst(int32_t min, int32_t max)
{
    // Both ends are included: 3 and 4 give 3 plus a random number modulo 2, so 3 or 4. Equal
    // limits draw no random number.
    return min < max ? min + int32_t(Game_Random() % uint32_t(max + 1 - min)) : min;
}

} // namespace

// Scratch: values 0 burst delay, 1 bullet delay, 2 burst timer, 3 bullet timer; scratch words
// 0 the flags, 1 the shots left; the 16-bit values the minimum and maximum counts.
int32_t AIAct_BurstShoot(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    // The row alternates between a burst, with short gaps between shots, and a longer pause. All
    // of its state is kept in the instance.
    uint32_t& flags = instance->scratch[0];
    if (first) {
        flags = 0;
        int32_t maxBullets = 4, minBullets = 3;
        instance->scratchValues[0] = 1.5f;
        instance->scratchValues[1] = 0.1f;
        instance->scratchValues[2] = instance->scratchValues[3] = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (const char* v = After(w, "MaxBullets="))
                maxBullets = AIGame_ToInt(Value(instance, v));
            else if (const char* n = After(w, "MinBullets="))
                minBullets = AIGame_ToInt(Value(instance, n));
            else if (const char* b = After(w, "BurstDelay="))
                instance->scratchValues[0] = Value(instance, b);
            else if (const char* d = After(w, "BulletDelay="))
                instance->scratchValues[1] = Value(instance, d);
            else if (Whole(w, "TargetOpponent"))
                flags |= kBurstLookAtOpponent;
            else if (Whole(w, "TargetMustBeInCone"))
                flags |= kBurstInCone;
            else if (Whole(w, "opponent=nearest_player")) {
                // Tested before the general "opponent=", which would take "nearest_player" for a
                // character's name. The flag makes the choice repeat before each later burst.
                flags |= kBurstNearestPlayer;
                c->fightOpponent = NearestActivePlayer(c);
            } else if (const char* o = After(w, "opponent="))
                c->fightOpponent = GameHook_Call(system, o);
        }
        if (minBullets < 0)
            minBullets = 0;
        // The minimum wins: "MaxBullets=2" with the default minimum of 3 gives bursts of exactly
        // 3.
        if (maxBullets < minBullets)
            maxBullets = minBullets;
        // The limits are stored in 16 bits; clamping keeps a larger count from wrapping round to a
        // small one.
        instance->scratchValue = uint16_t(minBullets > 0xFFFF ? 0xFFFF : minBullets);
        instance->scratchValue2 = uint16_t(maxBullets > 0xFFFF ? 0xFFFF : maxBullets);
        instance->scratch[1] = uint32_t(DrawBurst(instance->scratchValue, instance->scratchValue2));
    }
    CharacterInstance* target = nullptr;
    // Only this branch finds a target, so without "TargetMustBeInCone" the shots below carry a
    // null shotTarget.
    if (flags & kBurstInCone) {
        target = AIGame_CreatureCharacter(creature->opponent);
        if (!target)
            return 0;
        // The shooter is the character, or the vehicle it is coupled to (no coupling flags are kept yet).
        const CharacterInstance* shooter = c->coupledObject ? c->coupledObject : c;
        float d[3] = {target->position[0] - shooter->position[0], target->position[1] - shooter->position[1],
                      target->position[2] - shooter->position[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The horizontal part ahead is divided by the full length, so height narrows the cone: 3
        // ahead and 4 up give 3 / 5 = 0.6. A target on the same spot counts as straight ahead.
        const float dot = length > 0.0f ? (d[0] * Angle_Sin16(shooter->yaw) + d[2] * Angle_Cos16(shooter->yaw)) / length
                                        : 1.0f;
        // The limit is the cosine of 45 degrees. Leaving here stops both timers, so a burst pauses
        // and resumes when the target is back in the cone.
        if (dot < 0.7071f)
            return 0;
    }
    if (flags & kBurstLookAtOpponent)
        if (CharacterInstance* o = AIGame_CreatureCharacter(creature->opponent))
            instance->lookAt = o->position;
    float& burst = instance->scratchValues[2];
    float& bullet = instance->scratchValues[3];
    const float dt = AIGame_FrameTime();
    // With the defaults a burst of 3 is a shot, 0.1 seconds, a shot, 0.1 seconds, a shot and then
    // a pause of 1.5 seconds.
    if (burst <= 0.0f) {
        if (bullet > 0.0f) {
            bullet -= dt;
        } else {
            Press(c, ActionButton());
            c->shotTarget = target;
            // The test keeps the unsigned count from wrapping below 0. A drawn count of 0
            // therefore still fires one shot before the pause.
            if (instance->scratch[1] > 0)
                --instance->scratch[1];
            if (instance->scratch[1] == 0) {
                // The bullet timer is not set after the last shot; it has already run out, so the
                // next burst starts as soon as the pause is over.
                burst = instance->scratchValues[0];
                instance->scratch[1] = uint32_t(DrawBurst(instance->scratchValue, instance->scratchValue2));
            } else {
                bullet = instance->scratchValues[1];
            }
        }
    } else {
        burst -= dt;
        // Chosen as the pause ends, so the coming burst goes to whoever is nearest then.
        if (burst <= 0.0f && (flags & kBurstNearestPlayer))
            c->fightOpponent = NearestActivePlayer(c);
    }
    return 0;
}

// ---- thrown parts ------------------------------------------------------------------

int32_t AIAct_ThrowPart(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // A single throw on the first call; the row is done at once, whether or not anything was
    // thrown.
    if (!first || !c)
        return 1;
    KuboSpecial* special = nullptr;
    CharacterInstance* target = nullptr;
    float speed = 5.0f, yOffset = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* s = After(w, "special="))
            special = gCurrentWorld ? GizmoWorld_FindLevelSpecial(gCurrentWorld, s) : nullptr;
        else if (const char* v = After(w, "speed="))
            speed = Value(instance, v);
        else if (Whole(w, "target=opponent"))
            target = AIGame_CreatureCharacter(creature->opponent);
        else if (const char* y = After(w, "yOffset="))
            yOffset = Value(instance, y);
    }
    // Both are needed: a special found in the level and "target=opponent" with an opponent
    // present. Without either one nothing is thrown.
    if (special && target) {
        // The offset is vertical only, and the throw is aimed at the target's centre.
        const float offset[3] = {0.0f, yOffset, 0.0f};
        MagicGizmo_Throw(c, target->centre, special, speed, offset);
    }
    return 1;
}
