// Script rows that take the caller's character to a destination and hold it
// there (a locator, a stored position, the guide's waypoint or door), circle
// a locator, turn to the opponent or the nearest player, zip down from a
// height, fly off screen and place characters directly. One arrival test and one wait timer serve every go-to row.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/Flight.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupParts.h"
#include "game/characters/ActionBlock.h"
#include "game/levels/EffectSlots.h"
#include "game/basics/GameMaths.h"
#include "game/gizmos/GizmoBase.h"
#include "game/controls/GamePads.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {

// Go-to flags (whole words).
constexpr uint16_t kOnGround = 0x1;
constexpr uint16_t kXZRange = 0x2;
constexpr uint16_t kFaceOpponent = 0x4;
constexpr uint16_t kIgnorePath = 0x8;
constexpr uint16_t kMustReach = 0x10;
constexpr uint16_t kJump = 0x20;
constexpr uint16_t kFaceCamera = 0x40;

constexpr int16_t kScriptAnimationAction = 104;
constexpr int16_t kZipDownAction = 52;
constexpr int16_t kFlyToAIPosAction = 138;
constexpr int32_t kGuideArrivalEffectSlot = 156; // the ghostly puff the guide leaves at its door
constexpr int32_t kNameSize = 128;

using aigame::Whole;

// Returns the bit for a go-to word, or 0 for a word that isn't a flag. Callers test this before
// reading a word as a bare number, so a flag name missing from the table would end up overwriting
// the goal range.
uint16_t GoToFlag(const char* w)
{
    struct Flag {
        const char* name;
        uint16_t bit;
    };
    static const Flag kFlags[] = {{"on_ground", kOnGround},       {"xz_rangecheck", kXZRange}, {"face_opponent", kFaceOpponent},
                                  {"ignore_path", kIgnorePath},   {"must_reach_destination", kMustReach},
                                  {"jump", kJump},                {"face_camera", kFaceCamera}};
    for (const Flag& f : kFlags)
        if (Whole(w, f.name))
            return f.bit;
    return 0;
}

// The value after a key and one character ("waittime=2" -> "2").
const char* ValueAfter(const char* word, const char* key)
{
    // The key may stand anywhere in the word, so callers must test longer or more special words
    // first if one key contains another.
    const char* at = RyStrIStr(word, key);
    if (!at)
        return nullptr;
    at += std::strlen(key);
    // Steps over the separator, whatever character it is. A word that ends right after the key
    // yields the empty string at its end, not a null, so the key still counts as found.
    return *at ? at + 1 : at;
}

// The go-to rows' working fields: target point, wait timer, goal range, flags.
float* Target(AIScriptInstance* i) { return i->smoothed; }
// These return references into the instance, so the values last from one call of the row to the
// next. Other rows use the same fields for other things, which is why each row sets them on its
// first call.
float& Wait(AIScriptInstance* i) { return i->waitTime; }
float& Goal(AIScriptInstance* i) { return i->offset; }
uint16_t& Flags(AIScriptInstance* i) { return i->lineWord; }

// Mode 0 is no move: the order and this frame's goal end.
void StopMoving(AICreature* creature) { AIGame_MoveTo(creature, nullptr, 0, 0.0f, 0.0f); }

// A row that needs this gives up with 1 when the creature has no character or the character's self
// is not set.
bool SetUp(const CharacterInstance* c) { return c && c->self; }

// The wait words of the go-to rows ("waittime", "mintime", "maxtime", the
// value after the key and one character) and the timer they give: the wait
// time, else a random time between min and max when min < max, else 0.01 s.
struct WaitWords {
    // Set apart from the value, so that "waittime=0" means a wait of zero and not the 0.01 s
    // fallback.
    bool given = false;
    float wait = 0.0f, low = 0.0f, high = 0.0f;
    // Returns true when the word was one of the wait words, so that the caller doesn't go on to
    // read it as a flag or a bare goal range.
    bool Take(const AIScriptInstance* instance, const char* w)
    {
        if (const char* v = ValueAfter(w, "waittime"))
            wait = AIScript_WordValue(instance, v), given = true;
        else if (const char* lo = ValueAfter(w, "mintime"))
            low = AIScript_WordValue(instance, lo);
        else if (const char* hi = ValueAfter(w, "maxtime"))
            high = AIScript_WordValue(instance, hi);
        else
            return false;
        return true;
    }
    float Timer() const
    {
        if (given)
            return wait;
        // With mintime=1 and maxtime=3, a draw of 0.5 gives 2 s. Equal or reversed bounds fall
        // through to the default.
        if (low < high)
            return low + RyRandFloat() * (high - low);
        return 0.01f;
    }
};

// Squared distance between two points. With xzOnly the height difference counts as zero, so a
// point straight above another is at distance 0.
float DistSqr(const float* a, const float* b, bool xzOnly)
{
    float x = a[0] - b[0], y = xzOnly ? 0.0f : a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

} // namespace

// Tests the creature's position, not the character's, against the target; the character only
// supplies the speed.
bool AIGame_Arrived(const AICreature* creature, const CharacterInstance* c, const float* target, float goalRange,
                    bool xzOnly)
{
    // The distance covered in one frame is added so that a fast character can't step across the
    // goal between two tests. At speed 3 and a frame of 0.1 s with a goal range of 0.5, the reach
    // is 0.3 + 0.5 + 0.1 = 0.9.
    const float reach = AIGame_FrameTime() * c->speed + goalRange + 0.1f;
    return DistSqr(creature->position, target, xzOnly) <= reach * reach;
}

// Called on each frame the character is at its target. It returns 0 while the wait runs, then ends
// the move and returns 1.
int32_t AIGame_HoldAtTarget(AIScriptInstance* instance, AICreature* creature)
{
    float& wait = Wait(instance);
    // The call that brings the timer down to zero still returns 0, so even the 0.01 s default
    // holds for one call and the row ends on the next. Time spent outside the goal range isn't
    // counted, because callers come here only after the arrival test.
    if (wait > 0.0f) {
        wait = std::fmax(0.0f, wait - AIGame_FrameTime());
        return 0;
    }
    StopMoving(creature);
    return 1;
}

namespace {

// The go-to rows' steps after the target point is known: the move request,
// then (after the first call) the jump, facing, ground and arrival tests and
// the wait at the target. facePoint: where to look on arrival (null: the
// target); stopOnArrival: the move request ends with the wait.
int32_t Pursue(AIScriptInstance* instance, AICreature* creature, CharacterInstance* c, bool first,
               const float* facePoint, bool stopOnArrival)
{
    const uint16_t flags = Flags(instance);
    float* target = Target(instance);
    // Takes the character's own height into the target, so that the move request is level too and
    // not just the arrival test. This overwrites the target point, so callers must fill it in
    // again before each call.
    if (flags & kXZRange)
        target[1] = c->position[1];
    const int32_t mode = flags & kIgnorePath ? 7 : 1;
    AIGame_MoveTo(creature, target, mode, 0.0f, Goal(instance));
    // The first call only places the order. A row therefore takes at least two calls, even when
    // the character already stands on the target.
    if (first)
        return 0;
    if (flags & kJump)
        AIGame_HoldButtons(c, gPadMasks[2]);
    // The opponent is looked up on each call, so the flag has no effect in a frame without one,
    // and the camera or the target takes over the facing.
    CharacterInstance* opponent = AIGame_OpponentCharacter(creature);
    const bool facesOpponent = (flags & kFaceOpponent) && opponent;
    // The camera's position has a field of its own: the target point stays for the arrival test.
    if (facesOpponent)
        instance->lookAt = opponent->position;
    else if ((flags & kFaceCamera) && AIGame_EyePosition(instance->lookTarget))
        instance->lookAt = instance->lookTarget;
    // In the air neither arrival nor the wait is looked at, so a character jumping through the
    // goal doesn't finish the row.
    if ((flags & kOnGround) && !c->onGround)
        return 0;
    // The game gives no answer for a destination the path search found unreachable: it is tried again.
    if (!AIGame_Arrived(creature, c, target, Goal(instance), flags & kXZRange))
        return 0;
    // Facing the opponent goes on after arrival, while camera facing gives way here to the face
    // point or the target.
    if (!facesOpponent)
        instance->lookAt = facePoint ? facePoint : target;
    if (stopOnArrival)
        return AIGame_HoldAtTarget(instance, creature);
    // Same countdown as AIGame_HoldAtTarget, but the move request of this call is left standing
    // when the row ends.
    float& wait = Wait(instance);
    if (wait > 0.0f) {
        wait = std::fmax(0.0f, wait - AIGame_FrameTime());
        return 0;
    }
    return 1;
}

} // namespace

// Words are read in order on the first call and act at once, so their order matters: "personal",
// "indexed" and "random=" affect only names that come after them, and a teleport ends the row
// without reading the rest.
int32_t AIAct_GoToLocator(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!SetUp(c) || !instance)
        return 1;
    if (first) {
        Flags(instance) = 0;
        // The locator already set on the instance is the default; a name word replaces it. The
        // choice is kept in scratchPointer for the later calls, and instance->locator itself is
        // not changed.
        instance->scratchPointer = instance->locator;
        bool personal = false, indexed = false;
        int32_t random = 0;
        WaitWords waits;
        Goal(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w || AIGame_ApplySpeedWord(creature, w))
                continue;
            // A word that contains both keys counts as TelNoYChange, so it can't be taken for the
            // plain teleport that also changes the height.
            const bool teleport = RyStrIStr(w, "teleport") && !RyStrIStr(w, "TelNoYChange");
            // Jumps to the locator known so far and keeps the character's present height. It reads
            // no name of its own, so a name must come before it. The row ends here even when there
            // is no locator.
            if (RyStrIStr(w, "TelNoYChange")) {
                if (auto* l = static_cast<AIConvexLocator*>(instance->scratchPointer)) {
                    float p[3];
                    l->GetPosition(p);
                    p[1] = c->position[1];
                    Character_Teleport(c, p);
                }
                return 1;
            }
            // The locator's name is the word after this one, and ++i consumes it so that it isn't
            // read again as a word of its own.
            if ((RyStrIStr(w, "name") || teleport) && i + 1 < count && words[i + 1]) {
                // Here "personal" appends the player index and "indexed" the character's name.
                char name[kNameSize];
                AIGame_LocatorName(name, kNameSize, words[++i], c, personal, indexed, random);
                instance->scratchPointer = reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, name));
                if (teleport) {
                    if (auto* l = static_cast<AIConvexLocator*>(instance->scratchPointer)) {
                        float p[3];
                        l->GetPosition(p);
                        Character_Teleport(c, p);
                    }
                    return 1;
                }
            } else if (Whole(w, "personal")) {
                personal = true;
            } else if (Whole(w, "indexed")) {
                indexed = true;
            } else if (const char* r = AIGame_FindKeyValue(&words[i], 1, "random=")) {
                random = AIGame_ToInt(AIScript_WordValue(instance, r));
            } else if (waits.Take(instance, w)) {
                continue;
            } else if (const char* g = ValueAfter(w, "goalrange")) {
                // "locator_radius" takes the radius of the locator known at this point, so it
                // belongs after the name; with no locator the range is 0.
                auto* l = static_cast<AIConvexLocator*>(instance->scratchPointer);
                Goal(instance) = Whole(g, "locator_radius") ? (l ? l->radius : 0.0f) : AIScript_WordValue(instance, g);
            } else if (uint16_t flag = GoToFlag(w)) {
                Flags(instance) |= flag;
            } else {
                // A word nothing else has claimed is read as the goal range, so "2" works like
                // "goalrange=2". When several are given, the last one counts.
                Goal(instance) = AIScript_WordValue(instance, w);
            }
        }
        Wait(instance) = waits.Timer();
    }
    auto* locator = static_cast<AIConvexLocator*>(instance->scratchPointer);
    // The speed words are applied again on each later call; on the first call the loop above has
    // already done it.
    if (!first)
        for (int32_t i = 0; words && i < count; ++i)
            AIGame_ApplySpeedWord(creature, words[i]);
    // Without a locator the row ends at once. The order is cancelled only on later calls, since on
    // the first call this row hasn't given one yet.
    if (!locator) {
        if (!first)
            StopMoving(creature);
        return 1;
    }
    // Read afresh on each call, which follows a locator that moves and restores the height that
    // Pursue may have overwritten.
    locator->GetPosition(Target(instance));
    return Pursue(instance, creature, c, first, nullptr, true);
}

// Works like AIAct_GoToLocator, but toward a gizmo: the character's own one unless a "name=" word
// gives another. The character ends up looking at a point in front of the gizmo, and the last move
// request isn't cancelled when the row finishes.
int32_t AIAct_GoToGizmo(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!SetUp(c) || !instance)
        return 1;
    if (first) {
        Flags(instance) = 0;
        Goal(instance) = 0.0f;
        GizmoBase* gizmo = Gizmo_AsBase(c->myGizmo);
        WaitWords waits;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w || AIGame_ApplySpeedWord(creature, w))
                continue;
            if (const char* n = AIGame_FindKeyValue(&words[i], 1, "name=")) {
                gizmo = Gizmo_AsBase(reinterpret_cast<GizmoHandle>(AIGame_SetupMagic(system, n)));
            } else if (waits.Take(instance, w)) {
                continue;
            } else if (const char* g = ValueAfter(w, "goalrange")) {
                Goal(instance) = AIScript_WordValue(instance, g);
            } else if (uint16_t flag = GoToFlag(w)) {
                // The camera flag is masked out because Pursue would write the eye position into
                // lookTarget, which here holds the face point. The word is still recognised, so it
                // doesn't fall through and become the goal range.
                Flags(instance) |= flag & ~kFaceCamera;
            } else {
                Goal(instance) = AIScript_WordValue(instance, w);
            }
        }
        Wait(instance) = waits.Timer();
        instance->scratchPointer = gizmo;
        // The face point: one unit in front of the gizmo.
        if (gizmo)
            AIGame_PointAlongYaw(gizmo->position, gizmo->angleY, instance->lookTarget);
    }
    auto* gizmo = static_cast<GizmoBase*>(instance->scratchPointer);
    if (!gizmo) {
        if (!first)
            StopMoving(creature);
        return 1;
    }
    std::memcpy(Target(instance), gizmo->position, sizeof gizmo->position);
    return Pursue(instance, creature, c, first, instance->lookTarget, false);
}

// Saves a place in the character's storedPosition, where AIAct_GoToStoredPos finds it. It works on
// the first call only and takes one call.
int32_t AIAct_StorePos(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    (void)instance;
    if (!first || !c)
        return 1;
    bool origin = false;
    for (int32_t i = 0; words && i < count; ++i)
        origin |= Whole(words[i], "origin");
    if (origin) {
        float p[3];
        uint16_t yaw = 0;
        // Slot 255 means there is no spawner to ask, so the piece position is used instead. If
        // either lookup fails, the position stored earlier stays as it was.
        if (c->ai.spawnerSlot != 255) {
            if (AIGame_SpawnerPlace(system, c->ai.spawnerSlot, p, &yaw))
                std::memcpy(c->storedPosition, p, sizeof p);
        } else if (AIGame_PiecePosition(c, p)) {
            std::memcpy(c->storedPosition, p, sizeof p);
        }
        return 1;
    }
    // With the checkpoint flag set, the last safe path position is stored instead of where the
    // character is standing now.
    const float* from = (c->stateFlags & kCharHasCheckpoint) ? c->lastSafePathPosition : c->position;
    std::memcpy(c->storedPosition, from, sizeof c->storedPosition);
    return 1;
}

// Returns to the place AIAct_StorePos saved, turns to a yaw and waits there. It does not go
// through Pursue, so it can find itself arrived on its very first call, and the jump, ground and
// opponent flags don't apply.
int32_t AIAct_GoToStoredPos(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        Flags(instance) = 0;
        Goal(instance) = 0.2f;
        WaitWords waits;
        // Without a yaw word the character ends up facing the way it faced when the row began. The
        // yaw is kept in scratchWord because walking back will turn the character.
        uint16_t yaw = c->yaw;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w || AIGame_ApplySpeedWord(creature, w))
                continue;
            if (AIGame_YawWord(instance, c, &words[i], &yaw) || waits.Take(instance, w))
                continue;
            if (const char* g = AIGame_FindKeyValue(&words[i], 1, "goalrange=")) {
                Goal(instance) = AIScript_WordValue(instance, g);
            } else if (Whole(w, "xz_rangecheck")) {
                Flags(instance) |= kXZRange;
            } else {
                Goal(instance) = AIScript_WordValue(instance, w);
            }
        }
        Wait(instance) = waits.Timer();
        instance->scratchWord = yaw;
    }
    AIGame_MoveTo(creature, c->storedPosition, 1, 0.0f, Goal(instance));
    if (!AIGame_Arrived(creature, c, c->storedPosition, Goal(instance), Flags(instance) & kXZRange))
        return 0;
    // The target field is free here, since the destination is storedPosition, so it holds the
    // point to look at. lookAt keeps a pointer to it, and it must stay untouched while the
    // character is turning.
    AIGame_PointAlongYaw(c->storedPosition, instance->scratchWord, Target(instance));
    instance->lookAt = Target(instance);
    return AIGame_HoldAtTarget(instance, creature);
}

// Keeps the character circling for as long as the script stays on this row: with a locator it
// returns 0 on each call, and it ends by itself only when there is nobody or nothing to circle.
int32_t AIAct_CircleLocator(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!SetUp(c) || !instance)
        return 1;
    if (first) {
        instance->scratchPointer = instance->locator;
        Goal(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w || AIGame_ApplySpeedWord(creature, w))
                continue;
            if (const char* n = AIGame_FindKeyValue(&words[i], 1, "name="))
                instance->scratchPointer = reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, n));
            else if (const char* g = AIGame_FindKeyValue(&words[i], 1, "goalrange="))
                Goal(instance) = AIScript_WordValue(instance, g);
            else if (creature->ai && Whole(w, "reverse"))
                creature->ai->direction ^= kAICircleClockwise;
            else if (creature->ai && Whole(w, "anticlockwise"))
                creature->ai->direction &= ~kAICircleClockwise;
            else if (creature->ai && Whole(w, "clockwise"))
                creature->ai->direction |= kAICircleClockwise;
            else if (!RyStrIStr(w, "teleport"))
                Goal(instance) = AIScript_WordValue(instance, w);
        }
    }
    auto* locator = static_cast<AIConvexLocator*>(instance->scratchPointer);
    if (!locator)
        return 1;
    locator->GetPosition(Target(instance));
    // The same value is passed for both distances of the move request, in mode 3.
    AIGame_MoveTo(creature, Target(instance), 3, Goal(instance), Goal(instance));
    return 0;
}

// Turns the character by giving it a look point on each call until it faces the opponent closely
// enough or the time limit, 1 s by default, runs out.
int32_t AIAct_TurnToFaceOpponent(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        Goal(instance) = 0.0f;  // the step length
        Wait(instance) = 1.0f;  // the time limit
        instance->scratchBytes[0] = 0;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            if (const char* s = AIGame_FindKeyValue(&words[i], 1, "speed="))
                Goal(instance) = AIScript_WordValue(instance, s);
            else if (Whole(w, "nearest_opponent"))
                instance->scratchBytes[0] = 1;
            else if (!RyStrIStr(w, "turret="))
                Wait(instance) = AIScript_WordValue(instance, w);
        }
    }
    // Read again on each call, so the row follows a change of opponent while it turns.
    AICreature* targetCreature = instance->scratchBytes[0] ? creature->nearestOpponent : creature->opponent;
    CharacterInstance* target = AIGame_CreatureCharacter(targetCreature);
    // With no opponent the row keeps waiting, and the time limit doesn't run down either.
    if (!target)
        return 0;
    float d[3] = {target->position[0] - c->position[0], 0.0f, target->position[2] - c->position[2]};
    float length = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    // When the two stand on the same spot, the direction stays zero. That avoids dividing by zero,
    // and the look point is then straight ahead.
    if (length > 0.0f)
        d[0] /= length, d[2] /= length;
    // A full turn is 65536 yaw units and yaw 0 looks along +Z. Yaw 16384 is a quarter turn: the
    // sine is 1 and the cosine 0, so the facing is +X.
    float a = float(c->yaw) * (6.28318531f / 65536.0f);
    float f[3] = {std::sin(a), 0.0f, std::cos(a)};
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.95 accepts
    // about 18 degrees to either side.
    if (d[0] * f[0] + d[2] * f[2] >= 0.95f)
        return 1;
    float* look = Target(instance);
    // The facing plus a step toward the opponent. Facing +Z with the opponent along +X and a step
    // of 1, the point lies at (1, 1) from the character, 45 degrees round. A bigger step turns it
    // further; with the default step of 0 the point is straight ahead.
    look[0] = c->position[0] + d[0] * Goal(instance) + f[0];
    look[1] = target->position[1];
    look[2] = c->position[2] + d[2] * Goal(instance) + f[2];
    instance->lookAt = look;
    return AIGame_RunTimer(&Wait(instance), AIGame_FrameTime());
}

// Looks at the nearest player for the length of the wait timer and chooses again who is nearest at
// set intervals, so the gaze doesn't flick between two players at similar distances on each frame.
int32_t AIAct_FaceClosestPlayer(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    float& interval = Goal(instance);
    // Time left until the next choice. It shares storage with the target point, which this row
    // doesn't use. Starting from 0, it makes the first call choose at once.
    float& repick = instance->smoothed[0];
    if (first) {
        interval = 3.0f;
        repick = 0.0f;
        Wait(instance) = 0.0f;
        float low = 0.0f, high = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            if (const char* lo = AIGame_FindKeyValue(&words[i], 1, "mintime="))
                low = AIScript_WordValue(instance, lo);
            else if (const char* hi = AIGame_FindKeyValue(&words[i], 1, "maxtime="))
                high = AIScript_WordValue(instance, hi);
            else if (const char* ch = ValueAfter(w, "ChangePlayerTime"))
                interval = AIScript_WordValue(instance, ch);
            else
                Wait(instance) = AIScript_WordValue(instance, w);
        }
        // A plain time wins over the random range, which is used only while the timer is still
        // zero.
        if (Wait(instance) == 0.0f && low < high)
            Wait(instance) = low + RyRandFloat() * (high - low);
        instance->scratchPointer = nullptr;
    }
    if (repick > 0.0f) {
        repick -= AIGame_FrameTime();
    } else {
        CharacterInstance* best = nullptr;
        float bestDist = 1000000000.0f;
        for (CharacterInstance* p : PlayerSlots) {
            // A player counts only with both flags set, active and player controlled, and with the
            // top byte of its state flags clear.
            if (!p || (p->stateFlags & (kCharActive | kCharPlayerControlled)) != (kCharActive | kCharPlayerControlled) ||
                (p->stateFlags >> 24) != 0)
                continue;
            float d = DistSqr(p->position, c->position, false);
            // The strict comparison leaves the earlier slot chosen when two players are equally
            // far away.
            if (d < bestDist)
                bestDist = d, best = p;
        }
        instance->scratchPointer = best;
        repick = interval;
    }
    // When no player qualified, lookAt is left as it was; the timer below runs either way.
    if (auto* player = static_cast<CharacterInstance*>(instance->scratchPointer))
        instance->lookAt = player->position;
    return AIGame_RunTimer(&Wait(instance), AIGame_FrameTime());
}

// Lifts the character above the ground in a single call and starts the zip-down action from there,
// or with a given chance lets it drop freely.
int32_t AIAct_ZipDown(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    float height = 3.0f, low = 3.0f, high = 3.0f, fall = 0.0f;
    for (int32_t i = 0; words && i < count; ++i) {
        if (const char* lo = AIGame_FindKeyValue(&words[i], 1, "minheight="))
            low = AIScript_WordValue(instance, lo);
        else if (const char* hi = AIGame_FindKeyValue(&words[i], 1, "maxheight="))
            high = AIScript_WordValue(instance, hi);
        else if (const char* f = AIGame_FindKeyValue(&words[i], 1, "fall_chance="))
            fall = AIScript_WordValue(instance, f);
        else if (const char* h = AIGame_FindKeyValue(&words[i], 1, "height="))
            height = AIScript_WordValue(instance, h);
    }
    // Both bounds start at 3, so "minheight=2" alone already gives a random height between 2 and
    // 3. A proper range replaces a "height=" word.
    if (low < high)
        height = low + RyRandFloat() * (high - low);
    // The character is put on the ground first, so that the height is measured from the ground and
    // not from wherever it was.
    Character_AlignToGround(c);
    Character_PlaceOnGround(c, 0, 0);
    float p[3] = {c->position[0], c->position[1] + height, c->position[2]};
    Character_SetPosition(c, p);
    // The remembered positions move along with the character; left behind, they would make the
    // lift look like a movement made in one frame.
    for (float* v : {c->previousPosition, c->previousCentre, c->lastSafePathPosition, gAIGameLastSnap})
        std::memcpy(v, p, sizeof p);
    for (float& v : c->velocity)
        v = 0.0f;
    // The chance is compared with a random draw, so 0.25 drops about one character in four. At 0
    // nothing is drawn.
    if (fall > 0.0f && RyRandFloat() < fall)
        return 1; // it simply falls
    Character_SetAction(&c->typeBlock.action, kZipDownAction);
    c->typeBlock.action.subState = 43;
    // In this action velocityX and velocityZ carry the X and Z of the start point, not speeds, and
    // targetY lies half a unit above it.
    c->typeBlock.action.velocityX = p[0];
    c->typeBlock.action.targetY = p[1] + 0.5f;
    c->typeBlock.action.velocityZ = p[2];
    c->typeBlock.action.flags &= ~0x200u;
    return 1;
}

int32_t AIAct_AIScriptAnimContextReset(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
        Character_SetAction(&c->typeBlock.action, kScriptAnimationAction);
    return 1;
}

// Ends the action that AIAct_AIScriptAnimContextReset starts. The id is checked first, so that any
// other action the character has taken up since then isn't cut short.
int32_t AIAct_ResetContextAIAnimation(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (first && c && c->typeBlock.action.id == kScriptAnimationAction)
        Character_SetAction(&c->typeBlock.action, -1);
    return 1;
}

int32_t AIAct_SwitchToLocatorPath(RY_AIACT_ARGS)
{
    // Both names are resolved; switching paths is not a thing the level does.
    (void)instance, (void)creature, (void)first;
    if (const char* name = AIGame_FindKeyValue(words, count, "character="))
        (void)GameHook_Call(system, name);
    if (const char* name = AIGame_FindKeyValue(words, count, "Locator="))
        (void)AIPrepare_FindLocator(system, name);
    return 1;
}

// Sets or clears bit 0x10 on the first object of the creature's AI. Without words it switches the
// bit on; the word "FALSE" switches it off, and other words change nothing.
int32_t AIAct_SetMove3D(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    if (!first || !creature || !creature->ai || !creature->ai->firstObject)
        return 1;
    bool on = true;
    for (int32_t i = 0; words && i < count; ++i)
        if (Whole(words[i], "FALSE"))
            on = false;
    uint32_t& word = creature->ai->firstObject->flags;
    word = on ? (word | 0x10u) : (word & ~0x10u);
    return 1;
}

// Places a named creature directly below a player. Nothing moves unless both the creature and the
// player, "player1" or "player2", were found.
int32_t AIAct_SpawnUnder(RY_AIACT_ARGS)
{
    (void)instance;
    (void)creature;
    (void)first;
    CharacterInstance* spawned = nullptr;
    CharacterInstance* player = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        if (const char* n = AIGame_FindKeyValue(&words[i], 1, "creature="))
            spawned = GameHook_Call(system, n);
        else if (Whole(words[i], "player=player1"))
            player = PlayerSlots[0];
        else if (Whole(words[i], "player=player2"))
            player = PlayerSlots[1];
    }
    // Lowered by its height offset, the top of its box above its bottom.
    if (spawned && player) {
        // With a box from -0.2 to 1.3 the creature is placed 1.5 below the player's position.
        float at[3] = {player->position[0], player->position[1] - (spawned->boxMax[1] - spawned->boxMin[1]), player->position[2]};
        Character_SetPosition(spawned, at);
    }
    return 1;
}

int32_t AIAct_OrloGSnapToDoor(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    (void)words;
    (void)count;
    (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!SetUp(c))
        return 1;
    CharacterInstance* lead = PlayerSlots[0];
    // Returning 0 keeps the script on this row until there is a character in the first player
    // slot.
    if (!lead)
        return 0;
    AIGame_PlaceCharacter(c, lead->position, c->yaw, false, true);
    return 1;
}

// Drives the character back toward a locator with one push per call, until it is within one unit.
int32_t AIAct_PushToPosition(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!instance)
        return 1;
    // The locator found is written to the instance, so it stays the current locator for rows that
    // come after this one.
    if (const char* n = AIGame_FindKeyValue(words, count, "locator="))
        instance->locator = AIGame_FindLocator(system, n);
    AIConvexLocator* locator = instance->locator;
    if (!c || !locator)
        return 1;
    float at[3];
    locator->GetPosition(at);
    float d[3] = {c->position[0] - at[0], c->position[1] - at[1], c->position[2] - at[2]};
    const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Close enough ends the row, and it also guarantees that the length divided by below is
    // greater than 1.
    if (lengthSq <= 1.0f)
        return 1;
    // A push centred just beyond the character, on the far side from the locator.
    const float length = std::sqrt(lengthSq);
    float centre[3];
    // With the locator at x = 0 and the character at x = 4, the centre is at x = 4 + 4 / 4 = 5,
    // one unit behind the character.
    for (int k = 0; k < 3; ++k)
        centre[k] = at[k] + d[k] + d[k] / length;
    Characters_ApplyAreaEffect(centre, 2.0f, nullptr, nullptr, c, nullptr, 0, 8.0f, 0);
    return 0;
}

int32_t AIAct_FlyOffScreen(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // Without a positive "OffScreenTime=" the row never ends by itself and the character goes on
    // flying.
    float limit = 0.0f;
    if (const char* v = AIGame_FindKeyValue(words, count, "OffScreenTime="))
        limit = AIScript_WordValue(instance, v);
    CharActionBlock& action = c->typeBlock.action;
    if (action.id != kFlyToAIPosAction)
        Character_SetAction(&action, kFlyToAIPosAction);
    // The id is read again after the request, so the flight target is written only when the action
    // has really become current.
    if (action.id == kFlyToAIPosAction) {
        // Up and ahead along the yaw: (0, 0.33, 1) turned, made unit length, ten units out.
        const float a = float(c->yaw) * (6.28318531f / 65536.0f);
        const float d[3] = {std::sin(a), 0.33f, std::cos(a)};
        // At yaw 0 the vector's length is about 1.053 and the scale about 9.5, which puts the
        // target roughly 3.1 up and 9.5 ahead. It is worked out from the present position on each
        // call, so the character never catches up with it.
        const float scale = 10.0f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 3; ++k)
            instance->scratchValues[k] = c->position[k] + d[k] * scale;
        const CharacterParams* params = CharList_Params(c->typeId);
        // The fourth value, after the three coordinates, is twice the type's run speed, or 0 for a
        // type without parameters.
        instance->scratchValues[3] = 2.0f * (params ? params->runSpeed : 0.0f);
        if (float* v = Character_FlightVelocity(c)) {
            v[0] = c->velocity[0];
            v[2] = c->velocity[2];
            // The climb comes from the two horizontal parts, so they must be set first: 3 and 4
            // give a speed of 5 and a climb of 1.65.
            v[1] = 0.33f * std::sqrt(v[0] * v[0] + v[2] * v[2]);
        }
    }
    if (limit <= 0.0f)
        return 0;
    // Being on screen for a single frame starts the count again, so the limit means time spent off
    // screen without a break.
    c->offScreenTime = c->onScreen ? 0.0f : c->offScreenTime + Game_FrameTime;
    if (c->offScreenTime < limit)
        return 0;
    Character_SetAction(&action, -1);
    return 1;
}

// Keeps nothing between calls: the words and the waypoint are read each time, so the character
// follows when the guide moves on to another waypoint. With no waypoint the row is finished.
int32_t AIAct_GoToCurrentTaskWaypoint(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    float goal = 0.1f;
    bool walk = false;
    for (int32_t i = 0; words && i < count; ++i) {
        if (const char* v = AIGame_FindKeyValue(&words[i], 1, "goalrange="))
            goal = AIScript_WordValue(instance, v);
        else if (Whole(words[i], "walk"))
            walk = true;
    }
    float waypoint[3];
    if (!GuideManager_GetCurrentWaypoint(gGuideManager, waypoint, 0))
        return 1;
    // Height is ignored here, so a waypoint above or below the character still counts as reached.
    if (AIGame_Arrived(creature, c, waypoint, goal, true))
        return 1;
    AIGame_MoveTo(creature, waypoint, 1, 0.0f, goal);
    if (walk)
        AIGame_ApplySpeedWord(creature, "WALK");
    return 0;
}

// Leads the guide to the door that was current on the first call, dropping silver pickups along
// the way, and marks its arrival with an effect.
int32_t AIAct_OrloGgotoDoor(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!SetUp(c) || !instance)
        return 1;
    // The line's fields: the coin-drop point, the goal range and the coin-drop range.
    float* drop = instance->scratchValues;
    float& goal = instance->scratchValues[3];
    float& coinRange = instance->scratchValues[4];
    if (first) {
        goal = 0.5f, coinRange = 0.5f;
        for (int32_t i = 0; words && i < count; ++i) {
            if (const char* v = AIGame_FindKeyValue(&words[i], 1, "goalrange="))
                goal = AIScript_WordValue(instance, v);
            else if (const char* r = AIGame_FindKeyValue(&words[i], 1, "CoinDropRange="))
                coinRange = AIScript_WordValue(instance, r);
        }
        GizmoDoor* door = gGuideManager ? gGuideManager->CurrentDoor() : nullptr;
        instance->scratchPointer = door;
        if (door) {
            // The last drop point starts at the door, so a guide that begins farther away than the
            // coin range drops its first pickup on the first call.
            std::memcpy(drop, door->position, 3 * sizeof(float));
            gGuideManager->SetGuideDoor(door);
        }
        // A new guide replaces the one in the other slot.
        for (int32_t k = 0; k < 2; ++k) {
            // A reference into the array, so that clearing it below empties the slot. If this
            // character is in slot 0 and another one in slot 1, that other one is killed if it is
            // still in use and alive, and slot 1 becomes null.
            CharacterInstance*& other = gGuideCharacters[1 - k];
            if (gGuideCharacters[k] != c || !other || other == c)
                continue;
            if (AIGame_InUseAlive(other))
                Character_Killed(other, 6, nullptr, 0, 0, 0.0f, 0);
            other = nullptr;
        }
    }
    auto* door = static_cast<GizmoDoor*>(instance->scratchPointer);
    if (!door)
        return 1;
    c->behaviourFlags[1] |= 0x40; // no gravity on the way
    AIGame_ApplySpeedWord(creature, "WALK");
    AIGame_MoveTo(creature, door->position, 1, 0.0f, goal);
    const float dx = creature->position[0] - door->position[0], dz = creature->position[2] - door->position[2];
    // The distance test ignores height, so for doors with this text in their name the guide must
    // also be within half a unit of the door's height. Other doors pass without that check.
    const bool level = !RyStrIStr(door->name, "FOYERMAINCORR") ||
                       std::fabs(creature->position[1] - door->position[1]) <= 0.5f;
    if (dx * dx + dz * dz < goal * goal && level) {
        if (gCurrentWorld) {
            const float at[3] = {c->position[0], c->position[1] + 0.15f, c->position[2]};
            Effect_SpawnRef(gEffectSlots[kGuideArrivalEffectSlot], at, 1);
        }
        return 1;
    }
    // Measures from the last drop, not from the start. With the default range of 0.5 this leaves a
    // pickup about every half unit, and the drop point then moves to where the creature is now.
    if (aigame::DistanceSq(creature->position, drop) > coinRange * coinRange) {
        const float at[3] = {c->position[0], c->position[1] + 0.1f, c->position[2]};
        Pickups_SpawnOne(at, kPickupSilver, 1.0f);
        std::memcpy(drop, creature->position, 3 * sizeof(float));
    }
    return 0;
}

// Aims the character at a locator on each call and presses the fire button when the countdown runs
// out; the call that fires returns 1.
int32_t AIAct_EngageLocator(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // The line's fields: the fire interval and the row's own fire countdown.
    float& interval = instance->scratchValues[0];
    float& timer = instance->scratchValues[1];
    uint8_t& predictive = instance->scratchBytes[0];
    if (first) {
        interval = 1.5f;
        Goal(instance) = 1.5f;
        predictive = 0;
        const char* name = nullptr;
        for (int32_t i = 0; words && i < count; ++i) {
            if (const char* v = AIGame_FindKeyValue(&words[i], 1, "name="))
                name = v;
            else if (const char* f = ValueAfter(words[i], "fireinterval"))
                interval = AIScript_WordValue(instance, f);
            else if (RyStrIStr(words[i], "predictive"))
                predictive = 1;
        }
        if (words && count > 0)
            timer = interval * RyRandFloat();
        // Without a name the current locator is found again by its own name.
        if (!name && instance->locator)
            name = instance->locator->GetName();
        instance->scratchPointer = name ? AIGame_FindLocator(system, name) : nullptr;
        if (instance->scratchPointer) {
            c->behaviourFlags[0] |= 1u << 23; // engage
            // The first shot comes after a random part of the interval, so with the default of 1.5
            // a draw of 0.5 gives 0.75 s.
            timer = RyRandFloat() * interval;
        }
    }
    auto* locator = static_cast<AIConvexLocator*>(instance->scratchPointer);
    // Without a locator the row neither aims nor finishes.
    if (!locator)
        return 0;
    locator->GetPosition(instance->lookTarget);
    instance->lookAt = instance->lookTarget;
    std::memcpy(c->aimPoint, instance->lookTarget, sizeof c->aimPoint);
    c->behaviourFlags[0] |= (1u << 12) | (1u << 22); // aim, at a point
    timer -= AIGame_FrameTime();
    if (timer > 0.0f)
        return 0;
    // The bit is cleared as well as set, so a predictive shot from an earlier row doesn't carry
    // over to this one.
    c->behaviourFlags[0] = predictive ? (c->behaviourFlags[0] | 1u << 24) : (c->behaviourFlags[0] & ~(1u << 24));
    // The next countdown lies between half and one and a half times the interval: from 1 to 3 s
    // for an interval of 2.
    timer = interval * 0.5f + interval * RyRandFloat();
    AIGame_HoldButtons(c, gPadMasks[3]);
    return 1;
}
