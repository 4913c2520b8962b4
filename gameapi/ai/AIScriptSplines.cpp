/*
 * Makes a character wander between the points of a spline for as long as a script line runs. The
 * first call of the follow step reads the line's words and packs the settings into the instance's
 * scratch fields; later calls unpack them, count down the timers, choose another point when the
 * current one is reached, blocked or overdue, and pass the target on as the character's goal.
 * Points are chosen by score around a random heading, using view flags refreshed one point per
 * call. The rest registers the point class with the editor.
 */
#include "gameapi/ai/AIScriptSplines.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryangle.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/SplitViewRoutines.h"
#include "gameapi/scene/WanderSpline.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

AIHookSplinePointFlags AIHook_SplinePointFlags = nullptr;

namespace {

constexpr float kTurn = 6.2831855f;
constexpr uint32_t kCountdownBits = 0xFu << 21;
// Bits of the line's flag byte.
constexpr uint8_t kUseObstructed = 1, kRandomise = 2;
// The current point is read back as a byte, and 255 marks that none has been chosen yet.
constexpr uint8_t kNoPoint = 255;

bool Is(const char* a, const char* b) { return a && b && RyStrICmp(a, b) == 0; }
// Finds the key anywhere in the word, so a short key also matches inside a longer one.
bool Has(const char* word, const char* key) { return word && RyStrIStr(word, key) != nullptr; }

// The whole number after "key" and "=", clamped to lo..hi.
int32_t Whole(const char* word, const char* key, int32_t lo, int32_t hi)
{
    const char* v = AIScript_KeyValue(word, key);
    const long n = v ? std::strtol(v, nullptr, 10) : 0;
    return n < lo ? lo : n > hi ? hi : int32_t(n);
}

AISplinePoint* PointAt(AISpline* spline, uint32_t index)
{
    AISplinePoint* p = spline->points.First();
    for (uint32_t k = 0; p && k < index; ++k)
        p = CSListHeader<AISplinePoint>::Next(p);
    return p;
}

// The line's fields: the spline, the angle, the flags, the three ranges
// packed in one word, the target point, the point timer, the cooldown and
// the current point.
float* Target(AIScriptInstance* i) { return i->scratchValues; }
float& PointTimer(AIScriptInstance* i) { return i->scratchValues[3]; }

// Each value must already fit in 0 to 255, or it would spill into its neighbour: stay 2, range 50
// and close 5 give 2 + 50 * 256 + 5 * 65536 = 340482.
uint32_t PackRanges(uint32_t stay, uint32_t range, uint32_t close) { return stay | range << 8 | close << 16; }

// Scores each point except the current one and those too near, and takes the lowest score. The
// distance is multiplied up by penalties for range, direction, view and obstruction. When no point
// qualifies nothing is written and the old target stays.
void Pick(AIScriptInstance* i, AICreature* c, AISpline* spline, float closeRange)
{
    const AISplineWalk w = AIScript_SplineWalkOf(i);
    const float r1 = RyRandFloat();
    const float r2 = RyRandFloat();
    const float a = float(w.randomAngle);
    const uint16_t yaw = gAICharacterAccess.yaw ? gAICharacterAccess.yaw(c) : 0;
    // The random angle is the full width of the spread in 256ths of a turn, centred on the yaw,
    // which counts 65536 to a turn: 64 allows 8192 either way, or 45 degrees.
    const float h = (float(yaw) + (r2 * 256.0f * a - 128.0f * a)) * kTurn / 65536.0f;
    const float heading[3] = {std::sin(h), 0.0f, std::cos(h)};
    const float g = float(w.range) * 0.1f;
    const int32_t seed = int32_t(r1 * 1000.0f);
    int32_t best = -1;
    float bestScore = 0.0f, bestPoint[3] = {};
    int32_t index = 0;
    for (AISplinePoint* p = spline->points.First(); p; p = CSListHeader<AISplinePoint>::Next(p), ++index) {
        float at[3];
        AISpline_PickPointTarget(p, at, index, seed);
        const float dx = at[0] - c->position[0], dy = at[1] - c->position[1], dz = at[2] - c->position[2];
        // closeRange is held against a squared ground distance, so 0.15 skips points within about
        // 0.39 units.
        if (dx * dx + dz * dz <= closeRange || index == w.currentPoint)
            continue;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float along = d > 0.0f ? (dx * heading[0] + dz * heading[2]) / d : 0.0f;
        float score = d;
        // With a range of 5, a point 7 away is multiplied by (7 - 5 + 4) squared, 36. A range of 0
        // turns this off.
        if (g > 0.0f && d > g)
            score *= (d - g + 4.0f) * (d - g + 4.0f);
        // On level ground the factor is 1 straight ahead, 4 to the side and 7 behind.
        score *= (1.0f - along) * 3.0f + 1.0f;
        if (w.stayOnScreen && !(p->flags & 1))
            score *= 1.0f + float(w.stayOnScreen) / 128.0f;
        if (w.useObstructed && (p->flags & 2))
            score *= 10.0f;
        if (best < 0 || score < bestScore) {
            best = index;
            bestScore = score;
            bestPoint[0] = at[0];
            bestPoint[1] = at[1];
            bestPoint[2] = at[2];
        }
    }
    if (best < 0)
        return;
    PointTimer(i) = 6.0f;
    i->scratchValue = 64;
    float* t = Target(i);
    t[0] = bestPoint[0];
    t[1] = bestPoint[1];
    t[2] = bestPoint[2];
    i->lineWord = uint16_t(best);
    c->aiFlags &= ~kCountdownBits;
}

} // namespace

// Turns two whole numbers into a repeatable spot within the point's radius, at the point's own
// height. With a = 0 and b = 1 the angle is 6000 modulo a turn, about 5.84 radians, and the
// fraction is 289.775 modulo 1, so the spot lies 0.775 of the radius from the centre.
float* AISplinePoint_ScatterPosition(const AISplinePoint* point, float* out, const int32_t* a, const int32_t* b)
{
    if (!point || !out || !a || !b)
        return out;
    // Products wrap as unsigned 32-bit words before they become floats.
    const uint32_t ua = uint32_t(*a), ub = uint32_t(*b);
    const float angle = RyFMod(float((ub + 7u * ua + 5999u) * ub), kTurn);
    // A zero b would divide by zero: the target is then the point itself.
    const float fraction = ub ? RyFMod(float((3u * ua + ub) * 233u) * 1.24367f / float(ub), 1.0f) : 0.0f;
    const float offset[3] = {0.0f, 0.0f, point->radius * fraction};
    float turned[3];
    RyVecRotateY(turned, offset, int32_t(angle * 10430.378f));
    for (int k = 0; k < 3; ++k)
        out[k] = point->position[k] + turned[k];
    return out;
}

void AISpline_PickPointTarget(const AISplinePoint* point, float* out, int32_t index, int32_t seed)
{
    AISplinePoint_ScatterPosition(point, out, &index, &seed);
}

// Checks one point per call and moves round in a ring, which spreads the view tests over many
// calls: with 3 points the cursor goes 1, 2, 0.
void AISpline_UpdatePointFlags(AISpline* spline)
{
    // word3 is the point-check switch; flagCursor the point checked last.
    if (!spline || !spline->word3 || spline->points.count == 0)
        return;
    uint32_t index = spline->flagCursor + 1;
    if (index >= spline->points.count)
        index = 0;
    spline->flagCursor = index;
    // The low two bits are replaced and the point's other flags survive. A game hook, when set,
    // answers in place of the built-in test.
    if (AISplinePoint* p = PointAt(spline, index))
        p->flags = (p->flags & ~3u) | ((AIHook_SplinePointFlags ? AIHook_SplinePointFlags : AISpline_ViewFlags)(p) & 3u);
}

AISplineWalk AIScript_SplineWalkOf(const AIScriptInstance* i)
{
    AISplineWalk w{};
    if (!i)
        return w;
    w.spline = static_cast<AISpline*>(i->lineObject);
    w.randomAngle = i->scratchBytes[0];
    w.useObstructed = (i->scratchBytes[1] & kUseObstructed) != 0;
    w.randomise = (i->scratchBytes[1] & kRandomise) != 0;
    w.stayOnScreen = uint8_t(i->scratch[0]);
    w.range = uint8_t(i->scratch[0] >> 8);
    w.closeRange = uint8_t(i->scratch[0] >> 16);
    for (int k = 0; k < 3; ++k)
        w.target[k] = i->scratchValues[k];
    w.pointTimer = i->scratchValues[3];
    w.cooldown = uint8_t(i->scratchValue);
    w.currentPoint = uint8_t(i->lineWord);
    return w;
}

// Returns 0 while there is a spline to follow, and on the first call in any case; a later call
// without one returns 1. A given spline is kept unless a "spline=" word replaces it, and a bare
// name is looked up just while there is none.
int32_t AIScript_FollowSpline(AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                              int32_t first, AISpline* given)
{
    if (!system || !system->levelData || !i || !c)
        return 0;
    if (first) {
        AISpline* spline = given;
        uint8_t angle = 35, flags = kRandomise;
        uint32_t stay = 0, range = 0, close = 0;
        for (int32_t k = 0; words && k < count; ++k) {
            const char* w = words[k];
            if (AIScript_TakeGaitWord(c, w) || Is(w, "GetSplineFromLocator")) {
            } else if (Has(w, "spline=")) {
                spline = AILevelData_FindSpline(system->levelData, RyStrIStr(w, "spline=") + 7);
            } else if (Has(w, "randomangle") && AIScript_KeyValue(w, "randomangle")) {
                const int32_t degrees = Whole(w, "randomangle", -0x7FFFFFFF, 0x7FFFFFFF);
                // Degrees become 256ths of a turn, fractions dropped: 90 gives 64 and 35 gives 24.
                // The cap of 128 is half a turn.
                const int32_t units = int32_t(float(degrees) * 182.04445f / 256.0f);
                angle = uint8_t(units < 0 ? 0 : units > 128 ? 128 : units);
            } else if (Is(w, "ignoreobstructedflag")) {
                flags &= uint8_t(~kUseObstructed);
            } else if (Is(w, "useobstructedflag")) {
                flags |= kUseObstructed;
            } else if (Has(w, "stayonscreen")) {
                stay = uint32_t(Whole(w, "stayonscreen", 0, 255));
            } else if (Has(w, "closerange")) {
                // Has to stand before the test for "range", which is also part of "closerange".
                close = uint32_t(Whole(w, "closerange", 0, 255));
            } else if (Has(w, "range")) {
                range = uint32_t(Whole(w, "range", 0, 255));
            } else if (Is(w, "norandom")) {
                flags &= uint8_t(~kRandomise);
            } else if (!spline) {
                spline = AILevelData_FindSpline(system->levelData, w);
            }
        }
        i->scratchBytes[0] = angle;
        i->scratchBytes[1] = flags;
        i->scratch[0] = PackRanges(stay, range, close);
        i->lineObject = spline;
        if (!spline)
            return 0;
        float* t = Target(i);
        // Aiming at its own position makes the arrival test hold on the next call if the character
        // is still there, so a point is chosen without waiting for the timer.
        t[0] = c->position[0];
        t[1] = c->position[1];
        t[2] = c->position[2];
        i->scratchValue = 0;
        i->lineWord = kNoPoint;
        return 0;
    }
    for (int32_t k = 0; words && k < count; ++k)
        AIScript_TakeGaitWord(c, words[k]);
    auto* spline = static_cast<AISpline*>(i->lineObject);
    if (!spline)
        return 1;
    AISpline_UpdatePointFlags(spline);
    PointTimer(i) -= gAIScriptFrameTime;
    // At least 1, so the counter still runs down when a frame is shorter than 1/256 of a second.
    const int32_t step = std::max(1, int32_t(gAIScriptFrameTime * 256.0f));
    i->scratchValue = uint16_t(std::max(0, int32_t(i->scratchValue) - step));

    const AISplineWalk w = AIScript_SplineWalkOf(i);
    const float closeRange = w.closeRange ? float(w.closeRange) * 0.1f : 0.15f;
    const AISplinePoint* current = w.currentPoint != kNoPoint ? PointAt(spline, w.currentPoint) : nullptr;
    const float dx = w.target[0] - c->position[0], dz = w.target[2] - c->position[2];
    const bool obstructed = current && (current->flags & 2) && w.useObstructed;
    if ((obstructed || w.pointTimer <= 0.0f || dx * dx + dz * dz < 0.8f * closeRange) && spline->points.count > 1)
        Pick(i, c, spline, closeRange);
    // Reads the target from the instance and not from the copy above, as Pick may just have
    // changed it.
    AICharacter_SetGoal(c, Target(i), 0.0f, 1, 0.02f, nullptr, nullptr);
    return 0;
}

int32_t AIAction_FollowSpline(AISystem* system, AIScriptInstance* i, AICreature* c, char** words, int32_t count,
                              int32_t first)
{
    return AIScript_FollowSpline(system, i, c, words, count, first, nullptr);
}

// Gives 0 for a culled point, 1 for one in view and 3 for one in view with a body within reach.
// Without an owner or its manager the body test is skipped.
uint32_t AISpline_ViewFlags(const AISplinePoint* p)
{
    if (!p || SplitView_CullSphere(Framework_GetSplitScreen(), p->position, p->radius, nullptr, -1))
        return 0;
    const AIManager* manager = p->owner ? p->owner->data : nullptr;
    if (manager)
        for (Brain* b = manager->brains.First(); b; b = CSListHeader<Brain>::Next(b)) {
            float d2 = 0.0f;
            for (int32_t k = 0; k < 3; ++k)
                d2 += (b->matrix[12 + k] - p->position[k]) * (b->matrix[12 + k] - p->position[k]);
            // A point of radius 1 and a body of 0.5 reach 1.7, compared as 2.89 so that no square
            // root is needed.
            const float reach = p->radius + b->bodyRadius + 0.2f;
            if (d2 < reach * reach)
                return 3u;
        }
    return 1u;
}

void AISplinePoint_DefineClass(EdClassRegistry* registry)
{
    AISplinePointHelper* helper = AISplinePointHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "AISplinePoint", helper, 0, nullptr, nullptr, 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // Serves to measure member offsets for the two properties; its values are not used.
    const AISplinePoint probe;
    EdClass_AddProperty(record, new EdRef(registry, "Vec3", "Pos", EdMemberOffset(probe, probe.position), 12, 0x8));
    EdClass_AddProperty(record,
                        new EdRef(registry, "Float", "Radius", EdMemberOffset(probe, probe.radius), 4, 0x40));
}
