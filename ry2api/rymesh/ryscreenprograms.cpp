/*
 * Builds the shared post-filter meshes once, and creates the fixed screen programs on each call of
 * the entry point at the end. The cube, cone and sphere take one path: a static vertex buffer is
 * made from a position layout, a 16-bit index buffer is attached by reference count, and the
 * positions are copied in under a lock. Results are left in globals for other code to draw with.
 * The screen and jitter meshes are copied from existing globals, so those must be set before the
 * call.
 */
#include "ry2api/rymesh/ryscreenprograms.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/rymesh/ryscreenprograms_programs.h"

#include <cmath>
#include <cstring>
#include <array>
#include <new>
#include <vector>

RyScreenPrograms ryScreenPrograms = {};
RyPostFilterMeshes ryPostFilterMeshes = {};

namespace {

constexpr uint16_t kCubeIndices[36] = {0, 1, 2, 2, 3, 0, 3, 2, 6, 6, 7, 3, 7, 6, 5, 5, 4, 7,
                                       4, 5, 1, 1, 0, 4, 1, 5, 6, 6, 2, 1, 4, 0, 3, 3, 7, 4};
constexpr float kCubePositions[8][3] = {{-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                        {0.5f, -0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f},
                                        {0.5f, 0.5f, 0.5f},    {0.5f, -0.5f, 0.5f}};

// Clears all 16 entries first, so each attribute other than position and the optional UV stays
// zero. The UV starts at byte 12, straight after the three position floats.
void PositionLayout(uint16_t* desc, bool withUV)
{
    std::memset(desc, 0, 16 * sizeof(uint16_t));
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    if (withUV)
        desc[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_2, 12);
}

RyRenderMesh* MeshWithVertices(uint32_t count, bool withUV)
{
    uint16_t desc[16];
    PositionLayout(desc, withUV);
    return RyRenderMeshCreateStatic(count, desc);
}

// Gives null when the arena has no room or the buffer cannot be created. No reference is counted
// here; AttachIndices adds one per mesh, which is what lets one buffer serve several meshes.
RyIndexBuffer* IndexBufferOf(const uint16_t* indices, uint32_t count)
{
    void* memory = RyMemArenaAlloc(&ryMeshDefaultArena, sizeof(RyIndexBuffer), alignof(RyIndexBuffer), "");
    RyIndexBuffer* ib = memory ? new (memory) RyIndexBuffer{} : nullptr;
    if (!ib || !RyIndexBufferCreate(ib, count, 2, RYVB_STATIC))
        return nullptr;
    if (uint8_t* at = RyIndexBufferLock(ib)) {
        std::memcpy(at, indices, count * sizeof(uint16_t));
        RyIndexBufferUnlock(ib);
    }
    ib->lockPtr = nullptr;
    return ib;
}

void AttachIndices(RyRenderMesh* mesh, RyIndexBuffer* ib, uint32_t count)
{
    if (!mesh || !ib)
        return;
    // The old buffer loses this mesh's reference before the pointer is replaced. Its memory is not
    // released here, even when the count reaches zero.
    if (mesh->indexBuffer)
        --mesh->indexBuffer->refCount;
    mesh->indexBuffer = ib;
    ++ib->refCount;
    mesh->indexCount = count;
}

void WritePositions(RyRenderMesh* mesh, const float (*positions)[3], uint32_t count)
{
    if (!mesh || !mesh->bufferCount)
        return;
    RyVertexBuffer* vb = mesh->buffers[0].buffer;
    if (uint8_t* at = RyVertexBufferLock(vb)) {
        // Bounded by both counts and stepped by the buffer's own stride, so a wider vertex still
        // gets its position in the right place. This relies on position being at offset 0, as
        // PositionLayout puts it.
        for (uint32_t i = 0; i < count && i < vb->vertexCount; ++i)
            std::memcpy(at + size_t(i) * vb->stride, positions[i], 3 * sizeof(float));
        RyVertexBufferUnlock(vb);
    }
}

RyRenderMesh* IndexedMesh(const float (*positions)[3], uint32_t vertexCount, const uint16_t* indices,
                          uint32_t indexCount)
{
    RyRenderMesh* mesh = MeshWithVertices(vertexCount, false);
    if (!mesh)
        return nullptr;
    AttachIndices(mesh, IndexBufferOf(indices, indexCount), indexCount);
    WritePositions(mesh, positions, vertexCount);
    return mesh;
}

int32_t Program(const uint32_t* vertexCode, const uint32_t* pixelCode)
{
    return RyShaderProgramCreate(vertexCode, pixelCode);
}

void CreatePrograms()
{
    RyScreenPrograms& p = ryScreenPrograms;
    const bool level2 = ryShaderLevel > 1;
    const bool level6 = ryShaderLevel > 5;
    // Resets each slot to 0, so a program that the present shader level rules out reads as none
    // instead of keeping a handle from an earlier call.
    p = RyScreenPrograms{};
    p.copy = Program(kRyScreenCopyVS, kRyScreenCopyPS);
    if (level2) {
        p.boxAverage13 = Program(kRyScreenTaps13VS, kRyScreenBoxAverage13PS);
        p.symmetric7 = Program(kRyScreenTaps7VS, kRyScreenSymmetric7PS);
        p.guardClear = Program(kRyScreenGuardVS, kRyScreenGuardClearPS);
    }
    p.flatColour = Program(kRyScreenCopyVS, kRyScreenFlatColourPS);
    const uint32_t* tapPrograms[5] = {kRyScreenTaps1VS, kRyScreenTaps2VS, kRyScreenTaps3VS, kRyScreenTaps4VS,
                                      kRyScreenTaps5VS};
    const uint32_t* tintedPixels[5] = {kRyScreenTinted1PS, kRyScreenTinted2PS, kRyScreenTinted3PS,
                                       kRyScreenTinted4PS, kRyScreenTinted5PS};
    // Entry i joins the vertex and pixel programs for i + 1 taps, so both tables must keep the
    // same order.
    for (int i = 0; i < 5; ++i)
        p.tinted[i] = Program(tapPrograms[i], tintedPixels[i]);
    p.alphaWeighted5 = Program(kRyScreenTaps5VS, kRyScreenAlphaWeighted5PS);
    p.weighted7 = Program(kRyScreenTaps7VS, kRyScreenWeighted7PS);
    p.brightPass2 = Program(kRyScreenTaps2VS, kRyScreenBrightPass2PS);
    p.brightPass4 = Program(kRyScreenTaps4VS, kRyScreenBrightPass4PS);
    // One handle fills both slots. The level 6 pixel program takes its colour from register 133
    // and the other from register 0, so code that sets the colour has to follow the same choice.
    const int32_t volume = level6 ? Program(kRyScreenVolume3VS, kRyScreenVolumeFlatColour3PS)
                                  : Program(kRyScreenVolumeVS, kRyScreenFlatColourPS);
    p.volumeFlatColour[0] = p.volumeFlatColour[1] = volume;
    p.fourTapSM1 = Program(kRyScreenFourTapSM1VS, kRyScreenFourTapSM1PS);
    // Same code pair as guardClear but not gated by level, so this slot is filled at level 1 too.
    p.guardClear2 = Program(kRyScreenGuardVS, kRyScreenGuardClearPS);
    if (level6) {
        p.depthLinear = Program(kRyScreenDepthVS, kRyScreenDepthLinearPS);
        p.packedDepthLinear = Program(kRyScreenDepthVS, kRyScreenPackedDepthLinearPS);
    }
    RyShadowPassShadersCreate();
}

} // namespace

RyRenderMesh* RyMeshCreateCube()
{
    return IndexedMesh(kCubePositions, 8, kCubeIndices, 36);
}

// Vertices 0 to n - 1 form the rim at z = height, n is the apex and n + 1 the cap centre. Indices
// are 16-bit, so segments must not exceed 65534.
RyRenderMesh* RyMeshCreateCone(int32_t segments, float height)
{
    if (segments < 3)
        return nullptr;
    const uint32_t n = uint32_t(segments);
    std::vector<std::array<float, 3>> positions(n + 2);
    for (uint32_t i = 0; i < n; ++i) {
        // Angles count 65536 to a turn, and adding 16384, a quarter turn, makes the sine a cosine.
        // With 36 segments, i = 9 is 90 degrees, or 16384, giving x = 0 and y = 1.
        const int32_t angle = int32_t(float(i) * 360.0f / float(n) * 182.04445f);
        positions[i] = {RySinAngle(angle + 16384), RySinAngle(angle), height};
    }
    positions[n] = {0.0f, 0.0f, 0.0f};
    positions[n + 1] = {0.0f, 0.0f, height};
    std::vector<uint16_t> indices;
    indices.reserve(6 * n);
    // Each step adds one side and one cap triangle, wound oppositely along the shared rim edge.
    // The modulo closes the ring: with n = 36, i = 36 joins vertex 35 to vertex 0.
    for (uint32_t i = 1; i <= n; ++i) {
        indices.insert(indices.end(), {uint16_t(n), uint16_t(i % n), uint16_t(i - 1)});
        indices.insert(indices.end(), {uint16_t(n + 1), uint16_t(i - 1), uint16_t(i % n)});
    }
    return IndexedMesh(reinterpret_cast<const float(*)[3]>(positions.data()), n + 2, indices.data(),
                       uint32_t(indices.size()));
}

RyRenderMesh* RyMeshCreateSphere()
{
    constexpr float kPi = 3.14159265358979f;
    std::vector<std::array<float, 3>> positions(2112);
    for (int b = 0; b < 32; ++b) {
        const float phi0 = float(b) * kPi / 32.0f, phi1 = float(b + 1) * kPi / 32.0f;
        // Column 32 repeats column 0 a full turn later, so a band has 33 columns of two vertices,
        // 66 in all, and 32 bands need 2112.
        for (int c = 0; c <= 32; ++c) {
            const float theta = float(c) * kPi / 16.0f;
            positions[size_t(66 * b + 2 * c)] = {std::sin(theta) * std::sin(phi0), std::cos(phi0),
                                                 std::cos(theta) * std::sin(phi0)};
            positions[size_t(66 * b + 2 * c + 1)] = {std::sin(theta) * std::sin(phi1), std::cos(phi1),
                                                     std::cos(theta) * std::sin(phi1)};
        }
    }
    // One long strip with one winding; the joins between bands are degenerate.
    std::vector<uint16_t> indices;
    indices.reserve(6330);
    // Odd triangles swap their last two indices to keep the winding: k = 0 gives 0, 1, 2 and k = 1
    // gives 1, 3, 2.
    for (uint32_t k = 0; k < 2110; ++k)
        indices.insert(indices.end(), {uint16_t(k), uint16_t(k + 1 + (k % 2)), uint16_t(k + 2 - (k % 2))});
    return IndexedMesh(reinterpret_cast<const float(*)[3]>(positions.data()), 2112, indices.data(),
                       uint32_t(indices.size()));
}

void RyMeshCreateBoxSet()
{
    RyIndexBuffer* shared = IndexBufferOf(kCubeIndices, 36);
    for (RyRenderMesh*& box : ryPostFilterMeshes.boxes) {
        box = MeshWithVertices(8, false);
        AttachIndices(box, shared, 36);
    }
}

void RyMeshCreateViewPolygonMeshes()
{
    for (auto& pair : ryViewPolygonMeshes) {
        // Room for 13 blocks of 9 vertices. The count is cut to 9 after creation, so the buffer
        // keeps its full size while a draw covers one block.
        pair[0] = MeshWithVertices(117, true);
        if (pair[0])
            pair[0]->vertexCount = 9; // drawn 9 at a time from one of 13 blocks
        pair[1] = MeshWithVertices(9, false);
    }
}

void RyPostFilterGeometryCreate()
{
    RyPostFilterMeshes& m = ryPostFilterMeshes;
    m.screenTriangles = ryScreenTriangles;
    m.screenGrid = ryScreenGrid;
    m.jitterGrid = ryJitterGrid;
    // The geometry lives as long as the process; a device made again (a reset,
    // or the next test's) only needs its programs.
    if (!m.cube) {
        // The cube pointer alone marks the geometry as built, so a call that leaves it null makes
        // the next call build the whole group again.
        m.cube = RyMeshCreateCube();
        m.sphere = RyMeshCreateSphere();
        m.cone = RyMeshCreateCone(36, 1.0f);
        RyMeshCreateBoxSet();
        RyMeshCreateViewPolygonMeshes();
    }
    CreatePrograms();
}
