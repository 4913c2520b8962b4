// How destroyable objects are found by what hits them: the bolt rules, the
// attack rules of the character actions, the bolts the framework hands to the
// manager, the aiming search, and the editor's draw and collision layer.
#include "game/gizmos/GizmoBlowUp.h"

#include "game/actions/Bolts.h"
#include "game/app/GameRules.h"
#include "game/gizmos/BlowUpHookup.h"
#include "game/gizmos/GizmoAimScan.h"
#include "game/gizmos/GizmoSys.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameAngles.h"
#include "physics/Entity.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// With several bits in the mask, one match is enough. An object without data has no type flags.
bool Has(const BlowUp* b, uint32_t bit) { return b->data && (b->data->typeFlags & bit) != 0; }

// Also vouches for the data pointer, which HalfSize reads without a check, so this test has to
// come before SweepReaches.
bool Breakable(const BlowUp* b)
{
    return (b->flags & kGizmoVisible) && (b->flags & kGizmoActive) && !(b->state & kBlowUpBroken) && b->data;
}

// Type flag 24: a character whose enabling word is clear cannot hit it.
bool EnabledFor(const BlowUp* b, void* character)
{
    // The question is skipped, and the hit allowed, when there is no character to ask about or no
    // hook to answer.
    return !Has(b, kBlowUpTypeNeedsEnabled) || !character || !gBlowUpHooks.characterEnabled ||
           gBlowUpHooks.characterEnabled(character);
}

float HalfSize(const BlowUp* b) { return b->data->size > 0.0f ? b->data->size : b->data->radius; }

// Whether the swept box and the points (a path, or one point) reach the object.
bool SweepReaches(const BlowUp* b, const float* points, int32_t count, float radius, const float* boxMin,
                  const float* boxMax)
{
    // The box test is a cheap rejection that widens the object by its half size alone; the sweep's
    // radius counts only in the segment tests. With a half size of 0.5 and a radius of 0.1, the
    // path must come within 0.6 of the centre.
    const float r = HalfSize(b);
    for (int i = 0; i < 3; ++i)
        if (b->centre[i] + r < boxMin[i] || b->centre[i] - r > boxMax[i])
            return false;
    // A single point is tested as a segment of no length, since the loop below needs two points to
    // run at all.
    if (count == 1)
        return BlowUp_SegmentReachesSphere(points, points, b->centre, r + radius);
    for (int32_t k = 0; k + 1 < count; ++k)
        if (BlowUp_SegmentReachesSphere(points + 3 * k, points + 3 * (k + 1), b->centre, r + radius))
            return true;
    return false;
}

// The next link is read after the visit returns, so a visitor must not free or unlink the object
// it is given. A visitor cannot end the walk early either.
template <class Visit>
void ForEach(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* b = dynamic_cast<BlowUp*>(g))
            visit(b);
}

void AfterBreak(void* character)
{
    BlowUp_RumbleAndJolt(character, 0.4f);
}

// A bolt locked on a target of another kind passes every object here.
bool LockedElsewhere(const Bolt* bolt)
{
    // The low four bits of the kind tell what sort of target it is, and they count only when the
    // set bit and an object are both present. No bolt, or a bolt without a lock, is not locked
    // elsewhere.
    return bolt && bolt->target.object && (bolt->target.kind & kBoltTargetSet) &&
           (bolt->target.kind & 0xF) != kBoltTargetIsObject;
}

BlowUp* LockedOn(GizmoManager* m, const Bolt* bolt)
{
    if (!bolt || !bolt->target.object || !(bolt->target.kind & kBoltTargetSet))
        return nullptr;
    return BlowUp_FromRecord(m, bolt->target.object);
}

} // namespace

bool BlowUp_CanBeHitBy(WorldInfo*, BlowUp* target, void* boltPointer)
{
    const auto* bolt = static_cast<const Bolt*>(boltPointer);
    // With nothing to judge by, no rule forbids the hit.
    if (!target || !target->data || !bolt)
        return true;
    // The water rule reads the flags of the bolt's type where it has one, while the two rules
    // before it read the bolt's own flags.
    const uint32_t typeFlags2 = bolt->type ? bolt->type->flags2 : bolt->flags2;
    if (Has(target, kBlowUpTypeFlag8) && !(bolt->flags2 & kBolt2CanDestroyShiny))
        return false;
    if (Has(target, kBlowUpTypeTorpedoOnly) && !(bolt->flags2 & kBolt2Torpedo))
        return false;
    if (Has(target, kBlowUpTypeNoBounce) && !(typeFlags2 & kBolt2Water))
        return false;
    return true;
}

// The rules run in order and the first that applies decides. An attacker may be null, and several
// rules then fall back on the attack kind alone.
bool BlowUp_AttackMayHit(const BlowUp* b, const BlowUpAttacker* attacker, int32_t kind)
{
    if (!b || !b->data || !Has(b, kBlowUpTypeBoltTarget))
        return false;
    // This answer is final for such objects: the contact and enabling rules further down are not
    // asked.
    if (Has(b, kBlowUpTypeNoBounce))
        return kind == 9 && (!attacker || attacker->typeSecondBit);
    const bool kind2or7 = kind == 2 || kind == 7;
    if (Has(b, kBlowUpTypeNotByKinds2And7) && kind2or7)
        return false;
    // A known attacker needs its first type bit whatever the kind; without one only kinds 2 and 7
    // pass. So kind 2 with no attacker gets through here, unless the rule above has already
    // refused it.
    if (Has(b, kBlowUpTypeFlag8 | kBlowUpTypeShiny) && (attacker ? !attacker->typeFirstBit : !kind2or7))
        return false;
    if (kind == 0 && !Has(b, kBlowUpTypeContact))
        return false;
    return !(Has(b, kBlowUpTypeNeedsEnabled) && attacker && !attacker->enabled);
}

// At most one object is hit per call, and it is returned even when the hit did not break it, so a
// non-null result means struck rather than broken.
BlowUp* BlowUp_FindHitByAttack(GizmoManager* manager, WorldInfo* level, void* character, const float* points,
                               int32_t count, float radius, const float* boxMin, const float* boxMax,
                               const BlowUpAttacker* attacker, int32_t kind)
{
    if (!manager || !points || count <= 0 || !boxMin || !boxMax)
        return nullptr;
    BlowUp* best = nullptr;
    float bestSq = 0.0f;
    ForEach(manager, [&](BlowUp* b) {
        if (!Breakable(b) || !BlowUp_AttackMayHit(b, attacker, kind) ||
            !SweepReaches(b, points, count, radius, boxMin, boxMax))
            return;
        // Nearness is measured from the first point of the path, not from where the sweep touches.
        // On equal distances the object earlier in the list stays.
        const float sq = RyVecDistSqr(b->centre, points, nullptr);
        if (!best || sq < bestSq) {
            best = b;
            bestSq = sq;
        }
    });
    if (!best)
        return nullptr;
    // Done after the walk, so that only the nearest object takes the hit and the list is not being
    // traversed meanwhile. Deflecting is for an object whose TakeHit returned false.
    if (best->TakeHit(level)) {
        AfterBreak(character);
    } else if (attacker && attacker->deflect) {
        attacker->deflect(attacker->self, best);
    }
    // The reports below go out whether or not the object broke; kinds 2 and 6 leave out the first
    // one.
    if (kind != 2 && kind != 6 && gBlowUpHooks.extrasReport)
        gBlowUpHooks.extrasReport(character);
    if (gBlowUpHooks.hitReport)
        gBlowUpHooks.hitReport(level, best, character);
    return best;
}

uint32_t BlowUpManager::BoltHit(WorldInfo* level, void* boltPointer, int32_t)
{
    auto* bolt = static_cast<Bolt*>(boltPointer);
    if (!bolt || bolt->hitObject == -1 || LockedElsewhere(bolt))
        return 0;
    // The bolt keeps the body it struck as an integer, with -1 for none, so it is turned back into
    // a pointer to compare with the bodies of the specials.
    const void* body = reinterpret_cast<const void*>(bolt->hitObject);
    BlowUp* lockedOn = LockedOn(this, bolt);
    // The owner's enabling word (flag 24) is asked of the object it would break.
    BlowUp* hit = nullptr;
    ForEach(this, [&](BlowUp* b) {
        // The walk runs to the end, so the check on hit keeps the first match.
        if (!hit && b->special && static_cast<const void*>(b->special->GetEngineObject()) == body)
            hit = b;
    });
    if (!hit || !EnabledFor(hit, bolt->owner))
        return 0;
    // The object found above serves only the enabling test; HitByBody is given the body and does
    // its own work from there.
    return HitByBody(level, body, bolt, lockedOn) ? 1u : 0u;
}

uint32_t BlowUpManager::TestBoltOverlap(WorldInfo* level, void* character, const float* points, int32_t count,
                                        float radius, const float* boxMin, const float* boxMax, void* boltPointer,
                                        int32_t, void*)
{
    auto* bolt = static_cast<Bolt*>(boltPointer);
    // A null bolt gets past this check, so a sweep without a bolt still goes on to the objects.
    if (LockedElsewhere(bolt))
        return 0;
    return HitBySweep(level, character, points, count, radius, boxMin, boxMax, bolt) ? 1u : 0u;
}

BlowUp* BlowUpManager::FindAimTarget(WorldInfo* level, void* character, const GizmoTargetSearch* search,
                                     float* outDistance, float* outPoint)
{
    GizmoAimScan scan;
    if (!GizmoAimScan_Begin(search, &scan))
        return nullptr;
    // Without a character, a hook or a record from it, visits stays null and no object is filtered
    // out by it.
    const BlowUpAIVisits* visits = character && gBlowUpHooks.aiVisits ? gBlowUpHooks.aiVisits(character) : nullptr;
    struct Candidate {
        BlowUp* b;
        float distance;
    };
    std::vector<Candidate> found;
    int32_t slot = 0;
    ForEach(this, [&](BlowUp* b) {
        // Counted before the filters, so an object's slot is its place among the manager's
        // destroyable objects whatever state the others are in. Slot 37 is bit 5 of word 1, and
        // slots past the table are refused when a visit record applies.
        const int32_t i = slot++;
        if (!Breakable(b) || !Has(b, kBlowUpTypeBoltTarget) || !EnabledFor(b, character))
            return;
        if (visits && (i >= kBlowUpVisitSlots || !(visits->bits[i / 32] & (1u << (i % 32)))))
            return;
        float d = 0.0f;
        if (GizmoAimScan_Admits(scan, b->centre, &d))
            found.push_back({b, d});
    });
    // Nearest first; equal distances keep the list's order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    // Sight is tested after sorting, so rays are cast only until the first candidate in view.
    // Objects flagged as not sought skip the test and are accepted unseen.
    const bool sight = gShootingSettings.lineOfSight != 0;
    for (const Candidate& c : found) {
        if (sight && !Has(c.b, kBlowUpTypeNotSought) && BlowUp_AimBlocked(level, scan.aim.origin, c.b))
            continue;
        // The outputs are written only for the chosen object, so they keep the caller's values
        // when nothing is found.
        if (outPoint)
            std::memcpy(outPoint, c.b->centre, sizeof c.b->centre);
        if (outDistance)
            *outDistance = c.distance;
        return c.b;
    }
    return nullptr;
}

GizmoHead* BlowUpManager::FindTarget(CharacterInstance* character, const GizmoTargetSearch* search,
                                     float* outDistance, float* outPoint, float* outNormal, uint8_t*)
{
    BlowUp* b = FindAimTarget(context, character, search, outDistance, outPoint);
    // The aiming search yields no surface normal, so a zero vector is handed back with a found
    // target.
    if (b && outNormal)
        outNormal[0] = outNormal[1] = outNormal[2] = 0.0f;
    return Gizmo_Handle(b);
}

void BlowUp::SetCollisionLayer(int32_t layer)
{
    RigidBody* body = special ? special->GetEngineObject() : nullptr;
    if (!body)
        return;
    // Only the low four bits count: 0x15 becomes layer 5, and asking for 5 afterwards changes
    // nothing and skips the refresh.
    const uint8_t wanted = uint8_t(layer & 0xF);
    if (body->layer == wanted)
        return;
    body->layer = wanted;
    // Comes after the new layer is stored, so that the refresh works from the new value.
    Entity::RefreshBroadPhase(body);
}
