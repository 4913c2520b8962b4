/*
 * Finds contacts between pairs of convex shapes and builds manifolds from them. General convex
 * pairs use GJK for the distance between the cores and EPA for the penetration once the cores
 * touch, while box-box and triangle-box pairs use separating axis tests. Both routes produce a
 * normal from A to B, which selects a support feature on each shape; clipping one feature against
 * the other gives the contact points. GJK and EPA work in A's frame on the difference A - B.
 * Several routines keep static scratch buffers, so one call must finish before another enters the
 * same routine.
 */
#include "physics/ConvexAgent.h"

#include "physics/ConvexGeom.h"
#include "physics/KineEngine.h"
#include "physics/KineUtil.h"
#include "physics/KineVecOps.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// GJK compares squared distances, so a separation of up to about 0.00035 counts as touching. The
// triangle-box test also uses this as slack on its edge axes.
constexpr float kEpsilon = 1.1920929e-7f;
// Extra growth given to B before EPA, so that cores which barely touch overlap by a clear amount
// and leave EPA a volume to start from.
constexpr float kSkinExtra = 0.1f;
constexpr int kGjkIterationCap = 128;

using kine::Cross;
using kine::Dot;
using kine::Sub;

inline KineVec4 V3(float x, float y, float z) { return KineVec(x, y, z, 0.0f); }
inline KineVec4 Add(const KineVec4& a, const KineVec4& b)
{
    return V3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline KineVec4 Scale(const KineVec4& a, float s) { return V3(a.x * s, a.y * s, a.z * s); }
inline KineVec4 MulAdd(const KineVec4& a, const KineVec4& b, float s)
{
    return V3(a.x + b.x * s, a.y + b.y * s, a.z + b.z * s);
}
inline KineVec4 Unit(const KineVec4& a) { return kine::Normalised(a); }
inline KineVec4 AsPoint(const KineVec4& a) { return KineVec(a.x, a.y, a.z, 1.0f); }
inline KineVec4 ToLocal(const KineVec4& d, const KineMatrix& m) { return kine::ToLocalDir(d, m); }
inline KineVec4 ToWorld(const KineVec4& p, const KineMatrix& m) { return kine::ToWorldPoint(p, m); }
inline KineVec4 RotateToWorld(const KineVec4& d, const KineMatrix& m) { return kine::ToWorldDir(d, m); }

// B's pose in A's frame.
KineMatrix Relative(const KineMatrix& poseA, const KineMatrix& poseB)
{
    return kine::Mul(poseB, kine::InverseRigid(poseA));
}

// Support of A - B in direction dir (A's frame).
void SupportPair(const KineMatrix& rel, Geom* a, Geom* b, const KineVec4& dir, int16_t& hintA,
                 int16_t& hintB, KineGjkPairState::Vertex& out)
{
    // A - B reaches furthest along dir where A is furthest along dir and B furthest against it. B
    // is asked in its own frame, hence ToLocal, and its point returns to A's frame before the
    // subtraction. The hints carry over from call to call and are recorded as the vertex indices.
    KineVec4 sa, sb;
    a->Support(dir, sa, hintA);
    KineVec4 negLocal = ToLocal(Scale(dir, -1.0f), rel);
    b->Support(negLocal, sb, hintB);
    out.a = V3(sa.x, sa.y, sa.z);
    out.b = ToWorld(sb, rel);
    out.b.w = 0.0f;
    out.w = Sub(out.a, out.b);
    out.indexA = hintA;
    out.indexB = hintB;
}

// ---- closest point of a simplex to the origin --------------------------------

struct Reduced {
    int idx[4];
    float wt[4];
    int n;
    KineVec4 p;
};

// t is the origin's projection onto the segment, clamped to its ends. For (-1, 2, 0) and (3, 2,
// 0), ab is (4, 0, 0), den is 16 and t is 4 / 16 = 0.25, so the weights are 0.75 and 0.25 and p is
// (0, 2, 0). Equal points make den zero and reduce to the first.
void ClosestSegment(const KineVec4* w, int i0, int i1, Reduced& r)
{
    KineVec4 ab = Sub(w[i1], w[i0]);
    float den = Dot(ab, ab);
    float t = den > 0.0f ? -Dot(w[i0], ab) / den : 0.0f;
    if (t <= 0.0f) {
        r.n = 1, r.idx[0] = i0, r.wt[0] = 1.0f, r.p = w[i0];
    } else if (t >= 1.0f) {
        r.n = 1, r.idx[0] = i1, r.wt[0] = 1.0f, r.p = w[i1];
    } else {
        r.n = 2, r.idx[0] = i0, r.idx[1] = i1, r.wt[0] = 1.0f - t, r.wt[1] = t;
        r.p = MulAdd(w[i0], ab, t);
    }
}

// Finds the region the origin projects into: a corner, an edge or the interior. The d values
// measure the origin from a, b and c along ab and ac; a non-positive va, vb or vc puts it on or
// beyond the edge opposite that corner. Later tests assume the earlier ones failed, so their order
// matters.
void ClosestTriangle(const KineVec4* w, int ia, int ib, int ic, Reduced& r)
{
    const KineVec4 &a = w[ia], &b = w[ib], &c = w[ic];
    KineVec4 ab = Sub(b, a), ac = Sub(c, a);
    float d1 = -Dot(ab, a), d2 = -Dot(ac, a);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        r.n = 1, r.idx[0] = ia, r.wt[0] = 1.0f, r.p = a;
        return;
    }
    float d3 = -Dot(ab, b), d4 = -Dot(ac, b);
    if (d3 >= 0.0f && d4 <= d3) {
        r.n = 1, r.idx[0] = ib, r.wt[0] = 1.0f, r.p = b;
        return;
    }
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        float t = d1 / (d1 - d3);
        r.n = 2, r.idx[0] = ia, r.idx[1] = ib, r.wt[0] = 1.0f - t, r.wt[1] = t;
        r.p = MulAdd(a, ab, t);
        return;
    }
    float d5 = -Dot(ab, c), d6 = -Dot(ac, c);
    if (d6 >= 0.0f && d5 <= d6) {
        r.n = 1, r.idx[0] = ic, r.wt[0] = 1.0f, r.p = c;
        return;
    }
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        float t = d2 / (d2 - d6);
        r.n = 2, r.idx[0] = ia, r.idx[1] = ic, r.wt[0] = 1.0f - t, r.wt[1] = t;
        r.p = MulAdd(a, ac, t);
        return;
    }
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        float t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        r.n = 2, r.idx[0] = ib, r.idx[1] = ic, r.wt[0] = 1.0f - t, r.wt[1] = t;
        r.p = MulAdd(b, Sub(c, b), t);
        return;
    }
    float den = va + vb + vc;
    // The areas cancel for collinear or coinciding corners, and the division below would then
    // fail, so one edge stands in for the triangle.
    if (den == 0.0f) {
        ClosestSegment(w, ia, ib, r);
        return;
    }
    float wb = vb / den, wc = vc / den;
    r.n = 3, r.idx[0] = ia, r.idx[1] = ib, r.idx[2] = ic;
    r.wt[0] = 1.0f - wb - wc, r.wt[1] = wb, r.wt[2] = wc;
    r.p = Add(Add(Scale(a, r.wt[0]), Scale(b, wb)), Scale(c, wc));
}

inline float Det3(const KineVec4& a, const KineVec4& b, const KineVec4& c) { return Dot(a, Cross(b, c)); }

// Each row of faces names three corners of a face and then the opposite corner. A face is skipped
// when the origin is on its plane or on the same side as the opposite corner; if all four are
// skipped and there is volume, the origin is inside. Otherwise the nearest closest point among the
// tried faces wins. A flat tetrahedron has sOpp at zero, so its faces are tried as triangles.
void ClosestTetrahedron(const KineVec4* w, Reduced& r)
{
    static const int faces[4][4] = {{0, 1, 2, 3}, {0, 3, 1, 2}, {0, 2, 3, 1}, {1, 3, 2, 0}};
    float total = Det3(Sub(w[1], w[0]), Sub(w[2], w[0]), Sub(w[3], w[0]));
    bool inside = total != 0.0f;
    float best = FLT_MAX;
    Reduced cand;
    r.n = 0;
    for (const auto& f : faces) {
        KineVec4 n = Cross(Sub(w[f[1]], w[f[0]]), Sub(w[f[2]], w[f[0]]));
        float sOrigin = -Dot(n, w[f[0]]);
        float sOpp = Dot(n, Sub(w[f[3]], w[f[0]]));
        if (sOpp != 0.0f && sOrigin * sOpp >= 0.0f)
            continue;
        inside = false;
        ClosestTriangle(w, f[0], f[1], f[2], cand);
        float d = Dot(cand.p, cand.p);
        if (d < best) {
            best = d;
            r = cand;
        }
    }
    if (inside) {
        // Barycentric weights from the signed sub-volumes.
        KineVec4 o = V3(0, 0, 0);
        // Each weight is the volume spanned by the origin and the other three corners, over the
        // total. For (-1, -1, -1), (3, -1, -1), (-1, 3, -1) and (-1, -1, 3), total is 64 and b0 is
        // 16 / 64 = 0.25.
        float b0 = Det3(Sub(w[1], o), Sub(w[2], o), Sub(w[3], o)) / total;
        float b1 = Det3(Sub(w[0], o), Sub(w[3], o), Sub(w[2], o)) / total;
        float b2 = Det3(Sub(w[0], o), Sub(w[1], o), Sub(w[3], o)) / total;
        r.n = 4;
        for (int i = 0; i < 4; ++i)
            r.idx[i] = i;
        r.wt[0] = b0, r.wt[1] = b1, r.wt[2] = b2, r.wt[3] = 1.0f - b0 - b1 - b2;
        r.p = V3(0, 0, 0);
    } else if (r.n == 0) {
        ClosestTriangle(w, 0, 1, 2, r);
    }
}

void Reduce(KineGjkPairState& s)
{
    KineVec4 w[4];
    for (int i = 0; i < s.count; ++i)
        w[i] = s.vertices[i].w;
    Reduced r;
    switch (s.count) {
    case 1:
        r.n = 1, r.idx[0] = 0, r.wt[0] = 1.0f, r.p = w[0];
        break;
    case 2:
        ClosestSegment(w, 0, 1, r);
        break;
    case 3:
        ClosestTriangle(w, 0, 1, 2, r);
        break;
    default:
        ClosestTetrahedron(w, r);
        break;
    }
    KineGjkPairState::Vertex kept[4];
    // Copied through kept because the order can change: for face {0, 3, 1}, slot 1 takes vertex 3
    // before slot 2 takes vertex 1, so writing in place would lose vertex 1.
    for (int i = 0; i < r.n; ++i) {
        kept[i] = s.vertices[r.idx[i]];
        kept[i].w.w = r.wt[i];
    }
    for (int i = 0; i < r.n; ++i)
        s.vertices[i] = kept[i];
    s.count = r.n;
    s.v = V3(r.p.x, r.p.y, r.p.z);
}

// Stricter than ClosestTetrahedron: a flat tetrahedron has sOpp at zero and is refused, since EPA
// needs volume. An origin exactly on a face gives a product of zero and still counts as contained.
bool ContainsOrigin(const KineVec4* t)
{
    static const int faces[4][4] = {{0, 1, 2, 3}, {0, 3, 1, 2}, {0, 2, 3, 1}, {1, 3, 2, 0}};
    for (const auto& f : faces) {
        KineVec4 n = Cross(Sub(t[f[1]], t[f[0]]), Sub(t[f[2]], t[f[0]]));
        float sOrigin = -Dot(n, t[f[0]]);
        float sOpp = Dot(n, Sub(t[f[3]], t[f[0]]));
        if (sOpp == 0.0f || sOrigin * sOpp < 0.0f)
            return false;
    }
    return true;
}

}  // namespace

// ---- GJK --------------------------------------------------------------------

float KineGjkDistance(const KineMatrix& rel, Geom* a, Geom* b, KineGjkPairState& s, float T)
{
    // Moves s.v step by step towards the point of A - B nearest the origin and returns a squared
    // distance. On entry s.v supplies the first search direction. FLT_MAX means nothing measured
    // yet, and it is the result when the very first support proves a gap beyond T.
    float result = FLT_MAX;
    for (int iter = 0; iter < kGjkIterationCap; ++iter) {
        KineGjkPairState::Vertex nv;
        SupportPair(rel, a, b, Scale(s.v, -1.0f), s.hintA, s.hintB, nv);
        // vw over the length of v is a lower bound on the distance, so this comparison proves a
        // gap beyond T without a square root. With v (0, 0, 2), nv.w (1, 0, 1.5) and T 1, vw is 3
        // and 4 * 1 < 9: the gap is at least 1.5.
        float vw = Dot(s.v, nv.w);
        if (vw > 0.0f && Dot(s.v, s.v) * T < vw * vw)
            return result;
        // A support within 0.01 of a vertex already held adds nothing and would make the simplex
        // nearly flat.
        for (int i = 0; i < s.count; ++i) {
            KineVec4 d = Sub(s.vertices[i].w, nv.w);
            if (Dot(d, d) < 0.0001f)
                return result;
        }
        if (s.count >= 4)
            return result;
        s.vertices[s.count++] = nv;
        Reduce(s);
        float d = Dot(s.v, s.v);
        if (result - d <= result * 1.0e-6f)
            return d;
        result = d;
        if (d <= kEpsilon)
            return d;
    }
    return result;
}

// Applies the weights left by Reduce to A's and B's own support points, giving the nearest point
// on each core, both in A's frame. One vertex is used as it stands, and an empty simplex gives two
// zero points.
void KineGjkWitness(const KineGjkPairState& s, KineVec4& pa, KineVec4& pb)
{
    if (s.count <= 1) {
        pa = s.count ? s.vertices[0].a : V3(0, 0, 0);
        pb = s.count ? s.vertices[0].b : V3(0, 0, 0);
        return;
    }
    pa = V3(0, 0, 0);
    pb = V3(0, 0, 0);
    for (int i = 0; i < s.count; ++i) {
        pa = MulAdd(pa, s.vertices[i].a, s.vertices[i].w.w);
        pb = MulAdd(pb, s.vertices[i].b, s.vertices[i].w.w);
    }
}

// ---- EPA --------------------------------------------------------------------

namespace {

constexpr int kEpaVertices = 50;
constexpr int kEpaFaces = 50;
constexpr int kSilhouette = 30;

struct EpaVertex {
    KineVec4 w, a, b;
};

struct EpaFace {
    // The corners are wound outwards. Edge e runs from v[e] to v[(e + 1) % 3]; adj[e] is the face
    // across it and adjEdge[e] the same edge's index there. l1 and l2 over det are the weights of
    // v[1] and v[2] at the origin's projection, kept undivided so that Inside needs no division.
    int v[3];
    bool obsolete;
    KineVec4 closest;
    float l1, l2, det;
    float dist2;
    int adj[3];
    int adjEdge[3];
};

struct EpaPolytope {
    EpaVertex vertices[kEpaVertices];
    int vertexCount;
    EpaFace faces[kEpaFaces];
    int faceCount;
    int candidates[kEpaFaces];
    int candidateCount;
};

// Fills the face's closest point; false when the face is degenerate.
bool BuildFace(EpaPolytope& P, EpaFace& f, int i0, int i1, int i2)
{
    // For corners (-1, -1, 2), (3, -1, 2) and (-1, 3, 2), e11 and e22 are 16, e12 is 0, and c1 and
    // c2 are -4. So det is 256, l1 and l2 are 64, and both weights are 0.25; closest is (0, 0, 2)
    // and dist2 is 4.
    f.v[0] = i0, f.v[1] = i1, f.v[2] = i2;
    f.obsolete = false;
    for (int k = 0; k < 3; ++k)
        f.adj[k] = -1, f.adjEdge[k] = 0;
    const KineVec4& c0 = P.vertices[i0].w;
    KineVec4 e1 = Sub(P.vertices[i1].w, c0), e2 = Sub(P.vertices[i2].w, c0);
    float e11 = Dot(e1, e1), e22 = Dot(e2, e2), e12 = Dot(e1, e2);
    float c1 = Dot(c0, e1), c2 = Dot(c0, e2);
    f.det = e11 * e22 - e12 * e12;
    // Written as a negation so that a NaN is refused along with zero.
    if (!(f.det > 0.0f))
        return false;
    f.l1 = e12 * c2 - e22 * c1;
    f.l2 = e12 * c1 - e11 * c2;
    // The plane point nearest the origin, taken along the outward normal: for a
    // face through (or numerically just past) the origin the projection formula
    // gives a direction of rounding noise.
    KineVec4 n = Unit(Cross(e1, e2));
    float h = std::fabs(Dot(n, c0));
    f.closest = Scale(n, h);
    f.dist2 = h * h;
    return true;
}

inline bool Inside(const EpaFace& f)
{
    return f.l1 >= 0.0f && f.l2 >= 0.0f && f.l1 + f.l2 <= f.det;
}

inline void Link(EpaPolytope& P, int f, int e, int g, int ge)
{
    P.faces[f].adj[e] = g, P.faces[f].adjEdge[e] = ge;
    P.faces[g].adj[ge] = f, P.faces[g].adjEdge[ge] = e;
}

struct Silhouette {
    int face[kSilhouette];
    int edge[kSilhouette];
    int count;
    bool overflow;
};

// Walks outwards from a removed face to find what w can see. A face whose plane lies beyond w
// stays, and its edge joins the silhouette; any other becomes obsolete and is crossed through its
// two remaining edges. Marking before recursing ends the walk. The fixed edge order lists the
// silhouette as a ring, which the caller needs to link consecutive new faces.
void Flood(EpaPolytope& P, int f, int e, const KineVec4& w, Silhouette& s)
{
    EpaFace& face = P.faces[f];
    if (face.obsolete)
        return;
    if (face.dist2 > Dot(face.closest, w)) {
        if (s.count >= kSilhouette) {
            s.overflow = true;
            return;
        }
        s.face[s.count] = f;
        s.edge[s.count] = e;
        s.count++;
        return;
    }
    face.obsolete = true;
    int e1 = (e + 1) % 3, e2 = (e + 2) % 3;
    Flood(P, face.adj[e1], face.adjEdge[e1], w, s);
    Flood(P, face.adj[e2], face.adjEdge[e2], w, s);
}

}  // namespace

bool KineEpaPenetration(const KineMatrix& rel, Geom* a, Geom* b, KineGjkPairState& s,
                        KineVec4& penetration, KineVec4& pointA, KineVec4& pointB)
{
    // The polytope is static and reused, so resetting the three counts is enough to start afresh,
    // but calls must not overlap.
    static EpaPolytope P;
    P.vertexCount = 0;
    P.faceCount = 0;
    P.candidateCount = 0;
    // Appends without a capacity check: the setup adds at most five vertices, and the main loop
    // tests kEpaVertices before each call.
    auto addSupport = [&](const KineVec4& dir) {
        KineGjkPairState::Vertex v;
        SupportPair(rel, a, b, dir, s.hintA, s.hintB, v);
        EpaVertex& e = P.vertices[P.vertexCount++];
        e.w = v.w, e.a = v.a, e.b = v.b;
    };
    auto addVertex = [&](const KineGjkPairState::Vertex& v) {
        EpaVertex& e = P.vertices[P.vertexCount++];
        e.w = V3(v.w.x, v.w.y, v.w.z), e.a = v.a, e.b = v.b;
    };

    // Initial polytope (faces as vertex index triples into P.vertices).
    int tri[6][3];
    int triCount = 0;
    auto tetrahedron = [&](int a0, int a1, int a2, int a3) {
        const int t[4][3] = {{a0, a1, a2}, {a0, a3, a1}, {a0, a2, a3}, {a1, a3, a2}};
        for (const auto& f : t) {
            tri[triCount][0] = f[0], tri[triCount][1] = f[1], tri[triCount][2] = f[2];
            ++triCount;
        }
    };
    if (s.count <= 1)
        return false;
    if (s.count == 2) {
        addVertex(s.vertices[0]);
        addVertex(s.vertices[1]);
        KineVec4 d = Unit(Sub(P.vertices[1].w, P.vertices[0].w));
        float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        // Crossing d with the axis it is least aligned with keeps the result well away from zero.
        // For d (0, 0.6, 0.8) that axis is x.
        KineVec4 axis = ax <= ay && ax <= az ? V3(1, 0, 0) : (ay <= az ? V3(0, 1, 0) : V3(0, 0, 1));
        KineVec4 dir = Cross(d, axis);
        KineVec4 q = KineVec(1.2247449f * d.x, 1.2247449f * d.y, 1.2247449f * d.z, 0.5f);
        KineMatrix turn;
        RyQuatToMtx(q.Data(), turn.Data());
        // Three supports around the segment become vertices 2, 3 and 4. Together with one end of
        // the segment they form a tetrahedron, and the end whose tetrahedron holds the origin is
        // used.
        for (int i = 0; i < 3; ++i) {
            addSupport(dir);
            KineVec4 next;
            RyVecMtxRotate(next.Data(), dir.Data(), turn.Data());
            dir = V3(next.x, next.y, next.z);
        }
        KineVec4 t[4] = {P.vertices[0].w, P.vertices[2].w, P.vertices[3].w, P.vertices[4].w};
        if (ContainsOrigin(t)) {
            tetrahedron(0, 2, 3, 4);
        } else {
            t[0] = P.vertices[1].w;
            if (!ContainsOrigin(t))
                return false;
            tetrahedron(1, 2, 3, 4);
        }
    } else if (s.count == 3) {
        for (int i = 0; i < 3; ++i)
            addVertex(s.vertices[i]);
        KineVec4 n = Cross(Sub(P.vertices[1].w, P.vertices[0].w), Sub(P.vertices[2].w, P.vertices[0].w));
        addSupport(n);
        addSupport(Scale(n, -1.0f));
        float h = Dot(Unit(n), P.vertices[0].w);
        if (std::fabs(h) <= 1.0e-6f) {
            // The origin lies on the triangle, so on a face of either tetrahedron
            // over it: take the tetrahedron of an edge and both apexes instead.
            bool found = false;
            for (int e = 0; e < 3 && !found; ++e) {
                KineVec4 t[4] = {P.vertices[e].w, P.vertices[(e + 1) % 3].w, P.vertices[3].w,
                                 P.vertices[4].w};
                if (ContainsOrigin(t)) {
                    tetrahedron(e, (e + 1) % 3, 3, 4);
                    found = true;
                }
            }
            if (!found)
                return false;
        } else {
            KineVec4 t[4] = {P.vertices[0].w, P.vertices[1].w, P.vertices[2].w, P.vertices[3].w};
            int apex = 3;
            if (!ContainsOrigin(t)) {
                t[3] = P.vertices[4].w;
                if (!ContainsOrigin(t))
                    return false;
                apex = 4;
            }
            tetrahedron(0, 1, 2, apex);
        }
    } else {
        for (int i = 0; i < 4; ++i)
            addVertex(s.vertices[i]);
        KineVec4 t[4] = {P.vertices[0].w, P.vertices[1].w, P.vertices[2].w, P.vertices[3].w};
        if (!ContainsOrigin(t))
            return false;
        tetrahedron(0, 1, 2, 3);
    }
    // Wind every face outwards, away from the polytope's centre.
    KineVec4 centre = V3(0, 0, 0);
    int used[6] = {-1, -1, -1, -1, -1, -1}, usedCount = 0;
    for (int f = 0; f < triCount; ++f)
        for (int k = 0; k < 3; ++k) {
            bool seen = false;
            for (int u = 0; u < usedCount; ++u)
                seen |= used[u] == tri[f][k];
            if (!seen && usedCount < 6) {
                used[usedCount++] = tri[f][k];
                centre = Add(centre, P.vertices[tri[f][k]].w);
            }
        }
    centre = Scale(centre, 1.0f / (float)usedCount);
    for (int f = 0; f < triCount; ++f) {
        const KineVec4& c0 = P.vertices[tri[f][0]].w;
        KineVec4 n = Cross(Sub(P.vertices[tri[f][1]].w, c0), Sub(P.vertices[tri[f][2]].w, c0));
        // A normal that points towards the centre means inward winding, and swapping two corners
        // reverses it. BuildFace's outward normal, the edge pairing below and Flood all depend on
        // this step.
        if (Dot(n, Sub(centre, c0)) > 0.0f) {
            int t = tri[f][1];
            tri[f][1] = tri[f][2];
            tri[f][2] = t;
        }
    }
    for (int i = 0; i < triCount; ++i) {
        EpaFace& f = P.faces[P.faceCount++];
        // A face at distance zero is refused because its closest point doubles as the next support
        // direction and would have no length.
        if (!BuildFace(P, f, tri[i][0], tri[i][1], tri[i][2]) || f.dist2 == 0.0f)
            return false;
        if (Inside(f) && f.dist2 <= 1.0e9f)
            P.candidates[P.candidateCount++] = i;
    }
    for (int f = 0; f < triCount; ++f)
        for (int e = 0; e < 3; ++e) {
            // Neighbours with the same winding run along their shared edge in opposite directions,
            // so f's edge va to vb is g's edge vb to va. An edge without a partner means an open
            // surface, and Flood would then index face -1.
            int va = P.faces[f].v[e], vb = P.faces[f].v[(e + 1) % 3];
            for (int g = 0; g < triCount; ++g)
                for (int ge = 0; ge < 3; ++ge)
                    if (P.faces[g].v[ge] == vb && P.faces[g].v[(ge + 1) % 3] == va) {
                        P.faces[f].adj[e] = g;
                        P.faces[f].adjEdge[e] = ge;
                    }
            if (P.faces[f].adj[e] < 0)
                return false;
        }
    if (P.candidateCount == 0)
        return false;

    // Returns a position in P.candidates, not a face index, and -1 for an empty list, so the list
    // must be checked before this is used.
    auto closestCandidate = [&]() {
        int best = -1;
        float bd = 1.0e9f;
        for (int i = 0; i < P.candidateCount; ++i)
            if (best < 0 || P.faces[P.candidates[i]].dist2 < bd) {
                best = i;
                bd = P.faces[P.candidates[i]].dist2;
            }
        return best;
    };

    float U = 1.0e9f;
    int F = -1;
    for (;;) {
        int ci = closestCandidate();
        F = P.candidates[ci];
        // The last entry fills the hole. Faces that Flood made obsolete are still listed and get
        // skipped once popped.
        P.candidates[ci] = P.candidates[--P.candidateCount];
        EpaFace& face = P.faces[F];
        if (!face.obsolete) {
            if (P.vertexCount >= kEpaVertices)
                break;
            const KineVec4 v = face.closest;
            addSupport(v);
            int wi = P.vertexCount - 1;
            const KineVec4 w = P.vertices[wi].w;
            float vv = Dot(v, v);
            float vw = Dot(w, v);
            // The boundary of A - B lies no further along v than the plane through w, so U bounds
            // the squared depth from above. With v (0, 0, 2) and w (1, 0, 3), vv is 4, vw is 6 and
            // U becomes 36 / 4 = 9; 4 * 1.002 is below 9, so the face is expanded.
            U = std::fmin(U, vw * vw / vv);
            if (vv * 1.002f >= U)
                break;
            bool same = false;
            // A support that repeats a corner of this face shows that the face is already on the
            // boundary and cannot be pushed out.
            for (int k = 0; k < 3; ++k) {
                const KineVec4& c = P.vertices[face.v[k]].w;
                if (c.x == w.x && c.y == w.y && c.z == w.z)
                    same = true;
            }
            if (same)
                break;
            face.obsolete = true;
            Silhouette sil;
            sil.count = 0;
            sil.overflow = false;
            for (int e = 0; e < 3; ++e)
                Flood(P, face.adj[e], face.adjEdge[e], w, sil);
            // Flood may have stopped halfway, so the polytope cannot be extended; the values
            // stored in F are untouched and serve as the answer.
            if (sil.overflow) {
                KineGetStats().silhouetteRefusals++;
                break;
            }
            if (sil.count == 0)
                return false;
            bool stop = false;
            int first = -1, prev = -1;
            for (int i = 0; i < sil.count && !stop; ++i) {
                if (P.faceCount >= kEpaFaces) {
                    stop = true;
                    break;
                }
                int g = sil.face[i], ge = sil.edge[i];
                int nf = P.faceCount++;
                EpaFace& f = P.faces[nf];
                // The neighbour's edge is taken backwards to keep the winding outward: edge 5 to 7
                // of g gives the face (7, 5, wi). Its edge 0 borders g, edge 1 runs to wi and edge
                // 2 comes back from it, which is why the links pair edge 1 with edge 2.
                if (!BuildFace(P, f, P.faces[g].v[(ge + 1) % 3], P.faces[g].v[ge], wi)) {
                    stop = true;
                    break;
                }
                // A face nearer than the one it replaces, or beyond U, is not queued, but it stays
                // in the polytope so that Flood can cross it.
                if (Inside(f) && face.dist2 <= f.dist2 && f.dist2 <= U)
                    P.candidates[P.candidateCount++] = nf;
                Link(P, nf, 0, g, ge);
                if (prev >= 0) {
                    if (P.faces[prev].v[1] == f.v[0])
                        Link(P, prev, 1, nf, 2);
                    else if (P.faces[prev].v[0] == f.v[1])
                        Link(P, prev, 2, nf, 1);
                    else
                        stop = true;
                } else {
                    first = nf;
                }
                prev = nf;
            }
            if (stop)
                break;
            if (first >= 0 && prev != first) {
                if (P.faces[prev].v[1] == P.faces[first].v[0])
                    Link(P, prev, 1, first, 2);
                else if (P.faces[prev].v[0] == P.faces[first].v[1])
                    Link(P, prev, 2, first, 1);
                else
                    break;
            }
        }
        if (P.candidateCount == 0)
            break;
        // When even the nearest remaining face is beyond the upper bound, F, the face popped last,
        // is the answer.
        if (P.faces[P.candidates[closestCandidate()]].dist2 > U)
            break;
    }
    const EpaFace& f = P.faces[F];
    penetration = f.closest;
    const EpaVertex &v0 = P.vertices[f.v[0]], &v1 = P.vertices[f.v[1]], &v2 = P.vertices[f.v[2]];
    // Every vertex satisfies w = a - b, so the weights that place the origin's projection on the
    // face also give the matching points on A and B.
    float k = 1.0f / f.det;
    pointA = Add(v0.a, Scale(Add(Scale(Sub(v1.a, v0.a), f.l1), Scale(Sub(v2.a, v0.a), f.l2)), k));
    pointB = Add(v0.b, Scale(Add(Scale(Sub(v1.b, v0.b), f.l1), Scale(Sub(v2.b, v0.b), f.l2)), k));
    return true;
}

// ---- contacts ---------------------------------------------------------------

void KineContactSetGeoms(KineContact& c, Geom* a, Geom* b, bool meshParents)
{
    c.materialA = (uint8_t)a->material;
    c.materialB = (uint8_t)b->material;
    c.surfaceTagA = a->surfaceTag;
    c.surfaceTagB = b->surfaceTag;
    c.groupBitsA = a->groupBits;
    c.groupBitsB = b->groupBits;
    c.geomA = a;
    c.geomB = b;
    // The geometry pointer alone moves up to the parent; material, surface tag and group bits
    // still come from the triangle.
    if (meshParents) {
        if (a->kind == GEOM_TRIANGLE && static_cast<TriangleGeom*>(a)->parent)
            c.geomA = static_cast<TriangleGeom*>(a)->parent;
        if (b->kind == GEOM_TRIANGLE && static_cast<TriangleGeom*>(b)->parent)
            c.geomB = static_cast<TriangleGeom*>(b)->parent;
    }
    c.partA = a->userWord;
    c.partB = b->userWord;
}

bool ConvexConvexAgent::Overlap(const KineMatrix& poseA, const KineMatrix& poseB)
{
    // GJK measures the cores, so the shapes overlap when that distance is within the summed
    // margins: 0.05 each gives a squared limit of 0.01. Direction and hints are saved on either
    // outcome, so the next query starts near this answer.
    float m = geomA->GetMargin() + geomB->GetMargin();
    KineGjkPairState s;
    s.v = direction;
    s.hintA = hintA;
    s.hintB = hintB;
    float d2 = KineGjkDistance(Relative(poseA, poseB), geomA, geomB, s, m * m);
    direction = s.v;
    hintA = s.hintA;
    hintB = s.hintB;
    return m * m >= d2;
}

bool ConvexConvexAgent::FindContact(const KineMatrix& poseA, const KineMatrix& poseB,
                                    KineContactList& list, const KineVec4& tolerance)
{
    // Adds at most one contact, in world space. tolerance.x lets separated shapes qualify, and
    // their depth is then negative: with margins of 0.05 each, cores 0.12 apart and a tolerance of
    // 0.04, reach is 0.14 and depth is -0.02. If KineContactAdd gives null, the result is false.
    float mA = geomA->GetMargin(), mB = geomB->GetMargin();
    float reach = mA + mB + tolerance.x;
    KineMatrix rel = Relative(poseA, poseB);
    KineGjkPairState s;
    s.v = direction;
    s.hintA = hintA;
    s.hintB = hintB;
    float d2 = KineGjkDistance(rel, geomA, geomB, s, reach * reach);
    auto store = [&]() {
        direction = s.v;
        hintA = s.hintA;
        hintB = s.hintB;
    };
    if (d2 > reach * reach) {
        store();
        return false;
    }
    if (d2 > kEpsilon) {
        KineVec4 la, lb;
        KineGjkWitness(s, la, lb);
        KineVec4 pA = ToWorld(la, poseA), pB = ToWorld(lb, poseA);
        KineVec4 n = Unit(Sub(pB, pA));
        KineContact* c = KineContactAdd(list);
        if (c) {
            c->normal = KineVec(n.x, n.y, n.z, 1.0f);
            c->pointA = AsPoint(MulAdd(pA, n, mA));
            c->pointB = AsPoint(MulAdd(pB, n, -mB));
            c->depth = (mA + mB) - std::sqrt(d2);
            KineContactSetGeoms(*c, geomA, geomB, false);
            for (int i = 0; i < 3; ++i) {
                c->simplex[i] = i < s.count ? s.vertices[i].indexA : -1;
                c->simplex[3 + i] = i < s.count ? s.vertices[i].indexB : -1;
            }
        }
        store();
        return c != nullptr;
    }
    // The cores touch: penetration against B grown by both margins and a skin.
    if (!(geomB->flags & GEOMF_CONVEX))
        return false;
    KineGjkPairState p;
    p.hintA = s.hintA;
    p.hintB = s.hintB;
    GhkSkin skin(static_cast<ConvexGeom*>(geomB), mA + mB + kSkinExtra);
    // T is FLT_MAX because EPA needs the simplex itself, so the early exit on a gap is not wanted
    // here. The hints from s carry over, but its simplex does not.
    KineGjkDistance(rel, geomA, &skin, p, FLT_MAX);
    KineVec4 pen, la, lb;
    // Failing here skips store(), so the agent keeps its earlier direction and hints.
    if (!KineEpaPenetration(rel, geomA, &skin, p, pen, la, lb))
        return false;
    KineVec4 n = Unit(RotateToWorld(pen, poseA));
    KineVec4 pA = ToWorld(la, poseA), pB = ToWorld(lb, poseA);
    KineContact* c = KineContactAdd(list);
    if (c) {
        c->normal = KineVec(n.x, n.y, n.z, 1.0f);
        c->pointA = AsPoint(MulAdd(pA, n, mA));
        // lb lies on the grown skin, mA + mB + kSkinExtra out from B's core. Moving it inwards by
        // mA + kSkinExtra leaves mB, which is B's own surface.
        c->pointB = AsPoint(MulAdd(pB, n, mA + kSkinExtra));
        c->depth = std::sqrt(Dot(pen, pen));
        KineContactSetGeoms(*c, geomA, geomB, false);
    }
    store();
    return c != nullptr;
}

bool ConvexConvexAgent::LinearCast(const KineMatrix& poseA, const KineMatrix& poseB,
                                   const KineVec4& motionA, const KineVec4& motionB,
                                   KineContact& out, KineVec4& fraction)
{
    // Advances A by the remaining gap until it closes, with B held still and A carrying the
    // relative motion; neither shape turns. fraction.x is the limit on entry and the hit on
    // success. On a miss, neither fraction nor out is written.
    KineVec4 m = Sub(motionA, motionB);
    float L = std::sqrt(Dot(m, m));
    KineMatrix work = poseA;
    float t = 0.0f;
    float limit = fraction.x;
    KineContact one;
    for (int iter = 0; iter < kGjkIterationCap; ++iter) {
        KineContactList list = {0, 1, &one};
        if (!FindContact(work, poseB, list, KineVec(L, 0, 0, 0)))
            return false;
        float c = Dot(one.normal, m);
        if (c <= 0.0f)
            return false;
        // depth is minus the gap, and c is the approach per unit of t: a gap of 0.5 with c at 2
        // gives a step of 0.25. Shapes that already overlap have a positive depth, so the step is
        // 0 and the hit is reported at t = 0, given a limit above zero.
        float step = std::fmax(-one.depth / c, 0.0f);
        t += step;
        work.row[3] = AsPoint(MulAdd(work.row[3], m, step));
        if (t >= limit)
            return false;
        if (step * L < 0.001f)
            break;
    }
    fraction = KineVec(t, 0, 0, 0);
    out.normal = one.normal;
    out.depth = one.depth;
    out.pointA = AsPoint(MulAdd(one.pointA, m, -t));
    out.pointB = AsPoint(MulAdd(one.pointB, m, -t));
    KineContactSetGeoms(out, geomA, geomB, false);
    return true;
}

// ---- manifolds --------------------------------------------------------------

int32_t KineClipPolygon(int32_t planeCount, int32_t pointCount, const KineVec4* points,
                        const KineVec4* planes, KineVec4* out)
{
    // Cuts the polygon by one plane at a time, keeping points where Dot(pl, p) <= pl.w. Passes
    // alternate between the two buffers so that none overwrites its own input, and the last one
    // writes to out. A pass can start its final step at 61 points and add two, so out needs room
    // for 63.
    static KineVec4 buffers[2][64];
    if (pointCount > 50)
        pointCount = 50;
    if (planeCount == 0) {
        for (int32_t i = 0; i < pointCount; ++i)
            out[i] = points[i];
        return pointCount;
    }
    const KineVec4* in = points;
    int32_t n = pointCount;
    for (int32_t p = 0; p < planeCount; ++p) {
        KineVec4* dst = p == planeCount - 1 ? out : buffers[p & 1];
        const KineVec4& pl = planes[p];
        int32_t m = 0;
        for (int32_t i = 0; i < n && m < 62; ++i) {
            const KineVec4& a = in[i];
            const KineVec4& b = in[(i + 1) % n];
            float da = Dot(pl, a) - pl.w, db = Dot(pl, b) - pl.w;
            if (da <= 0.0f)
                dst[m++] = a;
            if ((da <= 0.0f) != (db <= 0.0f)) {
                // One of da and db is positive and the other is not, so the divisor cannot be
                // zero. With da -1 and db 3, t is -1 / -4 = 0.25.
                float t = da / (da - db);
                dst[m++] = AsPoint(MulAdd(a, Sub(b, a), t));
            }
        }
        in = dst;
        n = m;
        if (n == 0)
            break;
    }
    if (in != out)
        for (int32_t i = 0; i < n; ++i)
            out[i] = in[i];
    return n;
}

void KineFeatureManifold(KineContactList& list, SupportFeature& fa, SupportFeature& fb,
                         const KineVec4& n)
{
    Geom* ga = fa.geometry;
    Geom* gb = fb.geometry;
    // Contacts added here carry the normal from B to A, the reverse of the one FindContact
    // reports.
    KineVec4 stored = KineVec(-n.x, -n.y, -n.z, 1.0f);
    auto fill = [&](KineContact& c, const KineVec4& p, float depth, uint32_t id) {
        c.normal = stored;
        c.pointA = AsPoint(p);
        c.pointB = AsPoint(p);
        c.depth = depth;
        c.contactId = id;
        for (int16_t& s : c.simplex)
            s = -1;
    };
    bool swapped = fa.count > fb.count;
    SupportFeature& inc = swapped ? fb : fa;
    SupportFeature& ref = swapped ? fa : fb;
    // The upper half comes from both feature ids. The lower half is the clipped point's index plus
    // one, or zero for the single contact below, which keeps the two kinds apart.
    uint32_t idHigh = (uint32_t)(uint16_t)(fa.featureId | fb.featureId) << 16;
    if ((inc.count == 1 && ref.count <= 2) || (inc.count == 2 && ref.count == 2)) {
        // Where points or edges meet, one contact is enough. n runs from A to B, so depth is
        // positive once A's witness has passed B's.
        float depth = Dot(n, Sub(fa.witness, fb.witness));
        if (depth < -g_KineCollisionDistance)
            return;
        KineContact* c = KineContactAdd(list);
        if (!c)
            return;
        fill(*c, fa.witness, depth, idHigh);
        return;
    }
    // d runs from the feature being clipped (inc, the one with fewer points, or A on a tie)
    // towards the reference feature.
    KineVec4 d = swapped ? Scale(n, -1.0f) : n;
    float dn = Dot(d, ref.normal);
    // The depth below is divided by dn, so a reference face seen edge-on is refused.
    if (std::fabs(dn) < 1e-5f || ref.count < 1)
        return;
    static KineVec4 planes[51];
    static KineVec4 clipped[64];
    // Each side plane contains a reference edge and the direction d. flipped reverses s, and with
    // it the side KineClipPolygon keeps, so it has to agree with the winding of ref.points.
    KineVec4 s = ref.flipped ? d : Scale(d, -1.0f);
    int32_t rc = ref.count > 50 ? 50 : ref.count;
    for (int32_t i = 0; i < rc; ++i) {
        const KineVec4& p0 = ref.points[i];
        const KineVec4& p1 = ref.points[(i + 1) % rc];
        KineVec4 pn = Cross(s, Sub(p1, p0));
        planes[i] = KineVec(pn.x, pn.y, pn.z, Dot(pn, p0));
    }
    int32_t planeCount = rc >= 2 ? rc : 0;
    int32_t count = KineClipPolygon(planeCount, inc.count, inc.points, planes, clipped);
    for (int32_t i = 0; i < count; ++i) {
        const KineVec4& p = clipped[i];
        // Distance past the reference plane, measured along d, plus both radii. With d (0, 1, 0),
        // ref.normal (0, -1, 0) and p 0.03 past the plane, the dot product is -0.03 and dn is -1,
        // which gives 0.03.
        float depth = Dot(Sub(p, ref.points[0]), ref.normal) / dn + inc.radius + ref.radius;
        if (depth < -g_KineCollisionDistance)
            continue;
        // q starts on the clipped feature's surface. When swapped, that is B's, and stepping back
        // by depth moves it to A's, so the stored point lies on A's surface either way.
        KineVec4 q = MulAdd(p, d, inc.radius);
        if (swapped)
            q = MulAdd(q, d, -depth);
        KineContact* c = KineContactAdd(list);
        if (!c)
            return;
        fill(*c, q, depth, idHigh | (uint32_t)(i + 1));
    }
    (void)ga;
    (void)gb;
}

namespace {

void FeatureContacts(KineContactList& list, Geom* ga, Geom* gb, const KineMatrix& poseA,
                     const KineMatrix& poseB, const KineVec4& n, SupportFeature& fa,
                     SupportFeature& fb, int16_t hintA, int16_t hintB)
{
    ConvexGeom* a = static_cast<ConvexGeom*>(ga);
    ConvexGeom* b = static_cast<ConvexGeom*>(gb);
    a->GetSupportFeature(poseA, n, hintA, fa);
    b->GetSupportFeature(poseB, Scale(n, -1.0f), hintB, fb);
    // Contacts already in the list must keep their geometry, so tagging starts at this count.
    int32_t before = list.count;
    KineFeatureManifold(list, fa, fb, n);
    for (int32_t i = before; i < list.count; ++i) {
        KineContact& c = list.contacts[i];
        uint32_t id = c.contactId;
        float depth = c.depth;
        KineContactSetGeoms(c, ga, gb, true);
        c.contactId = id;
        c.depth = depth;
    }
}

}  // namespace

void ConvexConvexAgent::Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                                KineContactList& list)
{
    if (!(geomA->flags & GEOMF_CONVEX) || !(geomB->flags & GEOMF_CONVEX))
        return;
    KineContact one;
    KineContactList single = {0, 1, &one};
    if (!FindContact(poseA, poseB, single, KineVec(g_KineCollisionDistance, 0, 0, 0)))
        return;
    KineVec4 n = one.normal;
    // The geometries take a distance, negative when the shapes overlap.
    if (!static_cast<ConvexGeom*>(geomA)->AcceptContact(poseA, n, -one.depth, 0))
        return;
    if (!static_cast<ConvexGeom*>(geomB)->AcceptContact(poseB, n, -one.depth, 1))
        return;
    static SupportFeature fa, fb;
    fa.witness = one.pointA;
    fb.witness = one.pointB;
    FeatureContacts(list, geomA, geomB, poseA, poseB, KineVec(n.x, n.y, n.z, 0.0f), fa, fb, hintA,
                    hintB);
}

bool KineBoxBoxSat(const KineMatrix& poseA, const KineMatrix& poseB, const KineVec4& hA,
                   const KineVec4& hB, KineVec4& normal)
{
    // t also decides the sign of the normal, so coinciding centres are refused. Aligned boxes with
    // half extents of 1 and t (1.5, 0.2, 0) overlap by 0.5, 1.8 and 2, so the normal is +x.
    KineVec4 t = Sub(poseB.row[3], poseA.row[3]);
    if (Dot(t, t) == 0.0f)
        return false;
    const KineVec4* A = poseA.row;
    const KineVec4* B = poseB.row;
    auto radius = [](const KineVec4& axis, const KineVec4* rows, const KineVec4& h) {
        return h.x * std::fabs(Dot(axis, rows[0])) + h.y * std::fabs(Dot(axis, rows[1])) +
               h.z * std::fabs(Dot(axis, rows[2]));
    };
    float best = FLT_MAX;
    int bestAxis = -1;
    for (int i = 0; i < 6; ++i) {
        const KineVec4& axis = i < 3 ? A[i] : B[i - 3];
        float overlap = radius(axis, A, hA) + radius(axis, B, hB) - std::fabs(Dot(axis, t));
        if (overlap < 0.0f)
            return false;
        if (i == 0 && overlap > 1.0e9f)
            overlap = 1.0e9f;
        if (i == 0 || overlap < best) {
            best = overlap;
            bestAxis = i;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Edge axes serve to prove separation and do not compete for the normal. They are not
            // unit length: both sides of the test scale alike, but an overlap could not be
            // compared with best. Nearly parallel edges give almost no axis and are skipped.
            KineVec4 axis = Cross(A[i], B[j]);
            if (Dot(axis, axis) < 1.0e-12f)
                continue;
            if (radius(axis, A, hA) + radius(axis, B, hB) < std::fabs(Dot(axis, t)))
                return false;
        }
    const KineVec4& axis = bestAxis < 3 ? A[bestAxis] : B[bestAxis - 3];
    normal = V3(axis.x, axis.y, axis.z);
    if (Dot(normal, t) < 0.0f)
        normal = Scale(normal, -1.0f);
    return true;
}

void BoxBoxAgent::Collide(const KineMatrix& poseA, const KineMatrix& poseB, KineContactList& list)
{
    if (geomA->kind != GEOM_BOX || geomB->kind != GEOM_BOX)
        return;
    const KineVec4& ha = static_cast<BoxGeom*>(geomA)->half;
    const KineVec4& hb = static_cast<BoxGeom*>(geomB)->half;
    // Both boxes are grown so that boxes slightly apart still pass; KineFeatureManifold then drops
    // points that are too far apart.
    KineVec4 ga = V3(ha.x + g_KineCollisionDistance2, ha.y + g_KineCollisionDistance2, ha.z + g_KineCollisionDistance2);
    KineVec4 gb = V3(hb.x + g_KineCollisionDistance2, hb.y + g_KineCollisionDistance2, hb.z + g_KineCollisionDistance2);
    KineVec4 n;
    if (!KineBoxBoxSat(poseA, poseB, ga, gb, n))
        return;
    static SupportFeature fa, fb;
    fa.witness = fb.witness = KineVec(0, 0, 0, 1);
    FeatureContacts(list, geomA, geomB, poseA, poseB, n, fa, fb, -1, -1);
}

float KineTriangleBoxSat(const KineMatrix& triPose, const KineVec4* verts, const KineMatrix& boxPose,
                         const KineVec4& h, KineVec4& normal)
{
    // In the box's frame its axes are the coordinate axes and its centre is the origin, so its
    // projections come straight from h. The result is the smallest overlap, or -FLT_MAX when an
    // axis separates the shapes.
    KineVec4 p[3];
    for (int i = 0; i < 3; ++i) {
        KineVec4 w = ToWorld(verts[i], triPose);
        RyVecMtxInvMul(p[i].Data(), w.Data(), boxPose.Data());
        p[i].w = 0.0f;
    }
    auto separated = []() { return -FLT_MAX; };
    float best = FLT_MAX;
    KineVec4 bestDir = V3(0, 1, 0);
    auto offer = [&](const KineVec4& dir, float overlap) {
        if (overlap < best) {
            best = overlap;
            bestDir = dir;
        }
    };
    KineVec4 lo = p[0], hi = p[0];
    for (int i = 1; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], p[i][k]);
            hi[k] = std::fmax(hi[k], p[i][k]);
        }
    for (int k = 0; k < 3; ++k)
        if (h[k] - lo[k] < 0.0f || hi[k] + h[k] < 0.0f)
            return separated();
    KineVec4 e[3] = {Sub(p[1], p[0]), Sub(p[2], p[1]), Sub(p[0], p[2])};
    KineVec4 m = Unit(Cross(e[0], e[1]));
    auto boxRadius = [&](const KineVec4& n) {
        return std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z;
    };
    float r = boxRadius(m);
    float d = Dot(m, p[0]);
    if (r < std::fabs(d))
        return separated();
    static const KineVec4 axes[3] = {KineVec(1, 0, 0, 0), KineVec(0, 1, 0, 0), KineVec(0, 0, 1, 0)};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            KineVec4 c = Cross(e[i], axes[k]);
            if (Dot(c, c) == 0.0f)
                continue;
            KineVec4 n = Unit(c);
            float rr = boxRadius(n) + kEpsilon;
            float a0 = Dot(n, p[0]), a1 = Dot(n, p[1]), a2 = Dot(n, p[2]);
            float plo = std::fmin(a0, std::fmin(a1, a2)), phi = std::fmax(a0, std::fmax(a1, a2));
            if (rr - plo < 0.0f || phi + rr < 0.0f)
                return separated();
            // The triangle is seldom centred on the box, so the two ways out differ. With rr at 1,
            // plo at 0.8 and phi at 3, the overlap is 0.2 along n but 4 against it.
            offer(n, rr - plo);
            offer(Scale(n, -1.0f), phi + rr);
        }
    offer(Scale(m, -1.0f), d + r);
    offer(m, r - d);
    int pos = 0, neg = 0;
    for (int k = 1; k < 3; ++k) {
        if (h[k] - lo[k] <= h[pos] - lo[pos])
            pos = k;
        if (hi[k] + h[k] <= hi[neg] + h[neg])
            neg = k;
    }
    offer(axes[pos], h[pos] - lo[pos]);
    offer(Scale(axes[neg], -1.0f), hi[neg] + h[neg]);
    KineVec4 world = RotateToWorld(Unit(bestDir), boxPose);
    // bestDir points from the box to the triangle. The triangle is A here, so the sign is reversed
    // to give A to B.
    normal = Scale(world, -1.0f);
    return best;
}

namespace {

void TriangleBoxCollide(Agent& agent, const KineMatrix& poseA, const KineMatrix& poseB,
                        KineContactList& list)
{
    if (agent.geomA->kind != GEOM_TRIANGLE || agent.geomB->kind != GEOM_BOX)
        return;
    TriangleGeom* tri = static_cast<TriangleGeom*>(agent.geomA);
    const KineVec4& hb = static_cast<BoxGeom*>(agent.geomB)->half;
    KineVec4 h = V3(hb.x + g_KineCollisionDistance, hb.y + g_KineCollisionDistance, hb.z + g_KineCollisionDistance);
    KineVec4 n;
    // h was grown by g_KineCollisionDistance, so depth includes it, and AcceptContact below gets
    // the value without it, as a distance. If the growth were 0.02, a depth of 0.05 would be
    // passed as -0.03.
    float depth = KineTriangleBoxSat(poseA, tri->vertices, poseB, h, n);
    if (depth < 0.0f)
        return;
    KineVec4 accepted = KineVec(n.x, n.y, n.z, 1.0f);
    if (!tri->AcceptContact(poseA, accepted, -(depth - g_KineCollisionDistance), 0))
        return;
    // Read back so that a normal changed by AcceptContact also drives the feature selection.
    n = V3(accepted.x, accepted.y, accepted.z);
    static SupportFeature fa, fb;
    // A single-point triangle feature uses the vertex deepest along the normal.
    int deepest = 0;
    KineVec4 wv[3];
    for (int i = 0; i < 3; ++i) {
        wv[i] = ToWorld(tri->vertices[i], poseA);
        if (Dot(wv[i], n) > Dot(wv[deepest], n))
            deepest = i;
    }
    fa.witness = wv[deepest];
    fb.witness = KineVec(0, 0, 0, 1);
    FeatureContacts(list, agent.geomA, agent.geomB, poseA, poseB, n, fa, fb, -1, -1);
}

}  // namespace

void TriangleBoxAgent::Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                               KineContactList& list)
{
    TriangleBoxCollide(*this, poseA, poseB, list);
}

void TriangleBoxAgent::CollideAlt(const KineMatrix& poseA, const KineMatrix& poseB,
                                  KineContactList& list)
{
    TriangleBoxCollide(*this, poseA, poseB, list);
}

Agent* KineCreateConvexConvexAgent(Geom* a, Geom* b) { return new ConvexConvexAgent(a, b); }
Agent* KineCreateBoxBoxAgent(Geom* a, Geom* b) { return new BoxBoxAgent(a, b); }
Agent* KineCreateTriangleBoxAgent(Geom* a, Geom* b) { return new TriangleBoxAgent(a, b); }
