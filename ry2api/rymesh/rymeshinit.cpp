/*
 * Builds the built-in screen meshes, fills their vertices through a lock view, and sets up the
 * mesh system at start. The create functions store a mesh in its global and then call the matching
 * writer, which goes by that global, so the contents can be written again later, as
 * RyPostTargetsResize does. Writers reach vertices through RyMeshLockView: Open locks the streams,
 * At finds an element and Close unlocks them. RyViewPolygonMeshesWrite uses the same view to fill
 * six rotating pairs of meshes with a polygon and its half-size version, and records the polygon's
 * bounds and pixel area.
 */
#include "ry2api/rymesh/rymeshinit.h"

#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <algorithm>
#include <cstring>
#include <new>

RyRenderMesh* ryScreenTriangles = nullptr;
RyRenderMesh* ryScreenGrid = nullptr;
RyRenderMesh* ryScreenMeshSpare = nullptr;
RyRenderMesh* ryJitterGrid = nullptr;
int32_t ryReducedTargetWidth = 0;
int32_t ryReducedTargetHeight = 0;
RyTexture* ryReducedTargets[2] = {};

namespace {

constexpr uint32_t kColour = 0xFFFFFFFFu;
constexpr uint32_t kNormal = 0xFF000000u;

void Put(uint8_t* at, const void* value, size_t n)
{
    // At returns null for an element it can't reach, so a mesh without a slot, or a stream that
    // failed to lock, is skipped here and not by each caller.
    if (at)
        std::memcpy(at, value, n);
}

void ScreenDesc(uint16_t* desc, uint32_t uvType)
{
    // Clears sixteen entries of two bytes, so slots not set below count as absent. The offsets are
    // packed: 12 bytes of position, then 4 and 4, then the texture coordinates at 20.
    std::memset(desc, 0, 32);
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    desc[RYMESH_NORMAL] = RyVertexDescEntry(RYMESH_TYPE_UBYTE_4N, 12);
    desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 16);
    desc[RYMESH_UV0] = RyVertexDescEntry(uvType, 20);
}

RyRenderMesh* BuildScreenMesh(RyRenderMesh*& global, uint32_t count, uint32_t uvType)
{
    uint16_t desc[16];
    ScreenDesc(desc, uvType);
    // The result is stored even when it is null, and the writers test for that.
    global = RyRenderMeshCreateStatic(count, desc);
    return global;
}

void WriteConstants(const RyMeshLockView& v, uint32_t i)
{
    Put(v.At(RYMESH_COLOUR, i), &kColour, 4);
    Put(v.At(RYMESH_NORMAL, i), &kNormal, 4);
}

// uvCount must match the mesh's UV type, 2 or 4 floats: a larger count would write past the
// element into the next vertex.
void WriteVertex(const RyMeshLockView& v, uint32_t i, float x, float y, float z, const float* uv, size_t uvCount)
{
    const float p[3] = {x, y, z};
    Put(v.At(RYMESH_POSITION, i), p, sizeof p);
    Put(v.At(RYMESH_UV0, i), uv, uvCount * sizeof(float));
    WriteConstants(v, i);
}

// The grid's quads; jitter is null for the plain grid.
void WriteGrid(RyRenderMesh* mesh, const float (*jitter)[17][17][2])
{
    if (!mesh)
        return;
    RyMeshLockView v;
    v.Open(mesh);
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 16; ++j) {
            // Each cell owns six vertices, so cell (3, 5) is quad 53 and fills vertices 318 to
            // 323. The 256 cells together need the 1536 vertices the grids are created with.
            const uint32_t q = 16 * i + j;
            // The steps are exact binary fractions, so neighbouring cells get identical
            // coordinates on their common edge and leave no crack. For i = 3, x runs from -0.625
            // to -0.5 and u from 0.1875 to 0.25.
            const float x0 = -1.0f + 0.125f * float(i), x1 = x0 + 0.125f;
            const float y0 = -1.0f + 0.125f * float(j), y1 = y0 + 0.125f;
            const float u0 = 0.0625f * float(i), u1 = u0 + 0.0625f;
            const float t0 = 0.0625f * float(j), t1 = t0 + 0.0625f;
            struct Corner {
                float x, y, u, t;
                uint32_t a, b;
            };
            // The second texture coordinate is flipped because y points up while it grows
            // downwards. The two indices name the corner in the 17 by 17 lattice, so cells that
            // meet at a corner read the same jitter.
            const Corner A{x0, y0, u0, 1.0f - t0, i, j}, B{x0, y1, u0, 1.0f - t1, i, j + 1},
                C{x1, y0, u1, 1.0f - t0, i + 1, j}, D{x1, y1, u1, 1.0f - t1, i + 1, j + 1};
            // Two triangles over the diagonal B to C, both in the same winding order, so culling
            // treats them alike.
            const Corner* order[6] = {&A, &B, &C, &B, &D, &C};
            for (uint32_t k = 0; k < 6; ++k) {
                const Corner& c = *order[k];
                float uv[4] = {c.u, c.t, 0.0f, 0.0f};
                if (jitter) {
                    uv[2] = (*jitter)[c.a][c.b][0];
                    uv[3] = (*jitter)[c.a][c.b][1];
                }
                WriteVertex(v, 6 * q + k, c.x, c.y, 0.01f, uv, jitter ? 4 : 2);
            }
        }
    v.Close();
}

float JitterValue(uint32_t& state)
{
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The state is the
    // caller's, so the order of calls decides which value goes where.
    state = state * 1664525u + 1013904223u;
    // The low 23 bits become the mantissa of a float from 1 up to but not including 2, which is
    // then stretched to -1 up to 1. A mantissa of 0x400000 gives 1.5 and so 0.
    const uint32_t bits = (state & 0x7FFFFFu) | 0x3F800000u;
    float f;
    std::memcpy(&f, &bits, 4);
    return 2.0f * (f - 1.0f) - 1.0f;
}

int32_t FloorPow2(int32_t v)
{
    // Zero and negative sizes give 0, which the resize takes as no usable size. Otherwise 300
    // gives 256 and 512 stays 512.
    if (v <= 0)
        return 0;
    int32_t p = 1;
    while (p * 2 <= v)
        p *= 2;
    return p;
}

} // namespace

void RyMeshLockView::Open(RyRenderMesh* m)
{
    *this = RyMeshLockView{};
    // m must not be null; the writers check their mesh before they call this.
    mesh = m;
    for (uint32_t s = 0; s < m->bufferCount; ++s) {
        bits |= m->buffers[s].buffer->m_bits;
        totalStride += m->buffers[s].buffer->stride;
    }
    vertexCount = m->bufferCount ? m->buffers[0].buffer->vertexCount : 0;
    baseVertex = m->baseVertex;
    for (uint32_t s = 0; s < m->bufferCount; ++s) {
        RyVertexBuffer* vb = m->buffers[s].buffer;
        if (vb->m_bits == 0)
            continue;
        // A failed lock leaves its slots null, so At refuses them and the other streams can still
        // be written.
        uint8_t* at = RyVertexBufferLock(vb);
        if (!at)
            continue;
        for (uint32_t slot = 0; slot < 16; ++slot)
            if (vb->m_bits & (1u << slot)) {
                element[slot] = at + RyVertexDescOffset(vb->elements, slot);
                elementStride[slot] = uint8_t(vb->stride);
            }
    }
}

void RyMeshLockView::Close()
{
    // The mesh is null before Open and after Close, so closing twice does nothing the second time.
    if (mesh)
        for (uint32_t s = 0; s < mesh->bufferCount; ++s)
            if (mesh->buffers[s].buffer->data)
                RyVertexBufferUnlock(mesh->buffers[s].buffer);
    *this = RyMeshLockView{};
}

uint8_t* RyMeshLockView::At(uint32_t slot, uint32_t v) const
{
    // The sum is taken in 64 bits so that a large v can't wrap round and pass the check. v counts
    // from the mesh's base vertex, not from the start of the buffer.
    if (slot >= 32 || !element[slot] || uint64_t(v) + baseVertex >= vertexCount)
        return nullptr;
    return element[slot] + (v + baseVertex) * elementStride[slot];
}

RyRenderMesh* RyMeshCreateScreenTriangles()
{
    RyRenderMesh* m = BuildScreenMesh(ryScreenTriangles, 39, RYMESH_TYPE_FLOAT_2);
    RyMeshWriteScreenTriangles();
    return m;
}

RyRenderMesh* RyMeshCreateScreenGrid()
{
    // 16 by 16 cells of six vertices.
    RyRenderMesh* m = BuildScreenMesh(ryScreenGrid, 1536, RYMESH_TYPE_FLOAT_2);
    RyMeshWriteScreenGrid();
    return m;
}

RyRenderMesh* RyMeshCreateJitterGrid()
{
    RyRenderMesh* m = BuildScreenMesh(ryJitterGrid, 1536, RYMESH_TYPE_FLOAT_4);
    RyMeshWriteJitterGrid();
    return m;
}

void RyMeshWriteScreenTriangles()
{
    if (!ryScreenTriangles)
        return;
    RyMeshLockView v;
    v.Open(ryScreenTriangles);
    // Each row is x, y, u, v. The triangle reaches past the -1 to 1 square, whose corner (1, -1)
    // lies exactly on its long edge, so one triangle covers the whole screen. The coordinates
    // follow (x + 1) / 2 and (1 - y) / 2, which makes them run from 0 to 1 inside the square.
    static constexpr float kTri[3][4] = {{-3, 3, -1, -1}, {5, 3, 3, -1}, {-3, -5, -1, 3}};
    for (uint32_t t = 0; t < 13; ++t)
        for (uint32_t k = 0; k < 3; ++k)
            WriteVertex(v, 3 * t + k, kTri[k][0], kTri[k][1], 0.0f, &kTri[k][2], 2);
    v.Close();
}

void RyMeshWriteScreenGrid() { WriteGrid(ryScreenGrid, nullptr); }

void RyMeshWriteJitterGrid()
{
    // A generator of its own seeded with 7: the engine's shared sequence is
    // left exactly where it was.
    uint32_t state = 7;
    // Only lattice points 1 to 15 are filled in either direction. The outer rows and columns stay
    // 0, so the grid's border isn't displaced.
    float jitter[17][17][2] = {};
    for (uint32_t i = 0; i < 16; ++i) {
        // The first component is drawn once for a whole lattice line, the second anew for each
        // point. The fixed seed makes each rewrite give the same pattern.
        const float r = JitterValue(state);
        if (i < 15)
            for (uint32_t j = 0; j < 15; ++j) {
                jitter[i + 1][j + 1][0] = r;
                jitter[i + 1][j + 1][1] = JitterValue(state);
            }
    }
    WriteGrid(ryJitterGrid, &jitter);
}

void RyPostTargetsResize(int32_t width, int32_t height)
{
    int32_t w = std::min(width, 512);
    int32_t h = std::min(height, 512);
    // Clamping comes first: 800 by 300 becomes 512 by 300, and then 512 by 256 where powers of two
    // are needed.
    if (RyD3D.caps.TextureCaps & (0x2 | 0x100)) {
        w = FloorPow2(w);
        h = FloorPow2(h);
    }
    ryReducedTargetWidth = w;
    ryReducedTargetHeight = h;
    // A size of 0 would keep the old one: such a target is left as it is.
    for (RyTexture* target : ryReducedTargets)
        if (target && w > 0 && h > 0 && (int32_t(target->width) != w || int32_t(target->height) != h))
            RyTexResize(target, w, h, 0);
    // The writers return early when their mesh is null, so this is harmless before the meshes have
    // been created.
    RyMeshWriteScreenTriangles();
    RyMeshWriteScreenGrid();
    RyMeshWriteJitterGrid();
}

RyRenderMesh* RyMeshInit()
{
    RyMeshDrawStateReset();
    ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
    RyFramePoolsInit();
    RyFramePoolsCreateDevice();
    std::memset(ryDynamicBufferRegistry, 0, sizeof ryDynamicBufferRegistry);
    // The lock is made once and kept when start-up runs again; an id of 0 or less means there is
    // none yet.
    if (ryVertexFormatLockId <= 0)
        ryVertexFormatLockId = RyCriticalSectionCreate();
    RyMeshCreateScreenTriangles();
    RyMeshCreateScreenGrid();
    ryScreenMeshSpare = nullptr;
    RyMeshCreateJitterGrid();
    ryFramePrimMeshIndex = 0;
    return ryJitterGrid;
}

void RyMeshSystemInit() { RyMeshInit(); }

RyRenderMesh* ryViewPolygonMeshes[6][2] = {};
int32_t ryViewPolygonSlot = 0;
uint8_t ryViewPolygonActive = 0;
float ryViewPolygonBounds[4] = {};
uint32_t ryViewPolygonPixelArea = 0;

namespace {

struct PolyPoint {
    float x, y, z, u, v;
};

// One block of 9 vertices: the fan (p0, pk, pk+1), then zero vertices.
void WriteFanBlock(const RyMeshLockView& view, uint32_t first, const PolyPoint* p, uint32_t n, bool uv)
{
    const PolyPoint zero{0, 0, 0, 0, 0};
    uint32_t v = first;
    // n points give n - 2 triangles, at most three per block. Four points give (0, 1, 2) and (0,
    // 2, 3) and leave three vertices for the loop below.
    for (uint32_t k = 1; k + 1 < n && v + 3 <= first + 9; ++k) {
        const PolyPoint* tri[3] = {&p[0], &p[k], &p[k + 1]};
        for (const PolyPoint* q : tri) {
            const float pos[3] = {q->x, q->y, q->z};
            const float tex[2] = {q->u, q->v};
            Put(view.At(RYMESH_POSITION, v), pos, sizeof pos);
            if (uv)
                Put(view.At(RYMESH_UV0, v), tex, sizeof tex);
            ++v;
        }
    }
    // Three equal points cover no pixels. Writing them also clears what a larger polygon left in
    // this block on an earlier round.
    for (; v < first + 9; ++v) {
        const float pos[3] = {zero.x, zero.y, zero.z};
        Put(view.At(RYMESH_POSITION, v), pos, sizeof pos);
        if (uv) {
            const float tex[2] = {0, 0};
            Put(view.At(RYMESH_UV0, v), tex, sizeof tex);
        }
    }
}

} // namespace

void RyViewPolygonMeshesWrite(const float* points, uint32_t count)
{
    // Fewer than three points make no polygon: the flag is cleared, while the slot, bounds and
    // area keep their last values.
    if (count <= 2) {
        ryViewPolygonActive = 0;
        return;
    }
    ryViewPolygonActive = 1;
    // Moves on before writing, so the meshes of the previous five writes aren't touched.
    ryViewPolygonSlot = (ryViewPolygonSlot + 1) % 6;
    PolyPoint p[16] = {};
    const uint32_t n = count < 16 ? count : 16;
    float minU = 1e30f, minV = 1e30f, maxU = -1e30f, maxV = -1e30f, cx = 0, cy = 0;
    for (uint32_t i = 0; i < n; ++i) {
        p[i] = PolyPoint{points[4 * i], points[4 * i + 1], points[4 * i + 2], 0, 0};
        // Maps the square to screen coordinates: x = -1 gives u = 0, and y = 1, the top, gives v =
        // 0.
        p[i].u = 0.5f * p[i].x + 0.5f;
        p[i].v = -0.5f * p[i].y + 0.5f;
        minU = std::min(minU, p[i].u);
        maxU = std::max(maxU, p[i].u);
        minV = std::min(minV, p[i].v);
        maxV = std::max(maxV, p[i].v);
        cx += p[i].x;
        cy += p[i].y;
    }
    // This centroid is the mean of the corner points, not the centre of the area.
    cx /= float(n);
    cy /= float(n);
    // Taken before the points are shrunk, so the bounds describe the full polygon while the pixel
    // area further down describes the small one.
    ryViewPolygonBounds[0] = minU;
    ryViewPolygonBounds[1] = minV;
    ryViewPolygonBounds[2] = maxU - minU;
    ryViewPolygonBounds[3] = maxV - minV;
    if (RyRenderMesh* full = ryViewPolygonMeshes[ryViewPolygonSlot][0]) {
        RyMeshLockView view;
        view.Open(full);
        // Repeats the same block thirteen times, 117 vertices in all.
        for (uint32_t b = 0; b < 13; ++b)
            WriteFanBlock(view, 9 * b, p, n, true);
        view.Close();
    }
    RY_ASSERT_AT("ry3d/rypostfilter_gen", count < 10);
    // Moves each point halfway to the centroid and derives u and v again, since the area below is
    // measured from them. A square from -1 to 1 shrinks to -0.5 to 0.5, with u from 0.25 to 0.75.
    for (uint32_t i = 0; i < n; ++i) {
        p[i].x = cx + 0.5f * (p[i].x - cx);
        p[i].y = cy + 0.5f * (p[i].y - cy);
        p[i].u = 0.5f * p[i].x + 0.5f;
        p[i].v = -0.5f * p[i].y + 0.5f;
    }
    const float W = float(ryScreenWidth), H = float(ryScreenHeight);
    float area = 0.0f;
    for (uint32_t k = 0; k < n; ++k) {
        const PolyPoint& a = p[k];
        const PolyPoint& b = p[(k + 1) % n];
        // Sums mean x times change in y along each edge, which gives the signed area. The full
        // square on a 1280 by 720 screen shrinks to 640 by 360: its right edge adds 960 * 360, its
        // left edge takes away 320 * 360, and 230400 remains.
        area += ((a.u + b.u) * W / 2.0f) * ((b.v - a.v) * H);
    }
    // Points that run anticlockwise on screen give a negative sum, which is stored as 0. The test
    // also keeps a negative float from being converted to unsigned.
    ryViewPolygonPixelArea = area > 0.0f ? uint32_t(area) : 0u;
    if (RyRenderMesh* small = ryViewPolygonMeshes[ryViewPolygonSlot][1]) {
        RyMeshLockView view;
        view.Open(small);
        WriteFanBlock(view, 0, p, n, false);
        view.Close();
    }
}
