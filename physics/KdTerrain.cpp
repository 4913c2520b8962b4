/*
 * Answers casts, box queries and closest-point queries on a static mesh of triangles and quads by
 * walking a kd-tree over it. Traverse and QueryFaces divide the request by scale, because the tree
 * and vertices stay in stored units, and hand each leaf they reach to ForLeafFaces, which drops
 * faces by group mask. MakeTerrainTriangle then builds scaled triangles for the exact tests. Node
 * 0 is the root, and a face number plus desc.faceCount names the second half of a quad. The mesh
 * arrays are only pointed to, so they must outlive the terrain and its clones.
 */
#include "physics/KdTerrain.h"

#include "physics/KineCast.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// Stands in for an absent or out-of-range surface; its zero group bits mean no mask can exclude
// the face.
const KineKdSurface g_noSurface = {0, 0, 0};

struct KdEntry {
    uint16_t node;
    // Compared with the best fraction again when popped, so a node queued before a closer hit was
    // found is dropped.
    float t;
};

// A traversal stack that refuses entries past its depth.
struct KdStack {
    KdEntry entries[KINE_KD_STACK_DEPTH];
    int32_t count = 0;

    void Push(uint16_t node, float t)
    {
        // Refusing an entry skips its whole subtree, so a result may lack faces, but nothing is
        // written past the array.
        if (count >= KINE_KD_STACK_DEPTH) {
            KineGetStats().kdStackRefusals++;
            return;
        }
        entries[count++] = {node, t};
    }
};

// Slab entry of the segment o + t d into [min - m, max + m]; false on a miss
// or when the entry is not below best.
bool SlabHit(const KineVec4& o, const KineVec4& d, const float* min, const float* max,
             const KineVec4& m, float best)
{
    // Starting tn at 0 makes an origin inside the box enter at 0, and makes a box behind the
    // origin miss, since its exit is negative.
    float tn = 0.0f, tf = 1.0e9f;
    for (int i = 0; i < 3; ++i) {
        float lo = min[i] - m[i], hi = max[i] + m[i];
        // A segment nearly parallel to this slab would divide by almost zero; it can only hit if
        // its origin already lies between the two planes.
        if (std::fabs(d[i]) < 1.0e-5f) {
            if (o[i] < lo || o[i] > hi)
                return false;
            continue;
        }
        float t0 = (lo - o[i]) / d[i], t1 = (hi - o[i]) / d[i];
        if (t0 > t1)
            std::swap(t0, t1);
        // The latest entry and earliest exit over the axes bound the overlap. With o = 0, d = 10
        // and a slab from 2 to 4, t runs from 0.2 to 0.4, which is a miss if best is already 0.15.
        if (t0 > tn)
            tn = t0;
        if (t1 < tf)
            tf = t1;
        if (tn > tf)
            return false;
    }
    return tn < best;
}

}  // namespace

KdTerrain::KdTerrain(const KineKdMeshDesc& d) : ComplexGeom(GEOM_KDTERRAIN), desc(d)
{
    ComputeBox();
}

void KdTerrain::ComputeBox()
{
    boxMin = KineVec(FLT_MAX, FLT_MAX, FLT_MAX);
    boxMax = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // Without leaves the loop below would leave the inverted FLT_MAX box, so an empty mesh gets a
    // point at the origin instead.
    if (!desc.leaves || !desc.leafCount) {
        boxMin = boxMax = KineVec(0, 0, 0);
        return;
    }
    for (uint32_t i = 0; i < desc.leafCount; ++i)
        for (int k = 0; k < 3; ++k) {
            boxMin[k] = std::fmin(boxMin[k], desc.leaves[i].min[k]);
            boxMax[k] = std::fmax(boxMax[k], desc.leaves[i].max[k]);
        }
}

bool KdTerrain::SetScale(const KineVec4& s)
{
    scale = KineVec(s.x, s.y, s.z, scale.w);
    // Recomputing from the leaves first keeps repeated calls from widening a flat axis again and
    // again. The box stays in stored units; GetLocalBounds applies the scale.
    ComputeBox();
    for (int k = 0; k < 3; ++k)
        if (boxMax[k] - boxMin[k] < 0.001f) {
            boxMin[k] -= 0.001f;
            boxMax[k] += 0.001f;
        }
    return true;
}

bool KdTerrain::GetScale(KineVec4& s)
{
    s = scale;
    return true;
}

Geom* KdTerrain::Clone()
{
    // The clone shares the mesh arrays through desc. The box is copied below because the
    // constructor computes it afresh, without the widening SetScale may have added.
    KdTerrain* g = new KdTerrain(desc);
    g->CopyBase(*this);
    g->boxMin = boxMin;
    g->boxMax = boxMax;
    g->scale = scale;
    return g;
}

void KdTerrain::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    min = KineVec(boxMin.x * scale.x, boxMin.y * scale.y, boxMin.z * scale.z);
    max = KineVec(boxMax.x * scale.x, boxMax.y * scale.y, boxMax.z * scale.z);
}

KineVec4 KdTerrain::Vertex(uint32_t i) const
{
    const float* v = desc.vertices + 3 * (size_t)i;
    return KineVec(v[0], v[1], v[2]);
}

const KineKdSurface& KdTerrain::Surface(uint32_t face) const
{
    if (!desc.faceSurfaces || !desc.surfaces)
        return g_noSurface;
    // The per-face byte is checked against surfaceCount before it is used as an index.
    uint8_t s = desc.faceSurfaces[face];
    return s < desc.surfaceCount ? desc.surfaces[s] : g_noSurface;
}

void KdTerrain::FaceBox(uint32_t face, KineVec4& min, KineVec4& max) const
{
    const KineKdFace& f = desc.faces[face];
    for (int k = 0; k < 3; ++k) {
        // Each 2-bit field picks the corner holding one extreme, so no corners are compared.
        // Minimums use bits 0 to 5 and maximums bits 6 to 11: for max y, k = 1 shifts by 8, and a
        // field of 3 reads the y of v[3].
        min[k] = desc.vertices[3 * (size_t)f.v[(f.selectors >> (2 * k)) & 3] + k];
        max[k] = desc.vertices[3 * (size_t)f.v[(f.selectors >> (2 * k + 6)) & 3] + k];
    }
    min.w = max.w = 1.0f;
}

template <class Visit>
void KdTerrain::ForLeafFaces(const KineKdLeaf& leaf, uint32_t mask, Visit visit)
{
    for (uint32_t i = 0; i < leaf.faceCount; ++i) {
        uint32_t face = leaf.firstFace + i;
        // Face numbers in a leaf are consecutive, so once one is out of range the rest are too.
        if (face >= desc.faceCount)
            break;
        // A face is skipped when it shares a bit with the mask. Zero group bits are always
        // visited, and mask 0 visits every face.
        uint16_t g = Surface(face).groupBits;
        if (g && (g & mask))
            continue;
        KineVec4 fmin, fmax;
        FaceBox(face, fmin, fmax);
        visit(face, fmin, fmax);
    }
}

void KdTerrain::QueryFaces(const KineVec4& qmin, const KineVec4& qmax, KineList<void>& list,
                           uint32_t mask)
{
    if (!desc.nodes || !desc.nodeCount)
        return;
    KineVec4 min, max;
    for (int k = 0; k < 3; ++k) {
        // The query box arrives in scaled units; dividing it once is cheaper than scaling each
        // node, leaf and face box.
        min[k] = qmin[k] / scale[k];
        max[k] = qmax[k] / scale[k];
    }
    uint16_t stack[KINE_KD_STACK_DEPTH];
    int32_t n = 0;
    stack[n++] = 0;
    auto push = [&](uint32_t node) {
        if (n >= KINE_KD_STACK_DEPTH) {
            KineGetStats().kdStackRefusals++;
            return;
        }
        // The cast cannot wrap for id + 1, since id is below a 16-bit nodeCount. A child past the
        // end is caught when it is popped.
        stack[n++] = (uint16_t)node;
    };
    while (n > 0) {
        uint16_t id = stack[--n];
        if (id >= desc.nodeCount)
            continue;
        const KineKdNode& nd = desc.nodes[id];
        if (nd.axis != KINE_KD_LEAF) {
            if (nd.axis > 2)
                continue;
            // The children may overlap, so both tests can pass: with split1 = -0.5 and split0 =
            // 0.5, a query over 0 to 0.1 descends into both.
            if (max[nd.axis] >= nd.split1)
                push(id + 1u);
            if (nd.split0 >= min[nd.axis])
                push(nd.second);
            continue;
        }
        if (nd.second >= desc.leafCount)
            continue;
        const KineKdLeaf& leaf = desc.leaves[nd.second];
        bool overlap = true;
        for (int k = 0; k < 3; ++k)
            overlap &= leaf.min[k] <= max[k] && min[k] <= leaf.max[k];
        if (!overlap)
            continue;
        ForLeafFaces(leaf, mask, [&](uint32_t face, const KineVec4& fmin, const KineVec4& fmax) {
            bool hit = true;
            for (int k = 0; k < 3; ++k)
                hit &= fmin[k] <= max[k] && min[k] <= fmax[k];
            if (hit)
                list.Append(KinePartId(face));
        });
    }
}

void KdTerrain::QueryBox(const KineVec4& min, const KineVec4& max, KineList<void>& candidates,
                         uint32_t mask)
{
    int32_t first = candidates.count;
    QueryFaces(min, max, candidates, mask);
    // The end is fixed before appending, so the second halves added below are not scanned as faces
    // themselves. Entries the caller already had, before first, are left alone.
    int32_t last = candidates.count;
    for (int32_t i = first; i < last; ++i) {
        uint32_t face = KinePartIdOf(candidates.array[i]);
        if (IsQuad(face))
            candidates.Append(KinePartId(face + desc.faceCount));
    }
}

void KdTerrain::MakeTerrainTriangle(uint32_t face, bool second, TriangleGeom& t)
{
    const KineKdFace& f = desc.faces[face];
    // The two halves share the edge between corners 0 and 2 and run along it in opposite
    // directions, which keeps their winding consistent across the quad.
    const int order[2][3] = {{2, 1, 0}, {0, 3, 2}};
    for (int k = 0; k < 3; ++k) {
        KineVec4 v = Vertex(f.v[order[second][k]]);
        t.vertices[k] = KineVec(v.x * scale.x, v.y * scale.y, v.z * scale.z);
    }
    const KineKdSurface& s = Surface(face);
    t.parent = this;
    t.SetMaterial((int8_t)s.material);
    t.SetSurfaceTag(s.surfaceTag);
    // The triangle carries the terrain's own bits as well as those of its face.
    t.SetGroupBits((uint16_t)(groupBits | s.groupBits));
    t.SetOwner(owner);
    t.edgeCode = desc.edgeCodes ? desc.edgeCodes[2 * (size_t)face + (second ? 1 : 0)] : 0;
    // Uses the same numbering as the ids from QueryBox: with 16 faces, the halves of quad 5 are 5
    // and 21.
    t.userWord = (int32_t)(face + (second ? desc.faceCount : 0));
}

void KdTerrain::ResolveParts(KineList<void>& candidates, KineList<void>& parts)
{
    for (int32_t i = 0; i < candidates.count; ++i) {
        uint32_t id = KinePartIdOf(candidates.array[i]);
        bool second = id >= desc.faceCount;
        uint32_t face = second ? id - desc.faceCount : id;
        if (face >= desc.faceCount)
            continue;
        TriangleGeom* t = new TriangleGeom();
        MakeTerrainTriangle(face, second, *t);
        // The triangle passes to the parts list only if Append accepts it; otherwise it must be
        // freed here.
        if (!parts.Append(t))
            delete t;
    }
}

template <class Ray, class Test>
bool KdTerrain::Traverse(const Ray& ray, float radius, Test test, CastCollector& c)
{
    if (!desc.nodes || !desc.nodeCount || !desc.faces || !desc.vertices)
        return false;
    float before = c.fraction;
    KineVec4 o, d, m;
    for (int k = 0; k < 3; ++k) {
        // Dividing origin and displacement alike leaves fractions unchanged. With scale 2, origin
        // 4 and displacement -8 reach a plane at 2 at 0.25, just as 2 and -4 reach the stored
        // plane at 1. The triangle tests can therefore use the original ray.
        o[k] = ray.origin[k] / scale[k];
        d[k] = ray.displacement[k] / scale[k];
        m[k] = radius / scale[k];
    }
    TriangleGeom tri;
    tri.parent = this;
    tri.SetOwner(owner);
    uint16_t exclude = (uint16_t)ray.exclusionMask;

    // Nodes around the current position go on first and far children on second, which is popped
    // only when first is empty. Near hits thus tend to lower c.fraction early and prune the far
    // side.
    KdStack first, second;
    first.Push(0, 0.0f);
    while (first.count || second.count) {
        KdEntry e = first.count ? first.entries[--first.count] : second.entries[--second.count];
        if (e.t > c.fraction || e.node >= desc.nodeCount)
            continue;
        const KineKdNode& nd = desc.nodes[e.node];
        if (nd.axis != KINE_KD_LEAF) {
            int k = nd.axis;
            if (k > 2)
                continue;
            float mk = m[k];
            float p = o[k] + e.t * d[k];
            uint16_t next = (uint16_t)(e.node + 1), other = nd.second;
            // Each child's range is widened by the radius on this axis, so a sphere touching a
            // child without its centre being inside still visits it.
            if (p >= nd.split1 - mk && p <= nd.split0 + mk) {
                first.Push(other, e.t);
                first.Push(next, e.t);
            } else if (p >= nd.split1 - mk) {
                first.Push(next, e.t);
                if (d[k] != 0.0f) {
                    float t2 = (nd.split0 + mk - p) / d[k];
                    // A negative t2 means the ray moves away from the other child. At the root,
                    // with p = 3, d = -4, split0 = 1 and no radius, t2 is 0.5 and the child is
                    // queued only if the best hit is later than that.
                    if (t2 >= 0.0f && t2 < c.fraction)
                        second.Push(other, t2);
                }
            } else {
                first.Push(other, e.t);
                if (d[k] != 0.0f) {
                    float t2 = (nd.split1 - mk - p) / d[k];
                    if (t2 >= 0.0f && t2 < c.fraction)
                        second.Push(next, t2);
                }
            }
            continue;
        }
        if (nd.second >= desc.leafCount)
            continue;
        const KineKdLeaf& leaf = desc.leaves[nd.second];
        if (!SlabHit(o, d, leaf.min, leaf.max, m, c.fraction))
            continue;
        ForLeafFaces(leaf, exclude, [&](uint32_t face, const KineVec4& fmin, const KineVec4& fmax) {
            if (!SlabHit(o, d, fmin.Data(), fmax.Data(), m, c.fraction))
                return;
            MakeTerrainTriangle(face, false, tri);
            test(tri, ray, c);
            if (IsQuad(face)) {
                MakeTerrainTriangle(face, true, tri);
                test(tri, ray, c);
            }
        });
    }
    // True only when some test lowered the collector's fraction, not merely when a face was
    // tested.
    return c.fraction < before;
}

bool KdTerrain::CastRay(const KineRay& ray, CastCollector& c)
{
    return Traverse(
        ray, 0.0f, [](TriangleGeom& t, const KineRay& r, CastCollector& col) { t.CastRay(r, col); },
        c);
}

bool KdTerrain::CastSphere(const SphereRay& ray, CastCollector& c)
{
    return Traverse(
        ray, ray.radius,
        [](TriangleGeom& t, const SphereRay& r, CastCollector& col) { t.CastSphere(r, col); }, c);
}

float KdTerrain::ClosestPoint(const KineMatrix& m, const KineVec4& p, KineVec4& q, float bound)
{
    KineVec4 lp;
    RyVecMtxInvMul(lp.Data(), p.Data(), m.Data());
    lp.w = 1.0f;
    KineVec4 min = KineVec(lp.x - bound, lp.y - bound, lp.z - bound);
    KineVec4 max = KineVec(lp.x + bound, lp.y + bound, lp.z + bound);
    KineLocalList<void, KINE_PART_QUERY_CAPACITY> faces;
    QueryFaces(min, max, faces, 0);
    // With no face box touching the search box, the caller gets 1.0e9 and q is left unwritten.
    if (!faces.count)
        return 1.0e9f;
    float best = FLT_MAX;
    KineVec4 bestPoint;
    for (int32_t i = 0; i < faces.count; ++i) {
        uint32_t face = KinePartIdOf(faces.array[i]);
        const KineKdFace& f = desc.faces[face];
        const int tris[2][3] = {{2, 1, 0}, {2, 3, 1}};
        for (int s = 0; s < (IsQuad(face) ? 2 : 1); ++s) {
            KineVec4 cp;
            KineClosestPointOnTriangle(lp, Vertex(f.v[tris[s][0]]), Vertex(f.v[tris[s][1]]),
                                       Vertex(f.v[tris[s][2]]), cp);
            float d2 = RyVecDistSqr(cp.Data(), lp.Data(), nullptr);
            if (d2 < best) {
                best = d2;
                bestPoint = cp;
            }
        }
    }
    RyVecMtxMul(q.Data(), bestPoint.Data(), m.Data());
    q.w = 1.0f;
    return RyVecDistSqr(q.Data(), p.Data(), nullptr);
}

float KdTerrain::GetVolume()
{
    float volume = 0.0f, area = 0.0f;
    KineVec4 sum;
    for (uint32_t face = 0; face < desc.faceCount; ++face) {
        const KineKdFace& f = desc.faces[face];
        // Corner orders match the two halves made by MakeTerrainTriangle; the summed centroid and
        // area are discarded.
        AddSubmergedTetrahedron(0.0f, Vertex(f.v[2]), Vertex(f.v[1]), Vertex(f.v[0]), sum, volume,
                                area);
        if (IsQuad(face))
            AddSubmergedTetrahedron(0.0f, Vertex(f.v[0]), Vertex(f.v[3]), Vertex(f.v[2]), sum,
                                    volume, area);
    }
    return volume;
}

void KdTerrain::GetMassProperties(float mass, MassProperties& out)
{
    mass = KineResolveMass(this, mass);
    out.mass = mass;
    out.inertia = KineMatrix{};
    float sx = boxMax.x - boxMin.x, sy = boxMax.y - boxMin.y, sz = boxMax.z - boxMin.z;
    // This is the inertia of a solid box filling the bounds, not of the mesh. For mass 12 and
    // sides 1, 2 and 3 the diagonal is 13, 10 and 5.
    out.inertia.row[0].x = mass * (sy * sy + sz * sz) / 12.0f;
    out.inertia.row[1].y = mass * (sz * sz + sx * sx) / 12.0f;
    out.inertia.row[2].z = mass * (sx * sx + sy * sy) / 12.0f;
}

void KdTerrain::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                             float& area)
{
    // One triangle is refilled for each half. Every face is visited without the tree, so the cost
    // grows with the whole mesh.
    TriangleGeom t;
    for (uint32_t face = 0; face < desc.faceCount; ++face) {
        MakeTerrainTriangle(face, false, t);
        t.AddSubmerged(m, h, sum, volume, area);
        if (IsQuad(face)) {
            MakeTerrainTriangle(face, true, t);
            t.AddSubmerged(m, h, sum, volume, area);
        }
    }
}
