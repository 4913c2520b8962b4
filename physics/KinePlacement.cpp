/*
 * Places character bodies by their feet, gives them capsule or ellipsoid shapes, and answers small
 * lookup and box-probe questions. The shape setters keep a character's foot offset in step with
 * its geom, and the foot pose and resize code rely on that offset to turn a foot height into a
 * body centre and back. The scene lookups go through the broad phase, so they return nothing while
 * the scene has none.
 */
#include "physics/KinePlacement.h"

#include "physics/BroadPhase.h"
#include "physics/Character.h"
#include "physics/ConvexGeom.h"
#include "physics/KineBodyState.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"

#include "ry2api/rycore/rystring.h"

#include <cmath>

namespace {

// Uses x, y and z and ignores w, so points and directions can be mixed.
float Dot(const KineVec4& a, const KineVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Other entity types have no foot offset and are skipped, so callers need not test the type first.
void SetFootOffset(Entity* e, float offset)
{
    if (e && e->type == ENTITY_CHARACTER)
        static_cast<Character*>(e)->footOffset = offset;
}

// Zero for anything but a character, which makes the foot point and the centre the same.
float FootOffset(const Entity* e)
{
    return e && e->type == ENTITY_CHARACTER ? static_cast<const Character*>(e)->footOffset : 0.0f;
}

}  // namespace

void Entity::SetCapsuleGeom(Entity* body, float radius, float height)
{
    if (!body)
        return;
    CapsuleGeom* g = new CapsuleGeom(radius, std::fmax(height, 0.0f));
    body->SetGeom(g);
    g->ClearFlags(GEOMF_QUERYABLE);
    g->AddFlags(GEOMF_CHARACTER);
    SetFootOffset(body, -(height + radius));
}

void Entity::SetEllipsoidGeom(Entity* body, float r, float k)
{
    if (!body)
        return;
    // The margin comes off each half extent, while the foot offset below keeps the full vertical
    // reach r * k.
    float m = KINE_CONVEX_MARGIN;
    EllipsoidGeom* g = new EllipsoidGeom(KineVec(r - m, r * k - m, r - m, 0.0f));
    body->SetGeom(g);
    g->ClearFlags(GEOMF_QUERYABLE);
    g->AddFlags(GEOMF_CHARACTER);
    SetFootOffset(body, -(r * k));
}

void Entity::SetFootPose(Entity* e, const KineVec4& foot, uint16_t yaw)
{
    if (!e)
        return;
    // The offset is normally negative, so subtracting it lifts the centre: foot y 0 with offset
    // -1.5 gives centre y 1.5.
    KineVec4 centre = KineVec(foot.x, foot.y - FootOffset(e), foot.z);
    KineVec4 diff;
    RyVecSub(diff.Data(), e->matrix.row[3].Data(), centre.Data());
    // Compares a squared distance. A body already at the spot returns here, before the yaw is
    // looked at.
    if (Dot(diff, diff) < KINE_EPSILON)
        return;
    // 65536 units make a full turn, so 16384 is a quarter: row 0 becomes (0, 0, -1) and row 2 (1,
    // 0, 0).
    float a = (float)yaw * (6.2831855f / 65536.0f);
    KineMatrix m;
    m.row[0] = KineVec(std::cos(a), 0, -std::sin(a), 0);
    m.row[1] = KineVec(0, 1, 0, 0);
    m.row[2] = KineVec(std::sin(a), 0, std::cos(a), 0);
    RyVecCross(m.row[2].Data(), m.row[0].Data(), m.row[1].Data());
    RyVecNormalise(m.row[2].Data(), m.row[2].Data());
    RyVecCross(m.row[0].Data(), m.row[1].Data(), m.row[2].Data());
    RyVecNormalise(m.row[0].Data(), m.row[0].Data());
    m.row[0].w = m.row[2].w = 0.0f;
    m.row[3] = centre;
    e->SetMatrix(m);
}

void Entity::ResizeCapsule(Entity* body, float radius, float height)
{
    if (!body || !body->geom || body->geom->kind != GEOM_CAPSULE)
        return;
    CapsuleGeom* g = static_cast<CapsuleGeom*>(body->geom);
    // Read with the old offset; once SetFootOffset has run, the old foot height can no longer be
    // worked out.
    float footY = body->matrix.row[3].y + FootOffset(body);
    g->radius = radius;
    g->halfHeight = std::fmax(height, 0.0f);
    SetFootOffset(body, -(height + radius));
    if (body->type == ENTITY_CHARACTER) {
        KineVec4 p = body->matrix.row[3];
        p.y = footY - FootOffset(body);
        body->SetPosition(p);
    }
}

void Character::SetSlopeLimits(Character* c, float first, float second)
{
    if (!c)
        return;
    const float toRad = 3.1415927f / 180.0f;
    // A larger angle has a smaller cosine: limits of 30 and 60 degrees give cosWalk 0.866 and
    // cosWall 0.5.
    c->cosWall = std::cos(second * toRad);
    c->cosWalk = std::cos(first * toRad);
}

Entity* KineScene::FindBodyByName(const char* n)
{
    if (!broadPhase)
        return nullptr;
    KineLocalList<KineProxy, 2048> proxies;
    broadPhase->CollectAllProxies(proxies);
    KineLocalList<Entity, 1024> bodies;
    for (int32_t i = 0; i < proxies.count; ++i) {
        Entity* e = proxies.array[i]->user;
        if (e && e->type == ENTITY_BODY)
            bodies.Append(e);
    }
    // The first match in proxy order wins when names repeat, and letter case is ignored.
    for (int32_t i = 0; i < bodies.count; ++i)
        if (bodies.array[i]->name && RyStrICmp(bodies.array[i]->name, n) == 0)
            return bodies.array[i];
    return nullptr;
}

void KineScene::QueryEntitiesInBox(const KineVec4& centre, const KineVec4& halfExtent,
                                   KineList<Entity>& list, uint32_t motionMask)
{
    if (!broadPhase)
        return;
    KineVec4 c = centre, h = halfExtent;
    c.w = h.w = 1.0f;
    KineLocalList<KineProxy, 1024> found;
    broadPhase->QueryBox(c, h, found);
    for (int32_t i = 0; i < found.count; ++i) {
        Entity* e = found.array[i]->user;
        // The motion class is the two-bit field at bit 13 of the type word; an entity whose field
        // is 0 matches no mask.
        if (e && ((e->TypeWord() >> 13) & 3 & motionMask))
            list.Append(e);
    }
}

bool PointInBoxPenetration(const KineMatrix& box, const KineVec4& half, const KineVec4& point,
                           KineVec4& normal, float& depth)
{
    KineVec4 d;
    RyVecSub(d.Data(), point.Data(), box.row[3].Data());
    int axis = -1;
    float best = 0.0f, side = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // This is a distance along the axis only if the box rows have unit length.
        float u = Dot(d, box.row[i]);
        float pen = half[i] - std::fabs(u);
        // Strict, so a point exactly on a face counts as inside, with depth 0.
        if (pen < 0.0f)
            return false;
        // The first axis is taken unconditionally; after that a tie keeps the earlier axis.
        if (axis < 0 || pen < best) {
            axis = i;
            best = pen;
            // A point level with the centre gets the positive side.
            side = u < 0.0f ? -1.0f : 1.0f;
        }
    }
    RyVecScale(normal.Data(), box.row[axis].Data(), side);
    normal.w = 1.0f;
    depth = best;
    return true;
}

bool SegmentOverlapsBox(const KineMatrix& box, const KineVec4& half, const KineVec4& a,
                        const KineVec4& b)
{
    // In box space the box axes are the coordinate axes, so the segment reduces to a midpoint and
    // a half vector.
    KineVec4 la, lb;
    RyVecMtxInvMul(la.Data(), a.Data(), box.Data());
    RyVecMtxInvMul(lb.Data(), b.Data(), box.Data());
    KineVec4 mid, dir;
    for (int i = 0; i < 3; ++i) {
        mid[i] = (la[i] + lb[i]) * 0.5f;
        dir[i] = (lb[i] - la[i]) * 0.5f;
    }
    // Box face axes: the segment's half length along the axis is added to the box's half extent.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(mid[i]) > half[i] + std::fabs(dir[i]))
            return false;
    // Cross products of the segment with the box axes; the first gets a tolerance.
    const float tolerance[3] = {0.01f, 0.0f, 0.0f};
    // For i = 0 the axis is the segment crossed with box x, so just the y and z parts enter the
    // test.
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3, k = (i + 2) % 3;
        float dist = std::fabs(mid[j] * dir[k] - mid[k] * dir[j]);
        float r = half[j] * std::fabs(dir[k]) + half[k] * std::fabs(dir[j]) + tolerance[i];
        if (dist > r)
            return false;
    }
    return true;
}

int ComparePairsI16(const void* a, const void* b)
{
    // Each element must be two adjacent int16_t values, four bytes in total, as qsort passes raw
    // addresses.
    const int16_t* x = static_cast<const int16_t*>(a);
    const int16_t* y = static_cast<const int16_t*>(b);
    if (x[0] != y[0])
        return x[0] < y[0] ? -1 : 1;
    if (x[1] != y[1])
        return x[1] < y[1] ? -1 : 1;
    return 0;
}

KineBodyState* KineBodyState::Init(KineBodyState* state) { return RyPhysStateInit(state); }

void ClearWord(int32_t* p)
{
    if (p)
        *p = 0;
}

void EmptyHook() {}
