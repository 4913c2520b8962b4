/*
 * Carries out script commands that move, turn and tune an AI creature. On a line's first frame a
 * command reads its words into the script instance (wait, flags, gait, target), and later frames
 * work from that state; returning 1 ends the line, 0 asks for another frame. Movement commands
 * pass a point, mode and radii through AICharacter_SetGoal to Order, which records them on the
 * instance and gives the creature and its brain the same goal. An active formation can replace
 * that order with the member's own place. GoToLocator and FollowPath can instead put tasks on the
 * brain's root and hold goal mode 8.
 */
#include "gameapi/ai/AIScriptMoves.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AITasks.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The hooks may stay null. Without this one no word counts as a gait, so a gait word falls through
// to the later tests of the command that reads it.
AIHookGaitWord AIHook_GaitFromWord = nullptr;
AIHookPerceptionDefault AIHook_PerceptionDefault = nullptr;
AIHookReachDestination AIHook_ReachDestination = nullptr;

namespace {

// Means "the word was not a gait". It is stored in lineWord or scratchBytes like a real code, and
// ApplyGait then ignores it.
constexpr int32_t kNoGait = 16;
// The goal mode sits in the low four bits of aiFlags; the other bits must be kept when it is
// replaced.
constexpr uint32_t kGoalModeMask = 0xF;
constexpr float kTurn = 6.2831855f;

// Fixed pool: AIFormation_Create hands out pointers into this array, so a formation never moves
// while it is in use.
AIFormation gFormations[kAIFormations];

// A null on either side is no match, so callers can pass words unchecked.
bool Is(const char* a, const char* b)
{
    return a && b && RyStrICmp(a, b) == 0;
}

// Matches the key anywhere in the word, ignoring case. Broad keys therefore depend on the order of
// the tests: "mintime=" has to be tried before a word is read as a plain number.
bool Has(const char* word, const char* key)
{
    return word && RyStrIStr(word, key) != nullptr;
}

// Ignores height, so a target on a ledge above counts as near.
float DistXZ(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

float Dist3(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Copy3(float* to, const float* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// (0, 0, 1) turned by a 16-bit angle, scaled.
void Turned(float* out, const float* origin, uint32_t angle, float length)
{
    // 65536 units make a full turn: 0 points along +z and 16384, a quarter turn, along +x. The
    // mask wraps negative or larger angles into one turn.
    const float a = float(angle & 0xFFFF) * kTurn / 65536.0f;
    out[0] = origin[0] + std::sin(a) * length;
    out[1] = origin[1];
    out[2] = origin[2] + std::cos(a) * length;
}

int32_t GaitCode(const char* word)
{
    return AIHook_GaitFromWord && word ? AIHook_GaitFromWord(word) : kNoGait;
}

void ApplyGait(AICreature* c, int32_t code)
{
    // "No gait" leaves the current gait and the brain's speed level alone, so a stored kNoGait can
    // be applied every frame without effect.
    if (code == kNoGait || code < 0)
        return;
    c->gait = uint8_t(code);
    // Movement mode 7: a gait the script fixed this frame.
    if (c->brain)
        c->brain->speedLevel = 7;
}

const float* PlayerPosition(AISystem* system, int32_t second)
{
    // Each link may be missing, and the result is then null. Otherwise the pointer refers to the
    // character's own position, so callers fetch it again each frame.
    AIPlayer* p = system ? (second ? system->secondPlayer : system->firstPlayer) : nullptr;
    return p && p->character ? p->character->position : nullptr;
}

AICharacter* PlayerCharacter(AISystem* system)
{
    return system && system->firstPlayer ? system->firstPlayer->character : nullptr;
}

// Counts a wait down; true the frame it runs out.
bool CountDown(AIScriptInstance* i)
{
    // A wait that was never set does not expire: the result stays false and a command without a
    // time runs on. With 0.05 left and frames of 0.03, the first call leaves 0.02 and returns
    // false, the second passes zero and returns true.
    if (i->waitTime <= 0.0f)
        return false;
    i->waitTime -= gAIScriptFrameTime;
    if (i->waitTime > 0.0f)
        return false;
    // Cleared so that the expiry is reported once and not again on a later call.
    i->waitTime = 0.0f;
    return true;
}

// Takes a "mintime=" or "maxtime=" word.
bool WaitBound(AIScriptInstance* i, AICreature* c, const char* w, float* minTime, float* maxTime)
{
    if (Has(w, "mintime"))
        *minTime = AIScript_EvalValueWord(AIScript_KeyValue(w, "mintime"), i, c);
    else if (Has(w, "maxtime"))
        *maxTime = AIScript_EvalValueWord(AIScript_KeyValue(w, "maxtime"), i, c);
    else
        return false;
    return true;
}

// mintime / maxtime, drawn once when no bare wait was given.
void DrawWait(AIScriptInstance* i, float minTime, float maxTime, bool bare)
{
    // Bounds of 2 and 5 with a draw of 0.5 give 3.5. A lone mintime leaves the maximum at 0, so
    // nothing is drawn and waitTime stays as it was.
    if (!bare && minTime < maxTime)
        i->waitTime = minTime + RyRandFloat() * (maxTime - minTime);
}

float Value(AIScriptInstance* i, AICreature* c, const char* word)
{
    return AIScript_EvalValueWord(word, i, c);
}

// The wait and range words of the go-to commands: "waittime", "mintime",
// "maxtime" and "goalrange"; without a wait, one drawn or 0.01.
struct GoToWaitWords {
    // The bounds are only gathered here, because either may come first on the line; the draw waits
    // for Finish.
    float minTime = 0.0f, maxTime = 0.0f;
    bool waitGiven = false;
    bool Take(AIScriptInstance* i, AICreature* c, const char* w)
    {
        if (Has(w, "waittime")) {
            i->waitTime = Value(i, c, AIScript_KeyValue(w, "waittime"));
            waitGiven = true;
        } else if (Has(w, "goalrange")) {
            // Goes straight to the creature, so the radius lasts beyond this line until something
            // else sets it.
            c->goalRadius = Value(i, c, AIScript_KeyValue(w, "goalrange"));
        } else {
            return WaitBound(i, c, w, &minTime, &maxTime);
        }
        return true;
    }
    void Finish(AIScriptInstance* i) const
    {
        // Call once after the last word. The 0.01 default is not zero, so on arrival a go-to
        // command still spends a frame in its wait branch, where it sets the facing, before it
        // ends.
        if (!waitGiven)
            i->waitTime = minTime < maxTime ? minTime + RyRandFloat() * (maxTime - minTime) : 0.01f;
    }
};

// A parameter reference ("paramN" or a parameter name) or a plain number.
float ParamOrNumber(AIScriptInstance* i, const char* text)
{
    // "param2" reads params[2]. Digits outside 0 to 3 fail the test and the text goes on to the
    // name lookup. Reading at[5] stays inside the string, since at worst it is the terminator.
    if (const char* at = RyStrIStr(text, "param"); at && at[5] >= '0' && at[5] <= '3')
        return i->params[at[5] - '0'];
    // A named parameter gives the instance's value, not the script's; the script supplies only the
    // names.
    for (int32_t k = 0; i->script && k < kAIScriptParams; ++k)
        if (i->script->params[k].name && Is(i->script->params[k].name, text))
            return i->params[k];
    return RyStrToFloat(text);
}

// Bits of a line's flags byte (scratchBytes[0]).
constexpr uint8_t kFacing = 0x1, kCurrentDist = 0x2, kCentreCopied = 0x4, kCentreLocator = 0x8, kCentreOrigin = 0x10,
                  kIgnoreRadius = 0x20, kOffPath = 0x40, kEndAtRange = 0x80;

void Order(AIScriptInstance* instance, AICreature* c, const float* target, float a, uint32_t mode, float b, void* p,
           uintptr_t d);

} // namespace

// Puts a path task, wrapped so that its progress can be followed through completion, on the
// brain's root. GoToLocator polls that word: 1 means still running and 2 means finished. Returns 0
// when there is no brain or locator.
int32_t AIScript_BrainPathToLocator(Brain* b, AIConvexLocator* locator, uint32_t* completion, int32_t queue)
{
    if (!b || !locator)
        return 0;
    auto* wrapper = new Task_ScriptWrapper(completion);
    auto* path = new Task_PathToLocator(locator);
    if (!wrapper || !path) {
        delete wrapper;
        delete path;
        return 0;
    }
    // The locator's own radius is the reach (the task's update reads it).
    path->arrival = kArriveRadius;
    path->radius = 0.1f;
    wrapper->AddSubTask(path, 0);
    // Must come before the wrapper is added, or the new path would be cleared with the old tasks.
    // With queue set the earlier tasks stay and the new one joins them.
    if (!queue)
        b->root.ClearSubTasks();
    b->root.AddSubTask(wrapper, 0);
    return 1;
}

// ---- formations ----------------------------------------------------------------

AIFormation* AIFormation_Create(int32_t across, float xSpacing, float zSpacing, uint32_t type)
{
    // A formation with no columns is refused; callers get null, as they do when the pool is full.
    if (across == 0)
        return nullptr;
    for (AIFormation& f : gFormations)
        if (!f.inUse) {
            // Wipes what the slot's last user left, such as points and flags, before the new
            // values go in.
            f = AIFormation{};
            f.inUse = 1;
            f.across = across;
            f.xSpacing = xSpacing;
            f.zSpacing = zSpacing;
            // The move bit is stripped from the caller's type, so a new formation starts without
            // it.
            f.type = type & ~kAIFormationMove;
            f.sideSpacing = xSpacing;
            return &f;
        }
    return nullptr;
}

void AIFormation_Free(AIFormation* formation)
{
    // Resetting the slot clears inUse and so returns it to the pool. Instances that still point at
    // the formation are not touched here; the caller must see that they let go of it first.
    if (formation)
        *formation = AIFormation{};
}

// Works out where one member stands beside its formation point, then orders it there and sets
// where it looks. Order calls this in place of a go-to order while the formation is active.
void Formation_PlaceMember(AIScriptInstance* instance)
{
    AIFormation* f = instance ? instance->formation : nullptr;
    // Checked against both the point count and the array size. A point out of range leaves the
    // previous order standing.
    if (!f || instance->formationPoint >= f->pointCount || instance->formationPoint >= kAIFormationPoints)
        return;
    const AIFormationPoint& point = f->points[instance->formationPoint];
    float offset;
    if (!(instance->orderWord & kAIOrderCentred)) {
        const int32_t rank = instance->formationRank;
        // Ranks fan out from the middle, odd ones to the negative side. With a spacing of 2, ranks
        // 0, 1, 2, 3 and 4 get 0, -2, 2, -4 and 4.
        offset = float((rank + 1) / 2) * f->sideSpacing;
        if (rank & 1)
            offset = -offset;
    } else {
        // Centred members ignore their rank: they stand on the point itself or half a spacing to
        // the negative side, depending on the formation's mode.
        offset = (f->mode & kAIFormationCentre) ? 0.0f : -0.5f * f->sideSpacing;
    }
    // A reversed formation walks its points the other way, so the sides are mirrored too.
    if (f->flags & kAIFormationReverse)
        offset = -offset;
    // (offset, 0, 0) turned about the vertical axis by the point's angle.
    const float a = float(point.angle & 0xFFFF) * kTurn / 65536.0f;
    // With an offset of 2, angle 0 shifts the place by +2 in x, and angle 16384 shifts it by -2 in
    // z.
    const float place[3] = {point.position[0] + std::cos(a) * offset, point.position[1],
                            point.position[2] - std::sin(a) * offset};
    instance->orderWord |= kAIOrderPlaced;
    // Mode 6 marks an order that is already placed. Order turns it into mode 1 for an active
    // formation; passing 1 here would send it back into this function without end.
    AIScriptInstance_SetOrder(instance, place, 0.0f, 6, 0.0f, nullptr, 0);
    // The look point is measured from the formation point, 100 units along its heading, not from
    // the member's own place.
    Turned(instance->lookTarget, point.position, point.angle, 100.0f);
    // lookAt points into the instance itself, so it stays valid as long as the instance does not
    // move in memory.
    instance->lookAt = instance->lookTarget;
}

// ---- orders ------------------------------------------------------------------------

namespace {

// The one place where goals are written. It first lets an active formation take over, then stores
// the order on the instance, then copies it to the creature and its brain. Either instance or
// creature may be null, and the part that belongs to it is skipped.
void Order(AIScriptInstance* instance, AICreature* c, const float* target, float a, uint32_t mode, float b, void* p,
           uintptr_t d)
{
    AIFormation* f = instance ? instance->formation : nullptr;
    if (f && (f->flags & kAIFormationActive)) {
        // In an active formation a go-to order is only a trigger: the caller's target and radii
        // are dropped and the member is sent to its own place.
        if (mode == 5 || mode == 1) {
            // The visited flag belongs to the whole formation, so the commander alone updates it
            // and other members leave it as it is.
            if (f->commander == instance) {
                // Neither point test stops the walk, so every enabled point
                // is visited; the visited flag follows their point flags.
                bool marked = false;
                const bool reverse = (f->flags & kAIFormationReverse) != 0;
                for (int32_t k = 0; k < f->pointCount && k < kAIFormationPoints; ++k) {
                    const AIFormationPoint& pt = f->points[reverse ? f->pointCount - 1 - k : k];
                    if (pt.enabled && (pt.flag & 1))
                        marked = true;
                }
                f->flags = marked ? (f->flags | kAIFormationVisitedFlag) : (f->flags & ~kAIFormationVisitedFlag);
            }
            Formation_PlaceMember(instance);
            return;
        }
        // Undoes the marker set by Formation_PlaceMember, so the creature receives an ordinary
        // go-to.
        if (mode == 6)
            mode = 1;
    }
    if (instance) {
        // A null target keeps the previous point, while the mode and radii below are still
        // replaced.
        if (target)
            Copy3(instance->orderTarget, target);
        instance->orderD = d;
        instance->orderA = a;
        instance->orderB = b;
        instance->orderC = p;
        // Only the mode bits change, so bits such as centred or placed survive a new order.
        instance->orderWord = (instance->orderWord & ~kAIOrderModeMask) | (mode & kAIOrderModeMask);
        // AIScriptInstance_SetOrder passes no creature; the instance's own character then receives
        // the goal.
        if (!c)
            c = instance->character;
    }
    // Without a creature the order is still recorded on the instance, and nothing else happens.
    if (!c)
        return;
    // The goal the character's AI update hands to its brain this frame.
    if (target)
        Copy3(c->goalPoint, target);
    c->targetRadius = a;
    c->goalRadius = b;
    c->goalCharacter = p;
    c->goalNode = reinterpret_cast<ConvexNode*>(d);
    c->aiFlags = (c->aiFlags & ~kGoalModeMask) | (mode & kGoalModeMask);
    if (c->brain) {
        // The brain gets the mode cut down by the order mask, while aiFlags above uses its own
        // four-bit mask.
        const uint32_t m = mode & kAIOrderModeMask;
        Brain_SetMode(c->brain, &m);
    }
}

} // namespace

void AIScriptInstance_SetOrder(AIScriptInstance* instance, const float* target, float a, uint32_t mode, float b,
                               void* c, uintptr_t d)
{
    Order(instance, nullptr, target, a, mode, b, c, d);
}

// Goes through the creature's script instance so that a formation can redirect the order. A
// creature without an instance simply gets the goal.
void AICharacter_SetGoal(AICreature* character, const float* target, float targetRadius, uint32_t mode,
                         float goalRadius, void* targetCharacter, ConvexNode* node)
{
    if (!character)
        return;
    Order(character->scriptInstance, character, target, targetRadius, mode, goalRadius, targetCharacter,
          reinterpret_cast<uintptr_t>(node));
}

void AICharacter_Follow(AICreature* character, const float* point, AICreature* followed, uint32_t flags,
                        float distance)
{
    if (!character)
        return;
    // A followed creature wins over a point. With neither, the current goal is left unchanged.
    if (followed) {
        // Adding the other creature's move radius makes the distance count from its edge; the flag
        // measures from its centre.
        const float radius = (flags & kAIFollowIgnoreRadius) ? 0.0f : followed->moveRadius;
        AICharacter_SetGoal(character, followed->position, radius, 1, distance, followed, nullptr);
    } else if (point) {
        AICharacter_SetGoal(character, point, 0.0f, 1, distance, nullptr, nullptr);
    }
}

// ---- names -------------------------------------------------------------------------------

void AIScript_LocatorName(char* out, const char* name, AICreature* c, int32_t indexed, int32_t personal,
                          int32_t randomCount)
{
    // The caller's buffer must hold 128 characters, as the one in FindNamed does; longer names are
    // cut off, still terminated.
    constexpr size_t kOut = 128;
    // 255 means that the creature has no index, and a missing accessor is treated the same way.
    const uint8_t index = c && gAICharacterAccess.playerIndex ? gAICharacterAccess.playerIndex(c) : 255;
    const char* own = c && gAICharacterAccess.personalName ? gAICharacterAccess.personalName(c) : nullptr;
    // The first suffix that is both asked for and available wins: index, personal name, then
    // random number. "post" with index 2 becomes "post_2"; with no index and a random count of 3
    // it becomes "post_0", "post_1" or "post_2".
    if (indexed && index != 255)
        std::snprintf(out, kOut, "%s_%d", name, int(index));
    else if (personal && own)
        std::snprintf(out, kOut, "%s_%s", name, own);
    else if (randomCount > 0)
        std::snprintf(out, kOut, "%s_%d", name, int(RyRand() % uint32_t(randomCount)));
    else
        std::snprintf(out, kOut, "%s", name);
}

int32_t AIScript_RandomAngleUnits(const char* value)
{
    // Fractions of a degree are dropped before the conversion, so 45.9 counts as 45.
    const int32_t degrees = int32_t(RyStrToFloat(value));
    // 182.04445 is 65536 / 360, and dividing by 256 leaves 256 units to a full turn. So 90 degrees
    // gives 64, and 200 gives 142, which is then held to 128, half a turn.
    const int32_t units = int32_t(float(degrees) * 182.04445f / 256.0f);
    return units < 0 ? 0 : (units > 128 ? 128 : units);
}

// ---- movement commands ------------------------------------------------------------------

namespace {

enum class Circle { Point, Opponent, Player };

// Shared body of the three circle commands. The first frame settles gait, direction, radius and
// centre; each frame then sends a mode 3 goal around the centre. The line does not end by itself:
// it returns 1 only when the creature, instance or a needed player is missing.
int32_t CircleCommand(Circle kind, AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                      int32_t first)
{
    if (!c || !i)
        return 1;
    // Only the opponent form can run without a first player; the other two end the line.
    if (kind != Circle::Opponent && !PlayerPosition(system, 0))
        return 1;
    if (first) {
        int32_t gait = kNoGait;
        bool locatorSeen = false;
        float located[3] = {};
        // Flags are ORed into scratchBytes[0], which must therefore be clear when the line starts.
        // A word that no test claims is read as the circle's radius, so new keywords have to be
        // tested before the last branch.
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            const int32_t g = GaitCode(w);
            // The direction lives on the creature's AI data, not on the line. It outlasts the
            // command, and REVERSE flips whatever an earlier line left there.
            uint32_t* dir = c->ai ? &c->ai->direction : nullptr;
            if (g != kNoGait)
                gait = g;
            else if (Is(w, "ANTICLOCKWISE")) {
                if (dir)
                    *dir &= ~kAICircleClockwise;
            } else if (Is(w, "CLOCKWISE")) {
                if (dir)
                    *dir |= kAICircleClockwise;
            } else if (Is(w, "REVERSE")) {
                if (dir)
                    *dir ^= kAICircleClockwise;
            } else if (kind == Circle::Opponent && Is(w, "RANDOM")) {
                if (dir)
                    *dir = RyRandFloat() < 0.5f ? (*dir & ~kAICircleClockwise) : (*dir | kAICircleClockwise);
            } else if (Is(w, "facing"))
                i->scratchBytes[0] |= kFacing;
            else if (Is(w, "currentdist"))
                i->scratchBytes[0] |= kCurrentDist;
            else if (Is(w, "can_go_off_path"))
                i->scratchBytes[0] |= kOffPath;
            else if (kind == Circle::Point && Has(w, "locator=")) {
                // A locator that is not found leaves locatorSeen false, and the centre falls back
                // to an origin word or the creature's own position.
                AIConvexLocator* l = AILevelData_FindLocator(system ? system->levelData : nullptr,
                                                             AIScript_KeyValue(w, "locator"));
                if (l) {
                    l->GetPosition(located);
                    locatorSeen = true;
                }
            } else if (kind == Circle::Point && Has(w, "current_position"))
                i->scratchBytes[0] |= kCentreCopied;
            else if (kind == Circle::Point && Is(w, "origin")) {
                // 255 means no spawner; the word is then ignored and the creature's position
                // serves as the centre.
                if (i->spawnerIndex != 255)
                    i->scratchBytes[0] |= kCentreOrigin;
            } else
                c->goalRadius = Value(i, c, w);
        }
        i->lineWord = uint16_t(gait);
        // The copied position wins over a locator, a locator over the origin;
        // no centre word at all copies the position.
        const uint8_t f = i->scratchBytes[0];
        if ((f & kCentreCopied) || (!locatorSeen && !(f & kCentreOrigin))) {
            // Taken once, on the first frame. Read again each frame, the centre would travel with
            // the creature.
            Copy3(i->smoothed, c->position);
            i->scratchBytes[0] = uint8_t((f | kCentreCopied) & ~kCentreOrigin);
        } else if (locatorSeen) {
            Copy3(i->smoothed, located);
            i->scratchBytes[0] = uint8_t((f | kCentreLocator) & ~kCentreOrigin);
        }
    }
    // Repeated each frame so that the script's gait stands against changes made elsewhere in
    // between.
    ApplyGait(c, i->lineWord);
    const float* centre = nullptr;
    float targetRadius = 0.0f;
    void* who = nullptr;
    float origin[3];
    if (kind == Circle::Opponent) {
        // No opponent at the moment: the line stays alive and waits, with no new goal set.
        if (!c->opponent)
            return 0;
        centre = c->opponent->position;
        targetRadius = c->opponent->moveRadius;
        who = c->opponent;
    } else if (kind == Circle::Player) {
        centre = PlayerPosition(system, 0);
        who = PlayerCharacter(system);
    } else if (i->scratchBytes[0] & kCentreOrigin) {
        // The hook's point is preferred over the spawner's position. If neither exists, the line
        // keeps running without a goal.
        const float* hook = AIHook_GetOrigin ? AIHook_GetOrigin(system, c) : nullptr;
        AIConvexCreature* spawner = AILevelData_GetCreature(system ? system->levelData : nullptr, i->spawnerIndex);
        if (hook)
            centre = hook;
        else if (spawner) {
            Copy3(origin, spawner->position);
            centre = origin;
        }
        if (!centre)
            return 0;
    } else {
        centre = i->smoothed;
    }
    // Measured afresh each frame, so the radius matches the present distance and the goal asks the
    // creature neither to close in nor to back off.
    if (i->scratchBytes[0] & kCurrentDist)
        c->goalRadius = DistXZ(c->position, centre);
    AICharacter_SetGoal(c, centre, targetRadius, 3, c->goalRadius, who, nullptr);
    if (i->scratchBytes[0] & kFacing)
        Copy3(c->facingTarget, centre);
    return 0;
}

// Shared by the two follow commands. The target's position is read again each frame, so the goal
// keeps up with it; with no target the line waits instead of ending.
int32_t Follow(bool opponent, AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
               int32_t first)
{
    if (!c || !i)
        return 1;
    if (first) {
        int32_t gait = kNoGait;
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (const int32_t g = GaitCode(w); g != kNoGait)
                gait = g;
            else if (Is(w, "ignore_radius"))
                i->scratchBytes[0] |= kIgnoreRadius;
            else if (Is(w, "can_go_off_path"))
                i->scratchBytes[0] |= kOffPath;
            else if (opponent && Is(w, "faceOpponent"))
                i->scratchBytes[0] |= kFacing;
            else
                c->goalRadius = Value(i, c, w);
        }
        // Stored for the player form, which applies its gait again every frame. The opponent form
        // applies it once, so a later change of gait holds there.
        i->scratchBytes[1] = uint8_t(gait);
        if (opponent)
            ApplyGait(c, gait);
    }
    if (!opponent)
        ApplyGait(c, i->scratchBytes[1]);
    const float* at = opponent ? (c->opponent ? c->opponent->position : nullptr) : PlayerPosition(system, 0);
    if (!at)
        return 0;
    const float radius = (i->scratchBytes[0] & kIgnoreRadius) ? 0.0f : (opponent ? c->opponent->moveRadius : 0.0f);
    void* who = opponent ? static_cast<void*>(c->opponent) : static_cast<void*>(PlayerCharacter(system));
    AICharacter_SetGoal(c, at, radius, 1, c->goalRadius, who, nullptr);
    if (opponent && (i->scratchBytes[0] & kFacing))
        Copy3(c->facingTarget, at);
    return 0;
}

int32_t RetreatFrom(bool nearest, AIScriptInstance* i, AICreature* c, char** words, int32_t count, int32_t first)
{
    if (!c || !i)
        return 1;
    if (first) {
        // Reset so that a radius left by an earlier line does not carry over when this one names
        // none.
        c->goalRadius = 1.0f;
        for (int32_t k = 0; words && k < count; ++k) {
            if (const int32_t g = GaitCode(words[k]); g != kNoGait)
                ApplyGait(c, g);
            else
                c->goalRadius = Value(i, c, words[k]);
        }
    }
    // Chosen again each frame, so the creature may switch to another opponent as the nearest one
    // changes.
    AICreature* from = nearest ? c->nearestOpponent : c->opponent;
    if (!from)
        return 0;
    AICharacter_SetGoal(c, from->position, from->moveRadius, 2, c->goalRadius, from, nullptr);
    return 0;
}

// Shared by two of the move-away commands. The line can end on a time limit, on reaching the goal
// range, or because there is nobody to move away from.
int32_t MoveAway(bool opponent, AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                 int32_t first)
{
    if (!c || !i)
        return 1;
    if (first) {
        int32_t gait = kNoGait;
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (const int32_t g = GaitCode(w); g != kNoGait)
                gait = g;
            else if (Is(w, "face"))
                i->scratchBytes[0] |= kFacing;
            else if (!opponent && Has(w, "time="))
                i->waitTime = ParamOrNumber(i, AIScript_KeyValue(w, "time"));
            else if (Is(w, "endatgoalrange"))
                i->scratchBytes[0] |= kEndAtRange;
            else
                c->goalRadius = Value(i, c, w);
        }
        i->lineWord = uint16_t(gait);
        // Remembers that a time limit was given. CountDown returns false both for "still running"
        // and "never set", so the wait alone cannot tell the two apart.
        if (i->waitTime > 0.0f)
            i->scratchBytes[1] = 1;
    }
    ApplyGait(c, i->lineWord);
    const float* from = opponent ? (c->opponent ? c->opponent->position : nullptr) : PlayerPosition(system, 0);
    if (!from)
        return 1;
    // With a goal radius of 5, a flat distance of exactly 5 already ends the line, before any new
    // goal is sent.
    if ((i->scratchBytes[0] & kEndAtRange) && DistXZ(c->position, from) >= c->goalRadius)
        return 1;
    if (i->scratchBytes[1] && CountDown(i))
        return 1;
    const bool face = (i->scratchBytes[0] & kFacing) != 0;
    void* who = opponent ? static_cast<void*>(c->opponent) : static_cast<void*>(PlayerCharacter(system));
    // Mode 2 goes with facing the one it moves away from, mode 4 with moving away unfaced.
    AICharacter_SetGoal(c, from, opponent ? c->opponent->moveRadius : 0.0f, face ? 2 : 4, c->goalRadius, who, nullptr);
    if (face)
        Copy3(c->facingTarget, from);
    return 0;
}

} // namespace

int32_t AIAction_Circle(AISystem* s, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return CircleCommand(Circle::Point, s, i, c, w, n, f);
}
int32_t AIAction_CircleOpponent(AISystem* s, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return CircleCommand(Circle::Opponent, s, i, c, w, n, f);
}
int32_t AIAction_CirclePlayer(AISystem* s, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return CircleCommand(Circle::Player, s, i, c, w, n, f);
}
int32_t AIAction_FollowPlayer(AISystem* s, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return Follow(false, s, i, c, w, n, f);
}
int32_t AIAction_FollowOpponent(AISystem* s, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return Follow(true, s, i, c, w, n, f);
}
int32_t AIAction_RetreatFromOpponent(AISystem*, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return RetreatFrom(false, i, c, w, n, f);
}
int32_t AIAction_RetreatFromNearestOpponent(AISystem*, AIScriptInstance* i, AICreature* c, char** w, int32_t n,
                                            int32_t f)
{
    return RetreatFrom(true, i, c, w, n, f);
}
int32_t AIAction_MoveAwayFromPlayer(AISystem* s, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return MoveAway(false, s, i, c, w, n, f);
}
int32_t AIAction_MoveAwayFromOpponent(AISystem* s, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return MoveAway(true, s, i, c, w, n, f);
}

int32_t AIAction_FacePlayer(AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                            int32_t first)
{
    if (!c || !i)
        return 1;
    if (first) {
        float minTime = 0.0f, maxTime = 0.0f;
        bool bare = false;
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (WaitBound(i, c, w, &minTime, &maxTime)) {
            } else if (Has(w, "SeekSpeed"))
                i->offset = Value(i, c, AIScript_KeyValue(w, "SeekSpeed"));
            else {
                // A bare number is the wait itself and switches off the random draw, wherever it
                // stands on the line.
                i->waitTime = Value(i, c, w);
                bare = true;
            }
        }
        DrawWait(i, minTime, maxTime, bare);
    }
    if (const float* at = PlayerPosition(system, 0)) {
        // The first frame snaps to the player to give smoothing a starting point. Later frames
        // close a fixed share of the gap per call: with SeekSpeed 0.25 a gap of 8 becomes 6, then
        // 4.5. Capping the share at 1 stops it overshooting.
        if (i->offset != 0.0f && !first) {
            const float t = i->offset < 1.0f ? i->offset : 1.0f;
            for (int k = 0; k < 3; ++k)
                i->smoothed[k] += (at[k] - i->smoothed[k]) * t;
            Copy3(c->facingTarget, i->smoothed);
        } else {
            Copy3(i->smoothed, at);
            Copy3(c->facingTarget, at);
        }
    }
    // Without a wait the line never ends here and the creature goes on facing the player.
    return CountDown(i) ? 1 : 0;
}

int32_t AIAction_FaceOpponent(AISystem*, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                              int32_t first)
{
    if (!c || !i)
        return 1;
    // These bits are private to this command and reuse values that mean other things in the
    // movement commands.
    constexpr uint8_t kEndWhenFacing = 0x1, kNearest = 0x2;
    if (first) {
        float minTime = 0.0f, maxTime = 0.0f;
        bool bare = false;
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (const int32_t g = GaitCode(w); g != kNoGait)
                ApplyGait(c, g);
            else if (WaitBound(i, c, w, &minTime, &maxTime)) {
            } else if (Has(w, "faceoffset"))
                i->offset = Value(i, c, AIScript_KeyValue(w, "faceoffset"));
            else if (Has(w, "endwhenfacing"))
                i->scratchBytes[0] |= kEndWhenFacing;
            else if (Is(w, "nearest_opponent"))
                i->scratchBytes[0] |= kNearest;
            else {
                i->waitTime = Value(i, c, w);
                bare = true;
            }
        }
        DrawWait(i, minTime, maxTime, bare);
    }
    AICreature* target = (i->scratchBytes[0] & kNearest) ? c->nearestOpponent : c->opponent;
    if (target) {
        if (i->offset != 0.0f) {
            // A point beside the target, to its side as seen from the character.
            float side[3] = {target->position[2] - c->position[2], 0.0f, c->position[0] - target->position[0]};
            // Turned into a unit vector so that faceoffset is a plain distance. From the origin, a
            // target at (0, 0, 10) with offset 2 gives the point (2, 0, 10). If both stand on the
            // same spot, the side stays zero and no offset applies.
            const float len = std::sqrt(side[0] * side[0] + side[2] * side[2]);
            if (len > 0.0f)
                side[0] /= len, side[2] /= len;
            for (int k = 0; k < 3; ++k)
                i->smoothed[k] = target->position[k] + i->offset * side[k];
            Copy3(c->facingTarget, i->smoothed);
        } else {
            Copy3(c->facingTarget, target->position);
        }
    }
    if (CountDown(i))
        return 1;
    if ((i->scratchBytes[0] & kEndWhenFacing) && c->opponent) {
        const float dx = c->opponent->position[0] - c->position[0], dz = c->opponent->position[2] - c->position[2];
        // atan2(dx, dz) measures from +z, as Turned does: an opponent straight along +x gives
        // 16384.
        const int32_t toward = int32_t(std::lround(std::atan2(dx, dz) * 65536.0 / double(kTurn))) & 0xFFFF;
        const int32_t yaw = gAICharacterAccess.yaw ? gAICharacterAccess.yaw(c) : 0;
        // The 16-bit cast picks the shorter way round. A bearing of 100 against a yaw of 65500
        // gives 136, not -65400. The limit of 910 units is about five degrees to either side.
        const int32_t diff = int32_t(int16_t(uint16_t(toward - yaw)));
        if (diff > -910 && diff < 910)
            return 1;
    }
    return 0;
}

// ---- settings -------------------------------------------------------------------------------

namespace {

// Sets one perception value, chosen by which, and always ends its line at once. If the accessor
// offers no field, nothing is written.
int32_t Perception(int32_t which, AIScriptInstance* i, AICreature* c, char** words, int32_t count, int32_t first)
{
    if (!c || !first)
        return 1;
    float* field = gAICharacterAccess.perception ? gAICharacterAccess.perception(c, which) : nullptr;
    if (!field)
        return 1;
    if (words && count > 0 && !Is(words[0], "default")) {
        *field = Value(i, c, words[0]);
        return 1;
    }
    float v = 1.0f;
    // Set back to 1 because the hook may have written to v before it reported failure.
    if (!(AIHook_PerceptionDefault && AIHook_PerceptionDefault(c, which, &v)))
        v = 1.0f;
    *field = v;
    return 1;
}

} // namespace

int32_t AIAction_SetMoveRadius(AISystem*, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                               int32_t first)
{
    if (!c || !first)
        return 1;
    if (words && count > 0 && !Is(words[0], "default"))
        c->moveRadius = Value(i, c, words[0]);
    else
        c->moveRadius = 2.0f * (gAICharacterAccess.radius ? gAICharacterAccess.radius(c) : 0.0f);
    return 1;
}
int32_t AIAction_SetViewDistance(AISystem*, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return Perception(0, i, c, w, n, f);
}
int32_t AIAction_SetHearDistance(AISystem*, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return Perception(1, i, c, w, n, f);
}
int32_t AIAction_SetMaxViewHeight(AISystem*, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return Perception(2, i, c, w, n, f);
}
int32_t AIAction_SetMinViewHeight(AISystem*, AIScriptInstance* i, AICreature* c, char** w, int32_t n, int32_t f)
{
    return Perception(3, i, c, w, n, f);
}

// ---- locator routes ---------------------------------------------------------------------------

namespace {

// The modifiers of a locator name, read from the words before it.
struct NameWords {
    int32_t indexed = 0;
    int32_t personal = 0;
    // A count, not a number to use: "random=4" picks a suffix from 0 to 3.
    int32_t random = 0;
    bool Take(const char* w)
    {
        if (Is(w, "indexed"))
            indexed = 1;
        else if (Is(w, "personal"))
            personal = 1;
        else if (Has(w, "random") && std::strchr(w, '='))
            random = int32_t(RyStrToFloat(std::strchr(w, '=') + 1));
        else
            return false;
        return true;
    }
};

AIConvexLocator* FindNamed(AISystem* system, AICreature* c, const char* name, const NameWords& mods)
{
    char wanted[128];
    AIScript_LocatorName(wanted, name, c, mods.indexed, mods.personal, mods.random);
    return AILevelData_FindLocator(system ? system->levelData : nullptr, wanted);
}

// The per-character update steps a brain only in a frame with a goal mode:
// mode 8 runs the brain's own task list (no mode change) towards the point.
void RunBrainTasks(AICreature* c, const float* at)
{
    // Bypasses Order on purpose of effect: neither the instance's order nor the brain's mode
    // changes, so the queued tasks keep running.
    Copy3(c->goalPoint, at);
    c->aiFlags = (c->aiFlags & ~kGoalModeMask) | 8u;
}

// Bits of the "GoToLocator" line's flags.
constexpr uint8_t kOnGround = 1, kXZ = 2, kFaceOpponent = 4, kIgnorePath = 8, kMustReach = 16, kQueue = 32;

} // namespace

int32_t AIAction_SetLocator(AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                            int32_t first)
{
    if (!c || !i || !first)
        return 1;
    // Cleared first, so a missing or unknown name leaves no locator from an earlier line for
    // GoToLocator to pick up.
    i->chosenLocator = nullptr;
    NameWords mods;
    const char* name = nullptr;
    for (int32_t k = 0; words && k < count; ++k) {
        if (mods.Take(words[k]))
            continue;
        if (Has(words[k], "name"))
            name = AIScript_KeyValue(words[k], "name");
    }
    // The lookup waits until all words are read, so here the modifiers may also follow the name.
    // In GoToLocator they must come before it.
    if (name)
        i->chosenLocator = FindNamed(system, c, name, mods);
    return 1;
}

// Travels in one of two ways. A path task on the brain is used when the brain and the locator's
// node allow it, and is followed through completion; otherwise a goal is sent every frame and
// arrival is tested here by distance.
int32_t AIAction_GoToLocator(AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                             int32_t first)
{
    if (!c || !i)
        return 1;
    auto* target = static_cast<AIConvexLocator*>(i->lineObject);
    if (first) {
        i->scratchBytes[0] = 0;
        // Starts with the locator chosen by SetLocator; a name on this line replaces it, even with
        // null when it is not found.
        target = i->chosenLocator;
        NameWords mods;
        GoToWaitWords waits;
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (const int32_t g = GaitCode(w); g != kNoGait) {
                ApplyGait(c, g);
            } else if (mods.Take(w)) {
            } else if (Has(w, "name") || Has(w, "teleport")) {
                // The locator's name is the next word, and moving k past it keeps it from being
                // read as a radius.
                if (k + 1 < count)
                    target = FindNamed(system, c, words[++k], mods);
                if (Has(w, "teleport")) {
                    if (target && gAICharacterAccess.setPosition) {
                        float at[3];
                        target->GetPosition(at);
                        gAICharacterAccess.setPosition(c, at);
                    }
                    // Teleporting ends the line at once, whether or not the locator was found; the
                    // words after it are not read.
                    return 1;
                }
            } else if (waits.Take(i, c, w)) {
            } else if (Is(w, "on_ground")) {
                i->scratchBytes[0] |= kOnGround;
            } else if (Is(w, "xz_rangecheck")) {
                i->scratchBytes[0] |= kXZ;
            } else if (Is(w, "face_opponent")) {
                i->scratchBytes[0] |= kFaceOpponent;
            } else if (Is(w, "ignore_path")) {
                i->scratchBytes[0] |= kIgnorePath;
            } else if (Is(w, "must_reach_destination")) {
                i->scratchBytes[0] |= kMustReach;
            } else if (Is(w, "queue")) {
                i->scratchBytes[0] |= kQueue;
            } else {
                c->goalRadius = Value(i, c, w);
            }
        }
        waits.Finish(i);
        i->lineObject = target;
        if (!target)
            return 1;
        float at[3];
        target->GetPosition(at);
        const bool direct = (i->scratchBytes[0] & kIgnorePath) != 0;
        const bool queue = (i->scratchBytes[0] & kQueue) != 0;
        if (!direct && c->brain && target->node) {
            // Set before the call because the task is given the address of this word. On failure
            // it goes back to 0, and from the next frame the plain goal below takes over.
            i->completion = 1;
            if (!AIScript_BrainPathToLocator(c->brain, target, &i->completion, queue))
                i->completion = 0;
            else
                RunBrainTasks(c, at);
        } else {
            AICharacter_SetGoal(c, at, 0.0f, direct ? 7 : 1, c->goalRadius, nullptr, nullptr);
        }
        // A point one unit ahead of the locator along its heading, kept so that the creature can
        // turn that way on arrival.
        Turned(i->smoothed, at, uint32_t(target->heading), 1.0f);
        // With queue the script moves on at once while the path waits its turn on the brain.
        return queue ? 1 : 0;
    }
    // The task is still running; the goal mode has to be set again each frame to keep the brain
    // stepping.
    if (i->completion == 1) {
        if (target) {
            float at[3];
            target->GetPosition(at);
            RunBrainTasks(c, at);
        }
        return 0;
    }
    // The path task reports the end, and the line finishes on this frame. The wait and the final
    // facing below belong to the plain goal only.
    if (i->completion == 2) {
        i->completion = 0;
        return 1;
    }
    if (!target)
        return 1;
    float at[3];
    target->GetPosition(at);
    const uint8_t f = i->scratchBytes[0];
    AICharacter_SetGoal(c, at, 0.0f, (f & kIgnorePath) ? 7 : 1, c->goalRadius, nullptr, nullptr);
    const bool faceOpponent = (f & kFaceOpponent) && c->opponent;
    if (faceOpponent)
        Copy3(c->facingTarget, c->opponent->position);
    // While the creature is in the air it has not arrived, however close it is.
    if ((f & kOnGround) && !(gAICharacterAccess.onGround && gAICharacterAccess.onGround(c)))
        return 0;
    const float d = (f & kXZ) ? DistXZ(c->position, at) : Dist3(c->position, at);
    const float speed = gAICharacterAccess.speed ? gAICharacterAccess.speed(c) : 0.0f;
    // Adds the distance covered in one frame, so a fast creature is not carried past the spot
    // unnoticed. A frame of 0.03 at speed 5 with radius 1 gives a reach of 1.25.
    const float reach = gAIScriptFrameTime * speed + c->goalRadius + 0.1f;
    if (d >= reach) {
        // The hook's result becomes the command's own, so it decides whether the line ends.
        if ((f & kMustReach) && (c->aiFlags & (1u << 18)) && AIHook_ReachDestination)
            return AIHook_ReachDestination(c, target);
        return 0;
    }
    if (!faceOpponent)
        Copy3(c->facingTarget, i->smoothed);
    // Arrived: the wait runs out, and the line ends on the next frame.
    if (i->waitTime > 0.0f) {
        i->waitTime -= gAIScriptFrameTime;
        if (i->waitTime < 0.0f)
            i->waitTime = 0.0f;
        return 0;
    }
    return 1;
}

int32_t AIAction_MoveAwayFromPlayer2(AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                                     int32_t first)
{
    if (!c || !i)
        return 1;
    if (first) {
        i->scratchBytes[0] = 0;
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (const int32_t g = GaitCode(w); g != kNoGait)
                ApplyGait(c, g);
            else if (Is(w, "face"))
                i->scratchBytes[0] |= kFacing;
            else
                c->goalRadius = Value(i, c, w);
        }
    }
    // A non-null result proves that the system, the second player and its character exist, which
    // the goal call below relies on.
    const float* from = PlayerPosition(system, 1);
    if (!from)
        return 0;
    // The kind test is what makes the cast valid. Running it each frame keeps the wander distance
    // equal to the goal radius.
    if (c->brain && c->brain->behaviour && c->brain->behaviour->kind == kBehaviourWander)
        static_cast<Wander*>(c->brain->behaviour)->distance = c->goalRadius;
    const bool face = (i->scratchBytes[0] & kFacing) != 0;
    // Players carry no move radius of their own.
    AICharacter_SetGoal(c, from, 0.0f, face ? 2 : 4, c->goalRadius, system->secondPlayer->character, nullptr);
    if (face)
        Copy3(c->facingTarget, from);
    return 0;
}

int32_t AIAction_GoToOrigin(AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                            int32_t first)
{
    if (!c || !i || i->spawnerIndex == 255)
        return 1;
    AIConvexCreature* spawner = AILevelData_GetCreature(system ? system->levelData : nullptr, i->spawnerIndex);
    const float* hook = AIHook_GetOrigin ? AIHook_GetOrigin(system, c) : nullptr;
    if (!hook && !spawner)
        return 1; // a spawner index past the list: no origin
    float origin[3];
    // Read again on each frame, so the goal follows an origin that moves.
    Copy3(origin, hook ? hook : spawner->position);
    if (first) {
        i->scratchBytes[0] = 0;
        // A small default, so a radius from an earlier line does not end the walk early.
        c->goalRadius = 0.2f;
        GoToWaitWords waits;
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (const int32_t g = GaitCode(w); g != kNoGait) {
                ApplyGait(c, g);
            } else if (waits.Take(i, c, w)) {
            } else if (Is(w, "xz_rangecheck")) {
                i->scratchBytes[0] |= kXZ;
            } else {
                c->goalRadius = Value(i, c, w);
            }
        }
        waits.Finish(i);
        AICharacter_SetGoal(c, origin, 0.0f, 1, c->goalRadius, nullptr, nullptr);
        Turned(i->smoothed, origin, spawner ? spawner->yaw : 0, 1.0f);
        return 0;
    }
    AICharacter_SetGoal(c, origin, 0.0f, 1, c->goalRadius, nullptr, nullptr);
    const float d = (i->scratchBytes[0] & kXZ) ? DistXZ(c->position, origin) : Dist3(c->position, origin);
    const float speed = gAICharacterAccess.speed ? gAICharacterAccess.speed(c) : 0.0f;
    // The same arrival test as in GoToLocator: one frame's travel plus the radius plus 0.1.
    if (d >= gAIScriptFrameTime * speed + c->goalRadius + 0.1f)
        return 0;
    Copy3(c->facingTarget, i->smoothed);
    // Tested before the countdown, so a wait that runs out on this frame ends the line on the
    // next.
    if (i->waitTime <= 0.0f)
        return 1;
    i->waitTime -= gAIScriptFrameTime;
    if (i->waitTime < 0.0f)
        i->waitTime = 0.0f;
    return 0;
}

// Returns 1 when the word was a gait and has been applied, so the caller knows whether to try
// other meanings.
int32_t AIScript_TakeGaitWord(AICreature* character, const char* word)
{
    const int32_t g = GaitCode(word);
    if (!character || g == kNoGait)
        return 0;
    ApplyGait(character, g);
    return 1;
}

int32_t AIAction_FollowPath(AISystem*, AIScriptInstance* i, AICreature* c, char** words, int32_t count, int32_t first)
{
    Brain* b = c ? c->brain : nullptr;
    if (!i || !b)
        return 1;
    const uint32_t orderMode = 8;
    const AITask* head = b->root.subTasks.head;
    // The wander task is still at the head of the list, so only the goal mode needs renewing. If
    // something else has taken its place, the code below builds a new one from the line's words.
    if (!first && head && head->type == kTaskWander) {
        c->aiFlags = (c->aiFlags & ~kGoalModeMask) | orderMode;
        return 0;
    }
    const uint32_t none = 1;
    Brain_SetBehaviour(b->manager, &b->behaviour, &none);
    // Old tasks go before the new one is added, which leaves the wander task at the head, where
    // the test above looks for it.
    b->root.ClearSubTasks();
    auto* wander = new Task_Wander;
    if (wander) {
        wander->lookAhead = 0.8f;
        wander->jitter = 0.2f;
        wander->modeFlags = 0;
        wander->speedLevel = 3;
        // The defaults above hold for words not given. The 10 and 11 skip "lookahead=" and
        // "changerate=", so only the text after the sign is read as a parameter or number.
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (Is(w, "walk"))
                wander->speedLevel = 3;
            else if (Is(w, "run"))
                wander->speedLevel = 4;
            else if (Has(w, "lookahead="))
                wander->lookAhead = ParamOrNumber(i, RyStrIStr(w, "lookahead=") + 10);
            else if (Has(w, "changerate="))
                wander->jitter = ParamOrNumber(i, RyStrIStr(w, "changerate=") + 11);
        }
        b->root.AddSubTask(wander, 0);
    }
    // Mode 8 lets the brain run its task list. The command returns 0, so it lasts until the script
    // leaves the line.
    c->aiFlags = (c->aiFlags & ~kGoalModeMask) | orderMode;
    return 0;
}
