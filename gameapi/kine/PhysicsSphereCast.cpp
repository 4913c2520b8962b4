/*
 * Sweeps a sphere from start to end through the scene held in the shared cast state, using that
 * state's filter words and collector. The hit point goes to lastHit, which a miss leaves at its
 * older value.
 */
#include "gameapi/kine/PhysicsSphereCast.h"

#include "physics/KineScene.h"

SphereCastState gSphereCast;

int32_t Physics_SphereCast(const float* start, const float* end, float radius, uint32_t, uint32_t flags)
{
    SphereCastState& state = gSphereCast;
    if (!state.scene || !start || !end)
        return 0;
    // The collector is shared by all casts, so the previous result must go first.
    state.collector.Reset();
    state.collector.entity = nullptr;
    state.collector.geometry = nullptr;
    SphereRay ray;
    ray.origin = KineVec(start[0], start[1], start[2], 1.0f);
    ray.displacement = KineVec(end[0] - start[0], end[1] - start[1], end[2] - start[2], 0.0f);
    ray.flags = CAST_NORMAL | CAST_POINT;
    ray.layerMask = state.filter[0];
    ray.exclusionMask = state.filter[1];
    ray.entityTypeMask = 0xFFFF;
    ray.motionMask = (flags & kSphereCastFixedOnly) ? 1 : 3;
    ray.radius = radius;
    if (!state.scene->CastSphere(ray, state.collector))
        return 0;
    state.lastHit[0] = state.collector.point.x;
    state.lastHit[1] = state.collector.point.y;
    state.lastHit[2] = state.collector.point.z;
    // A fraction of 0 means the sphere touched something before it moved.
    return state.collector.GetFraction() > 0.0f ? 1 : 17;
}
