/*
 * Sweeps a part's sphere along one frame of ballistic motion and records in the part how much of
 * the frame it may use and what it met. The query goes through the partSweep global, whose cast
 * slot Part_CastThroughWorld fits. Position and velocity are only read here, so moving the part is
 * left to the caller.
 */
#include "gameapi/effects/objects/part/PartSweep.h"

#include "gameapi/kine/CollisionQueries.h"

#include <cmath>

PartSweepSettings partSweep;

bool Part_CastThroughWorld(const float* start, const float* displacement, float radius, uint32_t mask,
                           PartSweepHit* hit)
{
    float d[3] = {displacement[0], displacement[1], displacement[2]};
    if (!Collision_CastSphere(start, d, radius, 1.0f, mask))
        return false;
    // The displacement comes back as the offset to the hit.
    float full = std::sqrt(displacement[0] * displacement[0] + displacement[1] * displacement[1] +
                           displacement[2] * displacement[2]);
    // d now ends at the hit: for a path of 2 and an offset of 0.5 the fraction is 0.25.
    float part = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    hit->fraction = full > 0.0f ? part / full : 0.0f;
    hit->surface = Collision_GetLastHitSurface();
    hit->object = Collision_GetLastHitObject();
    Collision_GetLastHitNormal(hit->normal);
    return true;
}

namespace {

void Displacement(const EffectPart* p, float t, float out[3])
{
    out[0] = p->velocity[0] * t;
    out[1] = p->velocity[1] * t + 0.5f * p->gravity * t * t;
    out[2] = p->velocity[2] * t;
}

// A hit at fraction 0 means the sphere started in touch; it counts only on a surface facing up, so
// a wall already touched does not hold the part.
bool Accepted(const PartSweepHit& hit) { return hit.fraction != 0.0f || hit.normal[1] > 0.5f; }

} // namespace

void Part_SweepStep(EffectPart* part, float frameTime)
{
    if (!part)
        return;
    part->flags &= ~PART_FLAG_CONTACT;
    float t = frameTime;
    float d[3];
    Displacement(part, t, d);
    // A rising part whose step would end at or below its start is stopped at the top of its arc:
    // velocity 1, gravity -10 and t = 0.25 give -0.0625, so t becomes 0.1.
    if (part->velocity[1] > 0.0f && d[1] <= 0.0f && part->gravity != 0.0f) {
        t = -part->velocity[1] / part->gravity;
        Displacement(part, t, d);
    }
    part->stepTime = t;
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!std::isfinite(length) || length < 0.001f || length > 10000.0f || !partSweep.cast) {
        part->contactSurface = -1;
        return;
    }

    PartSweepHit hit{};
    bool hitSomething = false;
    if ((part->flags & PART_FLAG_GROWING) && !(part->flags & PART_FLAG_GROWN)) {
        float radius = part->radiusA;
        // The radius grows with age up to radiusA: 0.5 of 2 seconds gives a quarter of it.
        if (partSweep.growthTime > 0.0f) {
            float grown = (t + part->age) / partSweep.growthTime * part->radiusA;
            radius = grown < radius ? grown : radius;
        }
        if (!partSweep.cast(part->position, d, radius, part->collisionMask, &hit)) {
            part->contactSurface = -1;
            return;
        }
        hitSomething = Accepted(hit);
        // Clearing both flags ends the growing, and this step falls through to a cast with
        // radiusB.
        if (!hitSomething)
            part->flags &= ~(PART_FLAG_GROWING | PART_FLAG_GROWN);
    }
    if (!hitSomething) {
        hit = PartSweepHit{};
        if (!partSweep.cast(part->position, d, part->radiusB, part->collisionMask, &hit)) {
            part->contactSurface = -1;
            return;
        }
    }

    part->contactSurface = hit.surface;
    if (!Accepted(hit))
        return;
    part->flags |= PART_FLAG_CONTACT;
    if (hit.object != -1 && hit.fraction < 1.0f) {
        part->hitObject = hit.object;
        part->flags |= PART_FLAG_HIT_OBJECT;
    } else {
        part->hitObject = -1;
        part->flags &= ~PART_FLAG_HIT_OBJECT;
    }
    // Time and path shrink by the same fraction: 0.25 of t = 0.1 leaves 0.025.
    part->stepTime = hit.fraction * t;
    for (int a = 0; a < 3; ++a) {
        part->contactPoint[a] = part->position[a] + hit.fraction * d[a];
        part->contactNormal[a] = hit.normal[a];
    }
}
