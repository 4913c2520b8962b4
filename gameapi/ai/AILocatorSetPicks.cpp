/*
 * Chooses one entry of a locator set for a character, by random draw or by smallest or largest
 * distance. Each pick first frees stale owner marks when owners are respected, then filters the
 * entries by owner, view and range. The winner goes to one shared routine that sets the script
 * instance's locator and writes the owner mark into the set. Distances stay squared, so ranges are
 * squared before comparing. When nothing qualifies, the character's locator stays as it was.
 */
#include "gameapi/ai/AILocatorSetPicks.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIScript.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryrandom.h"

#include <cfloat>

AILocatorSetHooks gAILocatorSetHooks;

bool AILocatorSet_OutOfView(const float* centre, float radius)
{
    return RyViewCullSphere(&ryFrameState.currentCamera, centre, radius, nullptr) != 0;
}

namespace {

float Dist2(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Free (when owners are respected) and out of view (with a radius).
bool Candidate(const AIConvexLocatorSet::Member& m, float offScreenRadius, int32_t respectOwners)
{
    // With owners respected, a reserved entry is refused just like an owned one.
    if (!m.locator || (respectOwners && m.mark != kAILocatorFree))
        return false;
    // A radius of zero switches the view test off instead of testing a point.
    if (offScreenRadius != 0.0f) {
        float at[3];
        m.locator->GetPosition(at);
        return AILocatorSet_OutOfView(at, offScreenRadius);
    }
    return true;
}

void Take(AIConvexLocatorSet::Member& m, AICreature* character)
{
    if (AIScriptInstance* i = character->scriptInstance)
        i->locator = m.locator;
    // Without an index hook the mark is 0xFF, neither free nor reserved, so a later release checks
    // it like an owner's index.
    m.mark = gAICharacterAccess.index ? gAICharacterAccess.index(character) : 0xFF;
}

void Prepare(AISystem* system, AIConvexLocatorSet* set, int32_t respectOwners)
{
    if (respectOwners)
        AILocatorSet_ReleaseStale(system, set);
}

} // namespace

void AILocatorSet_ReleaseStale(AISystem*, AIConvexLocatorSet* set)
{
    if (!set)
        return;
    for (AIConvexLocatorSet::Member& m : set->members) {
        if (m.mark == kAILocatorFree || m.mark == kAILocatorReserved)
            continue;
        // With no hook installed every owner mark is freed; reserved entries were skipped above.
        if (!(gAILocatorSetHooks.holds && gAILocatorSetHooks.holds(m.mark, m.locator)))
            m.mark = kAILocatorFree;
    }
}

void AILocatorSet_PickRandom(AISystem* system, AIConvexLocatorSet* set, AICreature* character, float range,
                             const float* point, float offScreenRadius, int32_t respectOwners)
{
    if (!set || !character || !character->scriptInstance)
        return;
    const float* from = point ? point : character->position;
    // A range of zero or less means no limit.
    const float limit = range > 0.0f ? range * range : FLT_MAX;
    Prepare(system, set, respectOwners);
    // Used in both passes, which must agree on what qualifies; no mark or position changes between
    // them.
    auto counts = [&](const AIConvexLocatorSet::Member& m) {
        if (!Candidate(m, offScreenRadius, respectOwners))
            return false;
        float at[3];
        m.locator->GetPosition(at);
        return Dist2(at, from) <= limit;
    };
    uint32_t n = 0;
    for (const AIConvexLocatorSet::Member& m : set->members)
        n += counts(m) ? 1 : 0;
    if (n == 0)
        return;
    // The draw is 0 to n - 1, and the early return above avoids a modulo by zero.
    uint32_t k = RyRand() % n;
    for (AIConvexLocatorSet::Member& m : set->members)
        if (counts(m) && k-- == 0) {
            Take(m, character);
            return;
        }
}

void AILocatorSet_PickNearest(AISystem* system, AIConvexLocatorSet* set, AICreature* character, float range,
                              const float* a, const float* b, float offScreenRadius, int32_t respectOwners)
{
    if (!set || !character || !a)
        return;
    Prepare(system, set, respectOwners);
    // The limit doubles as the starting best, so an entry exactly at the range is not taken.
    float best = range > 0.0f ? range * range : FLT_MAX;
    AIConvexLocatorSet::Member* chosen = nullptr;
    for (AIConvexLocatorSet::Member& m : set->members) {
        if (!Candidate(m, offScreenRadius, respectOwners))
            continue;
        float at[3];
        m.locator->GetPosition(at);
        const float da = Dist2(at, a);
        if (da < best) {
            best = da;
            chosen = &m;
        } else if (b && Dist2(at, b) < best) {
            best = Dist2(at, b);
            chosen = &m;
        }
    }
    if (chosen)
        Take(*chosen, character);
}

void AILocatorSet_PickFurthest(AISystem* system, AIConvexLocatorSet* set, AICreature* character, float range,
                               const float* a, const float* b, float offScreenRadius, int32_t respectOwners)
{
    if (!set || !character || !a)
        return;
    Prepare(system, set, respectOwners);
    // Starting from zero with a strict comparison leaves out an entry lying exactly on a point.
    float best = 0.0f;
    AIConvexLocatorSet::Member* chosen = nullptr;
    for (AIConvexLocatorSet::Member& m : set->members) {
        if (!Candidate(m, offScreenRadius, respectOwners))
            continue;
        float at[3];
        m.locator->GetPosition(at);
        float d = Dist2(at, a);
        // With two points the nearer one counts: squared distances 9 and 4 give 4, so the winner
        // is far from both.
        if (b) {
            const float db = Dist2(at, b);
            d = db < d ? db : d;
        }
        // With range 5 the limit is 25: of 1, 16 and 81, 16 wins.
        if (d > best && (range == 0.0f || d < range * range)) {
            best = d;
            chosen = &m;
        }
    }
    if (chosen)
        Take(*chosen, character);
}
