/*
 * Simulates a sheet or rope as particles joined by links. SetGeom turns a mesh or spline into
 * both, the particle index tying each particle to its vertex or spline point, and then pins the
 * chosen particles. A step is IntegrateVelocity followed by IntegratePosition: the first applies
 * gravity and damping and clears the corrections, the second adds the corrections gathered in
 * between, moves the particles and writes them back to the geometry.
 */
#include "physics/Cloth.h"

#include "physics/ComplexGeom.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineSolver.h"
#include "physics/KineVecOps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace kine;

namespace {

constexpr int32_t kRopePointLimit = 128;
constexpr int32_t kWriteBackLimit = 512;

// A triangle edge with its ends in ascending order, so both faces on it store the same pair: 7 to
// 3 and 3 to 7 each become lower 3, higher 7.
struct FaceEdge {
    int32_t lower, higher, face;
};

// The vertex of face f next to v that is not other; -1 when there is none.
int32_t FaceNeighbour(const uint16_t* f, int32_t v, int32_t other)
{
    for (int k = 0; k < 3; ++k) {
        if (f[k] != v)
            continue;
        int32_t a = f[(k + 1) % 3], b = f[(k + 2) % 3];
        if (a != other)
            return a;
        if (b != other)
            return b;
    }
    return -1;
}

}  // namespace

Cloth::Cloth() : Entity(ENTITY_CLOTH)
{
    motion = MOTION_DYNAMIC;
}

Cloth::~Cloth()
{
    // Runs while the particles still exist, because constraint records point at them, as p0 does
    // in Attach.
    if (KineSolver::instance)
        KineSolver::instance->DropClothRecords(this);
    while (links) {
        ClothLink* l = links;
        links = l->next;
        KineDeleteRecord(l);
    }
    while (particles) {
        ClothParticle* p = particles;
        particles = p->next;
        KineDeleteRecord(p);
    }
    if (solverRecord) {
        if (KineSolver::instance)
            KineSolver::instance->DetachClothRecord(solverRecord);
        KineDeleteRecord(solverRecord);
        solverRecord = nullptr;
    }
}

ClothParticle* Cloth::AddParticle(const KineVec4& position, int32_t index)
{
    ClothParticle* p = KineNewRecord<ClothParticle>();
    p->position = KineVec(position.x, position.y, position.z, 1.0f);
    p->index = index;
    KineListPush(particles, p);
    return p;
}

ClothLink* Cloth::AddLink(ClothParticle* a, ClothParticle* b, int32_t kind)
{
    // A link between two immovable particles could move nothing. The null test matters too, as the
    // mesh builders pass FindParticle results straight in.
    if (!a || !b || (a->inverseMass == 0.0f && b->inverseMass == 0.0f))
        return nullptr;
    ClothLink* l = KineNewRecord<ClothLink>();
    l->particleA = a;
    l->particleB = b;
    KineVec4 d = Sub(b->position, a->position);
    // The present distance becomes the rest length, so the shape at building time is the relaxed
    // one: ends at (0,0,0) and (3,4,0) give 5.
    l->restLength = std::sqrt(Dot(d, d));
    l->kind = kind;
    KineListPush(links, l);
    return l;
}

ClothParticle* Cloth::FindParticle(int32_t index) const
{
    for (ClothParticle* p = particles; p; p = p->next)
        if (p->index == index)
            return p;
    return nullptr;
}

void Cloth::SetGeom(Geom* g)
{
    if (!g)
        return;
    if (g->kind == GEOM_DYNAMICMESH)
        BuildFromMesh(static_cast<DynamicMesh*>(g));
    else if (g->kind == GEOM_SPLINE)
        BuildFromSpline(static_cast<SplineGeom*>(g));
    else
        Entity::SetGeom(g);
    // Follows the builders, since pins name particles by index. The pins must be in place before
    // the call, as they are read just here.
    for (int32_t i = 0; i < pinCount && pins; ++i)
        if (ClothParticle* p = FindParticle(pins[i])) {
            // IntegrateVelocity scales gravity by mass times inverseMass, which is 1 for a default
            // particle and 0 for a pinned one.
            p->mass = 0.0f;
            p->inverseMass = 0.0f;
        }
}

void Cloth::BuildFromSpline(SplineGeom* spline)
{
    Entity::SetGeom(spline);
    ClothParticle* table[kRopePointLimit];
    int32_t n = 0;
    for (KineSplinePoint* pt = spline->points; pt && n < kRopePointLimit; pt = pt->next) {
        KineVec4 world = ToWorldPoint(KineVec(pt->x, pt->y, pt->z), matrix);
        table[n] = AddParticle(world, n);
        ++n;
    }
    // Four points give stretch links 0-1, 1-2, 2-3 and then bend links 0-2, 1-3, which span the
    // middle point and so resist folding there.
    for (int32_t i = 0; i + 1 < n; ++i)
        AddLink(table[i], table[i + 1], CLOTH_LINK_STRETCH);
    for (int32_t i = 0; i + 2 < n; ++i)
        AddLink(table[i], table[i + 2], CLOTH_LINK_BEND);
}

void Cloth::BuildFromMesh(DynamicMesh* mesh)
{
    Entity::SetGeom(mesh);
    for (int32_t i = 0; i < mesh->vertexCount; ++i)
        AddParticle(ToWorldPoint(mesh->positions[i], matrix), i);
    const KineDynamicMeshDesc* d = mesh->mesh;
    if (!d || !d->faces)
        return;
    for (int32_t f = 0; f < d->faceCount; ++f) {
        const uint16_t* face = d->faces + 3 * f;
        for (int k = 0; k < 3; ++k) {
            int32_t a = face[k], b = face[(k + 1) % 3];
            bool known = false;
            // Triangles that share an edge may run along it in opposite directions, so both orders
            // are compared and the edge gets one link.
            for (ClothLink* l = links; l && !known; l = l->next)
                known = (l->particleA->index == a && l->particleB->index == b) ||
                        (l->particleA->index == b && l->particleB->index == a);
            if (!known)
                AddLink(FindParticle(a), FindParticle(b), CLOTH_LINK_STRETCH);
        }
    }
    // Must come after the loop above: its search ignores the link kind, so a bend link already
    // joining two vertices would suppress their stretch link.
    AddBendLinks(mesh);
}

void Cloth::AddBendLinks(DynamicMesh* mesh)
{
    const KineDynamicMeshDesc* d = mesh->mesh;
    if (!d || !d->faces || d->faceCount <= 0)
        return;
    int32_t n = d->faceCount * 3;
    FaceEdge* edges = static_cast<FaceEdge*>(KineAlloc(n * (int32_t)sizeof(FaceEdge)));
    for (int32_t f = 0; f < d->faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            int32_t a = d->faces[3 * f + k], b = d->faces[3 * f + (k + 1) % 3];
            edges[3 * f + k] = {std::min(a, b), std::max(a, b), f};
        }
    // Sorting puts equal edges side by side, so the faces that share an edge are found by
    // comparing neighbours.
    std::sort(edges, edges + n, [](const FaceEdge& x, const FaceEdge& y) {
        return x.lower != y.lower ? x.lower < y.lower : x.higher < y.higher;
    });
    for (int32_t i = 0; i + 1 < n; ++i) {
        const FaceEdge& e0 = edges[i];
        const FaceEdge& e1 = edges[i + 1];
        // A border edge has no equal neighbour and gets no bend link. Three faces on one edge pair
        // up as first with second and second with third.
        if (e0.lower != e1.lower || e0.higher != e1.higher)
            continue;
        const uint16_t* f0 = d->faces + 3 * e0.face;
        const uint16_t* f1 = d->faces + 3 * e1.face;
        // From each end of the shared edge: its neighbours off the edge in both faces.
        const int32_t ends[2][2] = {{e0.lower, e0.higher}, {e0.higher, e0.lower}};
        for (const auto& end : ends) {
            int32_t a = FaceNeighbour(f0, end[0], end[1]);
            int32_t b = FaceNeighbour(f1, end[0], end[1]);
            // Equal vertices mean two faces over the same three points, where the link would join
            // a particle to itself.
            if (a >= 0 && b >= 0 && a != b)
                AddLink(FindParticle(a), FindParticle(b), CLOTH_LINK_BEND);
        }
    }
    KineFree(edges, n * (int32_t)sizeof(FaceEdge));
}

void Cloth::SetMatrix(const KineMatrix& m)
{
    matrix = m;
    RefreshProxy();
    if (!geom)
        return;
    if (geom->kind == GEOM_DYNAMICMESH) {
        DynamicMesh* mesh = static_cast<DynamicMesh*>(geom);
        for (ClothParticle* p = particles; p; p = p->next)
            if (p->index >= 0 && p->index < mesh->vertexCount)
                p->position = KineVec(mesh->positions[p->index].x, mesh->positions[p->index].y,
                                      mesh->positions[p->index].z);
    } else if (geom->kind == GEOM_SPLINE) {
        for (ClothParticle* p = particles; p; p = p->next) {
            KineSplinePoint* pt = static_cast<SplineGeom*>(geom)->points;
            for (int32_t k = 0; pt && k < p->index; ++k)
                pt = pt->next;
            if (pt)
                p->position = KineVec(pt->x, pt->y, pt->z);
        }
    }
}

void Cloth::GetBounds(KineVec4& min, KineVec4& max)
{
    if (!particles) {
        Entity::GetBounds(min, max);
        return;
    }
    min = KineVec(FLT_MAX, FLT_MAX, FLT_MAX);
    max = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (ClothParticle* p = particles; p; p = p->next)
        for (int k = 0; k < 3; ++k) {
            min[k] = std::fmin(min[k], p->position[k]);
            max[k] = std::fmax(max[k], p->position[k]);
        }
    for (int k = 0; k < 3; ++k) {
        min[k] -= kClothContactReach;
        max[k] += kClothContactReach;
    }
    min.w = max.w = 1.0f;
}

void Cloth::IntegrateVelocity(float dt)
{
    damping = 0.9f;
    for (ClothLink* l = links; l; l = l->next) {
        if (l->kind != CLOTH_LINK_STRETCH)
            continue;
        KineVec4& va = l->particleA->velocity;
        KineVec4& vb = l->particleB->velocity;
        for (int k = 0; k < 3; ++k) {
            // Moves a share of the velocity difference from one end to the other, leaving their
            // sum unchanged. With dt 0.05 and speeds 3 and 1, d is 0.02 and they become 2.98 and
            // 1.02.
            float d = 0.2f * dt * (va[k] - vb[k]);
            va[k] -= d;
            vb[k] += d;
        }
    }
    for (ClothParticle* p = particles; p; p = p->next) {
        p->velocity.y += dt * gravity * p->mass * p->inverseMass;
        // Vertical speed is left undamped, so falling is not slowed here. The factor applies per
        // call, whatever dt is.
        p->velocity.x *= damping;
        p->velocity.z *= damping;
        p->correction = KineVec(0, 0, 0, 1);
    }
}

void Cloth::IntegratePosition(float dt)
{
    // A correction acts as an acceleration. Velocities are finished before positions move, so it
    // takes effect in this same step.
    for (ClothParticle* p = particles; p; p = p->next)
        for (int k = 0; k < 3; ++k)
            p->velocity[k] += dt * p->correction[k];
    for (ClothParticle* p = particles; p; p = p->next)
        for (int k = 0; k < 3; ++k)
            p->position[k] += dt * p->velocity[k];
    if (!geom)
        return;
    if (geom->kind == GEOM_DYNAMICMESH) {
        DynamicMesh* mesh = static_cast<DynamicMesh*>(geom);
        for (ClothParticle* p = particles; p; p = p->next)
            if (p->index >= 0 && p->index < mesh->vertexCount)
                mesh->positions[p->index] = KineVec(p->position.x, p->position.y, p->position.z);
    } else if (geom->kind == GEOM_SPLINE) {
        // An index to point table saves walking the list once per particle. Its limit exceeds
        // kRopePointLimit, so the indices BuildFromSpline hands out stay within it.
        KineSplinePoint* table[kWriteBackLimit];
        int32_t n = 0;
        for (KineSplinePoint* pt = static_cast<SplineGeom*>(geom)->points;
             pt && n < kWriteBackLimit; pt = pt->next)
            table[n++] = pt;
        for (ClothParticle* p = particles; p; p = p->next)
            if (p->index >= 0 && p->index < n) {
                table[p->index]->x = p->position.x;
                table[p->index]->y = p->position.y;
                table[p->index]->z = p->position.z;
            }
    }
}

bool Cloth::Attach(int32_t index, RigidBody* body)
{
    ClothParticle* p = FindParticle(index);
    if (!p || !body)
        return false;
    // There is one record per cloth, so attaching again replaces the former attachment.
    if (!solverRecord)
        solverRecord = KineNewRecord<KineClothConstraint>();
    KineClothConstraint* r = solverRecord;
    r->cloth = this;
    r->body = body;
    r->state = body->state;
    r->p0 = p;
    // One particle carries the whole weight, so the other two slots stay empty and the norm is 1.
    r->p1 = r->p2 = nullptr;
    r->w0 = 1.0f;
    r->w1 = r->w2 = 0.0f;
    r->inverseWeightNorm = 1.0f;
    r->particleFactor = p->inverseMass;
    r->point = p->position;
    r->kind = 0;
    r->force = 0.0f;
    r->stale = 0;
    return true;
}
