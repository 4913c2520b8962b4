/*
 * Wraps a shared, read-only hull as a scalable collision shape. Vertices stay unscaled in the hull
 * and take the scale when read, while the extents are cached with the scale applied, so each
 * change to the scale or centre source has to recompute them. Contact queries run in two stages: a
 * climb over the vertex graph finds the furthest vertex, then the best face around that vertex
 * supplies the contact polygon. Volume and buoyancy both walk the faces as triangle fans, and mass
 * properties come from the matrix stored with the hull.
 */
#include "physics/ComplexGeom.h"

#include "physics/KineEngine.h"
#include "physics/KineVecOps.h"

#include <cmath>

namespace {

using kine::Dot;
using kine::ToWorldPoint;

}  // namespace

// A null hull or a missing array gives a count of zero, so loops bounded by these counts never
// dereference the hull. The centre source starts as the hull itself.
ConvexMesh::ConvexMesh(const KineHull* h)
    : ConvexGeom(GEOM_CONVEXMESH), centreSource(h), hull(h),
      faceCount(h && h->faces ? h->counts[0] : 0), vertexCount(h && h->vertices ? h->counts[1] : 0)
{
    ComputeExtents();
}

KineVec4 ConvexMesh::Vertex(int i) const
{
    const KineHullVertex& v = hull->vertices[i];
    return KineVec(v.x * scale.x, v.y * scale.y, v.z * scale.z);
}

KineVec4 ConvexMesh::Centre() const
{
    if (!centreSource)
        return KineVec(0, 0, 0);
    KineVec4 c = centreSource->frame.row[3];
    c.w = 1.0f;
    return c;
}

// Stores the largest distance from the centre on each axis, then scales it. With centre x 1 and
// vertices at x -1 and 4, the distances are 2 and 3; an x scale of 2 makes the extent 6. No
// vertices leave it at zero.
void ConvexMesh::ComputeExtents()
{
    KineVec4 c = Centre();
    extents = KineVec(0, 0, 0, 0);
    for (int i = 0; i < vertexCount; ++i) {
        const KineHullVertex& v = hull->vertices[i];
        extents.x = std::fmax(extents.x, std::fabs(v.x - c.x));
        extents.y = std::fmax(extents.y, std::fabs(v.y - c.y));
        extents.z = std::fmax(extents.z, std::fabs(v.z - c.z));
    }
    for (int i = 0; i < 4; ++i)
        extents[i] *= scale[i];
}

bool ConvexMesh::SetScale(const KineVec4& s)
{
    // The caller's w is ignored and the present one kept.
    scale = KineVec(s.x, s.y, s.z, scale.w);
    ComputeExtents();
    return true;
}

bool ConvexMesh::GetScale(KineVec4& s)
{
    s = scale;
    return true;
}

void ConvexMesh::SetCentreSource(const KineHull* source)
{
    centreSource = source;
    ComputeExtents();
}

Geom* ConvexMesh::Clone()
{
    ConvexMesh* g = new ConvexMesh(hull);
    // The constructor measured the extents before the base fields and centre source were copied,
    // so they are computed again afterwards. The copy points at the same hull, which must outlive
    // both.
    g->CopyBase(*this);
    g->centreSource = centreSource;
    g->ComputeExtents();
    return g;
}

void ConvexMesh::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    float m = GetMargin();
    KineVec4 c = Centre();
    for (int i = 0; i < 3; ++i) {
        min[i] = c[i] - (extents[i] + m);
        max[i] = c[i] + (extents[i] + m);
    }
    min.w = max.w = 1.0f;
}

// Hill climb in local space. The caller's start index seeds the search and receives the result, so
// passing it back next time begins near the answer. Any start outside the vertex range falls back
// to vertex 0.
void ConvexMesh::Support(const KineVec4& d, KineVec4& p, int16_t& start)
{
    if (vertexCount <= 0) {
        p = KineVec(0, 0, 0);
        return;
    }
    // Scaling the direction once equals scaling each vertex, since (v * s) . d = v . (d * s). The
    // comparisons can then use raw hull vertices.
    KineVec4 ds = KineVec(d.x * scale.x, d.y * scale.y, d.z * scale.z);
    int cur = start >= 0 && start < vertexCount ? start : 0;
    auto value = [&](int i) {
        const KineHullVertex& v = hull->vertices[i];
        return v.x * ds.x + v.y * ds.y + v.z * ds.z;
    };
    float best = value(cur);
    int prev = -1;
    // Each move strictly improves the value, so the climb ends.
    for (int guard = 0; guard <= vertexCount; ++guard) {
        const KineHullVertex& v = hull->vertices[cur];
        int next = -1;
        if (hull->vertexNeighbours) {
            for (int k = 0; k < v.degree; ++k) {
                int nb = hull->vertexNeighbours[v.first + k];
                if (nb == prev || nb == cur || nb < 0 || nb >= vertexCount)
                    continue;
                float val = value(nb);
                // Takes the first neighbour that gains more than the epsilon, not the best one.
                // The threshold stops rounding noise from moving the climb between vertices of
                // nearly equal value.
                if (val - best > KINE_EPSILON) {
                    next = nb;
                    best = val;
                    break;
                }
            }
        }
        if (next < 0)
            break;
        prev = cur;
        cur = next;
    }
    start = (int16_t)cur;
    p = Vertex(cur);
}

void ConvexMesh::GetSupportFeature(const KineMatrix& m, const KineVec4& dir, int16_t start,
                                   SupportFeature& f)
{
    // Dotting with the rows of the pose turns the world direction into the local frame, provided
    // those rows are orthonormal.
    KineVec4 d = KineVec(Dot(dir, m.row[0]), Dot(dir, m.row[1]), Dot(dir, m.row[2]));
    // Only -1 requests a search; other values are taken as a vertex found earlier. start is passed
    // by value, so the caller does not see the index found here.
    if (hull && hull->vertexFaces && start == -1) {
        KineVec4 p;
        Support(d, p, start);
    }
    f.flipped = 0;
    f.material = (uint8_t)material;
    f.geometry = this;
    f.radius = GetMargin();
    f.featureId = 0;
    // The header fields are filled before the early returns, so a caller that gets no face still
    // has a valid feature with a count of zero.
    f.count = 0;
    if (!hull || !hull->vertexFaces || !hull->facePlanes || start < 0 || start >= vertexCount)
        return;
    KineVec4 ds = KineVec(d.x * scale.x, d.y * scale.y, d.z * scale.z);
    const KineHullVertex& v = hull->vertices[start];
    int face = -1;
    float best = -1.0e9f;
    for (int k = 0; k < v.degree; ++k) {
        int fc = hull->vertexFaces[v.first + k];
        if (fc >= faceCount)
            continue;
        float val = Dot(hull->facePlanes[fc], ds);
        if (val > best) {
            best = val;
            face = fc;
        }
    }
    if (face < 0)
        return;
    const KineVec4& pl = hull->facePlanes[face];
    // Normals take the inverse scale to stay perpendicular to the stretched face. With scale (2,
    // 1, 1), edge (1, -1, 0) becomes (2, -1, 0) and normal (1, 1, 0) becomes (0.5, 1, 0), whose
    // dot product is still 0. No scale component may be zero.
    KineVec4 n = KineVec(pl.x / scale.x, pl.y / scale.y, pl.z / scale.z);
    RyVecMtxRotate(f.normal.Data(), n.Data(), m.Data());
    RyVecNormalise(f.normal.Data(), f.normal.Data());
    f.normal.w = 1.0f;
    const KineHullFace& hf = hull->faces[face];
    int count = hf.count > 50 ? 50 : hf.count;
    for (int i = 0; i < count; ++i)
        f.points[i] = ToWorldPoint(Vertex(hull->faceVertices[hf.first + i]), m);
    f.count = count;
}

float ConvexMesh::GetVolume()
{
    float volume = 0.0f, area = 0.0f;
    KineVec4 sum;
    for (int fc = 0; fc < faceCount; ++fc) {
        const KineHullFace& hf = hull->faces[fc];
        KineVec4 v0 = Vertex(hull->faceVertices[hf.first]);
        // Fans the face from its first vertex: five vertices give three triangles, and fewer than
        // three give none. Only the volume is kept; sum and area are scratch.
        for (int k = 0; k + 2 < hf.count; ++k)
            AddSubmergedTetrahedron(0.0f, v0, Vertex(hull->faceVertices[hf.first + k + 2]),
                                    Vertex(hull->faceVertices[hf.first + k + 1]), sum, volume,
                                    area);
    }
    return volume;
}

void ConvexMesh::GetMassProperties(float mass, MassProperties& out)
{
    mass = KineResolveMass(this, mass);
    out.mass = mass;
    KineVec4 c;
    if (centreSource) {
        c = Centre();
    } else {
        for (int i = 0; i < vertexCount; ++i) {
            const KineHullVertex& v = hull->vertices[i];
            c.x += v.x;
            c.y += v.y;
            c.z += v.z;
        }
        if (vertexCount > 0)
            for (int i = 0; i < 3; ++i)
                c[i] /= (float)vertexCount;
    }
    c = KineVec(c.x * scale.x, c.y * scale.y, c.z * scale.z);
    // Without a hull the inertia stays the identity, multiplied by the mass below.
    out.inertia = KineIdentity();
    if (hull) {
        const KineMatrix& C = hull->frame;
        float s[3] = {scale.x, scale.y, scale.z};
        float Cs[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Cs[i][j] = C.row[i][j] * s[i] * s[j];
        // Treats the upper 3x3 of the frame as second moments per unit mass and turns them into
        // inertia as trace * I - C. Diagonal moments 1, 2, 3 have trace 6 and give 5, 4, 3. Each
        // entry was first scaled by the factors of both its axes.
        float t = Cs[0][0] + Cs[1][1] + Cs[2][2];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out.inertia.row[i][j] = i == j ? t - Cs[i][i] : -Cs[i][j];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.inertia.row[i][j] *= mass;
    MassPropertiesMoveCentre(out, c);
}

void ConvexMesh::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                              float& area)
{
    for (int fc = 0; fc < faceCount; ++fc) {
        const KineHullFace& hf = hull->faces[fc];
        KineVec4 v0 = ToWorldPoint(Vertex(hull->faceVertices[hf.first]), m);
        // Same fan and same winding as GetVolume, with the corners moved to world space because h
        // is a world height.
        for (int k = 0; k + 2 < hf.count; ++k)
            AddSubmergedTriangle(h, ToWorldPoint(Vertex(hull->faceVertices[hf.first + k + 2]), m),
                                 ToWorldPoint(Vertex(hull->faceVertices[hf.first + k + 1]), m),
                                 v0, sum, volume, area);
    }
}
