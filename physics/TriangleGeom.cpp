/*
 * Collides a triangle, either on its own or as a part handed out by a mesh. The ray, sphere and
 * shape casts share the winding normal (P1 - P0) x (P2 - P0) and turn down movement along it
 * unless CAST_EXIT is set. Support features go out under the parent geometry and the triangle
 * index, which MakeMeshTriangle stores in userWord. AcceptContact uses edgeCode to refuse contact
 * normals or bend them back to what the edges allow.
 */
#include "physics/ConvexGeom.h"

#include "physics/KineCast.h"
#include "physics/KineEngine.h"
#include "physics/KineVecOps.h"

#include <cmath>

namespace {

using kine::Sub;
using kine::Dot;
using kine::Cross;
using kine::Normalised;
using kine::Along;
using kine::ToWorldPoint;

// Means "no time found" and is compared with ==, so pass it on unchanged. Other negative times say
// that the sphere overlaps at the start.
constexpr float kMiss = -1.0e9f;

// Smaller root of a t^2 + 2 b t + c = 0 when the larger one is not behind the start.
float SmallerRoot(float a, float b, float c)
{
    // a is zero when the sweep runs parallel to an edge; the corner tests cover that case.
    if (a <= 0.0f)
        return kMiss;
    float disc = b * b - a * c;
    if (disc < 0.0f)
        return kMiss;
    float root = std::sqrt(disc);
    if ((-b + root) / a < 0.0f)
        return kMiss;
    // With a = 16, b = -8, c = 3.75 (radius 0.5, 2 above a corner, moving by -4) the discriminant
    // is 4 and the result (8 - 2) / 16 = 0.375.
    return (-b - root) / a;
}

// n has to follow the winding of v, or inner points fail. A point on an edge gives 0 and counts as
// inside.
bool InsideTriangle(const KineVec4& p, const KineVec4* v, const KineVec4& n)
{
    for (int i = 0; i < 3; ++i) {
        KineVec4 e = Sub(v[(i + 1) % 3], v[i]);
        if (Dot(Cross(e, Sub(p, v[i])), n) < 0.0f)
            return false;
    }
    return true;
}

}  // namespace

TriangleGeom::TriangleGeom() : ConvexGeom(GEOM_TRIANGLE) {}

TriangleGeom::TriangleGeom(const KineVec4& p0, const KineVec4& p1, const KineVec4& p2)
    : ConvexGeom(GEOM_TRIANGLE)
{
    vertices[0] = p0;
    vertices[1] = p1;
    vertices[2] = p2;
    for (KineVec4& v : vertices)
        v.w = 1.0f;
}

TriangleGeom* MakeMeshTriangle(Geom* parent, const KineVec4& v0, const KineVec4& v1,
                               const KineVec4& v2, int32_t index, KineList<void>& parts)
{
    TriangleGeom* t = new TriangleGeom(v0, v1, v2);
    t->userWord = index;
    t->SetOwner(parent->owner);
    t->SetMaterial(parent->material);
    t->SetSurfaceTag(parent->surfaceTag);
    t->SetGroupBits(parent->groupBits);
    t->parent = parent;
    // When Append fails the triangle is freed here, and null tells the caller that nothing was
    // added.
    if (!parts.Append(t)) {
        delete t;
        return nullptr;
    }
    return t;
}

Geom* TriangleGeom::Clone()
{
    TriangleGeom* g = new TriangleGeom(vertices[0], vertices[1], vertices[2]);
    g->CopyBase(*this);
    g->edgeCode = edgeCode;
    g->parent = parent;
    return g;
}

void TriangleGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    for (int i = 0; i < 3; ++i) {
        min[i] = std::fmin(vertices[0][i], std::fmin(vertices[1][i], vertices[2][i]));
        max[i] = std::fmax(vertices[0][i], std::fmax(vertices[1][i], vertices[2][i]));
    }
    min.w = max.w = 1.0f;
}

float TriangleGeom::GetVolume() { return 0.0f; }

float TriangleGeom::GetMargin() { return 0.0f; }

// Ties go to the higher index, so the chosen feature does not depend on anything but the dot
// products.
void TriangleGeom::Support(const KineVec4& d, KineVec4& p, int16_t& feature)
{
    float d0 = Dot(d, vertices[0]), d1 = Dot(d, vertices[1]), d2 = Dot(d, vertices[2]);
    int best = d0 > d1 ? 0 : 1;
    float bv = best == 0 ? d0 : d1;
    if (d2 >= bv)
        best = 2;
    feature = (int16_t)best;
    p = vertices[best];
}

void TriangleGeom::GetSupportFeature(const KineMatrix& m, const KineVec4&, int16_t,
                                     SupportFeature& f)
{
    // The factors are swapped against the casts, so this normal points to the opposite side.
    KineVec4 n = Normalised(Cross(Sub(vertices[2], vertices[0]), Sub(vertices[1], vertices[0])));
    RyVecMtxRotate(f.normal.Data(), n.Data(), m.Data());
    f.normal.w = 1.0f;
    f.geometry = parent;
    f.featureId = (int16_t)userWord;
    f.radius = GetMargin();
    f.flipped = 1;
    f.material = (uint8_t)material;
    if (singlePointFeatures) {
        // witness is an input here: it must be filled in before the call.
        f.points[0] = f.witness;
        f.count = 1;
    } else {
        for (int i = 0; i < 3; ++i)
            f.points[i] = ToWorldPoint(vertices[i], m);
        f.count = 3;
    }
}

bool TriangleGeom::CastRay(const KineRay& ray, CastCollector& c)
{
    const KineVec4 &o = ray.origin, &d = ray.displacement;
    KineVec4 e1 = Sub(vertices[1], vertices[0]), e2 = Sub(vertices[2], vertices[0]);
    KineVec4 n = Cross(e1, e2);
    float den = Dot(n, d);
    // den is zero for a parallel ray and for a triangle without area; leaving here keeps it out of
    // the divisions below.
    if (den == 0.0f || (den > 0.0f && !(ray.flags & CAST_EXIT)))
        return false;
    KineVec4 op = Sub(o, vertices[0]);
    float t = -Dot(op, n) / den;
    // Negated so that NaN is turned down too; an equal fraction loses to the hit already held.
    if (!(t >= 0.0f && t < c.fraction))
        return false;
    KineVec4 q = Cross(d, op);
    // u and v weigh e1 and e2. For e1 = (0, 0, 1), e2 = (1, 0, 0), P0 at the origin and a ray from
    // (0.2, 1, 0.2) along (0, -2, 0), den is -2, q is (-0.4, 0, 0.4) and both come to 0.2.
    float u = Dot(q, e2) / den, v = -Dot(q, e1) / den;
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && u + v <= 1.0f))
        return false;
    KineReportHit(c, t, this, Along(o, d, t), Normalised(n));
    return true;
}

bool TriangleGeom::CastShape(const ShapeRay& ray, CastCollector& c)
{
    if (!(ray.flags & CAST_EXIT)) {
        KineVec4 n = Cross(Sub(vertices[1], vertices[0]), Sub(vertices[2], vertices[0]));
        // n is not normalised, so this limit depends on the size of the triangle.
        if (Dot(ray.displacement, n) >= KINE_EPSILON)
            return false;
    }
    return Geom::CastShape(ray, c);
}

bool TriangleGeom::CastSphere(const SphereRay& ray, CastCollector& c)
{
    const KineVec4 &o = ray.origin, &d = ray.displacement;
    const float s = ray.radius;
    KineVec4 cr = Cross(Sub(vertices[1], vertices[0]), Sub(vertices[2], vertices[0]));
    if (Dot(cr, cr) < KINE_EPSILON)
        return false;
    KineVec4 n = Normalised(cr);
    float L = std::sqrt(Dot(d, d));
    float dn = Dot(d, n);
    if (dn == 0.0f || L == 0.0f)
        return false;
    // dn / L is the cosine between movement and normal, so nearly parallel sweeps are dropped
    // whatever their length.
    if (!(ray.flags & CAST_EXIT) && dn / L >= -0.0001f)
        return false;

    float best = kMiss;
    KineVec4 normal;
    // Face: the time the centre comes within s of the plane.
    float dist0 = Dot(Sub(o, vertices[0]), n);
    if (dist0 >= 0.0f && dn < 0.0f) {
        float tf = (dist0 - s) / -dn;
        // The sphere cannot touch an edge or corner before it reaches the plane, so a late plane
        // time ends the whole cast.
        if (!(tf < c.fraction))
            return false;
        // When the sphere already cuts the plane, tf is negative and the foot point is taken at
        // the start; best keeps the negative time for the overlap check below.
        float tc = std::fmax(tf, 0.0f);
        KineVec4 centre = Along(o, d, tc);
        float dc = Dot(Sub(centre, vertices[0]), n);
        KineVec4 touch = Along(centre, n, -dc);
        if (InsideTriangle(touch, vertices, n)) {
            best = tf;
            normal = n;
        }
    }
    if (best == kMiss) {
        // Edges as cylinders, then corners as spheres; the earliest time wins.
        for (int i = 0; i < 3; ++i) {
            const KineVec4& A = vertices[i];
            KineVec4 e = Sub(vertices[(i + 1) % 3], A);
            float ee = Dot(e, e);
            // The squared distance of the centre from the edge line, times ee, is |m + t k|^2;
            // setting it equal to s^2 ee gives the quadratic.
            KineVec4 m = Cross(Sub(o, A), e), k = Cross(d, e);
            float t = SmallerRoot(Dot(k, k), Dot(m, k), Dot(m, m) - s * s * ee);
            if (t == kMiss || (best != kMiss && t >= best))
                continue;
            KineVec4 x = Along(o, d, t);
            float u = Dot(Sub(x, A), e) / ee;
            // Outside 0 to 1 the endless cylinder was met beyond the edge's ends, which are left
            // to the corners.
            if (u < 0.0f || u > 1.0f)
                continue;
            best = t;
            normal = Normalised(Sub(x, Along(A, e, u)));
        }
        // No range check here: a corner belongs to the triangle, so touching its sphere is a real
        // touch.
        for (int i = 0; i < 3; ++i) {
            KineVec4 op = Sub(o, vertices[i]);
            float t = SmallerRoot(Dot(d, d), Dot(d, op), Dot(op, op) - s * s);
            if (t == kMiss || (best != kMiss && t >= best))
                continue;
            best = t;
            normal = Normalised(Sub(Along(o, d, t), vertices[i]));
        }
    }
    if (best == kMiss)
        return false;
    if (best < 0.0f) {
        if (ray.flags & CAST_NO_NEGATIVE)
            return false;
        best = 0.0f;
    }
    if (!(best < c.fraction) || Dot(d, normal) > 0.0f)
        return false;
    KineVec4 p = Along(Along(o, d, best), normal, -s);
    KineReportHit(c, best, this, p, normal);
    return true;
}

void TriangleGeom::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                                float& area)
{
    AddSubmergedTriangle(h, ToWorldPoint(vertices[0], m), ToWorldPoint(vertices[1], m),
                         ToWorldPoint(vertices[2], m), sum, volume, area);
}

bool TriangleGeom::AcceptContact(const KineMatrix& m, KineVec4& normal, float distance,
                                 uint8_t second)
{
    // Without bit 15 the edge codes are not used and the normal stays as given.
    if (!(edgeCode & 0x8000))
        return true;
    KineVec4 n = normal;
    if (second)
        n = KineVec(-n.x, -n.y, -n.z);
    KineVec4 P[3];
    for (int i = 0; i < 3; ++i)
        P[i] = ToWorldPoint(vertices[i], m);
    KineVec4 N = Normalised(Cross(Sub(P[1], P[0]), Sub(P[2], P[1])));
    if (distance <= 0.0f && Dot(n, N) < 0.0f)
        return false;
    KineVec4 E[3], e[3];
    float sk[3];
    for (int k = 0; k < 3; ++k) {
        e[k] = Normalised(Sub(P[(k + 1) % 3], P[k]));
        // Five bits per edge, the lowest for edge 0: code 0 gives about 90 degrees, code 31 about
        // 180.
        float theta = (float)((edgeCode >> (5 * k)) & 31) * 0.050670628f + 1.5707895f;
        KineVec4 T = Normalised(Cross(e[k], N));
        float cs = std::cos(theta), sn = std::sin(theta);
        // T points out of the triangle within its plane. E is T at 90 degrees and -N at 180; a
        // positive n . E is the amount by which the normal leans past the limit.
        E[k] = KineVec(cs * N.x + sn * T.x, cs * N.y + sn * T.y, cs * N.z + sn * T.z);
        sk[k] = Dot(n, E[k]);
    }
    int k = sk[1] > sk[0] ? 1 : 0;
    if (sk[2] > sk[k])
        k = 2;
    if (sk[k] <= 0.0f)
        return true;
    // W lies in the limit plane, square to the edge. Moving the excess from E to W turns (-0.707,
    // 0.707, 0) with E = (-1, 0, 0) and W = (0, 1, 0) into (0, 1.414, 0), normalised at the end.
    KineVec4 W = Cross(E[k], e[k]);
    float s = sk[k];
    KineVec4 np = KineVec(n.x - s * E[k].x + s * W.x, n.y - s * E[k].y + s * W.y,
                          n.z - s * E[k].z + s * W.z);
    int j = (k + 1) % 3;
    if (Dot(np, E[j]) <= 0.0f)
        j = (k + 2) % 3;
    // D is the part of E[j] square to E[k], so removing the second excess along it does not undo
    // the correction for edge k.
    KineVec4 D = Normalised(Cross(Cross(E[k], E[j]), E[k]));
    float nd = Dot(np, D);
    if (nd > 0.0f)
        np = KineVec(np.x - nd * D.x, np.y - nd * D.y, np.z - nd * D.z);
    np = Normalised(np);
    if (second)
        np = KineVec(-np.x, -np.y, -np.z);
    normal = np;
    normal.w = 1.0f;
    return true;
}
