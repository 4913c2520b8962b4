/*
 * Keeps a boat afloat by finding the surface beneath it and pushing its body up along a smoothed
 * surface normal. Two vertical probes find the surface, and its height sets a floating point that
 * rises with speed. A spring and a damper curve then turn the boat's depth below that point into a
 * force. The on-water flag, the normal and the floating point stay in the vehicle instance for the
 * next update.
 */
#include "game/vehicles/VehicleBuoyancy.h"

#include "game/vehicles/VehicleInstance.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/KineVecOps.h"

#include <cmath>

using namespace kine;

namespace {

// Sweeps a small sphere straight up or down; a fraction of 1 means the full distance was clear and
// counts as no hit.
bool Probe(KineScene* scene, const KineVec4& from, float dy, FirstPointCollector& hit)
{
    SphereRay ray;
    ray.origin = from;
    ray.displacement = KineVec(0, dy, 0);
    ray.radius = 0.1f;
    ray.layerMask = 0xFFFDu;
    hit.Reset();
    return scene->CastSphere(ray, hit) && hit.fraction < 1.0f;
}

void Smooth(KineVec4& v, const KineVec4& target, float factor)
{
    // Normalising again keeps the length at 1, which a plain blend of two directions would lose.
    v = Normalised(Along(v, Sub(target, v), factor));
    v.w = 1.0f;
}

} // namespace

void Boat_UpdateBuoyancy(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || !pv->body || !pv->scene)
        return;
    pv->collisionLayer = 27;
    RigidBody* body = pv->body;
    const KineVec4 P = body->matrix.row[3];
    FirstPointCollector up, down;
    bool hitDown;
    {
        // Out of its own way for the two probes.
        Geom* g = body->geom;
        const uint8_t saved = g ? g->flags : 0;
        if (g)
            g->flags &= uint8_t(~GEOMF_QUERYABLE);
        // The downward probe starts 10 above the boat, or just under whatever hangs over it, so
        // that a bridge isn't taken for the water. A first hit at 0.3 puts the start 3 above.
        KineVec4 S = KineVec(P.x, P.y + 10.0f, P.z);
        if (Probe(pv->scene, P, 10.0f, up))
            S.y = P.y + 10.0f * up.fraction;
        hitDown = Probe(pv->scene, S, -20.0f, down);
        if (g)
            g->flags = saved;
        body->layer = uint8_t(pv->collisionLayer & 15u);
    }
    // Cleared before the tests, so each early return leaves the boat off the water.
    vi->flags &= ~VEHICLE_ON_WATER;
    if (!hitDown || down.fraction < 0.0f || down.groupBits == 3)
        return;
    const KineVec4 H = down.point;
    const KineVec4 M = Normalised(down.normal);
    // With the surface 0.2 or more below, the boat is in the air: the normal eases back to upright
    // and no force is applied.
    if (H.y + 0.2f <= P.y) {
        Smooth(vi->waterNormal, KineVec(0, 1.0f, 0), gVehicleSmoothing[VS_0_5]);
        return;
    }
    vi->flags |= VEHICLE_ON_WATER;
    KineVec4 W = Along(H, M, vi->waterline - vi->paddleFatigue + 0.8f);
    Smooth(vi->waterNormal, M, gVehicleSmoothing[VS_0_1]);
    float r = vi->topSpeed > 0.0f ? vi->forwardSpeed / vi->topSpeed : 0.0f;
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    // The lift goes with the square of the speed, so half the top speed gives a quarter of it.
    W = Along(W, M, vi->waterlineRise * r * r);
    vi->waterlinePoint = W;
    float q = vi->buoyancyDepth != 0.0f ? (W.y - P.y) / vi->buoyancyDepth : 1.0f;
    q = q < 0.0f ? 0.0f : (q > 1.0f ? 1.0f : q);
    const float A = VehicleCurve_Sample(gVehicleSpringCurve, q);
    const float B = VehicleCurve_Sample(gVehicleDamperCurve, q);
    KineBodyState* s = pv->bodyState;
    const KineVec4 v = s ? s->velocity : KineVec(0, 0, 0);
    // With A = 0.5, B = 1 and the boat sinking at 2 along the normal, the force is 1500 + 700 =
    // 2200. It stops at 0, so the water never pulls the boat down.
    const float F = std::fmax(A * 3000.0f - B * 1400.0f * Dot(vi->waterNormal, v) * 0.25f, 0.0f);
    if (s) {
        s->AddForce(KineVec(vi->waterNormal.x * F, vi->waterNormal.y * F, vi->waterNormal.z * F));
        // Limits the upward speed near or under the surface, so the spring can't throw the boat
        // out.
        if (P.y < H.y + 0.1f && s->velocity.y > 0.25f)
            s->velocity.y = 0.25f;
    }
}
