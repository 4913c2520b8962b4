/*
 * Answers distance, ray, sphere-sweep and shape-sweep queries on convex shapes, and works out
 * their volume, mass properties and submerged part. Shapes without a direct formula go through
 * Support: GjkPointDistance builds a simplex from support points, and ConservativeAdvance calls it
 * repeatedly to move a point along its path until it meets the surface. For the generic cast a
 * shape is a core, which Support describes, grown by GetMargin, so the two must agree. Casts work
 * in the shape's own frame, and KineReportHit takes their hits through the collector's matrix. The
 * buoyancy methods add to running totals, so one caller can sum several shapes.
 */
#include "physics/ConvexGeom.h"

#include "physics/Agent.h"
#include "physics/KineCast.h"
#include "physics/KineEngine.h"
#include "physics/KineVecOps.h"
#include "physics/KineScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Global switch read by CapsuleGeom::GetSupportFeature. While it is set, a capsule gives one
// contact point, the witness, instead of both ends of its axis.
bool singlePointFeatures = false;

namespace {

using kine::Sub;
using kine::Dot;
using kine::ToLocalDir;
using kine::ToWorldPoint;
using kine::ToWorldDir;
using kine::Normalised;

// Direction turned into a matrix's local axes (dot products with its rows).
// Closest point to the origin of the simplex in s; keeps only the points whose
// weight is non-zero. Returns the closest point.
KineVec4 ReduceSegment(KineGjkState& s, int a, int b)
{
    const KineVec4& A = s.w[a];
    KineVec4 ab = Sub(s.w[b], A);
    float den = Dot(ab, ab);
    // t places the origin's projection on the segment, 0 at a and 1 at b. With A = (-1,1,0) and B
    // = (3,1,0), ab is (4,0,0), t = 4/16 = 0.25 and the closest point is (0,1,0). Two equal points
    // give den 0, hence t = 0, and only a is kept.
    float t = den > 0.0f ? -Dot(A, ab) / den : 0.0f;
    if (t <= 0.0f) {
        s.order[0] = (int8_t)a;
        s.count = 1;
        return A;
    }
    if (t >= 1.0f) {
        s.order[0] = (int8_t)b;
        s.count = 1;
        return s.w[b];
    }
    s.order[0] = (int8_t)a;
    s.order[1] = (int8_t)b;
    s.count = 2;
    KineVec4 v = A;
    RyVecMulAdd(v.Data(), A.Data(), ab.Data(), t);
    v.w = 1.0f;
    return v;
}

// Finds which region of the triangle is nearest the origin: corners first, then edges, then the
// interior. The edge cases go on to ReduceSegment, so order and count end up naming just the
// points that carry the result.
KineVec4 ReduceTriangle(KineGjkState& s, int ia, int ib, int ic)
{
    const KineVec4 &a = s.w[ia], &b = s.w[ib], &c = s.w[ic];
    KineVec4 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(KineVec(0, 0, 0), a);
    float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        s.order[0] = (int8_t)ia;
        s.count = 1;
        return a;
    }
    KineVec4 bp = Sub(KineVec(0, 0, 0), b);
    float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        s.order[0] = (int8_t)ib;
        s.count = 1;
        return b;
    }
    // vc, vb and va are the unscaled barycentric weights of c, b and a. A weight of zero or less
    // puts the origin beyond the edge opposite that corner, and the sign tests on the d values
    // confirm that it projects between the edge's ends.
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return ReduceSegment(s, ia, ib);
    KineVec4 cp = Sub(KineVec(0, 0, 0), c);
    float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        s.order[0] = (int8_t)ic;
        s.count = 1;
        return c;
    }
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return ReduceSegment(s, ia, ic);
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return ReduceSegment(s, ib, ic);
    float sum = va + vb + vc;
    // A triangle without area has no positive weight sum. The negated test also catches NaN, so
    // the division below runs only on a usable sum.
    if (!(sum > 0.0f))
        return ReduceSegment(s, ia, ib);
    float v = vb / sum, w = vc / sum;
    s.order[0] = (int8_t)ia;
    s.order[1] = (int8_t)ib;
    s.order[2] = (int8_t)ic;
    s.count = 3;
    return KineVec(a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w, a.z + ab.z * v + ac.z * w);
}

// Whether the origin lies on the far side of face abc from d.
bool OriginOutsideFace(const KineVec4& a, const KineVec4& b, const KineVec4& c, const KineVec4& d)
{
    KineVec4 n;
    KineVec4 ab = Sub(b, a), ac = Sub(c, a);
    RyVecCross(n.Data(), ab.Data(), ac.Data());
    // sO and sD are the heights of the origin and of d over the face plane, both scaled by the
    // length of n. Opposite signs mean opposite sides; a zero product, with either point in the
    // plane, does not count as outside.
    float sO = -Dot(a, n);
    float sD = Dot(Sub(d, a), n);
    return sO * sD < 0.0f;
}

// Tries the faces that have the origin on their outer side and keeps the nearest result. If there
// is no such face, the origin is enclosed: all four points stay and the zero vector is returned.
KineVec4 ReduceTetrahedron(KineGjkState& s, int ia, int ib, int ic, int id)
{
    // Each row holds a face's three corners and then the corner opposite, which OriginOutsideFace
    // uses to tell the inner side.
    const int faces[4][4] = {{ia, ib, ic, id}, {ia, ic, id, ib}, {ia, id, ib, ic}, {ib, id, ic, ia}};
    // A flat tetrahedron encloses nothing: every face is a candidate.
    KineVec4 ab = Sub(s.w[ib], s.w[ia]), ac = Sub(s.w[ic], s.w[ia]), ad = Sub(s.w[id], s.w[ia]), x;
    RyVecCross(x.Data(), ac.Data(), ad.Data());
    const float volume = std::fabs(Dot(ab, x));
    const float scale = std::max({Dot(ab, ab), Dot(ac, ac), Dot(ad, ad)});
    // Volume is compared with a length cubed, so the test does not depend on the size of the
    // shape. With a longest edge of 2, scale is 4 and the limit is 1e-6 * 4 * 2 = 8e-6. The
    // negated form makes NaN count as flat too.
    const bool flat = !(volume > 1.0e-6f * scale * std::sqrt(scale));
    float best = FLT_MAX;
    KineVec4 bestV;
    KineGjkState bestS = s;
    bool outside = false;
    for (const auto& f : faces) {
        if (!flat && !OriginOutsideFace(s.w[f[0]], s.w[f[1]], s.w[f[2]], s.w[f[3]]))
            continue;
        outside = true;
        // ReduceTriangle overwrites order and count, so each face works on its own copy and only
        // the best copy is written back.
        KineGjkState t = s;
        KineVec4 v = ReduceTriangle(t, f[0], f[1], f[2]);
        float d2 = Dot(v, v);
        if (d2 < best) {
            best = d2;
            bestV = v;
            bestS = t;
        }
    }
    if (!outside) {
        s.order[0] = (int8_t)ia;
        s.order[1] = (int8_t)ib;
        s.order[2] = (int8_t)ic;
        s.order[3] = (int8_t)id;
        s.count = 4;
        return KineVec(0, 0, 0);
    }
    s = bestS;
    return bestV;
}

// Adds w (slot free) and reduces to the smallest sub-simplex nearest the origin.
void AddAndReduce(KineGjkState& s, int slot)
{
    int n = s.count;
    int idx[4];
    // The indices are copied first because the reducers write s.order while they still need the
    // old entries.
    for (int i = 0; i < n; ++i)
        idx[i] = s.order[i];
    idx[n] = slot;
    KineVec4 v;
    switch (n) {
    case 0:
        s.order[0] = (int8_t)slot;
        s.count = 1;
        v = s.w[slot];
        break;
    case 1: v = ReduceSegment(s, idx[0], idx[1]); break;
    case 2: v = ReduceTriangle(s, idx[0], idx[1], idx[2]); break;
    default: v = ReduceTetrahedron(s, idx[0], idx[1], idx[2], idx[3]); break;
    }
    v.w = 1.0f;
    s.v = v;
}

}  // namespace

// Takes p and n in the shape's frame and t as a fraction of the displacement. Callers that return
// c.fraction < before count a hit only if OnHit lowered the fraction.
void KineReportHit(CastCollector& c, float t, Geom* g, const KineVec4& p, const KineVec4& n)
{
    c.OnHit(t, g, ToWorldPoint(p, c.matrix), ToWorldDir(n, c.matrix));
}

// A mass of zero or more is used as given; a negative one asks for volume times material density.
// Massless geometry then yields 0, and a material index out of range falls back to entry 0.
float KineResolveMass(Geom* g, float mass)
{
    if (mass >= 0.0f)
        return mass;
    if (g->flags & GEOMF_MASSLESS)
        return 0.0f;
    int m = g->material;
    if (m < 0 || m >= KINE_MATERIAL_COUNT)
        m = 0;
    return g->GetVolume() * g_KineMaterials[m][0].density;
}

// Returns the squared distance from p to the shape that Support describes, posed by m. On
// convergence st.v runs from the closest point to p, which is what ClosestPoint and
// ConservativeAdvance read. The bound is squared as well: once the shape is known to lie farther
// away, the loop stops with a value above the bound that need not be the exact distance.
float GjkPointDistance(const KineVec4& p, const KineMatrix& m, Geom* g, KineGjkState& st,
                       float bound)
{
    float d2old = FLT_MAX;
    for (;;) {
        // The support point of p - G against v is p minus G's support along v.
        KineVec4 local = ToLocalDir(st.v, m), sl;
        g->Support(local, sl, st.hint);
        KineVec4 s = ToWorldPoint(sl, m);
        KineVec4 w = Sub(p, s);
        float vw = Dot(st.v, w);
        // vw divided by the length of v is a lower limit on the true distance. d2old is the
        // squared length of v, so the test compares that limit squared with bound without a
        // division or a root.
        if (vw > 0.0f && vw * vw > d2old * bound)
            return d2old;
        // No support point lies nearer than the simplex: v is the answer. A
        // point of the face already found would otherwise make a flat
        // tetrahedron, which reads as enclosing the query point.
        if (st.count > 0) {
            float vv = Dot(st.v, st.v);
            if (vv - vw <= vv * 1.0e-6f)
                return vv;
        }
        for (int i = 0; i < st.count; ++i) {
            KineVec4 e = Sub(st.w[st.order[i]], w);
            // A support point within 0.01 of one already held (0.0001 squared) adds nothing new,
            // and keeping both would make a degenerate simplex.
            if (Dot(e, e) < 0.0001f)
                return d2old;
        }
        // A free slot: the one not in the current order.
        int slot = 0;
        // At most three slots are in use here, because a four-point simplex returns the zero
        // vector and the distance test at the end of the loop leaves at once. One of the four is
        // therefore free.
        for (; slot < 4; ++slot) {
            bool used = false;
            for (int i = 0; i < st.count; ++i)
                used |= st.order[i] == slot;
            if (!used)
                break;
        }
        st.w[slot] = w;
        st.q[slot] = p;
        st.s[slot] = s;
        AddAndReduce(st, slot);
        float d2 = Dot(st.v, st.v);
        // Stops when a pass gains less than a millionth of the squared distance, or when the point
        // is practically on or inside the shape. Without the first test, rounding could keep the
        // loop going.
        if (d2old - d2 <= d2old * 1.0e-6f || d2 <= KINE_EPSILON)
            return d2;
        d2old = d2;
    }
}

// Moves a point from o along d until it is m + s away from the core, where s is the radius of a
// swept sphere, or 0 for a ray. On success t is the fraction travelled and n points from the shape
// to the mover, not normalised. A start inside the margin but outside the core succeeds with t =
// 0; a start inside the core returns false.
bool ConservativeAdvance(const KineMatrix& M, Geom* g, const KineVec4& o, const KineVec4& d,
                         KineVec4& n, float& t, float s)
{
    float m = g->GetMargin();
    float L = std::sqrt(Dot(d, d));
    t = 0.0f;
    KineVec4 x = o;
    x.w = 1.0f;
    // Beyond this distance the whole displacement cannot bring the point into contact, so
    // GjkPointDistance may stop early. The step computed from such a distance exceeds 1.
    float bound = (L + m + s) * (L + m + s);
    // The advancement converges; the cap only guards against a stalled loop.
    for (int iter = 0; iter < 256; ++iter) {
        if (t >= 1.0f)
            return false;
        KineGjkState st;
        float d2 = GjkPointDistance(x, M, g, st, bound);
        // A point on or in the core leaves no usable direction in st.v, and at 10000 units or more
        // the cast gives up.
        if (d2 <= 1.0e-5f || d2 >= 1.0e8f)
            return false;
        n = st.v;
        n.w = 1.0f;
        float vd = Dot(st.v, d);
        // v points from the shape to the mover, so a dot product of zero or more means it is
        // moving away or sideways and will not meet a convex shape. A zero displacement ends here
        // too, before the division by vd.
        if (vd >= 0.0f)
            return false;
        float dist = std::sqrt(d2);
        // The remaining gap divided by the closing speed along v. With dist 5, m + s = 1, v =
        // (0,5,0) and d = (0,-10,0), vd is -50 and dt = (1 - 5) * 5 / -50 = 0.4, which moves the
        // point 4 units and closes the gap. The step cannot pass through a convex shape, because
        // the closing speed is measured against its nearest supporting plane.
        float dt = ((m + s) - dist) * dist / vd;
        t += dt;
        if (t < 0.0f)
            t = 0.0f;
        x = KineVec(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
        // Contact is reached once a step covers at most 0.001 units. A negative step, from a start
        // within the margin, also passes, after t has been clamped to 0.
        if (dt * L <= 0.001f)
            return true;
    }
    return false;
}

// Adds the signed tetrahedron between a surface triangle and an apex on the water plane. Summed
// over a closed, outward-wound surface, these give the volume below the water. With the apex at
// height h, the flat cut at the water line would add no volume, so no cap triangles are needed.
// The centroid is added weighted by volume, so the caller must divide sum by volume.
void AddSubmergedTetrahedron(float h, const KineVec4& a, const KineVec4& b, const KineVec4& c,
                             KineVec4& sum, float& volume, float& area)
{
    KineVec4 apex = KineVec(0, h, 0);
    KineVec4 n, ab = Sub(b, a), ac = Sub(c, a);
    RyVecCross(n.Data(), ab.Data(), ac.Data());
    float V = Dot(n, Sub(a, apex)) / 6.0f;
    for (int i = 0; i < 3; ++i)
        sum[i] += V * (a[i] + b[i] + c[i] + apex[i]) / 4.0f;
    volume += V;
    area += std::sqrt(Dot(n, n)) / 2.0f;
}

// Clips a triangle to the part below height h and passes on one or two triangles in the same
// winding, which keeps the sign of the volumes. Corners exactly at h count as above.
void AddSubmergedTriangle(float h, const KineVec4& a, const KineVec4& b, const KineVec4& c,
                          KineVec4& sum, float& volume, float& area)
{
    const KineVec4* v[3] = {&a, &b, &c};
    bool in[3] = {a.y < h, b.y < h, c.y < h};
    int count = in[0] + in[1] + in[2];
    // One end is strictly below h and the other is not, so the divisor is never zero. From y = -1
    // to y = 3 with h = 0, f is 1/4.
    auto cut = [h](const KineVec4& p, const KineVec4& q) {
        float f = (h - p.y) / (q.y - p.y);
        return KineVec(p.x + (q.x - p.x) * f, h, p.z + (q.z - p.z) * f);
    };
    if (count == 3) {
        AddSubmergedTetrahedron(h, a, b, c, sum, volume, area);
    } else if (count == 1) {
        int i = in[0] ? 0 : in[1] ? 1 : 2;
        const KineVec4& p0 = *v[i];
        const KineVec4& p1 = *v[(i + 1) % 3];
        const KineVec4& p2 = *v[(i + 2) % 3];
        AddSubmergedTetrahedron(h, p0, cut(p0, p1), cut(p0, p2), sum, volume, area);
    } else if (count == 2) {
        int k = !in[0] ? 0 : !in[1] ? 1 : 2;  // the corner above
        const KineVec4& p0 = *v[(k + 1) % 3];
        const KineVec4& p1 = *v[(k + 2) % 3];
        const KineVec4& p2 = *v[k];
        KineVec4 p = cut(p0, p2), q = cut(p1, p2);
        // With one corner above, a quad p0, p1, q, p remains below, split along p0 to q.
        AddSubmergedTetrahedron(h, p0, p1, q, sum, volume, area);
        AddSubmergedTetrahedron(h, p0, q, p, sum, volume, area);
    }
}

// Re-expresses the inertia about c by the parallel-axis rule. This holds only if the inertia was
// taken about the current centre of mass. A mass of 2 moved by 3 along x adds 18 to the y and z
// diagonal terms and nothing to x.
void MassPropertiesMoveCentre(MassProperties& r, const KineVec4& c)
{
    float dx = c.x - r.centreOfMass.x, dy = c.y - r.centreOfMass.y, dz = c.z - r.centreOfMass.z;
    float m = r.mass;
    KineMatrix& I = r.inertia;
    I.row[0].x += m * (dy * dy + dz * dz);
    I.row[1].y += m * (dz * dz + dx * dx);
    I.row[2].z += m * (dx * dx + dy * dy);
    I.row[0].y += m * dx * dy;
    I.row[1].x += m * dx * dy;
    I.row[0].z += m * dx * dz;
    I.row[2].x += m * dx * dz;
    I.row[1].z += m * dy * dz;
    I.row[2].y += m * dy * dz;
    r.centreOfMass = KineVec(c.x, c.y, c.z, r.centreOfMass.w);
}

// Merges b into a, and also changes b, whose inertia and centre are moved to the common centre. A
// b of negligible mass is skipped, which also avoids dividing by a zero total when both are empty.
void MassPropertiesAdd(MassProperties& a, MassProperties& b)
{
    if (b.mass <= 1.0e-5f)
        return;
    float total = a.mass + b.mass;
    KineVec4 c;
    for (int i = 0; i < 3; ++i)
        c[i] = (a.mass * a.centreOfMass[i] + b.mass * b.centreOfMass[i]) / total;
    c.w = 1.0f;
    // Both moves must come before a.mass is replaced, since each one uses the body's own mass and
    // old centre.
    MassPropertiesMoveCentre(a, c);
    MassPropertiesMoveCentre(b, c);
    a.mass = total;
    a.centreOfMass = c;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            a.inertia.row[r][k] += b.inertia.row[r][k];
}

// Each axis gets m/5 times the sum of the other two radii squared. Mass 5 with radii 1, 2, 3 gives
// 0.2 * 5 * (4 + 9) = 13 about x. The centre of mass is left as the caller set it.
void MassPropertiesSetSolidEllipsoid(MassProperties& r, float m, const KineVec4& e)
{
    r.mass = m;
    r.inertia = KineMatrix{};
    r.inertia.row[0].x = 0.2f * m * (e.y * e.y + e.z * e.z);
    r.inertia.row[1].y = 0.2f * m * (e.z * e.z + e.x * e.x);
    r.inertia.row[2].z = 0.2f * m * (e.x * e.x + e.y * e.y);
}

// --- ConvexGeom ------------------------------------------------------------

ConvexGeom::ConvexGeom(uint8_t k) : Geom(k) { SetFlags(GEOMF_CONVEX | GEOMF_QUERYABLE); }

float ConvexGeom::GetMargin() { return KINE_CONVEX_MARGIN; }

bool ConvexGeom::AcceptContact(const KineMatrix&, KineVec4&, float, uint8_t) { return true; }

bool ConvexGeom::AlwaysFalse() { return false; }

// The distance is measured to the shape given by Support, with no margin added. A point inside
// leaves st.v at about zero, so q is then the point itself.
float ConvexGeom::ClosestPoint(const KineMatrix& m, const KineVec4& p, KineVec4& q, float bound)
{
    KineGjkState st;
    float d2 = GjkPointDistance(p, m, this, st, bound);
    q = Sub(p, st.v);
    q.w = 1.0f;
    return d2;
}

bool ConvexGeom::CastRay(const KineRay& ray, CastCollector& c)
{
    float before = c.fraction;
    KineVec4 n;
    float t;
    // The ray is already in the shape's frame, hence the identity pose. Only a hit nearer than the
    // collector's current fraction counts, and CAST_NO_NEGATIVE also drops hits below 0.001,
    // including starts inside the margin, which come back as t = 0.
    if (ConservativeAdvance(KineIdentity(), this, ray.origin, ray.displacement, n, t, 0.0f) &&
        t < c.fraction && (!(ray.flags & CAST_NO_NEGATIVE) || t >= 0.001f)) {
        KineVec4 p;
        RyVecMulAdd(p.Data(), ray.origin.Data(), ray.displacement.Data(), t);
        KineReportHit(c, t, this, p, Normalised(n));
    }
    if (ray.flags & CAST_EXIT) {
        KineRay back = ray;
        RyVecAdd(back.origin.Data(), ray.origin.Data(), ray.displacement.Data());
        RyVecScale(back.displacement.Data(), ray.displacement.Data(), -1.0f);
        // Clearing the flag limits the recursion to one level.
        back.flags &= ~CAST_EXIT;
        CastRay(back, c);
    }
    return c.fraction < before;
}

bool ConvexGeom::CastSphere(const SphereRay& ray, CastCollector& c)
{
    float before = c.fraction;
    KineVec4 n;
    float t;
    if (ConservativeAdvance(KineIdentity(), this, ray.origin, ray.displacement, n, t,
                            ray.radius) &&
        t < c.fraction && !((ray.flags & CAST_NO_NEGATIVE) && t < 0.001f)) {
        KineVec4 nn = Normalised(n), centre, p;
        RyVecMulAdd(centre.Data(), ray.origin.Data(), ray.displacement.Data(), t);
        // t puts the sphere's centre at contact; going back by its radius against the normal gives
        // the touching point on the shape.
        RyVecMulAdd(p.Data(), centre.Data(), nn.Data(), -ray.radius);
        KineReportHit(c, t, this, p, nn);
    }
    return c.fraction < before;
}

// --- Geom::CastShape default --------------------------------------------------

bool Geom::CastShape(const ShapeRay& ray, CastCollector& c)
{
    if (!ray.shape)
        return false;
    // The pair agent lives for this one cast, so it is deleted on the way out whether or not the
    // cast hit. A null agent means the cast reports nothing.
    Agent* agent = KineCreateAgent(ray.shape, this);
    if (!agent)
        return false;
    float before = c.fraction;
    KineContact contact{};
    KineVec4 toi = KineVec(1.0e9f, 0, 0, 0);
    KineVec4 still = KineVec(0, 0, 0, 1);
    // ray.start places the moving shape in this geometry's frame, so this geometry stands still at
    // the identity and the contact needs no further change of frame before KineReportHit.
    if (agent->LinearCast(ray.start, KineIdentity(), ray.displacement, still, contact, toi) &&
        toi.x < c.fraction)
        KineReportHit(c, toi.x, this, contact.pointA, contact.normal);
    delete agent;
    return c.fraction < before;
}

// --- SphereGeom -------------------------------------------------------------

SphereGeom::SphereGeom(float r) : ConvexGeom(GEOM_SPHERE), radius(r) {}

Geom* SphereGeom::Clone()
{
    SphereGeom* g = new SphereGeom(radius);
    g->CopyBase(*this);
    return g;
}

void SphereGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    min = KineVec(-radius, -radius, -radius);
    max = KineVec(radius, radius, radius);
}

float SphereGeom::GetVolume() { return radius * radius * 12.566316f * radius / 3.0f; }

void SphereGeom::GetMassProperties(float mass, MassProperties& out)
{
    mass = KineResolveMass(this, mass);
    out.mass = mass;
    out.inertia = KineMatrix{};
    float i = 0.4f * mass * radius * radius;
    out.inertia.row[0].x = out.inertia.row[1].y = out.inertia.row[2].z = i;
}

// The core is just the centre point and the whole radius is margin, which is why Support ignores
// its direction.
float SphereGeom::GetMargin() { return radius; }

void SphereGeom::Support(const KineVec4&, KineVec4& p, int16_t&) { p = KineVec(0, 0, 0); }

void SphereGeom::GetSupportFeature(const KineMatrix& m, const KineVec4&, int16_t,
                                   SupportFeature& f)
{
    f.points[0] = m.row[3];
    f.points[0].w = 1.0f;
    f.radius = radius;
    f.material = (uint8_t)material;
    f.geometry = this;
    f.featureId = 0;
    f.count = 1;
}

bool SphereGeom::CastRay(const KineRay& ray, CastCollector& c)
{
    const KineVec4 &o = ray.origin, &d = ray.displacement;
    // Solves |o + t d| = radius with half the usual linear term. With radius 1, o = (0,0,-3) and d
    // = (0,0,4): a = 16, b = -12, cc = 8, the discriminant is 16 and the roots are 0.5 and 1.
    float a = Dot(d, d), b = Dot(d, o), cc = Dot(o, o) - radius * radius;
    float disc = b * b - cc * a;
    if (disc < 0.0f || a <= 0.0f)
        return false;
    float root = std::sqrt(disc);
    float t1 = (-b - root) / a, t2 = (root - b) / a;
    bool hit = false;
    auto report = [&](float t) {
        KineVec4 p;
        RyVecMulAdd(p.Data(), o.Data(), d.Data(), t);
        p.w = 1.0f;
        KineReportHit(c, t, this, p, Normalised(p));
    };
    // A ray starting inside has a negative t1 and so no entry hit. The return value speaks for the
    // entry only; an exit is reported without changing it.
    if (t1 >= 0.0f && t1 < c.fraction) {
        report(t1);
        hit = true;
    }
    // An exit behind the start (the whole sphere passed) is no hit.
    if ((ray.flags & CAST_EXIT) && t2 >= 0.0f && t2 < c.fraction)
        report(t2);
    return hit;
}

bool SphereGeom::CastSphere(const SphereRay& ray, CastCollector& c)
{
    const KineVec4 &o = ray.origin, &d = ray.displacement;
    // Two spheres touch when their centres are R apart, so the sweep becomes a ray against one
    // sphere of the summed radius.
    float R = radius + ray.radius;
    float a = Dot(d, d), b = Dot(d, o), cc = Dot(o, o) - R * R;
    float disc = b * b - cc * a;
    if (disc < 0.0f || a <= 0.0f)
        return false;
    float t = (-b - std::sqrt(disc)) / a;
    if (((ray.flags & CAST_NO_NEGATIVE) && t < 0.0f) || t > c.fraction)
        return false;
    KineVec4 centre, n, p;
    RyVecMulAdd(centre.Data(), o.Data(), d.Data(), t);
    // The normal and point are worked out only on request; without either flag the values passed
    // on carry no meaning.
    if (ray.flags & (CAST_NORMAL | CAST_POINT)) {
        n = Normalised(centre);
        RyVecMulAdd(p.Data(), centre.Data(), n.Data(), -ray.radius);
    }
    KineReportHit(c, t, this, p, n);
    return true;
}

void SphereGeom::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                              float& area)
{
    const KineVec4& c = m.row[3];
    // d is the depth of the centre below the surface: above r the sphere is fully submerged, at -r
    // or less it is dry, and in between a cap is used.
    float r = radius, d = h - c.y;
    if (d > r) {
        float V = r * r * r * 12.566316f / 3.0f;
        for (int i = 0; i < 3; ++i)
            sum[i] += V * c[i];
        volume += V;
        area += 12.566316f * r * r;
    } else if (d > -r) {
        float V = (3.0f * d * r * r - d * d * d + 2.0f * r * r * r) * 1.0461458f;
        // The bracket equals -(r*r - d*d) squared, so the cap's centroid never lies above the
        // sphere's centre. For r = 1 and d = 0 it is about 0.375 below. V is above zero in this
        // branch, since d > -r.
        float cy = c.y + 0.7853947f / V * (2.0f * r * r * d * d - d * d * d * d - r * r * r * r);
        sum.x += V * c.x;
        sum.y += V * cy;
        sum.z += V * c.z;
        volume += V;
        area += 6.283158f * r * (r + d);
    }
}

// --- BoxGeom ----------------------------------------------------------------

BoxGeom::BoxGeom(const KineVec4& h) : ConvexGeom(GEOM_BOX) { SetHalfExtents(h); }

void BoxGeom::SetHalfExtents(const KineVec4& h)
{
    half = KineVec(h.x, h.y, h.z, 1.0f);
    // GetMargin reads half, so half must be set first. Core plus margin then gives back the full
    // extents, which keeps generic casts in step with the box's real size.
    float m = GetMargin();
    core = KineVec(h.x - m, h.y - m, h.z - m, 0.0f);
}

Geom* BoxGeom::Clone()
{
    BoxGeom* g = new BoxGeom(half);
    g->CopyBase(*this);
    g->core = core;
    return g;
}

void BoxGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    min = KineVec(-half.x, -half.y, -half.z);
    max = KineVec(half.x, half.y, half.z);
}

void BoxGeom::GetWorldBounds(const KineMatrix& m, KineVec4& min, KineVec4& max)
{
    for (int i = 0; i < 3; ++i) {
        // The world extent on an axis is the sum of the box axes' absolute shares. Half extents of
        // 1 turned 45 degrees in a plane reach 0.707 + 0.707 = 1.414.
        float e = half.x * std::fabs(m.row[0][i]) + half.y * std::fabs(m.row[1][i]) +
                  half.z * std::fabs(m.row[2][i]);
        min[i] = m.row[3][i] - e;
        max[i] = m.row[3][i] + e;
    }
    min.w = max.w = 1.0f;
}

float BoxGeom::ClosestPoint(const KineMatrix& m, const KineVec4& p, KineVec4& q, float)
{
    KineVec4 off = Sub(p, m.row[3]);
    q = m.row[3];
    for (int i = 0; i < 3; ++i) {
        float u = Dot(off, m.row[i]);
        // Clamping each local coordinate gives the closest point directly, on the full extents and
        // not the core. A point inside is unchanged and gives distance 0. The rows of m must be
        // unit length and perpendicular.
        u = std::fmax(-half[i], std::fmin(half[i], u));
        for (int k = 0; k < 3; ++k)
            q[k] += u * m.row[i][k];
    }
    q.w = 1.0f;
    KineVec4 e = Sub(p, q);
    return Dot(e, e);
}

float BoxGeom::GetVolume() { return 8.0f * half.x * half.y * half.z; }

void BoxGeom::GetMassProperties(float mass, MassProperties& out)
{
    mass = KineResolveMass(this, mass);
    out.mass = mass;
    out.inertia = KineIdentity();
    float hx = half.x, hy = half.y, hz = half.z;
    out.inertia.row[0].x = mass * (hy * hy + hz * hz) / 3.0f;
    out.inertia.row[1].y = mass * (hz * hz + hx * hx) / 3.0f;
    out.inertia.row[2].z = mass * (hx * hx + hy * hy) / 3.0f;
}

float BoxGeom::GetMargin()
{
    // Caps the margin just below the smallest half extent, so that a thin box keeps a core at
    // least 0.0001 thick instead of one turned inside out.
    float smallest = std::fmin(half.x, std::fmin(half.y, half.z)) - 0.0001f;
    return std::fmin(KINE_CONVEX_MARGIN, smallest);
}

void BoxGeom::Support(const KineVec4& d, KineVec4& p, int16_t&)
{
    p = KineVec(d.x < 0.0f ? -core.x : core.x, d.y < 0.0f ? -core.y : core.y,
                d.z < 0.0f ? -core.z : core.z);
}

// Returns the face most aligned with dir, as four world corners in ring order. It uses the full
// half extents with radius 0, unlike Support, which leaves the margin out. On equal components x
// wins over y, and both win over z.
void BoxGeom::GetSupportFeature(const KineMatrix& m, const KineVec4& dir, int16_t,
                                SupportFeature& f)
{
    KineVec4 d = ToLocalDir(dir, m);
    int i = std::fabs(d.x) < std::fabs(d.y) ? 1 : 0;
    if (std::fabs(d.z) > std::fabs(d[i]))
        i = 2;
    int j = (i + 1) % 3, k = (i + 2) % 3;
    float fc = d[i] > 0.0f ? half[i] : -half[i];
    // Both faces of an axis use the same corner order, so the winding seen from outside differs
    // between them; flipped records which one it is.
    f.flipped = d[i] > 0.0f ? 0 : 1;
    const float sj[4] = {1, 1, -1, -1}, sk[4] = {1, -1, -1, 1};
    for (int n = 0; n < 4; ++n) {
        KineVec4 p;
        p[i] = fc;
        p[j] = sj[n] * half[j];
        p[k] = sk[n] * half[k];
        f.points[n] = ToWorldPoint(p, m);
    }
    KineVec4 n;
    n[i] = d[i] > 0.0f ? 1.0f : -1.0f;
    f.normal = ToWorldDir(n, m);
    f.radius = 0.0f;
    f.count = 4;
    f.featureId = 0;
    f.material = (uint8_t)material;
    f.geometry = this;
}

bool BoxGeom::CastRay(const KineRay& ray, CastCollector& c)
{
    const KineVec4 &o = ray.origin, &d = ray.displacement;
    if (Dot(d, d) < KINE_EPSILON)
        return false;
    // Slab test: the ray is inside the box between the latest entry and the earliest exit over the
    // three axes. Starting tExit at c.fraction rejects boxes beyond the nearest hit early.
    float tEnter = -1.0e9f, tExit = c.fraction;
    int enterAxis = 0, exitAxis = 0;
    for (int i = 0; i < 3; ++i) {
        // Nearly parallel to this pair of faces: dividing would be unstable, so the start must
        // simply lie between them.
        if (std::fabs(d[i]) < 0.001f) {
            if (o[i] < -half[i] || o[i] > half[i])
                return false;
            continue;
        }
        float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
        float tn = std::fmin(t0, t1), tf = std::fmax(t0, t1);
        if (tn > tEnter) {
            tEnter = tn;
            enterAxis = i;
        }
        if (tf < tExit) {
            tExit = tf;
            exitAxis = i;
        }
        if (tExit < tEnter)
            return false;
    }
    if (tExit < 0.0f)
        return false;
    // A start inside the box has a negative entry time and is reported as a hit at t = 0. With
    // half 1, o = (-3,0,0) and d = (4,0,0), the entry is at (-1 + 3) / 4 = 0.5 with normal
    // (-1,0,0).
    float t = std::fmax(tEnter, 0.0f);
    if (!(t < c.fraction))
        return false;
    KineVec4 n, p;
    // The entry face looks back against the motion. Only one component is written, so the others
    // must be zero from default construction.
    n[enterAxis] = d[enterAxis] > 0.0f ? -1.0f : 1.0f;
    RyVecMulAdd(p.Data(), o.Data(), d.Data(), t);
    KineReportHit(c, t, this, p, n);
    if ((ray.flags & CAST_EXIT) && tExit < c.fraction) {
        KineVec4 ne, pe;
        ne[exitAxis] = d[exitAxis] > 0.0f ? 1.0f : -1.0f;
        RyVecMulAdd(pe.Data(), o.Data(), d.Data(), tExit);
        KineReportHit(c, tExit, this, pe, ne);
    }
    return true;
}

void BoxGeom::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                           float& area)
{
    KineVec4 v[8];
    // Bits 0, 1 and 2 of the index choose the positive side in x, y and z, so corner 5 is (+x, -y,
    // +z). The face table depends on this numbering.
    for (int i = 0; i < 8; ++i)
        v[i] = ToWorldPoint(KineVec(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                    i & 4 ? half.z : -half.z),
                            m);
    // Six faces, each wound counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        AddSubmergedTriangle(h, v[f[0]], v[f[1]], v[f[2]], sum, volume, area);
        AddSubmergedTriangle(h, v[f[0]], v[f[2]], v[f[3]], sum, volume, area);
    }
}

// --- CapsuleGeom ------------------------------------------------------------

CapsuleGeom::CapsuleGeom(float r, float h)
    : ConvexGeom(GEOM_CAPSULE), radius(r), halfHeight(std::fmax(h, 0.0f))
{
}

Geom* CapsuleGeom::Clone()
{
    CapsuleGeom* g = new CapsuleGeom(radius, halfHeight);
    g->CopyBase(*this);
    return g;
}

void CapsuleGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    min = KineVec(-radius, -(halfHeight + radius), -radius);
    max = KineVec(radius, halfHeight + radius, radius);
}

float CapsuleGeom::GetVolume()
{
    if (flags & GEOMF_MASSLESS)
        return 0.0f;
    float disc = radius * radius * KINE_PI;
    // A sphere for the two end caps plus a cylinder of height 2 * halfHeight.
    return disc * 1.3333334f * radius + 2.0f * halfHeight * disc;
}

void CapsuleGeom::GetMassProperties(float mass, MassProperties& out)
{
    mass = KineResolveMass(this, mass);
    out.mass = mass;
    out.inertia = KineMatrix{};
    // The inertia is that of a solid cylinder as long as the whole capsule, caps included.
    float len = 2.0f * (radius + halfHeight);
    out.inertia.row[1].y = mass * radius * radius / 2.0f;
    out.inertia.row[0].x = out.inertia.row[2].z =
        mass * len * len * 0.083333336f + mass * radius * radius * 0.25f;
}

// The core is the axis segment and the radius is all margin, so Support only picks an end; a level
// direction picks the lower one.
float CapsuleGeom::GetMargin() { return radius; }

void CapsuleGeom::Support(const KineVec4& d, KineVec4& p, int16_t&)
{
    p = KineVec(0, d.y > 0.0f ? halfHeight : -halfHeight, 0);
}

void CapsuleGeom::GetSupportFeature(const KineMatrix& m, const KineVec4&, int16_t,
                                    SupportFeature& f)
{
    f.radius = radius;
    f.material = (uint8_t)material;
    f.geometry = this;
    f.featureId = 0;
    if (singlePointFeatures) {
        // The witness is read from f, so the caller must fill it in before the call when the
        // switch is on.
        f.points[0] = f.witness;
        f.count = 1;
        return;
    }
    f.points[0] = ToWorldPoint(KineVec(0, halfHeight, 0), m);
    f.points[1] = ToWorldPoint(KineVec(0, -halfHeight, 0), m);
    f.count = 2;
}

float CapsuleGeom::ClosestPoint(const KineMatrix& m, const KineVec4& p, KineVec4& q, float)
{
    KineVec4 A, B;
    RyVecMulAdd(A.Data(), m.row[3].Data(), m.row[1].Data(), halfHeight);
    RyVecMulAdd(B.Data(), m.row[3].Data(), m.row[1].Data(), -halfHeight);
    KineVec4 S = A;
    // A capsule with almost no height is treated as a sphere about A, which avoids dividing by a
    // zero segment length.
    if (halfHeight >= KINE_EPSILON) {
        KineVec4 ab = Sub(B, A);
        float t = Dot(Sub(p, A), ab) / Dot(ab, ab);
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        RyVecMulAdd(S.Data(), A.Data(), ab.Data(), t);
    }
    KineVec4 e = Sub(p, S);
    float len = std::sqrt(Dot(e, e));
    if (len >= radius) {
        RyVecMulAdd(q.Data(), S.Data(), e.Data(), radius / len);
        q.w = 1.0f;
        return (len - radius) * (len - radius);
    }
    q = p;
    return 0.0f;
}

void CapsuleGeom::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                               float& area)
{
    // Approximated by a box of half extents radius, halfHeight, radius, posed like the capsule;
    // the end caps are left out.
    BoxGeom box(KineVec(radius, halfHeight, radius));
    box.AddSubmerged(m, h, sum, volume, area);
}

// --- EllipsoidGeom ----------------------------------------------------------

EllipsoidGeom::EllipsoidGeom(const KineVec4& r) : ConvexGeom(GEOM_ELLIPSOID), radii(r) {}

Geom* EllipsoidGeom::Clone()
{
    EllipsoidGeom* g = new EllipsoidGeom(radii);
    g->CopyBase(*this);
    return g;
}

void EllipsoidGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    // Support already returns points on the ellipsoid's surface, so the margin comes on top and
    // the bounds must include it. GetVolume leaves it out.
    float m = GetMargin();
    min = KineVec(-(radii.x + m), -(radii.y + m), -(radii.z + m));
    max = KineVec(radii.x + m, radii.y + m, radii.z + m);
}

float EllipsoidGeom::GetVolume() { return radii.x * 12.566316f * radii.y * radii.z / 3.0f; }

void EllipsoidGeom::GetMassProperties(float mass, MassProperties& out)
{
    MassPropertiesSetSolidEllipsoid(out, KineResolveMass(this, mass), radii);
}

void EllipsoidGeom::Support(const KineVec4& d, KineVec4& p, int16_t&)
{
    // Scaling the direction by the radii turns the problem into one on a unit sphere, and scaling
    // the result again maps it back. For radii 2 and 1 and direction (1,1), the point is
    // (4,1)/sqrt(5), about (1.79, 0.45).
    KineVec4 u = Normalised(KineVec(radii.x * d.x, radii.y * d.y, radii.z * d.z));
    p = KineVec(radii.x * u.x, radii.y * u.y, radii.z * u.z);
}

void EllipsoidGeom::GetSupportFeature(const KineMatrix& m, const KineVec4& dir, int16_t feature,
                                      SupportFeature& f)
{
    KineVec4 p;
    // feature is a by-value copy here, so a hint changed by Support does not reach the caller.
    Support(ToLocalDir(dir, m), p, feature);
    f.points[0] = ToWorldPoint(p, m);
    f.radius = GetMargin();
    f.count = 1;
    f.featureId = 0;
    f.geometry = this;
    f.material = (uint8_t)material;
}

void EllipsoidGeom::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                                 float& area)
{
    // Approximated by the enclosing box, whose half extents are the radii.
    BoxGeom box(radii);
    box.AddSubmerged(m, h, sum, volume, area);
}

// --- GhkSkin ------------------------------------------------------------------

GhkSkin::GhkSkin(ConvexGeom* g, float r) : ConvexGeom(GEOM_SKIN), wrapped(g), skinRadius(r) {}

void GhkSkin::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                           float& area)
{
    // Buoyancy is that of the wrapped shape; the skin adds no volume.
    wrapped->AddSubmerged(m, h, sum, volume, area);
}

// The skin is part of what Support returns, not of the margin. Adding skinRadius here as well
// would count it twice.
float GhkSkin::GetMargin() { return wrapped->GetMargin(); }

void GhkSkin::Support(const KineVec4& d, KineVec4& p, int16_t& feature)
{
    wrapped->Support(d, p, feature);
    float len = std::sqrt(Dot(d, d));
    // Pushes the wrapped support point out by skinRadius along d, as if a sphere were swept over
    // the shape. Dividing by the length lets d have any scale; a zero direction leaves the point
    // where it is.
    if (len > 0.0f)
        RyVecMulAdd(p.Data(), p.Data(), d.Data(), skinRadius / len);
}
