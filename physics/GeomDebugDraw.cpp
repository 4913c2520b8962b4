/*
 * Draws geometries as flat-shaded triangles through a replaceable table of render calls. A kind's
 * DebugDraw opens a batch with DebugBegin, feeds local-space corners to DebugTriangle and closes
 * with DebugEnd; the matrix goes to the batch, and DebugShade uses the same matrix to light each
 * triangle in world space. Matrix, colour, material and filters live in one shared state, so the
 * colour must be set before the triangles it applies to and two batches cannot be open at once.
 */
#include "physics/GeomDebugDraw.h"

#include "physics/ComplexGeom.h"
#include "physics/KdTerrain.h"
#include "physics/KineEngine.h"
#include "physics/KineVecOps.h"

#include <cmath>
#include <cstdlib>

namespace {

// The render core's batches: open-ended, on the caller's context.
void RenderPrimBegin(int32_t type, int32_t format, RyMaterial* material, const float* world, int32_t, int32_t,
                     int32_t, int32_t)
{
    RyPrimBegin(uint32_t(type), uint32_t(format), material, world, 0, 0, 0, nullptr);
}
void RenderPrimEnd(int32_t context) { RyPrimEnd(uint32_t(context)); }
// The render core takes the count before the context, the reverse of the table's order; a non-zero
// answer means the batch has no room.
int32_t RenderPrimFull(int32_t context, int32_t count) { return RyPrimFull(uint32_t(count), uint32_t(context)); }
void RenderPrimVertex(int32_t context, const float* position, uint32_t colour)
{
    RyPrimVertex(uint32_t(context), position, colour);
}

const KineDebugPrims g_renderPrims = {RyMtlCreateDefault, RyMtlUpdate,   RenderPrimBegin,
                                      RenderPrimEnd,      RenderPrimFull, RenderPrimVertex};
const KineDebugPrims* g_prims = &g_renderPrims;

void (*g_seed)(unsigned) = srand;
int (*g_next)() = rand;

KineDebugState& State()
{
    // Built on first use, so drawing does not depend on the order in which static objects are
    // constructed.
    static KineDebugState s = [] {
        KineDebugState st;
        st.matrix = KineIdentity();
        return st;
    }();
    return s;
}

using kine::ToWorldPoint;

}  // namespace

void KineDebugSetPrims(const KineDebugPrims* prims)
{
    // Only the pointer is kept, so the caller's table must outlive its use here.
    g_prims = prims ? prims : &g_renderPrims;
    // The cached material came from the previous table; clearing it makes the next
    // DebugEnsureMaterial create one through the new calls.
    State().material = nullptr;
}

void KineDebugSetRandom(void (*seed)(unsigned), int (*next)())
{
    g_seed = seed ? seed : srand;
    g_next = next ? next : rand;
}

KineDebugState& KineDebugGetState() { return State(); }

// Creates the shared material on first need and keeps it. If creation fails the pointer stays
// null, so the next call tries again.
void DebugEnsureMaterial()
{
    KineDebugState& s = State();
    if (s.material)
        return;
    s.material = g_prims->mtlCreateDefault(1);
    if (!s.material)
        return;
    RyMtlSetAlphaMode(*s.material, 1);
    s.material->stateA &= ~0x00300000u;
    // The update comes last so that it sees the alpha mode and the cleared state bits set just
    // above.
    g_prims->mtlUpdate(s.material);
}

void DebugBegin(int32_t kind, const KineMatrix* matrix)
{
    KineDebugState& s = State();
    s.colourScale = KineVec(1, 1, 1, 1);
    s.matrix = matrix ? *matrix : KineIdentity();
    int32_t type = RY_PRIM_TRIANGLELIST;
    if (kind >= 1 && kind <= 3 && s.wireframe)
        type = RY_PRIM_LINELIST;
    DebugEnsureMaterial();
    g_prims->primBegin(type, RY_VERTEX_FORMAT_PC, s.material, s.matrix.Data(), 0, 0, 0, 0);
}

void DebugEnd() { g_prims->primEnd(0); }

// Scales the current colour by the light falling on a face, leaving its alpha alone. The normal
// and point are local and are moved by the matrix of the last DebugBegin.
uint32_t DebugShade(const KineVec4& normal, const KineVec4& point)
{
    KineDebugState& s = State();
    KineVec4 n, p = ToWorldPoint(point, s.matrix), l;
    RyVecMtxRotate(n.Data(), normal.Data(), s.matrix.Data());
    // This points from the light to the surface, so a face turned towards the light gives a
    // negative dot product, which the -0.7 below makes positive.
    RyVecSub(l.Data(), p.Data(), s.light.Data());
    RyVecNormalise(l.Data(), l.Data());
    // The factor runs from 0.1 for a face turned away to 0.8 for one facing the light squarely: a
    // channel of 255 becomes 25 or 204.
    float k = std::fmax(0.0f, -0.7f * RyVecDot(n.Data(), l.Data())) + 0.1f;
    uint32_t c = s.colour;
    auto ch = [&](int shift) {
        float v = (float)((c >> shift) & 0xFF) * k;
        uint32_t u = v >= 255.0f ? 255u : (uint32_t)v;
        return u << shift;
    };
    return (c & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

void DebugTriangle(const KineVec4& a, const KineVec4& b, const KineVec4& c)
{
    KineDebugState& s = State();
    KineVec4 e1, e2, n, centre;
    RyVecSub(e1.Data(), b.Data(), a.Data());
    RyVecSub(e2.Data(), c.Data(), a.Data());
    RyVecCross(n.Data(), e1.Data(), e2.Data());
    RyVecNormalise(n.Data(), n.Data());
    for (int i = 0; i < 3; ++i)
        centre[i] = (a[i] + b[i] + c[i]) / 3.0f;
    uint32_t colour = DebugShade(n, centre);
    // Room for all three corners is asked for at once, so that a triangle is not split between
    // batches. A full batch is ended and reopened with the same material and matrix.
    if (g_prims->primReserve(0, 3)) {
        g_prims->primEnd(0);
        g_prims->primBegin(s.wireframe ? RY_PRIM_LINELIST : RY_PRIM_TRIANGLELIST,
                           RY_VERTEX_FORMAT_PC, s.material, s.matrix.Data(), 0, 0, 0, 0);
    }
    g_prims->primVertex(0, a.Data(), colour);
    g_prims->primVertex(0, b.Data(), colour);
    g_prims->primVertex(0, c.Data(), colour);
}

void MakeDebugColours()
{
    KineDebugState& s = State();
    // A fixed seed before the draws gives the same table on each call, so a surface keeps its
    // colour from frame to frame.
    g_seed(12351234u);
    for (uint32_t& colour : s.colours) {
        // Picks one of six mixes of full channels, then a level for one more channel: k = 0 with v
        // = 128 gives 0xFFFF8000. The two draws must stay in this order to keep the colours.
        int k = g_next() % 6;
        uint32_t v = (uint32_t)(g_next() % 256);
        uint32_t r = 0, g = 0, b = 0;
        switch (k) {
        case 0: r = 255; g = v; break;
        case 1: g = 255; r = v; break;
        case 2: b = 255; g = v; break;
        case 3: r = 255; b = 255; g = v; break;
        case 4: g = 255; b = 255; r = v; break;
        default: r = 255; g = 255; b = v; break;
        }
        colour = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

// Builds the capsule from 12 sides, each with two wall triangles and four rings of two triangles
// on both caps, 216 triangles in all. It opens and closes its own batch, so it must not be called
// inside another one.
void DebugCapsule(const KineMatrix& m, float r, float h)
{
    constexpr int kSides = 12, kRings = 4;
    KineDebugState& s = State();
    s.colour = 0xFF007F7Fu;
    DebugBegin(1, &m);
    // A point on a cap: angle runs from 0 at the rim to a quarter turn at the pole, y is the
    // height of the cap's centre, and sign chooses the upper or lower cap.
    auto point = [&](int side, float angle, float y, float sign) {
        float a = 6.283158f * (float)side / kSides;
        float ring = r * std::cos(angle);
        return KineVec(ring * std::cos(a), y + sign * r * std::sin(angle), ring * std::sin(a));
    };
    for (int side = 0; side < kSides; ++side) {
        KineVec4 a0 = point(side, 0, h, 1), a1 = point(side + 1, 0, h, 1);
        KineVec4 b0 = point(side, 0, -h, 1), b1 = point(side + 1, 0, -h, 1);
        DebugTriangle(a0, a1, b1);
        DebugTriangle(a0, b1, b0);
        for (int ring = 0; ring < kRings; ++ring) {
            float t0 = 1.5707895f * ring / kRings, t1 = 1.5707895f * (ring + 1) / kRings;
            for (float sign : {1.0f, -1.0f}) {
                float y = sign * h;
                KineVec4 p00 = point(side, t0, y, sign), p01 = point(side + 1, t0, y, sign);
                KineVec4 p10 = point(side, t1, y, sign), p11 = point(side + 1, t1, y, sign);
                if (sign > 0) {
                    DebugTriangle(p00, p10, p11);
                    DebugTriangle(p00, p11, p01);
                } else {
                    // The lower cap mirrors the upper one, which reverses the winding; swapping
                    // two corners keeps the normals outward, as the shading needs.
                    DebugTriangle(p00, p11, p10);
                    DebugTriangle(p00, p01, p11);
                }
            }
        }
    }
    DebugEnd();
}

// --- Per-kind drawing ---------------------------------------------------------

void BoxGeom::DebugDraw(const KineMatrix&) { DebugEnsureMaterial(); }

void CapsuleGeom::DebugDraw(const KineMatrix& m) { DebugCapsule(m, radius, halfHeight); }

void ConvexMesh::DebugDraw(const KineMatrix& m)
{
    if (!hull || !faceCount)
        return;
    DebugBegin(1, &m);
    for (int fc = 0; fc < faceCount; ++fc) {
        const KineHullFace& hf = hull->faces[fc];
        // Each face is a fan around its first vertex, with the other two corners taken in reverse
        // of the stored order. A face of five vertices gives three triangles, one of fewer than
        // three gives none.
        KineVec4 v0 = Vertex(hull->faceVertices[hf.first]);
        for (int k = 0; k + 2 < hf.count; ++k)
            DebugTriangle(v0, Vertex(hull->faceVertices[hf.first + k + 2]),
                          Vertex(hull->faceVertices[hf.first + k + 1]));
    }
    DebugEnd();
}

void TileMapGeom::DebugDraw(const KineMatrix& m)
{
    // A fixed window of cells; the triangles draw nothing of their own.
    KineMatrix raised = m;
    raised.row[3].y += 0.01f;
    for (int ix = 25; ix <= 34; ++ix)
        for (int iz = 5; iz <= 14; ++iz) {
            if (!GetCell(ix, iz))
                continue;
            KineLocalList<void, 512> tris;
            // The eight neighbours are built along with the cell, so that the edge codes are
            // computed with the adjoining triangles present.
            for (int nx = ix - 1; nx <= ix + 1; ++nx)
                for (int nz = iz - 1; nz <= iz + 1; ++nz)
                    if (GetCell(nx, nz))
                        MakeCellTriangles((uint32_t)(nz * countX + nx), tris);
            ComputeEdgeCodes(tris, 0);
            for (int i = 0; i < tris.count; ++i) {
                TriangleGeom* t = static_cast<TriangleGeom*>(tris.array[i]);
                t->DebugDraw(raised);
                // The triangles in the list are owned here and must be freed after drawing.
                delete t;
            }
        }
}

void KdTerrain::DebugDraw(const KineMatrix& m)
{
    if (!desc.leaves || !desc.faces)
        return;
    KineDebugState& s = State();
    MakeDebugColours();
    DebugBegin(1, &m);
    TriangleGeom t;
    for (uint32_t l = 0; l < desc.leafCount; ++l) {
        const KineKdLeaf& leaf = desc.leaves[l];
        for (uint32_t i = 0; i < leaf.faceCount; ++i) {
            uint32_t face = leaf.firstFace + i;
            if (face >= desc.faceCount)
                break;
            const KineKdSurface& surface = Surface(face);
            uint16_t bits = (uint16_t)(surface.groupBits | groupBits);
            // With filterSense 0 a face is drawn if its bits share one with the mask, with 1 if
            // they share none. Bits 4 against mask 1 are hidden at 0 and drawn at 1. A face
            // without bits is drawn either way.
            bool shares = (bits & s.filterMask) != 0;
            if (bits && (s.filterSense ? shares : !shares))
                continue;
            s.colour = (s.colours[surface.surfaceTag] & 0x00FFFFFFu) | ((uint32_t)s.alpha << 24);
            MakeTerrainTriangle(face, false, t);
            DebugTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
            if (IsQuad(face)) {
                MakeTerrainTriangle(face, true, t);
                DebugTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
            }
        }
    }
    DebugEnd();
}

void SplineGeom::DebugDraw(const KineMatrix& m)
{
    KineSplinePoint* p = points;
    if (!p || !p->next)
        return;
    // A wall puts all its segments into one batch. Otherwise each segment's DebugCapsule opens its
    // own, so none may be open here.
    if (isWall)
        DebugBegin(1, &m);
    int index = 0;
    for (; p->next; p = p->next, ++index) {
        KineVec4 a = KineVec(p->x, p->y, p->z), b = KineVec(p->next->x, p->next->y, p->next->z);
        if (isWall) {
            TriangleGeom wall[2];
            MakeSegmentWall(index, a, b, wall);
            for (const TriangleGeom& w : wall)
                DebugTriangle(w.vertices[0], w.vertices[1], w.vertices[2]);
            continue;
        }
        // A capsule from a to b: y along the segment.
        KineVec4 axis, mid;
        RyVecSub(axis.Data(), b.Data(), a.Data());
        float len = RyVecLength(axis.Data());
        // Coincident points have no direction, and the division by len below would fail.
        if (len <= 0.0f)
            continue;
        KineMatrix seg = KineIdentity();
        RyVecScale(seg.row[1].Data(), axis.Data(), 1.0f / len);
        // The helper axis must not be close to parallel to the segment, or the cross product would
        // shrink towards zero. A segment along x uses y, and a vertical one uses x.
        KineVec4 ref = std::fabs(seg.row[1].y) < 0.9f ? KineVec(0, 1, 0) : KineVec(1, 0, 0);
        RyVecCross(seg.row[0].Data(), seg.row[1].Data(), ref.Data());
        RyVecNormalise(seg.row[0].Data(), seg.row[0].Data());
        RyVecCross(seg.row[2].Data(), seg.row[0].Data(), seg.row[1].Data());
        for (int k = 0; k < 3; ++k)
            mid[k] = (a[k] + b[k]) * 0.5f;
        mid.w = 1.0f;
        // The 3x3 product below covers only the rotation, so the midpoint is moved to world space
        // separately and put in as the translation.
        RyVecMtxMul(seg.row[3].Data(), mid.Data(), m.Data());
        seg.row[3].w = 1.0f;
        KineMatrix world;
        RyMtxMul3x3(world.Data(), seg.Data(), m.Data());
        world.row[3] = seg.row[3];
        DebugCapsule(world, radius, len * 0.5f);
    }
    if (isWall)
        DebugEnd();
}
