/*
 * Gathers the library's tunable globals and refusal counters, closest-point geometry, a list of
 * matrix copies, and the cloth link part of KineSolver. The geometry functions keep no state and
 * return through reference parameters. PrepareClothLinks is reached from KineSolver::PrepareCloth
 * and passes its results on in the links and in the particles' corrections.
 */
#include "physics/KineUtil.h"

#include "physics/Cloth.h"
#include "physics/KineAlloc.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"

#include <cmath>

float g_KineCollisionDistance = 0.04f;
float g_KineCollisionDistance2 = 0.02f;
float g_KineTolerance = 0.001f;
float g_KineTinyTolerance = 1.0e-6f;
KineVec4 g_KineSpareVector = KineVec(0, 10, 0, 1);
float g_KineAllowedPenetration = 0.003f;
float g_KinePenetrationCorrection = 0.3f;
float g_KineApproachCutOff = 1.0f / 30.0f;
bool g_KineFrictionAxisSwitch = false;

namespace {

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

void KineSegmentClosestParams(const KineVec4& p1, const KineVec4& d1, const KineVec4& p2,
                              const KineVec4& d2, float& s, float& t)
{
    const float eps = 0.0001f;
    KineVec4 r;
    RyVecSub(r.Data(), p1.Data(), p2.Data());
    float a = RyVecDot(d1.Data(), d1.Data());
    float e = RyVecDot(d2.Data(), d2.Data());
    float f = RyVecDot(d2.Data(), r.Data());
    // The threshold applies to squared length, so segments up to 0.01 long are points. These early
    // returns also keep a and e away from zero in the divisions below.
    if (a <= eps && e <= eps) {
        s = t = 0.0f;
        return;
    }
    if (a <= eps) {
        s = 0.0f;
        t = Clamp01(f / e);
        return;
    }
    float c = RyVecDot(d1.Data(), r.Data());
    if (e <= eps) {
        t = 0.0f;
        s = Clamp01(-c / a);
        return;
    }
    float b = RyVecDot(d1.Data(), d2.Data());
    float denom = a * e - b * b;
    // Solves for s on the unbounded first line, then clamps it. Parallel segments have a zero
    // denominator; s = 0 is taken and t follows from it.
    s = denom != 0.0f ? Clamp01((b * f - c * e) / denom) : 0.0f;
    t = (b * s + f) / e;
    // When t leaves its range it is pinned to the end it passed, and s has to be solved again for
    // that end point; the earlier s belonged to the unclamped t.
    if (t < 0.0f) {
        t = 0.0f;
        s = Clamp01(-c / a);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp01((b - c) / a);
    }
}

KineMatrixNode* KineMatrixListPush(KineMatrixNode** list, const KineMatrix& matrix, void* user)
{
    KineMatrixNode* node = KineNewRecord<KineMatrixNode>();
    node->user = user;
    node->matrix = matrix;
    node->prev = nullptr;
    // A null list is allowed: the node is then created on its own and the caller holds the only
    // pointer to it.
    node->next = list ? *list : nullptr;
    if (node->next)
        node->next->prev = node;
    if (list)
        *list = node;
    return node;
}

void KineMatrixListFree(KineMatrixNode** list)
{
    while (list && *list) {
        KineMatrixNode* n = *list;
        *list = n->next;
        KineDeleteRecord(n);
    }
}

void KineSolver::PrepareClothLinks(Cloth* cloth, float invDt)
{
    if (!cloth)
        return;
    for (ClothLink* link = cloth->links; link; link = link->next) {
        ClothParticle* a = link->particleA;
        ClothParticle* b = link->particleB;
        KineVec4 diff;
        RyVecSub(diff.Data(), b->position.Data(), a->position.Data());
        float d = RyVecLength(diff.Data());
        KineVec4 n = KineVec(0, 0, 0, 1);
        // A length of zero or NaN takes the else branch: the direction stays zero, so the link's
        // force moves neither particle.
        if (d > 0.0f)
            RyVecScale(n.Data(), diff.Data(), 1.0f / d);
        else
            d = 0.0f;
        link->direction = n;
        float rest = link->restLength;
        // A bend link aims at 0.4 of its stored rest length, so 1.0 becomes 0.4.
        if (link->kind == CLOTH_LINK_BEND)
            rest *= 0.4f;
        float error = (d - rest) * cloth->stiffness;
        if (error < -1.0e9f)
            error = -1.0e9f;
        if (error > 1.0e9f)
            error = 1.0e9f;
        KineVec4 rel;
        RyVecSub(rel.Data(), a->velocity.Data(), b->velocity.Data());
        // Stretch and separating speed both raise the value. A positive force pulls the two
        // particles together.
        link->rhs = (error * invDt - RyVecDot(n.Data(), rel.Data())) * invDt;
        float f = link->force;
        // Warm start from the force left in the link, weighted by each particle's inverse mass and
        // with opposite signs.
        RyVecMulAdd(a->correction.Data(), a->correction.Data(), n.Data(), f * a->inverseMass);
        RyVecMulAdd(b->correction.Data(), b->correction.Data(), n.Data(), -(f * b->inverseMass));
    }
}

void KineClosestPointOnTriangle(const KineVec4& p, const KineVec4& a, const KineVec4& b,
                                const KineVec4& c, KineVec4& out)
{
    KineVec4 ab, ac, ap, bp, cp;
    RyVecSub(ab.Data(), b.Data(), a.Data());
    RyVecSub(ac.Data(), c.Data(), a.Data());
    RyVecSub(ap.Data(), p.Data(), a.Data());
    float d1 = RyVecDot(ab.Data(), ap.Data());
    float d2 = RyVecDot(ac.Data(), ap.Data());
    out.w = 1.0f;
    // The dot products d1 to d6 place p against the edges ab and ac as seen from a, b and c.
    // Corners are tested before edges, and edges before the face; the later tests rely on the
    // earlier ones having failed.
    if (d1 <= 0.0f && d2 <= 0.0f) {
        RyVecScale(out.Data(), a.Data(), 1.0f);
        return;
    }
    RyVecSub(bp.Data(), p.Data(), b.Data());
    float d3 = RyVecDot(ab.Data(), bp.Data());
    float d4 = RyVecDot(ac.Data(), bp.Data());
    if (d3 >= 0.0f && d4 <= d3) {
        RyVecScale(out.Data(), b.Data(), 1.0f);
        return;
    }
    RyVecSub(cp.Data(), p.Data(), c.Data());
    float d5 = RyVecDot(ab.Data(), cp.Data());
    float d6 = RyVecDot(ac.Data(), cp.Data());
    if (d6 >= 0.0f && d5 <= d6) {
        RyVecScale(out.Data(), c.Data(), 1.0f);
        return;
    }
    // vc, vb and va are unscaled barycentric weights, and one that is not positive puts p beyond
    // the edge opposite its corner. For a = (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0) and p = (1,
    // -1, 0), vc is -8 and the edge parameter 2 / (2 + 2) = 0.5, giving (1, 0, 0).
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        RyVecMulAdd(out.Data(), a.Data(), ab.Data(), d1 / (d1 - d3));
        return;
    }
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        RyVecMulAdd(out.Data(), a.Data(), ac.Data(), d2 / (d2 - d6));
        return;
    }
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        KineVec4 bc;
        RyVecSub(bc.Data(), c.Data(), b.Data());
        RyVecMulAdd(out.Data(), b.Data(), bc.Data(), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }
    // With the same triangle and p = (0.5, 0.5, 3), va = 8 and vb = vc = 4, so v = w = 0.25 and
    // the result is (0.5, 0.5, 0).
    float denom = 1.0f / (va + vb + vc);
    float v = vb * denom;
    float w = vc * denom;
    KineVec4 tmp;
    RyVecMulAdd(tmp.Data(), a.Data(), ab.Data(), v);
    RyVecMulAdd(out.Data(), tmp.Data(), ac.Data(), w);
}

namespace {
KineStats g_stats;
}

KineStats& KineGetStats() { return g_stats; }

// Assigns into the same object, so references obtained from KineGetStats stay valid and read zero
// afterwards.
void KineResetStats() { g_stats = KineStats(); }
