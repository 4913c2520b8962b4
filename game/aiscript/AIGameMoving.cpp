// Script rows that move the caller's character on its own: walking forward,
// backing away from an attacker, a vehicle or the opponent, jumping away from
// the opponent, path splines, and the jump button.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>

namespace {

using aigame::Whole;

// Each row handler gets the row's words and a first flag, and returns 1 when the row is finished
// or 0 to be run again. Setup such as picking a direction, a vehicle or a spline happens on the
// first call. What later calls need is kept in the script instance's scratch fields, because
// locals do not last between calls. The walking rows steer by handing a point to AIGame_MoveTo,
// the opponent jump sets the position itself, the spline rows set a path or the shared selected
// spline, and the last two hold a pad button.
constexpr uint8_t kNoSpeed = 0x10;
constexpr int32_t kSplineChoices = 32;

// A nonzero result counts as blocked. The vector is passed as writable, and the jump row reads it
// back after a hit as the shortened way, so callers hand in a copy they can afford to lose.
bool CastBlocked(const float* from, float* along) { return Collision_CastRay(from, along, 0.0f, 0.0f, 0, 0, 0xFFFF) != 0; }

// The speed words and "face" of the move-away rows; any other word is the follow distance.
bool MoveAwayWords(AIScriptInstance* instance, AICreature* creature, char** words, int32_t count)
{
    // Speed words are consumed first, so they are not taken for a distance. With no distance word
    // the creature keeps the followDistance it already had.
    bool face = false;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w || AIGame_ApplySpeedWord(creature, w))
            continue;
        if (Whole(w, "face"))
            face = true;
        else
            creature->followDistance = AIScript_WordValue(instance, w);
    }
    return face;
}

} // namespace

// Returns 0 on every path, so the row never finishes by itself. The first call fixes speed and
// yaw, and each call then aims at a point ahead of where the character stands now.
int32_t AIAct_MoveForward(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    // A reference into the instance, so the speed chosen on the first call is still there on later
    // ones.
    uint8_t& speed = instance->scratchBytes[1];
    if (first) {
        // Stays in place when no speed word is given, and the creature's gait is then left alone
        // below.
        speed = kNoSpeed;
        uint16_t yaw = c->yaw;
        float turn = 0.0f, low = 0.0f, high = 0.0f;
        bool ranged = false, randomSide = false;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            int32_t mode = AIGame_SpeedWord(w);
            if (mode >= 0) {
                speed = uint8_t(mode);
                continue;
            }
            if (AIGame_YawWord(instance, c, &words[i], &yaw))
                continue;
            // Both ranged keys end in "turn=", so they are tested before the plain key. Giving
            // only one of them leaves the other bound at 0.
            if (const char* a = AIGame_FindKeyValue(&words[i], 1, "min_turn=")) {
                low = AIScript_WordValue(instance, a), ranged = true;
            } else if (const char* b = AIGame_FindKeyValue(&words[i], 1, "max_turn=")) {
                high = AIScript_WordValue(instance, b), ranged = true;
            } else if (RyStrIStr(w, "rand_turn_dir")) {
                randomSide = true;
            } else if (const char* t = AIGame_FindKeyValue(&words[i], 1, "turn=")) {
                turn = AIScript_WordValue(instance, t);
            }
        }
        // The turn is applied once to the walking yaw, in whole degrees with their sign.
        if (ranged)
            turn = RyRandFloat() * (high - low) + low;
        if (randomSide && RyRand() % 100 > 50)
            turn = -turn;
        // A full turn is 65536 units, or 182.04445 per degree, so 90 degrees adds 16384. The cast
        // to 16 bits wraps the sum, which keeps the yaw within one turn for negative turns too.
        yaw = uint16_t(yaw + AIGame_ToInt(float(AIGame_ToInt(turn)) * 182.04445f));
        instance->scratchWord = yaw;
    }
    if (!PlayerSlots[0])
        return 0;
    if (speed != kNoSpeed) {
        creature->gait = speed;
        if (creature->ai && creature->ai->firstObject)
            creature->ai->firstObject->mode = 7;
    }
    // Yaw 0 points along +Z and 16384 along +X, hence sine for x and cosine for z. The point is
    // rebuilt 10 units ahead on each call, so it moves on with the character and is not reached.
    float a = float(instance->scratchWord) * (6.28318531f / 65536.0f);
    float point[3] = {c->position[0] + 10.0f * std::sin(a), c->position[1], c->position[2] + 10.0f * std::cos(a)};
    AIGame_MoveTo(creature, point, 7, 0.0f, 0.01f);
    return 0;
}

// Finishes only when there is no character or instance. With no attacker recorded it returns 0 and
// looks again on the next call, so an attacker that appears later is picked up.
int32_t AIAct_MoveAwayFromLastAttacker(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    bool face = MoveAwayWords(instance, creature, words, count);
    CharacterInstance* attacker = c->lastAttacker;
    if (!attacker)
        return 0;
    AIGame_MoveTo(creature, attacker->ai.aiPosition, 2, attacker->scaledRadius, creature->followDistance);
    // Stores the address of the position, not a copy, so the look point follows the attacker
    // between calls.
    if (face)
        instance->lookAt = attacker->position;
    return 0;
}

// The vehicle is chosen once, on the first call, and kept in scratchPointer. A nearer one that
// turns up later does not replace it, and when none was found the row goes on returning 0.
int32_t AIAct_MoveAwayFromNearestVehicle(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    bool face = MoveAwayWords(instance, creature, words, count);
    if (first) {
        CharacterInstance* best = nullptr;
        float bestDist = 0.0f;
        for (int32_t i = 0; gCharacterInstances && i < gCharacterCount && i < kCharacterPoolSize; ++i) {
            CharacterInstance* o = &gCharacterInstances[i];
            // Passes over the caller, inactive slots, characters with a nonzero top byte in
            // stateFlags, and those without state bit 20.
            if (o == c || !(o->stateFlags & kCharActive) || (o->stateFlags >> 24) != 0 || !Character_TestStateBit20(o))
                continue;
            float dx = o->position[0] - c->position[0], dz = o->position[2] - c->position[2];
            // Squared distance on the ground plane, enough for comparing: offsets (3, 4) give 25
            // and beat (0, 6) with 36. Height is ignored, and on a tie the earlier pool slot
            // stays.
            float d = dx * dx + dz * dz;
            if (!best || d < bestDist)
                best = o, bestDist = d;
        }
        instance->scratchPointer = best;
    }
    auto* vehicle = static_cast<CharacterInstance*>(instance->scratchPointer);
    if (!vehicle)
        return 0;
    AIGame_MoveTo(creature, vehicle->position, 2, 0.0f, creature->followDistance);
    if (face)
        instance->lookAt = vehicle->position;
    return 0;
}

// Like the attacker row, but steers from the opponent and marks the character as walking
// backwards.
int32_t AIAct_WalkBackwards(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // Reset on each call before the words are read, so a row without a distance word uses 1 and
    // not a value left by another row.
    creature->followDistance = 1.0f;
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && !AIGame_ApplySpeedWord(creature, words[i]))
            creature->followDistance = AIGame_Evaluate(instance, words[i]);
    CharacterInstance* opponent = AIGame_OpponentCharacter(creature);
    if (!opponent)
        return 0;
    AIGame_MoveTo(creature, opponent->ai.aiPosition, 2, opponent->ai.avoidanceRadius, creature->followDistance);
    // The flag and the gait are set last. The gait of 1 therefore stands at return, after the
    // speed words have had their effect.
    c->behaviourFlags[1] |= kAIBehaviourWalkBackwards;
    c->ai.creature.gait = 1;
    return 0;
}

// The first call picks a direction and starts the action. Later calls move the character along it
// while the jump action runs, and the row finishes once that action is over.
int32_t AIAct_JumpAwayFromOpponent(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // The look point lives in smoothed and the distance in offset, both in the instance, so they
    // outlast this call.
    float* target = instance->smoothed;
    float& distance = instance->offset;
    // On later calls these hold the direction saved at the end of the first call.
    float unit[2] = {AIGame_LineFloat(instance, 0), AIGame_LineFloat(instance, 1)}; // x, z
    CharacterInstance* opponent = AIGame_OpponentCharacter(creature);
    if (first) {
        if (!opponent)
            return 1;
        distance = 1.0f;
        bool random = false;
        for (int32_t i = 0; words && i < count; ++i) {
            if (const char* d = AIGame_FindKeyValue(&words[i], 1, "distance="))
                distance = AIScript_WordValue(instance, d);
            else if (words[i] && RyStrIStr(words[i], "randomDirection"))
                random = true;
        }
        float away[3] = {c->position[0] - opponent->position[0], c->position[1] - opponent->position[1],
                         c->position[2] - opponent->position[2]};
        // The length includes height. An offset of (3, 0, 4) has length 5 and becomes (0.6, 0,
        // 0.8), then (1.2, 0, 1.6) for a distance of 2. Standing exactly on the opponent leaves
        // zero, and the divide is skipped.
        float length = std::sqrt(away[0] * away[0] + away[1] * away[1] + away[2] * away[2]);
        if (length > 0.0f)
            for (float& v : away)
                v /= length;
        away[0] *= distance, away[2] *= distance;

        bool sideways = random && RyRand() % 100 > 50;
        if (!sideways) {
            float ray[3] = {away[0], away[1], away[2]};
            if (CastBlocked(c->position, ray)) {
                away[0] = ray[0], away[1] = 0.0f, away[2] = ray[2];
                float cut = std::sqrt(away[0] * away[0] + away[2] * away[2]);
                // A blocked way shortens the jump. With 0.8 left the character still jumps
                // straight away at that distance, while anything under 0.5 sends it sideways
                // instead.
                if (cut < distance)
                    distance = cut;
                sideways = cut < 0.5f;
            }
        }
        // Normalised again on the ground plane, since height or a hit may have changed the length:
        // (1.2, 1.6) becomes (0.6, 0.8).
        float flat = std::sqrt(away[0] * away[0] + away[2] * away[2]);
        unit[0] = flat > 0.0f ? away[0] / flat : 0.0f;
        unit[1] = flat > 0.0f ? away[2] / flat : 0.0f;
        if (sideways) {
            distance = 1.0f;
            // up x away, negated half of the time; a blocked side tries the other.
            float side[3] = {unit[1], 0.0f, -unit[0]};
            if (RyRand() % 100 > 50)
                side[0] = -side[0], side[2] = -side[2];
            float ray[3] = {side[0], 0.0f, side[2]};
            if (CastBlocked(c->position, ray)) {
                side[0] = -side[0], side[2] = -side[2];
                // A fresh vector, because the first cast may have changed its own. When this side
                // is blocked too, the direction becomes zero and the jump stays on the spot.
                float back[3] = {side[0], 0.0f, side[2]};
                if (CastBlocked(c->position, back))
                    side[0] = side[2] = 0.0f;
            }
            unit[0] = side[0], unit[1] = side[2];
        }
        target[0] = c->position[0] + unit[0];
        target[1] = c->position[1];
        target[2] = c->position[2] + unit[1];
        // Without this the next call would read an old direction, as unit is only a local.
        AIGame_SetLineFloat(instance, 0, unit[0]);
        AIGame_SetLineFloat(instance, 1, unit[1]);
        Character_StartModeAction(c, 0, -1);
    }
    // Also checked on the first call, so the row ends at once if the action just requested is not
    // the running one.
    if (c->typeBlock.action.id != gFixedActions.jump)
        return 1;
    if (!opponent)
        return 0;
    // The distance works as a rate: 3 with a frame time of 0.1 moves 0.3. The current height is
    // passed through unchanged, so only x and z are driven here.
    float step = AIGame_FrameTime() * distance;
    float p[3] = {c->position[0] + unit[0] * step, c->position[1], c->position[2] + unit[1] * step};
    Character_SetPosition(c, p);
    instance->lookAt = target;
    return 0;
}

// Works on the first call only and finishes at once. The old path is cleared before the words are
// read, so a missing or unknown spline name leaves the character without a path.
int32_t AIAct_SetSpline(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    if (!first)
        return 1;
    c->path = nullptr;
    c->pathDistance = 0.0f;
    c->pathFinished = 0;
    for (float& v : c->pathOffset)
        v = 0.0f;
    const RySpline* spline = nullptr;
    bool looping = false;
    for (int32_t i = 0; words && i < count; ++i) {
        if (const char* name = AIGame_FindKeyValue(&words[i], 1, "spline="))
            spline = AIGame_FindSpline(name);
        else if (Whole(words[i], "looping"))
            looping = true;
    }
    if (spline) {
        c->path = spline;
        AIGame_StartPath(c, spline, 0.0f, looping ? 1 : 0);
    }
    return 1;
}

// Leaves its pick in gAIGameSelectedSpline, which is null when nothing matched. Names may repeat,
// and a spline found twice stays in the list twice and is more likely to be drawn.
int32_t AIAct_SelectRandomSpline(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!first)
        return 1;
    gAIGameSelectedSpline = nullptr;
    const RySpline* found[kSplineChoices];
    int32_t n = 0;
    bool unused = false;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (const char* many = AIGame_FindKeyValue(&words[i], 1, "splines=")) {
            if (n < kSplineChoices)
                n += AIGame_FindSplines(many, found + n, kSplineChoices - n);
        } else if (const char* one = AIGame_FindKeyValue(&words[i], 1, "spline=")) {
            const RySpline* s = AIGame_FindSpline(one);
            if (s && n < kSplineChoices)
                found[n++] = s;
        } else if (RyStrIStr(w, "unused")) {
            unused = true;
        }
    }
    // Keeps the count within the array even if a search reports more matches than the room it was
    // given.
    if (n > kSplineChoices)
        n = kSplineChoices;
    if (unused) {
        // A spline an active character follows is in use.
        int32_t kept = 0;
        // Compacts the list in place. kept never passes k, so no entry is overwritten before it is
        // read. The caller is not left out, so its own spline counts as used.
        for (int32_t k = 0; k < n; ++k) {
            bool used = false;
            for (int32_t i = 0; gCharacterInstances && i < gCharacterCount && i < kCharacterPoolSize && !used; ++i) {
                const CharacterInstance& o = gCharacterInstances[i];
                used = (o.stateFlags & kCharActive) && o.path == found[k];
            }
            if (!used)
                found[kept++] = found[k];
        }
        n = kept;
    }
    // Maps a draw of up to 65535 to an index below n. For n = 3 the divisor is 21846, and 65535 /
    // 21846 gives 2, the last index. The added 1 prevents an index of 3.
    if (n > 0)
        gAIGameSelectedSpline = found[Game_Random() / (0xFFFFu / uint32_t(n) + 1)];
    return 1;
}

// Holds the button and finishes in the same call, whatever the words say.
int32_t AIAct_PressJumpButton(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    AIGame_HoldButtons(AIGame_CreatureCharacter(creature), gPadMasks[2]);
    return 1;
}

// Holds the jump button until the hover state matches the wanted one. The word FALSE asks for no
// hovering, and its absence asks for hovering.
int32_t AIAct_SetHoverPhase(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    uint8_t& hovering = instance->scratchBytes[0];
    if (first) {
        hovering = 1;
        for (int32_t i = 0; words && i < count; ++i)
            if (Whole(words[i], "FALSE"))
                hovering = 0;
    }
    // Compares two truths: with hoverPhase 0 and hovering wanted they differ, so the button is
    // held and 0 returned. Once hoverPhase is 1 the row finishes without touching the button.
    if ((c->hoverPhase == 1) == (hovering != 0))
        return 1;
    AIGame_HoldButtons(c, gPadMasks[2]);
    return 0;
}
