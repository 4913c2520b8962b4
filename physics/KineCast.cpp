/*
 * Runs ray, sphere and shape casts against a scene. The scene methods wrap the cast record and the
 * collector in a BroadPhaseRayCast and hand it to the broad phase, which tests candidate entities
 * through it. Test applies the filters, moves a copy of the record into the entity's frame and
 * lets the geometry report hits to the collector. The collector's fraction, 1.0 until a hit lowers
 * it, is what Test returns.
 */
#include "physics/KineCast.h"

#include "physics/BroadPhase.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"

namespace {

// The shared empty result block that a reset collector copies.
const KineMatrix g_emptyResult = {};

// Moves a direction into the axes of an orthonormal matrix (transposed rotation).
void ToLocalDirection(KineVec4& d, const KineMatrix& m)
{
    // The copy is needed because d is overwritten while its old components are still being read.
    // With rows 0 and 2 of (0,0,-1) and (1,0,0), a world (0,0,10) becomes (-10,0,0).
    KineVec4 v = d;
    for (int i = 0; i < 3; ++i)
        d[i] = RyVecDot(v.Data(), m.row[i].Data());
}

template <class Ray>
bool CastGeom(Geom* g, const Ray& ray, CastCollector& c);

template <>
bool CastGeom<KineRay>(Geom* g, const KineRay& ray, CastCollector& c)
{
    return g->CastRay(ray, c);
}

template <>
bool CastGeom<SphereRay>(Geom* g, const SphereRay& ray, CastCollector& c)
{
    return g->CastSphere(ray, c);
}

template <>
bool CastGeom<ShapeRay>(Geom* g, const ShapeRay& ray, CastCollector& c)
{
    return g->CastShape(ray, c);
}

void ToLocal(KineRay& ray, const KineMatrix& m) { KineCastToLocal(ray, m); }

// A shape also carries a start pose, which becomes start times the inverse of m: an identity start
// against an unturned entity at (5,0,0) lands at (-5,0,0). Sphere records use the KineRay
// overload, since a rigid move leaves the radius alone.
void ToLocal(ShapeRay& ray, const KineMatrix& m)
{
    KineCastToLocal(ray, m);
    KineMatrix inv, start;
    RyMtxInvertRigid(inv.Data(), m.Data());
    RyMtxMul(start.Data(), ray.start.Data(), inv.Data());
    ray.start = start;
}

}  // namespace

void KineCastPrepare() {}

void KineCastSetDefaultFilters(KineRay& ray)
{
    ray.layerMask = 0xFFFF;
    ray.exclusionMask = 0;
    ray.entityTypeMask = 0xFFFF;
    ray.motionMask = 3;
}

// Overwrites the filter masks, so custom filters have to be set after Init.
void ShapeRay::Init(Geom* s, const KineMatrix& pose, const KineVec4& d, int32_t f)
{
    start = pose;
    origin = pose.row[3];
    displacement = d;
    shape = s;
    flags = (uint32_t)f;
    KineCastSetDefaultFilters(*this);
}

void ShapeRay::Init(Geom* s, const KineMatrix& pose, const KineVec4& d) { Init(s, pose, d, 3); }

bool KineCastAccepts(const KineRay& ray, const Geom* geom, const Entity* entity)
{
    if (!geom || !(geom->flags & GEOMF_QUERYABLE))
        return false;
    const Entity* owner = geom->owner ? geom->owner : entity;
    if (!owner)
        return false;
    // Only layers 0 to 15 can pass: layer 3 needs bit 0x8, and mask bits from 16 up are dropped.
    if (!(ray.layerMask & 0xFFFFu & (1u << owner->layer)))
        return false;
    if (ray.exclusionMask & 0xFFFFu & geom->groupBits)
        return false;
    return (ray.motionMask & owner->motion) != 0;
}

void KineCastToLocal(KineRay& ray, const KineMatrix& m)
{
    // The origin moves as a point and keeps its w, while the displacement is only rotated. Its
    // length stays the same, so a fraction found in the local frame holds in the world too.
    float w = ray.origin.w;
    RyVecMtxInvMul(ray.origin.Data(), ray.origin.Data(), m.Data());
    ray.origin.w = w;
    ToLocalDirection(ray.displacement, m);
}

CastCollector::CastCollector() : fraction(1.0f), matrix(KineIdentity()) {}

void CastCollector::Reset()
{
    fraction = 1.0f;
    matrix = g_emptyResult;
}

FirstPointCollector::FirstPointCollector() {}

// Takes the hit without comparing fractions, so the nearest one survives only if callers report
// nothing beyond the current fraction.
void FirstPointCollector::OnHit(float f, Geom* g, const KineVec4& p, const KineVec4& n)
{
    fraction = f;
    entity = g ? g->owner : nullptr;
    geometry = KineHitGeometry(g);
    material = g ? (uint8_t)g->material : 0;
    surfaceTag = g ? g->surfaceTag : 0;
    groupBits = g ? g->groupBits : 0;
    point = p;
    normal = n;
}

AllPointCollector::AllPointCollector() {}

AllPointCollector::~AllPointCollector() { Reset(); }

// Leaves the collector's own fraction at 1.0, so one hit does not shorten the search for others;
// the hit's fraction is kept in its node.
void AllPointCollector::OnHit(float f, Geom* g, const KineVec4& p, const KineVec4& n)
{
    FirstPointCollector* node = new FirstPointCollector;
    node->OnHit(f, g, p, n);
    KineListPush(hits, node);
}

void AllPointCollector::Reset()
{
    fraction = 1.0f;
    matrix = KineIdentity();
    while (hits) {
        FirstPointCollector* node = hits;
        hits = node->next;
        delete node;
    }
}

template <class Ray>
float BroadPhaseRayCast<Ray>::Test(Entity* entity)
{
    if (!entity || !(ray->entityTypeMask & entity->type))
        return collector->fraction;
    Geom* geom = entity->geom;
    if (!KineCastAccepts(*ray, geom, entity))
        return collector->fraction;
    // The caller's record serves several candidates, so each is tested with a fresh local copy.
    Ray local = *ray;
    ToLocal(local, entity->matrix);
    // Set before the geometry test, so it is in place when hits are reported.
    collector->matrix = entity->matrix;
    CastGeom<Ray>(geom, local, *collector);
    return collector->fraction;
}

template <class Ray>
void BroadPhaseRayCast<Ray>::ResetCollector()
{
    collector->fraction = 1.0f;
    collector->matrix = KineIdentity();
}

// The members are defined here and not in the header, so other files can link only against these
// three instantiations.
template class BroadPhaseRayCast<KineRay>;
template class BroadPhaseRayCast<SphereRay>;
template class BroadPhaseRayCast<ShapeRay>;

bool KineScene::CastRay(const KineRay& ray, CastCollector& collector)
{
    BroadPhaseRayCast<KineRay> cb(&ray, &collector);
    KineVec4 origin = ray.origin, displacement = ray.displacement;
    origin.w = displacement.w = 1.0f;
    return broadPhase->CastRay(origin, displacement, cb);
}

bool KineScene::CastSphere(const SphereRay& ray, CastCollector& collector)
{
    BroadPhaseRayCast<SphereRay> cb(&ray, &collector);
    KineVec4 origin = ray.origin, displacement = ray.displacement;
    origin.w = displacement.w = 1.0f;
    KineVec4 half = KineVec(ray.radius, ray.radius, ray.radius, 1.0f);
    return broadPhase->CastBox(origin, displacement, half, cb);
}

bool KineScene::CastShape(const ShapeRay& ray, CastCollector& collector)
{
    if (!ray.shape)
        return false;
    BroadPhaseRayCast<ShapeRay> cb(&ray, &collector);
    KineVec4 min, max;
    // The bounds already span the displacement: a half extent of 0.5 at the origin moved by
    // (10,0,0) gives x from -0.5 to 10.5, hence centre 5 and half 5.5.
    ray.shape->GetSweptBounds(ray.start, min, max, ray.displacement, KineVec(0, 0, 0, 0));
    KineVec4 centre, half;
    for (int k = 0; k < 3; ++k) {
        centre[k] = (min[k] + max[k]) * 0.5f;
        half[k] = (max[k] - min[k]) * 0.5f;
    }
    centre.w = half.w = 1.0f;
    KineVec4 displacement = ray.displacement;
    displacement.w = 1.0f;
    return broadPhase->CastBox(centre, displacement, half, cb);
}
