/*
 * Draws polygons, line shapes, queued billboards and textured quads as immediate batches on
 * primitive context 0. A routine opens a batch with RyPrimBegin, passes its vertices through
 * Vertex, which places the parts by the context's format offsets and advances, and closes it with
 * RyPrimEnd(0). They share that one context, so a batch is closed before the next one opens. Where
 * a colour depends on the context's halveColours flag, the flag is read after the batch is opened.
 * The billboard routine also empties its queue, and the quad routines write back into the quad
 * they draw.
 */
#include "ry2api/ry3d/ryprim_gen.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/ryprim.h"

#include <cstring>

namespace {

// Sums of the RYPRIM_FMT bits: 37 = 1 + 4 + 32, 5 = 1 + 4, 61 = 1 + 4 + 8 + 16 + 32.
constexpr uint32_t kFormatStrip = 37;   // position, colour (with normal), texture coordinates
constexpr uint32_t kFormatLines = 5;    // position, colour (with normal)
constexpr uint32_t kFormatQuad = 61;    // position, normal, colour, tangent, texture coordinates

// Doubles alpha and saturates, so half range already counts as full: 64 gives 128, 127 gives 254,
// and 128 or more gives 255.
uint8_t NormalByte(uint32_t alpha)
{
    const uint32_t twice = 2 * alpha;
    return uint8_t(twice > 255 ? 255 : twice);
}

// One vertex on context 0 from its parts; absent parts of the format are skipped.
void Vertex(const float* position, uint32_t stored, uint8_t normalByte, const float* uv, uint32_t normalLow = 0,
            const uint32_t* tangent = nullptr)
{
    RyPrimContext& c = g_PrimContext[0];
    // Without a format or write pointer the vertex is dropped and the batch does not advance.
    if (!c.format || !c.write) return;
    uint8_t* v = c.write;
    std::memcpy(v + c.format->position, position, 3 * sizeof(float));
    if (c.format->normal) {
        // The direction fills the low three bytes and the alpha-derived byte the top one, so
        // neither may spill into the other.
        const uint32_t normal = (normalLow & 0xFFFFFFu) | (uint32_t(normalByte) << 24);
        std::memcpy(v + c.format->normal, &normal, 4);
    }
    if (c.format->colour) std::memcpy(v + c.format->colour, &stored, 4);
    if (c.format->tangent && tangent) std::memcpy(v + c.format->tangent, tangent, 4);
    if (c.format->texcoord && uv) std::memcpy(v + c.format->texcoord, uv, 2 * sizeof(float));
    RyPrimVertexDone(0);
}

// A stored-form colour for context 0: the halved form when the context halves.
uint32_t Debug(uint32_t normal, uint32_t halved) { return g_PrimContext[0].halveColours ? halved : normal; }

void LineVertex(float x, float y, float z, uint32_t stored)
{
    const float p[3] = {x, y, z};
    Vertex(p, stored, 255, nullptr);
}

} // namespace

// Vertices are taken in strip order, so n of them give n - 2 triangles and a four-sided shape is
// passed as corners 0, 1, 3, 2. Null or fewer than three vertices draw nothing but still return 1.
int32_t RyPrimDrawPolyBody(const RyPolyVertex* v, RYMTL* material, const float* matrix, int32_t n)
{
    if (!v || n < 3) return 1;
    RyPrimBegin(1, kFormatStrip, material, matrix, uint32_t(n), 0, 0, nullptr);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t stored = RyPrimColour(v[i].colour, g_PrimContext[0].halveColours);
        Vertex(v[i].position, stored, NormalByte(v[i].colour >> 24), v[i].uv);
    }
    RyPrimEnd(0);
    return 1;
}

int32_t RyPrimDrawPoly(const RyPolyVertex* vertices, int32_t n, const float* matrix, RYMTL* material)
{
    return RyPrimDrawPolyBody(vertices, material, matrix, n);
}

// One line list holds the three shafts; each arrow head is a strip of its own, since a single
// strip would join the heads. With L = 10 the x head runs (8, -1, 0), (10, 0, 0), (8, 1, 0).
void RyDrawAxes(const float* matrix, float L, RYMTL* material)
{
    const float a = 0.8f * L, b = 0.1f * L;
    RyPrimBegin(2, kFormatLines, material, matrix, 6, 0, 0, nullptr);
    const uint32_t cx = Debug(0xFFFF0000u, 0xFF7F0000u);
    const uint32_t cy = Debug(0xFF00FF00u, 0xFF007F00u);
    const uint32_t cz = Debug(0xFF0000FFu, 0xFF00007Fu);
    LineVertex(0, 0, 0, cx), LineVertex(L, 0, 0, cx);
    LineVertex(0, 0, 0, cy), LineVertex(0, L, 0, cy);
    LineVertex(0, 0, 0, cz), LineVertex(0, 0, L, cz);
    RyPrimEnd(0);
    const float heads[3][3][3] = {{{a, -b, 0}, {L, 0, 0}, {a, b, 0}},
                                  {{0, a, b}, {0, L, 0}, {0, a, -b}},
                                  {{0, b, a}, {0, 0, L}, {0, -b, a}}};
    for (int axis = 0; axis < 3; ++axis) {
        RyPrimBegin(3, kFormatLines, material, matrix, 3, 0, 0, nullptr);
        const uint32_t c = axis == 0 ? Debug(0xFFFF0000u, 0xFF7F0000u)
                                     : axis == 1 ? Debug(0xFF00FF00u, 0xFF007F00u) : Debug(0xFF0000FFu, 0xFF00007Fu);
        for (const auto& p : heads[axis]) LineVertex(p[0], p[1], p[2], c);
        RyPrimEnd(0);
    }
}

// Draws the twelve edges in two batches. The ten-point strip covers nine: four round the m[2]
// face, one across, four round the M[2] face. The line list adds the three remaining edges along
// z, which the strip could reach only by retracing others.
void RyDrawBox(const float m[3], const float M[3], const float* matrix, uint32_t colour)
{
    if (!m || !M) return;
    RyPrimBegin(3, kFormatLines, ryPrimDefaultMaterial3D, matrix, 10, 0, 0, nullptr);
    const uint32_t c = RyPrimColour(colour, g_PrimContext[0].halveColours);
    const float strip[10][3] = {{m[0], m[1], m[2]}, {m[0], M[1], m[2]}, {M[0], M[1], m[2]}, {M[0], m[1], m[2]},
                                {m[0], m[1], m[2]}, {m[0], m[1], M[2]}, {m[0], M[1], M[2]}, {M[0], M[1], M[2]},
                                {M[0], m[1], M[2]}, {m[0], m[1], M[2]}};
    for (const auto& p : strip) LineVertex(p[0], p[1], p[2], c);
    RyPrimEnd(0);
    RyPrimBegin(2, kFormatLines, ryPrimDefaultMaterial3D, matrix, 6, 0, 0, nullptr);
    const uint32_t c2 = RyPrimColour(colour, g_PrimContext[0].halveColours);
    const float edges[6][3] = {{m[0], M[1], m[2]}, {m[0], M[1], M[2]}, {M[0], M[1], m[2]},
                               {M[0], M[1], M[2]}, {M[0], m[1], m[2]}, {M[0], m[1], M[2]}};
    for (const auto& p : edges) LineVertex(p[0], p[1], p[2], c2);
    RyPrimEnd(0);
}

void RyDrawLine3D(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour)
{
    RyPrimBegin(2, kFormatLines, ryPrimDefaultMaterial3D, RyMtxIdentity, 2, 0, 0, nullptr);
    const uint32_t c = RyPrimColour(colour, g_PrimContext[0].halveColours);
    LineVertex(x0, y0, z0, c);
    LineVertex(x1, y1, z1, c);
    RyPrimEnd(0);
}

void RyDrawLineStrip3D(const float* points, int32_t n, uint32_t colour, int closed)
{
    if (!points || n < 1) return;
    // The extra vertex is room for the closing point, which is written only when closed is set.
    RyPrimBegin(3, kFormatLines, ryPrimDefaultMaterial3D, nullptr, uint32_t(n) + 1, 0, 0, nullptr);
    const uint32_t c = RyPrimColour(colour, g_PrimContext[0].halveColours);
    for (int32_t i = 0; i < n; ++i) LineVertex(points[3 * i], points[3 * i + 1], points[3 * i + 2], c);
    if (closed) LineVertex(points[0], points[1], points[2], c);
    RyPrimEnd(0);
}

void RyBillboardsDraw(RYMTL* material)
{
    RyRenderQueues& q = ryRenderQueues;
    const int32_t n = q.billboardCount < RY_BILLBOARD_MAX ? q.billboardCount : RY_BILLBOARD_MAX;
    for (int32_t e = 0; q.billboards && e < n; ++e) {
        const RyBillboard& b = q.billboards[e];
        const float cA = RyCosAngle(b.angle), sA = RySinAngle(b.angle);
        float r[3], u[3];
        // The axes start as x and z turned about y by the first angle; this branch turns them on
        // about z. A zero second angle gives the same result as the else branch, which skips the
        // extra sine and cosine.
        if (b.secondAngle != 0) {
            const float cB = RyCosAngle(b.secondAngle), sB = RySinAngle(b.secondAngle);
            r[0] = cA * cB, r[1] = cA * sB, r[2] = -sA;
            u[0] = sA * cB, u[1] = sA * sB, u[2] = cA;
        } else {
            r[0] = cA, r[1] = 0, r[2] = -sA;
            u[0] = sA, u[1] = 0, u[2] = cA;
        }
        if (b.b != 0) {
            const float cC = RyCosAngle(b.b), sC = RySinAngle(b.b);
            // Both old y values are kept because the turn about x needs them for z after y has
            // been overwritten.
            const float ry = r[1], uy = u[1];
            r[1] = ry * cC + sA * sC, r[2] = ry * sC - sA * cC;
            u[1] = uy * cC - cA * sC, u[2] = uy * sC + cA * cC;
        }
        const uint32_t alpha = b.a & 0xFFu;
        // Red, green and blue are zero, so halving would change nothing and the flag is not
        // consulted.
        const uint32_t stored = alpha << 24;
        const float s = b.size;
        // Size is half the side: corners lie at plus and minus s along each axis, so size 2 gives
        // a square 4 units wide.
        auto corner = [&](float kr, float ku, float tu, float tv) {
            const float p[3] = {b.position[0] + s * (kr * r[0] + ku * u[0]), b.position[1] + s * (kr * r[1] + ku * u[1]),
                                b.position[2] + s * (kr * r[2] + ku * u[2])};
            const float uv[2] = {tu, tv};
            Vertex(p, stored, NormalByte(alpha), uv);
        };
        RyPrimBegin(0, kFormatStrip, material, nullptr, 6, 0, 0, nullptr);
        corner(-1, -1, 0, 0);
        corner(1, -1, 1, 0);
        corner(1, 1, 1, 1);
        corner(-1, -1, 0, 0);
        corner(1, 1, 1, 1);
        corner(-1, 1, 0, 1);
        RyPrimEnd(0);
    }
    // The queue is used up by drawing; a second call draws nothing until billboards are added
    // again.
    q.billboardCount = 0;
}

// ---------------------------------------------------------------------------
// Quad objects

namespace {

// Normal along +z and tangent along +x, as signed bytes biased by 127.
constexpr uint32_t kNormalLow = 127u | (127u << 8) | (254u << 16);
constexpr uint32_t kTangent = 254u | (127u << 8) | (127u << 16);

// Constructing one opens the batch from the quad's stored material and matrix, so those must be
// set beforehand. There is no closing destructor: the caller ends the batch with RyPrimEnd(0)
// after four Put calls.
struct QuadBatch {
    uint32_t stored;
    uint8_t normalByte;
    QuadBatch(RyQuad* q, float opacity)
    {
        // Opacity 1.0 becomes alpha 128, whose normal byte is 255; 0.5 becomes 64 and 128.
        const uint32_t alpha = uint32_t(int32_t(opacity * 128.0f)) & 0xFFu;
        RyPrimBegin(1, kFormatQuad, q->material, q->matrix, 4, 0, 0, nullptr);
        stored = RyPrimColour(0x808080u | (alpha << 24), g_PrimContext[0].halveColours);
        normalByte = NormalByte(alpha);
    }
    void Put(const float* p, float s, float t) const
    {
        const float uv[2] = {s, t};
        Vertex(p, stored, normalByte, uv, kNormalLow, &kTangent);
    }
};

} // namespace

// The matrix, corners, opacity and mirror flag are stored in the quad. A null matrix or corners
// keeps the values from before, so a caller can redraw with only the opacity changed.
void RyQuadDrawCorners(RyQuad* q, const float* matrix, const float corners[4][4], float opacity, uint8_t mirror)
{
    if (!q || !q->drawable) return;
    if (matrix) std::memcpy(q->matrix, matrix, sizeof q->matrix);
    if (corners) std::memcpy(q->corners, corners, sizeof q->corners);
    q->opacity = opacity;
    q->mirror = mirror;
    // Mirroring starts at the far edge and steps backwards: a start of 0.25 and width of 0.5 run
    // from 0.75 down to 0.25.
    const float s0 = mirror ? q->texRect[0] + q->texRect[2] : q->texRect[0];
    const float ds = mirror ? -q->texRect[2] : q->texRect[2];
    const float c = q->window[2] != 0.0f ? q->window[2] : 1.0f;
    const float d = q->window[3] != 0.0f ? q->window[3] : 1.0f;
    // The texture rectangle covers only the window part of the quad, so coordinates are extended
    // outwards to the corners. For a 0 to 1 rectangle with window start 0.25 and size 0.5, the
    // step is 2 and S runs from -0.5 to 1.5, reaching 0 and 1 at the window's edges. A zero window
    // size counts as 1, which also avoids dividing by zero.
    const float Sa = s0 - q->window[0] * ds / c, Sb = Sa + ds / c;
    const float Ta = q->texRect[1] - q->window[1] * q->texRect[3] / d, Tb = Ta + q->texRect[3] / d;
    const QuadBatch batch(q, opacity);
    if (!q->rotated) {
        // Corners are stored going round the quad, so the last two are swapped to make a strip.
        batch.Put(q->corners[0], Sa, Ta);
        batch.Put(q->corners[1], Sb, Ta);
        batch.Put(q->corners[3], Sa, Tb);
        batch.Put(q->corners[2], Sb, Tb);
    } else {
        batch.Put(q->corners[0], Sa, Tb);
        batch.Put(q->corners[1], Sa, Ta);
        batch.Put(q->corners[3], Sb, Tb);
        batch.Put(q->corners[2], Sb, Ta);
    }
    RyPrimEnd(0);
}

// Builds the rectangle from the quad's size and offset, ignoring its stored corners, window and
// mirror flag, and hands back the mesh from RyPrimEnd, or null for a null quad.
RyRenderMesh* RyQuadDraw(RyQuad* q, float opacity)
{
    if (!q) return nullptr;
    q->stateCopy[0] = q->state[0];
    q->stateCopy[1] = q->state[1];
    const float s0 = q->texRect[0], t0 = q->texRect[1];
    const float s1 = s0 + q->texRect[2], t1 = t0 + q->texRect[3];
    // The first two sizes are full extents and the last two the centre: width 4 with centre x 1
    // spans -1 to 3.
    const float w = q->size[0] * 0.5f, h = q->size[1] * 0.5f, ox = q->size[2], oy = q->size[3];
    const float p[4][3] = {{ox - w, oy + h, 0}, {ox + w, oy + h, 0}, {ox - w, oy - h, 0}, {ox + w, oy - h, 0}};
    const QuadBatch batch(q, opacity);
    if (!q->rotated) {
        batch.Put(p[0], s0, t0);
        batch.Put(p[1], s1, t0);
        batch.Put(p[2], s0, t1);
        batch.Put(p[3], s1, t1);
    } else {
        // A quarter turn clockwise, seen with y up: the texture's (s0, t0) corner moves from upper
        // left to upper right.
        batch.Put(p[0], s0, t1);
        batch.Put(p[1], s0, t0);
        batch.Put(p[2], s1, t1);
        batch.Put(p[3], s1, t0);
    }
    return RyPrimEnd(0);
}
