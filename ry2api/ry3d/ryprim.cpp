/*
 * Builds short-lived vertex batches and records them as meshes in display lists. A begin call
 * fills one context with format, material and write pointer, and takes a mesh from the frame arena
 * and vertex space from the shared dynamic buffer. Vertex calls write at that pointer and step it
 * on, and the end call closes the mesh and appends the draw command, so begin, vertices and end
 * must come in that order per context. RyPrimBeginMesh and RyPrimEndMesh reuse the same context to
 * fill a mesh the caller owns. The 2-D drawing functions are wrappers that use context 0, and two
 * shader constant helpers at the end stand apart from the batches.
 */
#include "ry2api/ry3d/ryprim.h"

#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Byte offsets of each attribute per format, filled on the first begin. The vertex writers read a
// zero offset of a normal, colour or texture coordinate as "not in this format", which relies on a
// position coming first.
PrimVertexFormat g_PrimVertexFormats[RYPRIM_FORMATS];
PrimVertexDecl g_PrimVertexDecls[RYPRIM_FORMATS];
// A context holds one open batch at a time. Contexts are separate, but their batches draw on the
// same shared vertex buffer.
RyPrimContext g_PrimContext[RY_PRIM_CONTEXT_COUNT];
// The material last appended to the immediate list, kept so that a run of 2-D batches with one
// material appends a single material command.
RYMTL* ryPrim2DListMaterial = nullptr;
// Only elements 0, 5, 12 and 13 are read, so scale and translation take effect and rotation or
// shear does not.
float ryPrim2DTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
RYMTL* ryPrimDefaultMaterial3D = nullptr;
RYMTL* ryPrimDefaultMaterial2D = nullptr;
// Where the write pointer goes when no vertex space could be had, so that a caller can go on
// submitting vertices without testing each one.
uint8_t ryPrimScratch[RY_PRIM_SCRATCH_BYTES];

namespace {

constexpr const char* kSource = "ry2api/ry3d/ryprim_gen";
constexpr const char* kVertexBufferSource = "ry2api/rymesh/ryvertexbuffer";
// 256 KiB, the smallest step by which the shared buffer grows.
constexpr uint32_t kGrowth = 0x40000;
// Bytes at the end of the shared buffer that vertex-by-vertex reservations leave free.
// RyPrimQuadEnd relies on this room when it writes vertices ahead of reserving them.
constexpr int64_t kMargin = 1024;

// Mesh primitive type of each batch type.
constexpr uint32_t kMeshType[6] = {0, 1, 2, 3, 0, 4};

// A built XYZ format has stride 12, so a zero stride means the tables are still blank.
bool FormatsBuilt()
{
    return g_PrimVertexFormats[RYPRIM_FMT_XYZ].stride != 0;
}

RyVertexBuffer* FirstBuffer(const RyPrimContext& c)
{
    if (!c.CurrentMesh || c.CurrentMesh->bufferCount == 0)
        return nullptr;
    return c.CurrentMesh->buffers[0].buffer;
}

uint32_t Stride(const RyPrimContext& c) { return c.format ? c.format->stride : 0; }

bool InScratch(const uint8_t* p)
{
    return p >= ryPrimScratch && p < ryPrimScratch + RY_PRIM_SCRATCH_BYTES;
}

// The material's own texture id wins over the first diffuse map of its description. The material
// must not be null.
bool Textured(const RYMTL* m)
{
    const int32_t id = m->textureId != 0 ? m->textureId : m->desc.diffuseMapTID[0];
    return id != 0;
}

// Grows the shared buffer so that it holds `need` more bytes past its used size.
void GrowShared(uint32_t need)
{
    RyDynamicVertexBuffer& b = ryDynamicVertexBuffer;
    // A need of 300000 bytes is above the 262144 step, so the capacity rises by 562144; a need of
    // 1000 raises it by 262144. Either way the bytes asked for fit past the used size.
    const uint32_t capacity = need > kGrowth ? b.capacity + need + kGrowth : b.capacity + kGrowth;
    auto* block = static_cast<uint8_t*>(std::malloc(capacity));
    if (!block)
        return;
    if (b.base && b.used)
        std::memcpy(block, b.base, b.used);
    // Pointers into the old block end here. A write pointer has to be worked out from the new base
    // after growing, not before.
    std::free(b.base);
    b.base = block;
    b.capacity = capacity;
    b.reallocated = 1;
}

// Reserves n vertices in the shared buffer when that leaves the margin free.
uint8_t* ReserveOpen(RyVertexBuffer* vb, uint32_t n, uint32_t stride)
{
    RyDynamicVertexBuffer& b = ryDynamicVertexBuffer;
    // Taken in 64 bits so that a large count times the stride cannot wrap and pass the test below.
    const int64_t bytes = int64_t(n) * int64_t(stride);
    // With a capacity of 262144 the limit is 261120: at 261000 used, five vertices of 24 bytes
    // reach exactly 261120 and are refused. The buffer is not grown here, so the batch's earlier
    // vertices stay where they are.
    if (!b.base || int64_t(b.used) + bytes >= int64_t(b.capacity) - kMargin)
        return nullptr;
    uint8_t* at = b.base + b.used;
    b.used += uint32_t(bytes);
    if (vb) {
        vb->block.byteSize += uint32_t(bytes);
        vb->vertexCount += n;
    }
    return at;
}

// Multiplies a row-major matrix record: two transposed copies of the world
// matrix (the identity when none), the second's last element -1 when no
// motion switch is on.
float* MatrixRecord(const float* matrix, bool* identity)
{
    *identity = matrix == nullptr || matrix == RyMtxIdentity;
    // The test is on the address, not the contents: a caller's own matrix that happens to be the
    // identity is recorded as an ordinary matrix.
    const float* m = *identity ? RyMtxIdentity : matrix;
    auto* record = static_cast<float*>(RyFrameMemAlloc(sizeof(float) * 32, 16));
    if (!record)
        return nullptr;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Row r, column c moves to row c, column r. A translation in elements 12, 13 and 14 of
            // the source ends up in 3, 7 and 11 of the record.
            record[c * 4 + r] = m[r * 4 + c];
            record[16 + c * 4 + r] = m[r * 4 + c];
        }
    if (RyRenderOptionByte() == 0 && RyRenderOptionByte0() == 0)
        record[31] = -1.0f;
    return record;
}

// A batch that has no mesh to write into keeps writing into the scratch area.
RyRenderMesh g_deadMesh;

// Steps 5 to 9 of begin: the mesh, its vertex buffer and the reservation.
void OpenBatch(RyPrimContext& c, uint32_t type, uint32_t vrtxFmt, uint32_t count)
{
    RyMemArena* arena = ryFrameMeshArena;
    void* meshMemory = arena ? RyMemArenaAlloc(arena, sizeof(RyRenderMesh), 16, "PrimMesh") : nullptr;
    void* bufferMemory = arena ? RyMemArenaAlloc(arena, sizeof(RyVertexBuffer), 16, "PrimVB") : nullptr;
    // This count also picks the mode for the whole batch: non-zero means all space is claimed now
    // and vertices just step through it, zero means space is claimed one vertex at a time.
    c.reservedCount = count;
    c.vertexCount = 0;
    RyRenderMesh* mesh = meshMemory ? new (meshMemory) RyRenderMesh{} : nullptr;
    if (mesh)
        RyRenderMeshConstruct(mesh, arena, kMeshType[type < 6 ? type : 0], 1, 0);
    auto* vb = bufferMemory ? new (bufferMemory) RyVertexBuffer{} : nullptr;
    if (vb) {
        vb->refCount = 0;
        vb->flags = 12;
        std::memcpy(vb->elements, g_PrimVertexDecls[vrtxFmt & 127].elements, sizeof vb->elements);
        vb->vertexCount = 0;
    }
    uint32_t stride = 0;
    // The stride is summed from the declaration: types 1 to 4 are that many floats, type 6 takes 8
    // bytes and others 4. Position, normal, colour and one texture coordinate give 12 + 4 + 4 + 8
    // = 28. It has to match the stride in the format table, because vertices are written with that
    // one and the buffer is described with this one.
    for (int i = 0; vb && i < 16; ++i) {
        const uint32_t t = vb->elements[i] >> 8;
        if (!t)
            continue;
        vb->m_bits |= 1u << i;
        stride += t <= 4 ? 4 * t : t == 6 ? 8 : 4;
    }
    if (vb)
        RY_ASSERT_AT(kVertexBufferSource, vb->m_bits != 0);
    if (!mesh || !vb || !RyRenderMeshAddStream(mesh, vb)) {
        // A non-null mesh keeps the assertion in Close quiet; Close then knows this one by its
        // address, records nothing and returns null.
        g_deadMesh = RyRenderMesh{};
        c.CurrentMesh = &g_deadMesh;
        c.write = ryPrimScratch;
        return;
    }
    c.CurrentMesh = mesh;
    RyRenderMeshPushFrame(mesh);
    vb->stride = stride;
    RyVertexBufferInitData(&vb->block, 0, stride, 12);
    RyRenderMeshUpdate(mesh);

    RyDynamicVertexBuffer& shared = ryDynamicVertexBuffer;
    if (count > 0) {
        const uint32_t bytes = count * stride;
        vb->vertexCount += count;
        vb->block.byteSize += bytes;
        const uint32_t oldUsed = shared.used;
        if (uint64_t(oldUsed) + bytes > shared.capacity || !shared.base)
            GrowShared(bytes);
        // Growing reports no failure, so the room is tested again before the space is claimed.
        if (!shared.base || uint64_t(oldUsed) + bytes > shared.capacity) {
            // No memory for the batch at all: it draws nothing.
            c.write = ryPrimScratch;
            c.reservedCount = 0;
            return;
        }
        shared.used = oldUsed + bytes;
        // The base is read after growing, which may have moved the block; the old used size is
        // still the right offset.
        c.write = shared.base + oldUsed;
    } else {
        // One vertex is claimed ahead, so the write pointer has room before the first vertex
        // arrives. Close takes this spare one off the count again.
        uint8_t* at = ReserveOpen(vb, 1, stride);
        c.write = at ? at : ryPrimScratch;
    }
    vb->data = c.write;
}

void SetScaleFromMode(RyPrimContext& c, uint32_t cid)
{
    switch (RyPrimCoordModeTop(int32_t(cid))) {
    case 0:
        // Maps a 640 by 224 area with y pointing down to clip space: 0.003125 is 2/640 and
        // 0.008928571 is 2/224. Point (640, 224) gives 2 - 1 = 1 and -2 + 1 = -1, the lower right
        // corner.
        c.scaleX = 0.003125f;
        c.scaleY = -0.008928571f;
        c.offsetX = -1.0f;
        c.offsetY = 1.0f;
        break;
    case 1:
        c.scaleX = 1.0f;
        c.scaleY = 1.0f;
        c.offsetX = 0.0f;
        c.offsetY = 0.0f;
        break;
    case 2:
        // Takes coordinates from 0 to 1 with y pointing down, so (0.5, 0.5) lands in the centre.
        c.scaleX = 2.0f;
        c.scaleY = -2.0f;
        c.offsetX = -1.0f;
        c.offsetY = 1.0f;
        break;
    default:
        break;
    }
    const float* m = ryPrim2DTransform;
    // Folds the 2-D transform into the same scale and offset, so a vertex costs one multiply and
    // add per axis. With scale 0.5 and shift 0.25, a point that mapped to x = 0 now maps to 0.25.
    c.scaleX *= m[0];
    c.scaleY *= m[5];
    c.offsetX = c.offsetX * m[0] + m[12];
    c.offsetY = c.offsetY * m[5] + m[13];
}

RyRenderMesh* Close(uint32_t cid, uint8_t drawOpcode, unsigned line)
{
    RyPrimContext& c = g_PrimContext[cid];
    if (!c.CurrentMesh)
        RyAssertFail(kSource, line, "g_PrimContext[cid].CurrentMesh != NULL");
    RyRenderMesh* mesh = c.CurrentMesh;
    if (RyVertexBuffer* vb = FirstBuffer(c)) {
        // Removes the vertex claimed ahead in a batch without a count. After three vertices the
        // buffer counts four, and the mesh must see three.
        if (c.reservedCount == 0 && vb->vertexCount > 0)
            --vb->vertexCount;
        vb->data = nullptr;
    }
    if (mesh == &g_deadMesh) {
        c.CurrentMesh = nullptr;
        return nullptr;
    }
    // An empty batch adds no draw command, yet its mesh is still returned to the caller.
    if (c.vertexCount != 0 && c.displayList) {
        RyDListAppend(c.displayList, drawOpcode, 3, RyDListOperand(mesh));
        mesh->vertexCount = c.vertexCount;
    }
    // Leaves the context closed, so a second end without a begin runs into the assertion above.
    c.CurrentMesh = nullptr;
    return mesh;
}

} // namespace

void RyPrimInitFormats()
{
    for (uint32_t f = 0; f < RYPRIM_FORMATS; ++f) {
        // A format with colour also gets a normal, because the 2-D path stores an alpha value
        // there. The table is still indexed by the caller's bits.
        const uint32_t bits = (f & RYPRIM_FMT_COL) ? (f | RYPRIM_FMT_NRM) : f;
        PrimVertexFormat v{};
        PrimVertexDecl d{};
        uint16_t at = 0;
        if (bits & RYPRIM_FMT_XYZ) {
            v.position = 0;
            // High byte is the element type, low byte its offset, and the array index is the
            // attribute slot; OpenBatch decodes the type the same way. For XYZ with colour and UV
            // the offsets are 0, normal 12, colour 16 and UV 20, so the UV entry is 2 * 256 + 20 =
            // 532.
            d.elements[0] = uint16_t(3 * 256 + 0);
            at = 12;
        }
        if (bits & RYPRIM_FMT_XYZW) {
            if (!(bits & RYPRIM_FMT_XYZ))
                v.position = at;
            d.elements[0] = uint16_t(4 * 256 + at);
            at = uint16_t(at + 16);
        }
        if (bits & RYPRIM_FMT_NRM) {
            v.normal = at;
            d.elements[1] = uint16_t(8 * 256 + at);
            at = uint16_t(at + 4);
        }
        if (bits & RYPRIM_FMT_COL) {
            v.colour = at;
            d.elements[2] = uint16_t(9 * 256 + at);
            at = uint16_t(at + 4);
        }
        if (bits & RYPRIM_FMT_TAN) {
            v.tangent = at;
            d.elements[3] = uint16_t(8 * 256 + at);
            at = uint16_t(at + 4);
        }
        // Two coordinate pairs share one four-float element. When both UV bits are set this branch
        // wins, since it already contains the first pair.
        if (bits & RYPRIM_FMT_UV2) {
            v.texcoord = at;
            v.texcoord2 = uint16_t(at + 8);
            d.elements[5] = uint16_t(4 * 256 + at);
            at = uint16_t(at + 16);
        } else if (bits & RYPRIM_FMT_UV) {
            v.texcoord = at;
            d.elements[5] = uint16_t(2 * 256 + at);
            at = uint16_t(at + 8);
        }
        v.stride = at;
        g_PrimVertexFormats[f] = v;
        g_PrimVertexDecls[f] = d;
    }
}

uint32_t RyPrimColour(uint32_t callerColour, uint32_t halve)
{
    // Halving shifts all channels at once, and the mask drops the bit each takes from its
    // neighbour; alpha is kept. Then the lowest and third bytes swap places. 80FF4020 halved is
    // 807F2010 and is stored as 8010207F; unhalved it is stored as 802040FF.
    uint32_t c = callerColour;
    if (halve)
        c = (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu);
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

void RyPrimBegin(uint32_t type, uint32_t vrtxFmt, RYMTL* material, const float* matrix, uint32_t count,
                 uint8_t shadow, uint32_t cid, const uint32_t* lightMask)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return;
    if (!FormatsBuilt())
        RyPrimInitFormats();
    RyPrimContext& c = g_PrimContext[cid];
    c.shadow = shadow;
    c.lightMask = lightMask;
    if (!material)
        material = ryPrimDefaultMaterial3D;
    c.format = &g_PrimVertexFormats[vrtxFmt & 127];
    c.type = type;
    // Colours are halved for untextured materials, and also when there is no material at all.
    c.halveColours = material && (Textured(material) || material->kind == 168) ? 0 : 1;
    c.material = material;
    c.displayList = nullptr;
    // Without a record the batch has no list: it can still be filled, and RyPrimEnd returns its
    // mesh, but no command is recorded.
    if (material && material->dlistRecord) {
        RYDLISTMTL* record = material->dlistRecord;
        c.displayList = &record->dyn_list;
        RyDListMarkDrawn(record);
        RyDListRecordMaterialState(material, record->snapshot, &ryRenderState, c.displayList);
    }
    bool identity = false;
    c.matrixRecord = MatrixRecord(matrix, &identity);
    // State and matrix go into the list now and the draw command at the end, so whatever is
    // appended to this list in between would come before the draw.
    if (c.displayList && c.matrixRecord)
        RyDListAppend(c.displayList, identity ? RY_DL_IDENTITY : RY_DL_MATRIX, 3, RyDListOperand(c.matrixRecord));
    OpenBatch(c, type, vrtxFmt, count);
}

void RyPrimBegin2D(uint32_t type, uint32_t vrtxFmt, RYMTL* material, uint32_t count, uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return;
    if (!FormatsBuilt())
        RyPrimInitFormats();
    RyPrimContext& c = g_PrimContext[cid];
    c.shadow = 0;
    c.lightMask = nullptr;
    // A 2-D quad is submitted as two opposite corners and stored as two triangles, so 2 announced
    // vertices become 6. RyPrimBegin takes its count as given. The assertions look at the caller's
    // bits, so the normal that colour brings along passes.
    if (type == RY_PRIM_QUADS) {
        RY_ASSERT_AT(kSource, (vrtxFmt & RYPRIM_FMT_NRM) == 0);
        RY_ASSERT_AT(kSource, (vrtxFmt & RYPRIM_FMT_TAN) == 0);
        RY_ASSERT_AT(kSource, (vrtxFmt & RYPRIM_FMT_UV2) == 0);
        count *= 3;
    }
    if (!material)
        material = ryPrimDefaultMaterial2D;
    c.format = &g_PrimVertexFormats[vrtxFmt & 127];
    c.type = type;
    c.halveColours = material && (Textured(material) || material->kind == 168) ? 0 : 1;
    c.material = material;
    c.displayList = &ryDListImmediate;
    // Once the list has been emptied, the remembered material's command is gone with it.
    // Forgetting it here makes the next batch append it again.
    if (ryDListImmediate.IsEmpty())
        ryPrim2DListMaterial = nullptr;
    if (material != ryPrim2DListMaterial) {
        RyDListAppend(&ryDListImmediate, RY_DL_MATERIAL, 3, RyDListOperand(material));
        ryPrim2DListMaterial = material;
    }
    // Its vertices are in clip space: it is drawn under the 2-D camera, not
    // the camera of the pass it is recorded in.
    if (material)
        RyDListRecordMaterialState(material, &ryDListImmediateSnapshot, Ry2DRenderState(), &ryDListImmediate);
    // The transform is read at this point, so changing it later affects the next batch and not the
    // open one.
    SetScaleFromMode(c, cid);
    c.matrixRecord = nullptr;
    OpenBatch(c, type, vrtxFmt, count);
}

// Claims n more vertices and returns 0, or 1 on failure. The new space continues the batch only if
// nothing else has claimed from the shared buffer since its last reservation, as a mesh needs its
// vertices in one run.
int32_t RyPrimReserve(uint32_t n, uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return 1;
    RyPrimContext& c = g_PrimContext[cid];
    RyVertexBuffer* vb = FirstBuffer(c);
    uint8_t* at = vb ? ReserveOpen(vb, n, Stride(c)) : nullptr;
    if (!at) {
        // Failing gives up the vertices gathered so far as well: with the count at 0, an immediate
        // end records no draw.
        c.write = ryPrimScratch;
        c.vertexCount = 0;
        return 1;
    }
    c.write = at;
    c.vertexCount += n;
    return 0;
}

// Uses the same limit as the reservation, so a caller can ask first, end the batch and begin
// another before vertices are lost.
int32_t RyPrimFull(uint32_t n, uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return 1;
    const RyPrimContext& c = g_PrimContext[cid];
    const RyDynamicVertexBuffer& b = ryDynamicVertexBuffer;
    return int64_t(b.used) + int64_t(n) * Stride(c) >= int64_t(b.capacity) - kMargin ? 1 : 0;
}

// Turns the last two vertices, opposite corners of a rectangle, into two triangles. It runs after
// each vertex and acts on even counts; as a finished quad adds 6, the count is even again just
// when the next pair is complete (2, then 8).
void RyPrimQuadEnd(uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return;
    RyPrimContext& c = g_PrimContext[cid];
    const uint32_t s = Stride(c);
    // A batch writing into the scratch area has no corners to expand.
    if ((c.vertexCount & 1) || c.vertexCount < 2 || InScratch(c.write) || !s)
        return;
    uint8_t* a = c.write - 2 * s;
    // The corners are copied out first because the slots they sit in are rewritten. The widest
    // format is 12 + 16 + 4 + 4 + 4 + 16 = 56 bytes, so 64 is enough; a larger format would need
    // larger copies.
    uint8_t vertexA[64], vertexB[64];
    std::memcpy(vertexA, a, s);
    std::memcpy(vertexB, a + s, s);
    const uint16_t uv = c.format->texcoord;
    auto put = [&](int slot, const uint8_t* from) { std::memcpy(a + size_t(slot) * s, from, s); };
    // Corners (0, 0) and (10, 5) become (0, 0), (10, 0), (10, 5) and (10, 5), (0, 5), (0, 0). The
    // two missing corners are copies with just the x and u floats taken from the opposite one, so
    // colour and other attributes come from the copied corner.
    put(0, vertexA);
    put(1, vertexA);
    std::memcpy(a + s + c.format->position, vertexB + c.format->position, sizeof(float));
    if (uv)
        std::memcpy(a + s + uv, vertexB + uv, sizeof(float));
    put(2, vertexB);
    put(3, vertexB);
    put(4, vertexB);
    std::memcpy(a + 4 * s + c.format->position, vertexA + c.format->position, sizeof(float));
    if (uv)
        std::memcpy(a + 4 * s + uv, vertexA + uv, sizeof(float));
    put(5, vertexA);
    // The space was claimed at begin, so stepping over the four added vertices is enough.
    if (c.reservedCount) {
        c.write += 4 * s;
        c.vertexCount += 4;
        return;
    }
    // The added vertices are already written, partly past the claimed space but inside the margin.
    // The reservation would leave the pointer one vertex past the batch's end, because a spare
    // vertex was already claimed, so it is set back to follow the six.
    if (RyPrimReserve(4, cid) == 0)
        c.write = a + 6 * s;
}

void RyPrimVertexDone(uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return;
    RyPrimContext& c = g_PrimContext[cid];
    // With a count announced at begin the pointer simply steps on, so a caller must not submit
    // more vertices than it announced.
    if (c.reservedCount) {
        c.write += Stride(c);
        ++c.vertexCount;
    } else {
        RyPrimReserve(1, cid);
    }
    if (c.type == RY_PRIM_QUADS)
        RyPrimQuadEnd(cid);
}

void RyPrimVertex(uint32_t cid, const float* position, uint32_t callerColour)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT || !position)
        return;
    RyPrimContext& c = g_PrimContext[cid];
    if (!c.format || !c.write)
        return;
    // Only position and colour are filled in. Other attributes of the format have to be written at
    // the context's write pointer before this call, which moves it to the next vertex.
    std::memcpy(c.write + c.format->position, position, sizeof(float) * 3);
    if (c.format->colour) {
        const uint32_t stored = RyPrimColour(callerColour, c.halveColours);
        std::memcpy(c.write + c.format->colour, &stored, 4);
    }
    RyPrimVertexDone(cid);
}

RyRenderMesh* RyPrimEnd(uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return nullptr;
    RyPrimContext& c = g_PrimContext[cid];
    // Worked out before Close, which clears the mesh pointer this depends on.
    const bool drawn = c.CurrentMesh && c.vertexCount != 0 && c.displayList;
    RYMTL* material = c.material;
    const float* matrixRecord = c.matrixRecord;
    const uint8_t shadow = c.shadow;
    const uint32_t* lightMask = c.lightMask;
    RyRenderMesh* mesh = Close(cid, RY_DL_GEOMETRY, 535);
    // The batch also goes into the shadow splits of the current view's lights
    // (set material, the matrix record, draw mesh), by the rules of any other
    // shadow caster. A batch with no vertices casts nothing.
    if (mesh && drawn && shadow && matrixRecord)
        RyDListRecordCasters(material, matrixRecord, reinterpret_cast<const RyDListGeometry*>(mesh), 1, lightMask);
    return mesh;
}

void RyPrimEnd2D(uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return;
    // Uses its own draw opcode and casts no shadows; the mesh is not handed back.
    Close(cid, 147, 510);
}

void RyPrimBeginMesh(uint32_t type, uint32_t vrtxFmt, RYMTL* material, RyRenderMesh* mesh, uint32_t count,
                     uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return;
    if (!FormatsBuilt())
        RyPrimInitFormats();
    RyPrimContext& c = g_PrimContext[cid];
    // Differs from the begin calls above: the second diffuse map also counts as a texture, and a
    // null material leaves colours unhalved.
    c.halveColours = material && material->textureId == 0 && material->desc.diffuseMapTID[0] == 0 &&
                             material->desc.diffuseMapTID[1] == 0 && material->kind != 168
                         ? 1
                         : 0;
    c.material = material;
    c.CurrentMesh = mesh;
    c.format = &g_PrimVertexFormats[vrtxFmt & 127];
    c.type = type;
    // Should not be zero: RyPrimVertexDone would then claim the second vertex from the shared
    // buffer, away from this mesh's own storage.
    c.reservedCount = count;
    c.vertexCount = 0;
    c.displayList = nullptr;
    c.write = nullptr;
    RyVertexBuffer* vb = FirstBuffer(c);
    // The write pointer stays null here, and the vertex functions ignore calls while it is.
    if (!vb || vb->m_bits == 0)
        return;
    RyVertexBufferData& d = vb->block;
    // The storage is tried in a fixed order: a range of the shared buffer, the system memory copy,
    // then the device buffer. RyPrimEndMesh repeats these tests to know whether there is a lock to
    // release.
    if (d.inShared) {
        c.write = ryDynamicVertexBuffer.base ? ryDynamicVertexBuffer.base + d.offset : nullptr;
    } else if (d.systemCopy && d.system) {
        c.write = d.system;
    } else if (d.device) {
        if (ryRenderLockId > 0)
            RyCriticalSectionEnter(ryRenderLockId, 1);
        RyGLContextAcquire();
        void* data = nullptr;
        // Discarding hands back memory with undefined contents, so every vertex that will be drawn
        // must be written again. The buffer stays locked after this function returns, although the
        // critical section does not. A failed lock leaves the write pointer null.
        if (d.device->Lock(0, d.byteSize, &data, d.keepContents ? 0 : 0x2000 /* D3DLOCK_DISCARD */) >= 0)
            c.write = static_cast<uint8_t*>(data);
        RyGLContextRelease();
        if (ryRenderLockId > 0)
            RyCriticalSectionLeave(ryRenderLockId);
    }
    // A non-null value here is also how RyPrimEndMesh learns that the lock succeeded.
    vb->data = c.write;
}

RyRenderMesh* RyPrimEndMesh(uint32_t cid)
{
    if (cid >= RY_PRIM_CONTEXT_COUNT)
        return nullptr;
    RyPrimContext& c = g_PrimContext[cid];
    RyRenderMesh* mesh = c.CurrentMesh;
    if (RyVertexBuffer* vb = FirstBuffer(c)) {
        RyVertexBufferData& d = vb->block;
        if (vb->data && !d.inShared && !(d.systemCopy && d.system) && d.device) {
            if (ryRenderLockId > 0)
                RyCriticalSectionEnter(ryRenderLockId, 1);
            RyGLContextAcquire();
            d.device->Unlock();
            RyGLContextRelease();
            if (ryRenderLockId > 0)
                RyCriticalSectionLeave(ryRenderLockId);
        }
        vb->data = nullptr;
    }
    if (mesh)
        mesh->vertexCount = c.vertexCount;
    return mesh;
}

// ---------------------------------------------------------------------------
// 2-D drawing

namespace {

} // namespace

// Works on context 0. The colour must already be in stored form, as RyPrimColour returns it,
// because it is copied unchanged.
void RyPrimVertex2D(float x, float y, const float* uv, uint32_t storedColour, uint8_t normalByte)
{
    RyPrimContext& c = g_PrimContext[0];
    if (!c.format || !c.write)
        return;
    uint8_t* v = c.write;
    // Applies the scale and offset set at begin. In the 640 by 224 mode, (320, 112) becomes (0,
    // 0).
    const float position[3] = {x * c.scaleX + c.offsetX, y * c.scaleY + c.offsetY, 0.0f};
    std::memcpy(v + c.format->position, position, sizeof position);
    if (c.format->normal) {
        const uint32_t normal = uint32_t(normalByte) << 24;
        std::memcpy(v + c.format->normal, &normal, 4);
    }
    if (c.format->colour)
        std::memcpy(v + c.format->colour, &storedColour, 4);
    if (uv && c.format->texcoord)
        std::memcpy(v + c.format->texcoord, uv, sizeof(float) * 2);
    RyPrimVertexDone(0);
}

namespace {

void Vertex2D(float x, float y, const float* uv, uint32_t storedColour, uint8_t normalByte)
{
    RyPrimVertex2D(x, y, uv, storedColour, normalByte);
}

uint8_t DoubledAlpha(uint32_t callerColour)
{
    // Doubles in 32 bits and then clamps: 40 hex gives 80, while 80 hex would give 256 and is held
    // at 255.
    const uint32_t a = (callerColour >> 24) * 2;
    return uint8_t(a > 255 ? 255 : a);
}

// The integer coordinates count sixteenths of a unit, so 160 means 10.0.
constexpr float kSixteenth = 0.0625f;

void DrawRectCorners(int32_t x, int32_t y, int32_t w, int32_t h, const float uv0[2], const float uv1[2], uint32_t colour,
          RYMTL* material)
{
    RyPrimBegin2D(RY_PRIM_QUADS, 37, material, 2, 0);
    // Has to follow the begin call, which decides from the material whether colours are halved.
    const uint32_t stored = RyPrimColour(colour, g_PrimContext[0].halveColours);
    const uint8_t n = DoubledAlpha(colour);
    Vertex2D(float(x) * kSixteenth, float(y) * kSixteenth, uv0, stored, n);
    Vertex2D(float(x + w) * kSixteenth, float(y + h) * kSixteenth, uv1, stored, n);
    RyPrimEnd2D(0);
}

void Gradient(int32_t x, int32_t y, int32_t w, int32_t h, float ua, float va, float ub, float vb,
              const uint32_t* colours, RYMTL* material)
{
    // Leaves before a batch is opened, so there is nothing to close.
    if (!colours)
        return;
    RyPrimBegin2D(RY_PRIM_TRIANGLESTRIP, 37, material, 4, 0);
    const uint32_t halve = g_PrimContext[0].halveColours;
    // Strip order: top left, top right, bottom left, bottom right. The four colours are read in
    // this same order.
    const float corners[4][4] = {{float(x), float(y), ua, va},
                                 {float(x + w), float(y), ub, va},
                                 {float(x), float(y + h), ua, vb},
                                 {float(x + w), float(y + h), ub, vb}};
    for (int i = 0; i < 4; ++i)
        Vertex2D(corners[i][0] * kSixteenth, corners[i][1] * kSixteenth, &corners[i][2],
                 RyPrimColour(colours[i], halve), DoubledAlpha(colours[i]));
    RyPrimEnd2D(0);
}

} // namespace

void RyDrawRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, RYMTL* material)
{
    const float uv0[2] = {0.0f, 0.0f}, uv1[2] = {1.0f, 1.0f};
    DrawRectCorners(x, y, w, h, uv0, uv1, colour, material);
}

void RyDrawRectUV(int32_t x, int32_t y, int32_t w, int32_t h, float ua, float va, float ub, float vb,
                  uint32_t colour, RYMTL* material)
{
    const float uv0[2] = {ua, va}, uv1[2] = {ub, vb};
    DrawRectCorners(x, y, w, h, uv0, uv1, colour, material);
}

void RyDrawRectGradient(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* colours, RYMTL* material)
{
    Gradient(x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, colours, material);
}

void RyDrawRectGradientUV(int32_t x, int32_t y, int32_t w, int32_t h, float ua, float va, float ub, float vb,
                          const uint32_t* colours, RYMTL* material)
{
    Gradient(x, y, w, h, ua, va, ub, vb, colours, material);
}

void RyDrawPoly2D(const int32_t* points, const float* uvs, uint32_t n, uint32_t colour, RYMTL* material)
{
    // Null points still open and close a batch, but with no vertices it draws nothing.
    if (!points)
        n = 0;
    RyPrimBegin2D(RY_PRIM_TRIANGLESTRIP, 37, material, n, 0);
    const uint32_t stored = RyPrimColour(colour, g_PrimContext[0].halveColours);
    const uint8_t normal = DoubledAlpha(colour);
    const float zero[2] = {0.0f, 0.0f};
    for (uint32_t i = 0; i < n; ++i)
        Vertex2D(float(points[2 * i]) * kSixteenth, float(points[2 * i + 1]) * kSixteenth,
                 uvs ? uvs + 2 * i : zero, stored, normal);
    RyPrimEnd2D(0);
}

void RyDrawRectOutline(float x, float y, float w, float h, uint32_t colour)
{
    RyPrimBegin2D(RY_PRIM_LINESTRIP, 5, nullptr, 5, 0);
    const uint32_t stored = RyPrimColour(colour, g_PrimContext[0].halveColours);
    const uint8_t normal = DoubledAlpha(colour);
    // The first corner is repeated to close the line strip, hence five vertices. These coordinates
    // are whole units, not sixteenths.
    const float corners[5][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    for (const auto& p : corners)
        Vertex2D(p[0], p[1], nullptr, stored, normal);
    RyPrimEnd2D(0);
}

int32_t RyDrawLines2D(const float* points, RYMTL* material, uint32_t n)
{
    if (!points)
        n = 0;
    RyPrimBegin2D(RY_PRIM_LINELIST, 37, material, n, 0);
    // White as RyPrimColour would store it: swapping channels changes nothing, and halving turns
    // FF into 7F.
    const uint32_t white = g_PrimContext[0].halveColours ? 0xFF7F7F7Fu : 0xFFFFFFFFu;
    const float zero[2] = {0.0f, 0.0f};
    // Points are seven floats apart and the first two are x and y; the other five are not read.
    for (uint32_t i = 0; i < n; ++i)
        Vertex2D(points[7 * i] * kSixteenth, points[7 * i + 1] * kSixteenth, zero, white, 255);
    RyPrimEnd2D(0);
    return 1;
}

// ---------------------------------------------------------------------------
// Shader constants

void RyColourToFloat4(float out[4], const uint32_t* colour)
{
    // A null colour gives four zeros. Output starts at the lowest byte: FF804020 yields about
    // 0.125, 0.251, 0.502 and 1.0.
    const uint32_t c = colour ? *colour : 0;
    for (int i = 0; i < 4; ++i)
        out[i] = float((c >> (8 * i)) & 0xFFu) / 255.0f;
}

int32_t RyUniformArraySend(Tevra::IDirect3DDevice9* device, const RyUniformArrayTarget& uniform, uint32_t first,
                           uint32_t count, const float* data)
{
    if (!device || !data || count == 0)
        return 0;
    // Kept in 64 bits so that a large first element cannot wrap round to a valid register.
    const uint64_t start = uint64_t(first) * uniform.registersPerElement;
    if (start >= uniform.registerCount)
        return 0;
    // Cuts the upload at the end of the array. With 4 registers per element and 40 in all, sending
    // 5 elements from element 8 starts at register 32 and is cut from 20 to 8. The data must hold
    // four floats for each register sent.
    uint64_t registers = uint64_t(count) * uniform.registersPerElement;
    if (registers > uniform.registerCount - start)
        registers = uniform.registerCount - start;
    int32_t result = 0;
    // Bit 0 selects the vertex stage and bit 1 the pixel stage, each with its own base register.
    // With both set, the value returned is that of the pixel call.
    if (uniform.stageMask & 1)
        result = device->SetVertexShaderConstantF(UINT(uniform.vertexRegister + start), data, UINT(registers));
    if (uniform.stageMask & 2)
        result = device->SetPixelShaderConstantF(UINT(uniform.pixelRegister + start), data, UINT(registers));
    return result;
}
