/*
 * Turns a set of sprites into camera-facing quads in world space and appends them to a display
 * list. The draw call first appends a pair of transposed matrices, then builds a mesh in the frame
 * arena from the current camera's view and appends that. Because the vertices already include the
 * world transform, the first matrix is the identity, and its last element carries the opacity.
 */
#include "ry2api/rymesh/ryspriteset.h"

#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr uint8_t kDrawFaceOn = 181;

// The output must not overlap the input, since elements would be overwritten before they were
// read.
void Transpose(float* out, const float* m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = m[r * 4 + c];
}

const uint16_t* SpriteLayout()
{
    static const uint16_t desc[RYMESH_SLOTS] = {
        RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0),   // position
        RyVertexDescEntry(RYMESH_TYPE_UBYTE_4N, 12), // normal: the colour word again
        RyVertexDescEntry(RYMESH_TYPE_COLOUR, 16),   // colour
        0,
        0,
        RyVertexDescEntry(RYMESH_TYPE_FLOAT_2, 20),  // first texture coordinates
    };
    return desc;
}

// Writes 28 packed bytes: position, the colour twice, then the UV. The offsets must match
// SpriteLayout.
void WriteVertex(uint8_t* at, const float p[3], uint32_t colour, float u, float v)
{
    const float uv[2] = {u, v};
    std::memcpy(at, p, 12);
    std::memcpy(at + 12, &colour, 4);
    std::memcpy(at + 16, &colour, 4);
    std::memcpy(at + 20, uv, 8);
}

} // namespace

RyRenderMesh* RySpriteSetBuildMesh(const RySpriteSet* set, const float* view, const float* world)
{
    if (!set)
        return nullptr;
    const float* W = world ? world : RyMtxIdentity;
    const float* V = view ? view : RyMtxIdentity;
    // A set without sprite data counts as empty, whatever its count says.
    const uint32_t count = set->sprites.data ? set->sprites.count : 0;
    // Worked out in 64 bits because the 32-bit sizes below could wrap. At 28 bytes a vertex a
    // sprite takes 168, so the limit is 12,782,640 sprites.
    if (uint64_t(count) * 6 * RY_SPRITE_VERTEX_BYTES > 0x7FFFFFFFull)
        return nullptr;

    RyMemArena* arena = ryFrameMeshArena;
    void* meshMemory = RyMemArenaAlloc(arena, sizeof(RyRenderMesh), alignof(RyRenderMesh), "UNKNOWN");
    if (!meshMemory)
        return nullptr;
    auto* mesh = new (meshMemory) RyRenderMesh{};
    RyRenderMeshConstruct(mesh, arena, 0, 1, 0);
    RyRenderMeshPushFrame(mesh);
    void* vbMemory = RyMemArenaAlloc(arena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), "UNKNOWN");
    if (!vbMemory)
        return nullptr;
    auto* vb = new (vbMemory) RyVertexBuffer{};
    const uint32_t n = 6 * count;
    if (!RyVertexBufferCreate(vb, RYVB_FRAME_POOL, n, SpriteLayout()) ||
        vb->block.byteSize < n * RY_SPRITE_VERTEX_BYTES || !RyRenderMeshAddStream(mesh, vb)) {
        RyMeshArenaFree(arena, vbMemory);
        return nullptr;
    }
    RyRenderMeshUpdateVertexFormat(mesh);
    uint8_t* at = RyVertexBufferLock(vb);
    // A null lock is accepted for an empty set, which yields a mesh without vertices; with
    // vertices to write it counts as failure.
    if (!at) {
        RyVertexBufferUnlock(vb);
        return n ? nullptr : mesh;
    }

    // The scale is the root mean square length of the first two world rows. A uniform scale of 3
    // gives 9 + 9 = 18, half is 9, and the root is 3.
    const float sum = W[0] * W[0] + W[1] * W[1] + W[2] * W[2] + W[4] * W[4] + W[5] * W[5] + W[6] * W[6];
    const float s = sum > 0.0f ? std::sqrt(sum * 0.5f) : 0.0f;
    float X[3], Y[3];
    if (set->axisLock == 0) {
        X[0] = V[0], X[1] = V[4], X[2] = V[8];
        Y[0] = V[1], Y[1] = V[5], Y[2] = V[9];
    } else {
        const float* dir = &ryFrameState.currentCamera.world[8];
        Y[0] = W[4], Y[1] = W[5], Y[2] = W[6];
        X[0] = Y[1] * dir[2] - Y[2] * dir[1];
        X[1] = Y[2] * dir[0] - Y[0] * dir[2];
        X[2] = Y[0] * dir[1] - Y[1] * dir[0];
        // When the locked axis is parallel to the camera direction the cross product is zero, and
        // X stays zero instead of dividing by zero. The sprites then have no width.
        const float len = std::sqrt(X[0] * X[0] + X[1] * X[1] + X[2] * X[2]);
        for (float& x : X)
            x = len > 0.0f ? x / len : 0.0f;
    }

    for (uint32_t i = 0; i < count; ++i) {
        const RySprite& sp = set->sprites.data[i];
        float P[3], A[3], B[3];
        for (int j = 0; j < 3; ++j) {
            P[j] = sp.centre[0] * W[j] + sp.centre[1] * W[4 + j] + sp.centre[2] * W[8 + j] + W[12 + j];
            A[j] = X[j] * s * sp.width;
            B[j] = Y[j] * s * sp.height;
        }
        // Corners lie a full A and B from the centre, so width and height act as half extents:
        // with unit axes and scale 1, width 2 spans 4 units.
        float c[4][3];
        for (int j = 0; j < 3; ++j) {
            c[0][j] = P[j] - A[j] + B[j];
            c[1][j] = P[j] + A[j] + B[j];
            c[2][j] = P[j] - A[j] - B[j];
            c[3][j] = P[j] + A[j] - B[j];
        }
        // Two triangles, corners 0, 1, 2 and 2, 1, 3, share the diagonal and the winding.
        uint8_t* v = at + size_t(6) * i * RY_SPRITE_VERTEX_BYTES;
        WriteVertex(v, c[0], sp.colour, 0.0f, 0.0f);
        WriteVertex(v + 28, c[1], sp.colour, 1.0f, 0.0f);
        WriteVertex(v + 56, c[2], sp.colour, 0.0f, 1.0f);
        WriteVertex(v + 84, c[2], sp.colour, 0.0f, 1.0f);
        WriteVertex(v + 112, c[1], sp.colour, 1.0f, 0.0f);
        WriteVertex(v + 140, c[3], sp.colour, 1.0f, 1.0f);
    }
    RyVertexBufferUnlock(vb);
    return mesh;
}

void RySpriteSetDraw(const RySpriteSet* set, RYDLIST* list, const float* world, const float* previous, float opacity)
{
    if (!set || !list)
        return;
    auto* pair = static_cast<float*>(RyFrameMemAlloc(sizeof(float) * 32, 16));
    if (!pair)
        return;
    Transpose(pair, RyMtxIdentity);
    Transpose(pair + 16, previous ? previous : RyMtxIdentity);
    // Overwrites the last element of the second matrix, so it has to follow the transposes.
    if (RyRenderOptionByte() == 0 && RyRenderOptionByte0() == 0)
        pair[31] = -1.0f;
    RyDListAppend(list, RY_DL_IDENTITY, 3, RyDListOperand(pair));
    RyRenderMesh* mesh = RySpriteSetBuildMesh(set, ryFrameState.currentCamera.view, world);
    // A set whose mesh could not be made draws nothing under the pair.
    if (mesh)
        RyDListAppend(list, kDrawFaceOn, 3, RyDListOperand(mesh));
    // Replaces the 1 that the identity left there. Opacity is clamped, so 1.5 becomes 1 and -0.2
    // becomes 0. NaN is passed through explicitly, as the comparisons alone would turn it into 0.
    pair[15] = std::isnan(opacity) ? opacity : opacity > 1.0f ? 1.0f : opacity > 0.0f ? opacity : 0.0f;
}
