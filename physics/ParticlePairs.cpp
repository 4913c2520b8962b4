/*
 * Turns two kinds of pairing, a body in water and cloth against a body, into forces. Water acts at
 * once: its Collide adds lift and drag to the body's state and leaves nothing to solve. Cloth goes
 * through stages: Collide fills the pair's contact array, SetupConstraints turns usable contacts
 * into solver records, PrepareClothConstraints computes their right-hand sides and reapplies the
 * last force, and IterateCloth refines the forces sweep by sweep. The stages share the solver's
 * clothConstraints list, whose records keep their force between steps, and the particles'
 * correction, so they must run in that order.
 */
#include "physics/Agent.h"
#include "physics/Cloth.h"
#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/EntityPair.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/KineVecOps.h"
#include "physics/Water.h"

#include <cmath>

using namespace kine;

// The overlap test gates the work; the geometry then measures its part below the water's top, and
// lift and drag act at that part's centre. entityA is cast without a check, so the pair must be
// built with the water first.
void WaterBodyPair::Collide(KineScene*)
{
    // Saved and cleared before any return, so that a body which has left the water still shows the
    // change from 1 to 0.
    touchedLastStep = touching;
    touching = 0;
    Water* water = static_cast<Water*>(entityA);
    Entity* e = entityB;
    if (!water->geom || !e->geom || e->type != ENTITY_BODY)
        return;
    Agent* agent = KineCreateAgent(e->geom, water->geom);
    if (!agent)
        return;
    bool overlap = agent->Overlap(e->matrix, water->matrix);
    delete agent;
    if (!overlap)
        return;
    touching = 1;
    KineVec4 wmin, wmax;
    water->GetBounds(wmin, wmax);
    KineVec4 sum = KineVec(0, 0, 0);
    float volume = 0.0f, area = 0.0f;
    // sum gathers centres weighted by volume, so dividing by volume gives the submerged centre; a
    // zero volume has to return before that.
    e->geom->AddSubmerged(e->matrix, wmax.y, sum, volume, area);
    RigidBody* body = static_cast<RigidBody*>(e);
    if (volume <= 0.0f || !body->state)
        return;
    KineVec4 c = KineVec(sum.x / volume, sum.y / volume, sum.z / volume);
    float gravity = e->scene ? e->scene->gravity : -9.8f;
    KineVec4 F = KineVec(0, -gravity * volume * water->density, 0);
    KineVec4 v;
    body->state->GetPointVelocity(c, v);
    float s = std::sqrt(Dot(v, v));
    // Drag opposes v with size f * 0.5 * density * area; dividing by s makes v a unit vector,
    // hence the test for zero. f is s squared below speed 1 and stays 1 above it: 0.25 at speed
    // 0.5, 1 at speed 2.
    if (s > 0.0f) {
        float f = s >= 1.0f ? 1.0f : s * s;
        float k = f * 0.5f * water->density * area / s;
        F = KineVec(F.x - v.x * k, F.y - v.y * k, F.z - v.z * k);
    }
    body->state->AddForceAtPoint(F, c);
}

// Nothing to solve: Collide has already put the water's force on the body.
void WaterBodyPair::SetupConstraints(KineSolver&) {}

// Accepts the two entities in either order; if a is not the cloth, b is taken to be it. A partner
// that is not a body leaves body null, and Collide then makes no contacts.
ClothBodyPair::ClothBodyPair(Entity* a, Entity* b) : EntityPair(a, b, PAIR_CLOTH_BODY)
{
    contactArray.count = 0;
    contactArray.capacity = 256;
    contactArray.records = contactStorage;
    Entity* c = a->type == ENTITY_CLOTH ? a : b;
    Entity* other = c == a ? b : a;
    cloth = static_cast<Cloth*>(c);
    body = other->type == ENTITY_BODY ? static_cast<RigidBody*>(other) : nullptr;
}

namespace {

// The distance from p to the body's surface, the surface point and the
// outward normal there; false when the body is farther than `reach`. Kinds
// whose closest point is measured to their core (sphere, ellipsoid, convex
// mesh) add their skin back.
bool SurfaceBelow(Geom* geom, const KineMatrix& m, const KineVec4& p, float reach, float& distance,
                  KineVec4& surface, KineVec4& normal)
{
    KineVec4 q;
    float d2 = geom->ClosestPoint(m, p, q, reach);
    // A coarse gate at twice the reach, negated so that a NaN also counts as too far. The exact
    // test is at the return, once the skin is taken off.
    if (!(d2 <= reach * reach * 4.0f))
        return false;
    float skin = 0.0f;
    if (geom->kind == GEOM_SPHERE || geom->kind == GEOM_ELLIPSOID || geom->kind == GEOM_CONVEXMESH)
        skin = geom->GetMargin();
    KineVec4 d = Sub(p, q);
    float len = std::sqrt(Dot(d, d));
    if (len > 1.0e-6f) {
        normal = KineVec(d.x / len, d.y / len, d.z / len);
    } else {
        // On or inside the surface: out along the line from the body's origin.
        KineVec4 o = Sub(p, m.row[3]);
        float l = std::sqrt(Dot(o, o));
        normal = l > 1.0e-6f ? KineVec(o.x / l, o.y / l, o.z / l) : KineVec(0, 1, 0);
    }
    // With len 0.05 and skin 0.02 the particle is 0.03 outside, and the surface point lies 0.03
    // back along the normal. Within the skin the distance is negative.
    distance = len - skin;
    surface = KineVec(p.x - normal.x * distance, p.y - normal.y * distance, p.z - normal.z * distance);
    return distance <= reach;
}

}  // namespace

// Appends to what the agent left in the array. The first contact that finds no room is counted as
// refused and ends the search; those already stored are kept.
void ClothBodyPair::CollideParticles()
{
    const KineMatrix& m = body->matrix;
    for (ClothParticle* p = cloth->particles; p; p = p->next) {
        // A pinned particle cannot be moved. The index must stay below kNoMeshVertex because it
        // goes into a 16-bit field where that value means no vertex.
        if (p->inverseMass == 0.0f || p->index < 0 || p->index >= kNoMeshVertex)
            continue;
        float distance;
        KineVec4 surface, normal;
        if (!SurfaceBelow(body->geom, m, p->position, kClothContactReach, distance, surface, normal))
            continue;
        if (contactArray.count >= contactArray.capacity) {
            KineGetStats().listRefusals++;
            return;
        }
        KineContact& c = contactArray.records[contactArray.count++];
        c = KineContact{};
        c.normal = KineVec(normal.x, normal.y, normal.z, 1.0f);
        c.pointA = KineVec(p->position.x, p->position.y, p->position.z, 1.0f);
        c.pointB = KineVec(surface.x, surface.y, surface.z, 1.0f);
        c.geomA = cloth->geom;
        c.geomB = body->geom;
        c.materialB = (uint8_t)body->geom->material;
        c.partA = c.partB = -1;
        // Positive into the body, so that a particle this far apart may close
        // the gap in one step and no further.
        c.depth = kClothThickness - distance;
        // One particle: the second index repeats the first (its weight is 0)
        // and the third names no vertex.
        c.meshVertices[0] = c.meshVertices[1] = (uint16_t)p->index;
        c.meshVertices[2] = kNoMeshVertex;
    }
}

void ClothBodyPair::Collide(KineScene*)
{
    if (!cloth || !body || !cloth->geom || !body->geom)
        return;
    if (cloth->solverRecord && cloth->solverRecord->body == body)
        return;
    contactArray.count = 0;
    if (Agent* agent = KineCreateAgent(cloth->geom, body->geom)) {
        // The flag is raised for this one agent call and lowered after it. The agent writes
        // straight into the pair's storage, so its count must be copied back before
        // CollideParticles appends, or its contacts would be overwritten.
        singlePointFeatures = cloth->geom->kind == GEOM_DYNAMICMESH;
        KineContactList list = {0, contactArray.capacity, contactArray.records};
        agent->Collide(cloth->matrix, body->matrix, list);
        contactArray.count = list.count;
        singlePointFeatures = false;
        delete agent;
    }
    // The deformable kinds give the agents no parts, so their contacts are
    // the particles' own, each against the body's surface.
    if (cloth->geom->kind == GEOM_DYNAMICMESH || cloth->geom->kind == GEOM_SPLINE)
        CollideParticles();
}

namespace {

// The record for (cloth, particles, body, kind) in the solver's list, or a new one.
KineClothConstraint* FindOrMakeRecord(KineSolver& solver, Cloth* cloth, ClothParticle* const* p,
                                      RigidBody* body, uint32_t kind)
{
    // The particles must match in order, a null third included. A found record keeps its force,
    // which InitContact does not touch, so PrepareClothConstraints can start from the last step's
    // answer.
    for (KineClothConstraint* r = solver.clothConstraints; r; r = r->next) {
        if (r->cloth != cloth || r->body != body || r->kind != kind)
            continue;
        if (r->p0 == p[0] && r->p1 == p[1] && r->p2 == p[2])
            return r;
    }
    KineClothConstraint* r = KineNewRecord<KineClothConstraint>();
    KineListPush(solver.clothConstraints, r);
    return r;
}

}  // namespace

// Makes a normal record (kind 0) for a contact whose first two particles exist and have mass, and
// two friction records (kinds 2 and 3) only when the depth is positive. The contact serves as
// scratch space: its normal is put back at the end, but its depth stays 0.
void ClothBodyPair::SetupConstraints(KineSolver& solver)
{
    for (int32_t i = 0; i < contactArray.count; ++i) {
        KineContact& c = contactArray.records[i];
        ClothParticle* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = k == 2 && c.meshVertices[2] == kNoMeshVertex ? nullptr
                                                                : cloth->FindParticle(c.meshVertices[k]);
        if (!p[0] || !p[1] || p[0]->mass == 0.0f || p[1]->mass == 0.0f)
            continue;
        KineClothConstraint* r = FindOrMakeRecord(solver, cloth, p, body, 0);
        KineClothConstraint::InitContact(r, cloth, p, c, body);
        if (c.depth <= 0.0f)
            continue;
        // Zero depth gives the tangent records zero bias in InitContact, so friction only resists
        // sliding.
        c.depth = 0.0f;
        KineVec4 normal = c.normal, t[2];
        KinePlaneSpace(normal, t[0], t[1]);
        for (uint32_t k = 0; k < 2; ++k) {
            c.normal = t[k];
            KineClothConstraint* f = FindOrMakeRecord(solver, cloth, p, body, 2 + k);
            KineClothConstraint::InitContact(f, cloth, p, c, body);
            // InitContact sets kind to 0, so the tangent kind, part of the search key, must be
            // written after it. normalRecord lets IterateCloth read the current normal force.
            f->kind = 2 + k;
            f->normalRecord = r;
        }
        c.normal = normal;
    }
}

// Writes the point as a weighted sum of the particles and derives the factors that share a force
// among them. Clearing stale marks the record as filled until PrepareClothConstraints sets it
// again.
void KineClothConstraint::SetParticles(KineClothConstraint* r, const KineVec4& point,
                                       ClothParticle* p0, ClothParticle* p1, ClothParticle* p2)
{
    r->point = point;
    r->p0 = p0;
    r->p1 = p1;
    r->p2 = p2;
    r->stale = 0;
    const KineVec4& x0 = p0->position;
    const KineVec4& x1 = p1->position;
    if (p2) {
        const KineVec4& x2 = p2->position;
        // Cramer's rule for point = w0 x0 + w1 x1 + w2 x2. With the unit axes as particles, the
        // point (0.2, 0.3, 0.5) gives those same weights.
        KineVec4 c12 = Cross(x1, x2), c20 = Cross(x2, x0), c01 = Cross(x0, x1);
        float det = Dot(x0, c12);
        r->w0 = Dot(c12, point);
        r->w1 = Dot(c20, point);
        r->w2 = Dot(c01, point);
        if (det != 0.0f) {
            r->w0 /= det;
            r->w1 /= det;
            r->w2 /= det;
        }
    } else {
        KineVec4 e = Sub(x1, x0);
        float l2 = Dot(e, e);
        // t is the projection on the line through both particles, not clamped: particles at x = 0
        // and 2 and a point at 1 give 2 / 4 = 0.5. If both slots hold one particle, l2 is 0, t
        // stays 0 and the first slot takes the full weight.
        float t = Dot(Sub(point, x0), e);
        if (l2 != 0.0f)
            t /= l2;
        r->w0 = 1.0f - t;
        r->w1 = t;
        r->w2 = 0.0f;
    }
    float norm = r->w0 * r->w0 + r->w1 * r->w1 + r->w2 * r->w2;
    r->inverseWeightNorm = norm != 0.0f ? 1.0f / norm : 0.0f;
    r->particleFactor = r->w0 * p0->inverseMass + r->w1 * p1->inverseMass;
    if (p2)
        r->particleFactor += r->w2 * p2->inverseMass;
    r->angularTerm = KineVec(0, 0, 0, 1.0f);
}

void KineClothConstraint::InitContact(KineClothConstraint* r, Cloth* cloth,
                                      ClothParticle* const* particles, const KineContact& contact,
                                      RigidBody* body)
{
    r->cloth = cloth;
    r->body = body;
    r->state = body ? body->state : nullptr;
    r->kind = 0;
    // Overlap is pushed out gently: nothing below 0.01, then 0.3 d squared (0.00075 at 0.05), and
    // 0.003 from 0.1 on. A gap keeps its negative depth, which lets the cloth close that distance
    // in the step.
    float d = contact.depth;
    if (d >= 0.1f)
        r->bias = 0.0030000003f;
    else if (d >= 0.01f)
        r->bias = 0.3f * d * d;
    else if (d > 0.0f)
        r->bias = 0.0f;
    else
        r->bias = d;
    // Must precede the angularTerm written below, which SetParticles resets.
    SetParticles(r, contact.pointA, particles[0], particles[1], particles[2]);
    r->direction = KineVec(contact.normal.x, contact.normal.y, contact.normal.z, 1.0f);
    r->negDirection = KineVec(-contact.normal.x, -contact.normal.y, -contact.normal.z, 1.0f);
    KineVec4 centre = KineVec(0, 0, 0);
    if (r->state)
        centre = r->state->position;
    else if (body)
        centre = body->matrix.row[3];
    // The body is pushed along -normal, so its lever term r x (-n) is written as n x r.
    KineVec4 a = Cross(contact.normal, Sub(contact.pointA, centre));
    r->angularTerm = KineVec(a.x, a.y, a.z, 1.0f);
}

// Finds the speed at which cloth point and body separate along the direction, and from it the
// right-hand side. The last force is applied at once to the corrections and the body; without
// that, IterateCloth would add its changes to a force that nothing reflects.
void KineSolver::PrepareClothConstraints(float invDt)
{
    for (KineClothConstraint* r = clothConstraints; r; r = r->next) {
        r->stale = 1;
        ClothParticle* p[3] = {r->p0, r->p1, r->p2};
        float w[3] = {r->w0, r->w1, r->w2};
        KineVec4 vp = KineVec(0, 0, 0);
        for (int i = 0; i < 3; ++i)
            if (p[i])
                for (int k = 0; k < 3; ++k)
                    vp[k] += w[i] * p[i]->velocity[k];
        const KineVec4& n = r->direction;
        float jv = Dot(n, vp);
        float c = r->particleFactor;
        r->particleGroup = KineVec(c * n.x, c * n.y, c * n.z, 1.0f);
        float K = c * Dot(n, n);
        for (int i = 0; i < 3; ++i)
            if (p[i]) {
                float s = w[i] * r->inverseWeightNorm * p[i]->inverseMass * r->force * c;
                for (int k = 0; k < 3; ++k)
                    p[i]->correction[k] += s * n[k];
            }
        if (KineBodyState* B = r->state) {
            const KineVec4& m = r->negDirection;
            const KineVec4& a = r->angularTerm;
            jv += Dot(m, B->velocity) + Dot(a, B->angularVelocity);
            // A body without an inverse inertia still counts with its velocity but takes no push.
            // The terms added to force and torque are already scaled by inverse mass and inertia.
            if (B->worldInverseInertia) {
                const KineMatrix& W = *B->worldInverseInertia;
                float im = B->inverseMass;
                r->bodyLinearGroup = KineVec(im * m.x, im * m.y, im * m.z, 1.0f);
                KineVec4 aw = ToWorldDir(a, W);
                r->bodyAngularGroup = KineVec(aw.x, aw.y, aw.z, 1.0f);
                K += Dot(m, r->bodyLinearGroup) + Dot(a, aw);
                for (int k = 0; k < 3; ++k) {
                    B->force[k] += r->force * r->bodyLinearGroup[k];
                    B->torque[k] += r->force * r->bodyAngularGroup[k];
                }
            }
        }
        r->velocityTerm = invDt != 0.0f ? jv / invDt : 0.0f;
        r->effectiveMass = K != 0.0f ? 1.0f / K : 1.0f;
        // At 60 steps a second a gap of 0.02 gives 60 * -0.02 = -1.2. Cloth closing at 3 gets
        // (-1.2 + 3) * 60 = 108, which slows it to 1.2, just enough to reach the surface. At rest
        // it gets -72, which the contact limit turns into no force.
        r->rhs = (invDt * r->bias - jv) * invDt;
    }
}

namespace {

// The friction limit of a cloth contact's tangent records.
constexpr float kClothFriction = 0.5f;

}  // namespace

// One sweep: links first, then records, so contacts see corrections the links have just changed.
// Limits act on the total force and only the difference is applied, so a push from an earlier
// sweep can be taken back.
void KineSolver::IterateCloth()
{
    for (int32_t i = 0; i < cloths.count; ++i)
        for (ClothLink* l = cloths.items[i]->links; l; l = l->next) {
            ClothParticle* a = l->particleA;
            ClothParticle* b = l->particleB;
            float k = a->inverseMass + b->inverseMass;
            if (k == 0.0f)
                continue;
            const KineVec4& n = l->direction;
            float now = Dot(n, Sub(a->correction, b->correction));
            float f = l->force + (l->rhs - now) / k;
            // A bend link only keeps its two particles from folding onto each
            // other; pulling them to its shortened rest would crumple the sheet.
            if (l->kind == CLOTH_LINK_BEND)
                f = std::fmin(f, 0.0f);
            float delta = f - l->force;
            l->force = f;
            for (int c = 0; c < 3; ++c) {
                a->correction[c] += delta * a->inverseMass * n[c];
                b->correction[c] -= delta * b->inverseMass * n[c];
            }
        }
    for (KineClothConstraint* r = clothConstraints; r; r = r->next) {
        ClothParticle* p[3] = {r->p0, r->p1, r->p2};
        float w[3] = {r->w0, r->w1, r->w2};
        const KineVec4& n = r->direction;
        // The response of the record's velocity term to its force: the
        // particles' share as the warm start pushes it, then the body's.
        float now = 0.0f, k = 0.0f;
        for (int j = 0; j < 3; ++j)
            if (p[j]) {
                now += w[j] * Dot(n, p[j]->correction);
                k += w[j] * w[j] * r->inverseWeightNorm * p[j]->inverseMass * r->particleFactor;
            }
        KineBodyState* B = r->state;
        bool body = B && B->worldInverseInertia;
        if (body) {
            now += Dot(r->negDirection, B->force) + Dot(r->angularTerm, B->torque);
            k += Dot(r->negDirection, r->bodyLinearGroup) + Dot(r->angularTerm, r->bodyAngularGroup);
        }
        // k uses the same factors as the push below, so an unlimited step lands on rhs. A record
        // with nothing to move would divide by zero and is skipped.
        if (!(k > 0.0f))
            continue;
        float f = r->force + (r->rhs - now) / k;
        // Tested before kind, so that no limit reaches the attachment.
        if (r->cloth && r->cloth->solverRecord == r) {
            // An attachment holds both ways.
        } else if (r->kind == 0) {
            f = std::fmax(f, 0.0f);  // a contact only pushes
        } else {
            const KineClothConstraint* normal = r->normalRecord;
            // A normal force of 10 allows 5 either way on each tangent; with no normal record
            // there is no friction.
            float limit = normal ? kClothFriction * normal->force : 0.0f;
            f = std::fmax(-limit, std::fmin(limit, f));
        }
        float delta = f - r->force;
        r->force = f;
        for (int j = 0; j < 3; ++j)
            if (p[j]) {
                float s = w[j] * r->inverseWeightNorm * p[j]->inverseMass * r->particleFactor * delta;
                for (int c = 0; c < 3; ++c)
                    p[j]->correction[c] += s * n[c];
            }
        if (body)
            for (int c = 0; c < 3; ++c) {
                B->force[c] += delta * r->bodyLinearGroup[c];
                B->torque[c] += delta * r->bodyAngularGroup[c];
            }
    }
}
