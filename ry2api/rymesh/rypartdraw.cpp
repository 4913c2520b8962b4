/*
 * Turns blocks of particles into quads or trails in the frame's shared vertex pool and queues them
 * as one mesh on the material's display list. RyPartDraw prepares the light, the facing matrix and
 * the camera plane, then hands each block to a writer; the quad writer works out position, sheet
 * cell, corners and colour for each live particle. A facing matrix or wrap box has to be set
 * before the draw that is to use it. A batch can only grow at the end of the pool, so nothing else
 * may reserve there while it is written.
 */
#include "ry2api/rymesh/rypartdraw.h"

#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryparticlekernels.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

RyPartDrawState ryPartDrawState = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, nullptr, {}, {}, {}};

namespace {

constexpr uint32_t kBatchFlags = RYVB_FRAME_POOL | RYVB_NO_RESERVE;
constexpr uint32_t kModeShift = 24;
constexpr uint32_t kModeMask = 7u << kModeShift;
constexpr uint32_t kParticleMode = 6;

// Maps 0..1 to 0..255 by truncation, so 0.5 gives 127. The negated comparisons settle what happens
// to a value that is not a number: it fails v < 1 and becomes 255, and so never reaches the cast,
// whose result would be undefined.
uint32_t Pack(float v)
{
    if (!(v < 1.0f))
        return 255;
    if (!(v > 0.0f))
        return 0;
    return uint32_t(v * 255.0f);
}

RyParticleEmitterDef KernelDef(const RyPartRenderDef* def)
{
    RyParticleEmitterDef k{};
    k.accel[0] = def->gravity;
    std::memcpy(k.lightScale, def->lightScale, sizeof k.lightScale);
    return k;
}

// Writes one particle vertex: position, colour, (u, v, third) and, for the
// 40-byte layout, the next point.
void Vertex(uint8_t* at, uint32_t stride, const float* p, uint32_t colour, float u, float v, float third,
            const float* next)
{
    const float uvw[3] = {u, v, third};
    std::memcpy(at, p, 12);
    std::memcpy(at + 12, &colour, 4);
    std::memcpy(at + 16, uvw, 12);
    if (stride >= RY_PART_TRAIL_VERTEX_BYTES) {
        const float zero[3] = {0, 0, 0};
        std::memcpy(at + 28, next ? next : zero, 12);
    }
}

uint32_t QuadVertices(RyVertexBuffer* vb, const float* A, const float* B, const float* C, const float* D,
                      const uint32_t colours[4], const float r[4])
{
    uint8_t* at = RyPartReserve(vb, 6);
    if (!at)
        return 0;
    // The squared length of the edge from B to C goes into the third texture coordinate of all six
    // vertices: an edge of length 2 gives 4.
    const float dx = C[0] - B[0], dy = C[1] - B[1], dz = C[2] - B[2];
    const float w = dx * dx + dy * dy + dz * dz;
    const uint32_t s = vb->stride;
    // Two triangles, C A B and A D B, share the diagonal from A to B. A and C take u from r[1], B
    // and D from r[0]; B and C take v from r[2], A and D from r[3].
    Vertex(at, s, C, colours[2], r[1], r[2], w, nullptr);
    Vertex(at + s, s, A, colours[0], r[1], r[3], w, nullptr);
    Vertex(at + 2 * s, s, B, colours[1], r[0], r[2], w, nullptr);
    Vertex(at + 3 * s, s, A, colours[0], r[1], r[3], w, nullptr);
    Vertex(at + 4 * s, s, D, colours[3], r[0], r[3], w, nullptr);
    Vertex(at + 5 * s, s, B, colours[1], r[0], r[2], w, nullptr);
    return 6;
}

void Identity(float* m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] = r == c ? 1.0f : 0.0f;
}

} // namespace

// Keeps the pointer, not the values: the matrix must stay alive and is read at each draw until
// null is set, which brings back the facing taken from the camera.
void RyPartSetFacingMatrix(const float* matrix) { ryPartDrawState.facingOverride = matrix; }

// Fits a wrap box of the given size to the view: the eight steps, scaled by extent, are turned by
// the camera axes, and the box is centred on the bounds of the results. For an extent of 10 and an
// unrotated camera at the origin, z runs from -0.5 to 8, its middle is 3.75 and the box starts at
// 3.75 - 5 = -1.25.
void RyPartSetWrapBox(const float extent[3])
{
    const float* cam = ryFrameState.currentCamera.world;
    static const float kSteps[8][3] = {
        {-0.2f, -0.2f, -0.05f}, {0.2f, -0.2f, -0.05f}, {-0.2f, 0.2f, -0.05f}, {0.2f, 0.2f, -0.05f},
        {-0.5f, -0.5f, 0.8f},   {0.5f, -0.5f, 0.8f},   {-0.5f, 0.5f, 0.8f},   {0.5f, 0.5f, 0.8f},
    };
    float lo[3], hi[3];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 3; ++j) {
            float p = cam[12 + j];
            for (int axis = 0; axis < 3; ++axis)
                p += cam[axis * 4 + j] * kSteps[i][axis] * extent[axis];
            lo[j] = i ? std::min(lo[j], p) : p;
            hi[j] = i ? std::max(hi[j], p) : p;
        }
    for (int j = 0; j < 3; ++j) {
        ryPartDrawState.wrapOrigin[j] = 0.5f * (lo[j] + hi[j]) - 0.5f * extent[j];
        ryPartDrawState.wrapSize[j] = extent[j];
    }
    ryPartDrawState.wrapOrigin[3] = 1.0f;
    ryPartDrawState.wrapSize[3] = 1.0f;
}

uint32_t RyPartPackColour(const float c[4]) { return Pack(c[3]) << 24 | Pack(c[0]) << 16 | Pack(c[1]) << 8 | Pack(c[2]); }

void RyVec4StoreXYZ(const float* v, float* out)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

RyPartSheet RyPartSheetSetup(const RyPartRenderDef* def, const RYMTL* material)
{
    RyPartSheet s{};
    if (material && material->kind == RY_PART_CLASS_PLAIN) {
        s.rect[0] = 0.0f, s.rect[1] = 1.0f, s.rect[2] = 0.0f, s.rect[3] = 1.0f;
        return s;
    }
    std::memcpy(s.rect, def->uv, sizeof s.rect);
    s.frames = def->frameCount;
    if (!(def->frameCount > 1.0f) || !material)
        return s;
    s.du = s.rect[1] - s.rect[0];
    s.dv = s.rect[3] - s.rect[2];
    const int32_t id = material->textureId ? material->textureId : material->desc.diffuseMapTID[0];
    const RyTexture* texture = id > 0 ? RyTexFromHandle(id) : nullptr;
    if (!texture || texture->width == 0)
        return s; // no width to derive the cells from: the plain rectangle
    const float W = float(texture->width);
    // Cells in a row: u from 0 to 0.25 on a width of 256 gives 256 / 64 = 4. A rectangle of no
    // width divides by zero here; the infinity, like a negative result or one that is not a
    // number, is caught by the check below.
    const float perRow = std::floor(W / (s.du * W));
    if (!(perRow >= 1.0f) || !(perRow < 65536.0f))
        return s; // a cell wider than the texture (or none): the plain rectangle
    s.perRow = uint32_t(perRow);
    // Spreads the frames over a life: with 16 frames, floor(63 / 16) + 1 = 4 keys share a frame
    // and step is 0.25, so key 62 shows frame 15, the last.
    s.step = 1.0f / (std::floor(63.0f / s.frames) + 1.0f);
    s.cells = true;
    return s;
}

// Cells run along a row and then down. Key 22 with a step of 0.25 gives cell 5; with four in a row
// that is row 1, column 1, so cells a quarter wide and high, counted from 0, give 0.25 to 0.5 both
// ways.
void RyPartSheetCell(const RyPartSheet& s, uint32_t k, float out[4])
{
    std::memcpy(out, s.rect, 4 * sizeof(float));
    if (!s.cells)
        return;
    float cell = std::floor(float(k) * s.step);
    if (cell > s.frames)
        cell = std::floor(s.frames);
    const uint32_t c = uint32_t(cell);
    const uint32_t row = c / s.perRow;
    const uint32_t column = c - s.perRow * row;
    out[0] = s.rect[0] + float(column) * s.du;
    out[1] = s.rect[1] + float(column) * s.du;
    out[2] = s.rect[2] + float(row) * s.dv;
    out[3] = s.rect[3] + float(row) * s.dv;
}

// Blends each corner offset from key k towards key k + 1 and carries it through F. The key after k
// is read even when frac is 0, so k must stay below the last key. Each output takes four floats. D
// has no offset of its own: A + B - C completes the parallelogram.
void RyPartCorners(const RyPartRenderDef* def, uint32_t k, float frac, const float F[16], float A[4], float B[4],
                   float C[4], float D[4])
{
    // Four lanes at once, each lane the same sums in the same order as one float would take.
    const RyPartKey& k0 = def->keys[k];
    const RyPartKey& k1 = def->keys[k + 1];
    const __m128 t = _mm_set1_ps(frac);
    const __m128 r0 = _mm_loadu_ps(F), r1 = _mm_loadu_ps(F + 4), r2 = _mm_loadu_ps(F + 8), r3 = _mm_loadu_ps(F + 12);
    auto place = [&](const float* from, const float* to, float* out) {
        const __m128 a = _mm_loadu_ps(from);
        const __m128 o = _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(_mm_loadu_ps(to), a)));
        __m128 v = _mm_mul_ps(_mm_shuffle_ps(o, o, _MM_SHUFFLE(0, 0, 0, 0)), r0);
        v = _mm_add_ps(v, _mm_mul_ps(_mm_shuffle_ps(o, o, _MM_SHUFFLE(1, 1, 1, 1)), r1));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_shuffle_ps(o, o, _MM_SHUFFLE(2, 2, 2, 2)), r2));
        v = _mm_add_ps(v, r3);
        _mm_storeu_ps(out, v);
        return v;
    };
    const __m128 a = place(k0.a, k1.a, A);
    const __m128 c = place(k0.c, k1.c, C);
    const __m128 b = place(k0.b, k1.b, B);
    _mm_storeu_ps(D, _mm_sub_ps(_mm_add_ps(a, b), c));
}

void RyPartPosition(float out[4], const RyPart* part, const RyPartRenderDef* def, float age, const float* emitter,
                    int32_t positionMode)
{
    RyParticleState state;
    std::memcpy(state.start, part->position, 12);
    state.start[3] = part->birthTime;
    std::memcpy(state.velocity, part->velocity, 12);
    state.velocity[3] = part->keyRate;
    const RyParticleEmitterDef kernel = KernelDef(def);
    const float ageVec[4] = {age, 0, 0, 0};
    RyParticlePosition(out, &state, &kernel, ageVec, emitter, positionMode);
}

// Adds n vertices to the end of the batch and returns where to write them, or null with the batch
// unchanged. The size is worked out in 64 bits, so an oversized request is refused instead of
// wrapping. A batch at offset 1000 that holds 168 bytes can only grow while the pool's used mark
// is 1168.
uint8_t* RyPartReserve(RyVertexBuffer* vb, uint32_t n)
{
    RyDynamicVertexBuffer& pool = ryDynamicVertexBuffer;
    const uint64_t bytes = uint64_t(n) * vb->stride;
    if (bytes > 0x7FFFFFFFull || uint64_t(vb->block.byteSize) + bytes > 0x7FFFFFFFull)
        return nullptr;
    // The batch's vertices stay contiguous from its pool offset on.
    if (pool.used != vb->block.offset + vb->block.byteSize)
        return nullptr;
    const uint32_t at = RyFramePoolReserve(&pool, uint32_t(bytes));
    if (at == 0xFFFFFFFFu || !pool.base)
        return nullptr;
    vb->vertexCount += n;
    vb->block.byteSize += uint32_t(bytes);
    return pool.base + at;
}

uint32_t RyPartQuad(RyVertexBuffer* vb, const float* A, const float* B, const float* C, const float* D,
                    uint32_t colour, const float rect[4])
{
    const uint32_t colours[4] = {colour, colour, colour, colour};
    return QuadVertices(vb, A, B, C, D, colours, rect);
}

uint32_t RyPartQuadShaded(RyVertexBuffer* vb, const float* A, const float* B, const float* C, const float* D,
                          const uint32_t colours[4], const float rect[4])
{
    return QuadVertices(vb, A, B, C, D, colours, rect);
}

uint32_t RyPartWriteQuads(RyVertexBuffer* vb, RyPartRenderDef* def, const RyPartBlock* block, const float* timeVec,
                          const float* emitter, uint32_t* counter, const float* nearVec, const float* fadeVec,
                          int32_t positionMode, const RYMTL* material, int32_t lit)
{
    const RyPartSheet sheet = RyPartSheetSetup(def, material);
    const RyParticleEmitterDef kernel = KernelDef(def);
    float* F = ryPartDrawState.facing;
    const float* plane = ryPartDrawState.cameraPlane;
    uint32_t written = 0;
    for (const RyPart& part : block->particles) {
        const float age = timeVec[0] - part.birthTime;
        // t is the age measured in keys: an age of 2.35 with a keyRate of 10 gives 23.5, so key 23
        // and a blend of 0.5 towards key 24. The limit of 62 below leaves room for that next key.
        const float t = age * part.keyRate;
        const float f = std::floor(t);
        if (!(f <= 62.0f))
            continue; // its life is over (or its time is not a number)
        if (t < -float(RY_PART_KEYS))
            continue; // born more than a life after the clock: a free or returned slot's marker time
        const uint32_t k = f > 0.0f ? uint32_t(f) : 0;
        float p[4];
        RyPartPosition(p, &part, def, age, emitter, positionMode);
        const float d = plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
        if (d < nearVec[0])
            continue;
        // Fades alpha in beyond the near distance: with 0.5 in nearVec and 1 in fadeVec, a
        // particle at 0.75 keeps a quarter of its alpha.
        const float fade = std::clamp((d - nearVec[0]) * fadeVec[0], 0.0f, 1.0f);
        F[12] = p[0], F[13] = p[1], F[14] = p[2], F[15] = 1.0f;
        float rect[4];
        RyPartSheetCell(sheet, k, rect);
        float A[4], B[4], C[4], D[4];
        RyPartCorners(def, k, t - f, F, A, B, C, D);
        float colour[4];
        // The colour is taken from key k alone; only the corners are blended between keys.
        std::memcpy(colour, def->keys[k].colour, sizeof colour);
        colour[3] *= fade;
        uint32_t n;
        if (!lit) {
            n = RyPartQuad(vb, A, B, C, D, RyPartPackColour(colour), rect);
        } else {
            float centre[4];
            for (int j = 0; j < 4; ++j)
                centre[j] = emitter[12 + j] + def->lightCentre[j];
            uint32_t colours[4];
            const float* corners[4] = {A, B, C, D};
            for (int c = 0; c < 4; ++c)
                RyParticleLitColour(&kernel, corners[c], centre, colour, &colours[c]);
            n = RyPartQuadShaded(vb, A, B, C, D, colours, rect);
        }
        written += n;
    }
    *counter += written;
    return written;
}

void RyPartDraw(const RyPartBlock* first, RyPartRenderDef* def, RYMTL* material, float time, const float* emitter,
                int32_t positionMode, float, float, uint32_t, float nearDistance)
{
    if (!def || !emitter)
        return;
    float E[16];
    std::memcpy(E, emitter, sizeof E);
    if (!material || (material->kind == RY_PART_CLASS_PLAIN && ryShaderLevel < 2))
        return;
    // The flags are cleared in def itself, so they stay off in later draws, even at a higher
    // shader level, until something sets them again.
    if (ryShaderLevel < 3)
        def->flags &= ~(1u << 3);
    if (ryShaderLevel < 6)
        def->flags &= ~(3u << 1);
    const int32_t lit = (def->flags & 1u) && material->kind != RY_PART_CLASS_PLAIN ? 1 : 0;
    material->particleFlags = uint8_t(def->flags & 0xFF);
    if ((material->stateA & kModeMask) != (kParticleMode << kModeShift)) {
        material->stateA = (material->stateA & ~kModeMask) | (kParticleMode << kModeShift);
        RyMtlUpdate(material);
    }

    const RYCAMERA& camera = ryFrameState.currentCamera;
    const float* V = camera.view;
    RyParticleKernelState& kernels = ryParticleKernels;
    if (lit) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                kernels.lightRows[r][c] = V[r * 4 + c];
                kernels.lightDir[r][c] = ryRenderState.lightDirections[r][c];
                kernels.lightColour[r][c] = ryRenderState.lightColours[r][c];
            }
            kernels.lightRows[r][3] = 0.0f;
            kernels.lightDir[r][3] = 1.0f;
            kernels.lightColour[r][3] = 1.0f;
            kernels.whiteBlend[r] = ryRenderState.ambient[r];
        }
        kernels.whiteBlend[3] = 1.0f;
    }
    RyPartDrawState& s = ryPartDrawState;
    if (s.facingOverride) {
        std::memcpy(s.facing, s.facingOverride, sizeof s.facing);
    } else {
        // The rows are the columns of the view matrix, the first and third negated. An identity
        // view gives (-1, 0, 0), (0, 1, 0) and (0, 0, -1). The fourth row is filled in for each
        // particle.
        const float rows[3][4] = {{-V[0], -V[4], -V[8], 0.0f}, {V[1], V[5], V[9], 0.0f}, {-V[2], -V[6], -V[10], 0.0f}};
        std::memcpy(s.facing, rows, sizeof rows);
    }
    std::memcpy(kernels.wrapOrigin, s.wrapOrigin, sizeof kernels.wrapOrigin);
    std::memcpy(kernels.wrapSize, s.wrapSize, sizeof kernels.wrapSize);
    const float* n = &camera.world[8];
    const float* c = &camera.world[12];
    s.cameraPlane[0] = n[0], s.cameraPlane[1] = n[1], s.cameraPlane[2] = n[2];
    // This constant makes the plane pass through the camera: at z = 5 with the axis (0, 0, 1) it
    // is -5, and a point at z = 7 lies 2 in front.
    s.cameraPlane[3] = -(n[0] * c[0] + n[1] * c[1] + n[2] * c[2]);

    const bool trails = material->kind == RY_PART_CLASS_TRAIL;
    uint16_t desc[RYMESH_SLOTS] = {};
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
    desc[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 16);
    if (trails)
        desc[RYMESH_UV1] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 28);
    RyMemArena* arena = ryFrameMeshArena;
    void* vbMemory = RyMemArenaAlloc(arena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), "UNKNOWN");
    if (!vbMemory)
        return;
    auto* vb = new (vbMemory) RyVertexBuffer{};
    if (!RyVertexBufferCreate(vb, kBatchFlags, 0, desc)) {
        RyMeshArenaFree(arena, vbMemory);
        return;
    }
    RyVertexBufferLock(vb);

    def->lastDrawTime = time;
    const float timeVec[4] = {time, 0, 0, 0};
    const float nearVec[4] = {nearDistance, 0, 0, 0};
    // About 1, unless nearDistance is so large that adding 1 is lost in rounding; the fixed factor
    // then avoids a division by zero.
    const float span = (nearDistance + 1.0f) - nearDistance;
    const float fadeVec[4] = {span > 0.0f ? 1.0f / span : 1000.0f, 0, 0, 0};
    uint32_t counter = 0;
    const RyPartBlock* b = first;
    for (int i = 0; b && i < RY_PART_MAX_BLOCKS; ++i) {
        // A block is used only if its tag is one of the two expected and, for the linked kind,
        // next is set. The bound on i ends the walk even if the links form a loop.
        const bool more = b->tag == RY_PART_BLOCK_NEXT && b->next;
        if (!more && b->tag != RY_PART_BLOCK_LAST)
            break;
        if (trails)
            RyPartWriteTrails(vb, def, b, timeVec, E, &counter, nearVec, fadeVec, positionMode, material);
        else
            RyPartWriteQuads(vb, def, b, timeVec, E, &counter, nearVec, fadeVec, positionMode, material, lit);
        if (!more)
            break;
        b = b->next;
    }
    RyVertexBufferUnlock(vb);
    RYDLISTMTL* record = material->dlistRecord;
    auto* pair = counter && record ? static_cast<float*>(RyFrameMemAlloc(sizeof(float) * 32, 16)) : nullptr;
    void* meshMemory = pair ? RyMemArenaAlloc(arena, sizeof(RyRenderMesh), alignof(RyRenderMesh), "UNKNOWN") : nullptr;
    if (!meshMemory) {
        // Nothing is drawn: the pool bytes are simply unused this frame.
        RyMeshArenaFree(arena, vbMemory);
        return;
    }
    Identity(pair);
    Identity(pair + 16);
    if (RyRenderOptionByte() == 0 && RyRenderOptionByte0() == 0)
        pair[31] = -1.0f;
    auto* mesh = new (meshMemory) RyRenderMesh{};
    RyRenderMeshConstruct(mesh, arena, 0, 1, 0);
    RyRenderMeshPushFrame(mesh);
    if (!RyRenderMeshAddStream(mesh, vb)) {
        RyMeshArenaFree(arena, vbMemory);
        return;
    }
    RyRenderMeshUpdateVertexFormat(mesh);

    RyDListMarkDrawn(record);
    // The state is recorded from the material in the record's slot of its set when that slot is in
    // range, and from the one passed in otherwise.
    RYMTL* owner = material;
    if (RYDLISTSET* set = record->set; set && set->materials && record->slot >= 0 && record->slot < set->materialCount)
        owner = set->materials[record->slot];
    RyDListRecordMaterialState(owner, record->snapshot, &ryRenderState, &record->dyn_list);
    // The list refers to pair and mesh, so both must live until it has been played. The material
    // state goes in before the geometry it applies to.
    RyDListAppend(&record->dyn_list, RY_DL_IDENTITY, 3, RyDListOperand(pair));
    RyDListAppend(&record->dyn_list, RY_DL_GEOMETRY, 3, RyDListOperand(mesh));
}
