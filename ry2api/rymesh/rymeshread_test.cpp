/*
 * Checks the mesh record readers against archives that the tests write by hand, field by field. A
 * Writer collects big-endian fields, an ArchiveReader opens them as a memory file, and the test
 * compares the records with the values written, often also that the whole input was consumed.
 * Back-references name objects by the order in which they were registered, so a record inserted
 * into a block shifts the numbers after it. The fixture sets the engine globals that the tests
 * depend on and puts the changed settings back afterwards.
 */
#include "ry2api/rymesh/rymeshread.h"

#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Big-endian writer of archive fields.
struct Writer {
    std::vector<uint8_t> bytes;
    // Shifts of 24, 16, 8 and 0 put the top byte first, so 0x01020304 is stored as 01 02 03 04
    // whatever the byte order of the host.
    Writer& U32(uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(v >> s));
        return *this;
    }
    Writer& U16(uint16_t v)
    {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
        return *this;
    }
    Writer& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Writer& F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    // A vertex buffer record: flags, count, descriptor (slot -> type, offset).
    Writer& VB(uint32_t flags, uint32_t count, std::initializer_list<std::pair<uint32_t, uint16_t>> entries)
    {
        U32(flags).U32(count);
        // Slots that are not named stay zero, and all 16 words are written in any case, so this
        // header is 4 + 4 + 32 = 40 bytes. The vertex data is not part of it; the caller appends
        // that next.
        uint16_t d[16] = {};
        for (auto [slot, entry] : entries)
            d[slot] = entry;
        for (uint16_t e : d)
            U16(e);
        return *this;
    }
};

// An archive over a memory file of the written bytes.
class ArchiveReader {
public:
    // Keeps its own copy of the bytes, since some tests pass the vector of a temporary Writer, and
    // opens the memory file on that copy. The copy must not be resized while the handle is open.
    explicit ArchiveReader(const std::vector<uint8_t>& bytes) : bytes_(bytes)
    {
        handle_ = RyFileMemOpen(bytes_.data(), uint32_t(bytes_.size()), 0);
        RyArchiveInitFile(&archive_, handle_);
        archive_.arena = &ryMeshNeverFreedArena;
    }
    ~ArchiveReader()
    {
        RyArchiveRegistryFree(&archive_);
        RyFileClose(handle_);
    }
    RyArchive* operator->() { return &archive_; }
    RyArchive* get() { return &archive_; }
    uint32_t Consumed() { return uint32_t(bytes_.size()) - RyArchiveBytesLeft(&archive_); }

private:
    std::vector<uint8_t> bytes_;
    uint32_t handle_ = 0;
    RyArchive archive_{};
};

// Gives each test the same starting state: no device, a reset format cache, initialised frame
// pools, "UseHires" off and device caps that accept the half types. A test that needs something
// else changes the global in its own body.
class MeshReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ryDevice = nullptr;
        RyVertexFormatCacheReset();
        RyFramePoolsInit();
        RyEngineSettings.useHires = 0;
        RyD3D.caps.DeclTypes = 0x300;
        ryMeshReadError = nullptr;
    }
    void TearDown() override
    {
        RyEngineSettings.useHires = 0;
        RyD3D.caps.DeclTypes = 0;
        RyVertexFormatCacheReset();
    }
};

uint16_t E(uint32_t type, uint32_t offset) { return RyVertexDescEntry(type, offset); }

TEST_F(MeshReadTest, VertexBufferLayoutsAndConversion)
{
    // Packed offsets when the file gives none; a tangent dropped without "UseHires";
    // a half position widened on a device without halves; colour bytes reordered.
    RyD3D.caps.DeclTypes = 0;
    Writer w;
    // All three offsets are zero, so the places follow from the sizes: 4 bytes of half position, 4
    // of colour and 12 of tangent, 20 bytes a vertex in the file.
    w.VB(RYVB_SYSTEM, 1, {{RYMESH_POSITION, E(5, 0)}, {RYMESH_COLOUR, E(9, 0)}, {RYMESH_TANGENT, E(3, 0)}});
    w.U16(0x3C00).U16(0xC000);         // 1.0, -2.0
    w.U8(0x11).U8(0x22).U8(0x33).U8(0x44); // r, g, b, a
    w.F32(7).F32(8).F32(9);            // the tangent
    ArchiveReader a(w.bytes);
    RyVertexBuffer vb;
    ASSERT_TRUE(RyVertexBufferRead(&vb, a.get())) << ryMeshReadError;
    EXPECT_EQ(vb.m_bits, 0x5u);
    EXPECT_EQ(vb.GetType(RYMESH_POSITION), RYMESH_TYPE_FLOAT_2);
    // The widened position takes 8 bytes and the colour 4, which makes 12 where the file had 20.
    EXPECT_EQ(vb.stride, 12u);
    float p[2];
    uint32_t colour;
    std::memcpy(p, vb.block.system, 8);
    std::memcpy(&colour, vb.block.system + 8, 4);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[1], -2.0f);
    // The file order r, g, b, a becomes alpha, red, green, blue from the top byte down, so 11 22
    // 33 44 reads back as 0x44112233.
    EXPECT_EQ(colour, 0x44112233u);
    // The 12 tangent bytes are left out of the buffer but must still be taken from the archive, or
    // the next record would be read from the middle of this one.
    EXPECT_EQ(a.Consumed(), w.bytes.size());
    RyVertexBufferReleaseStorage(&vb);

    // Offsets of the file stand when any is non-zero (on a device that takes the layout as it is).
    RyD3D.caps.DeclTypes = 0x300;
    Writer k;
    k.VB(RYVB_SYSTEM, 1, {{RYMESH_POSITION, E(3, 0)}, {RYMESH_COLOUR, E(9, 12)}}).F32(1).F32(2).F32(3);
    k.U8(0x11).U8(0x22).U8(0x33).U8(0x44);
    ArchiveReader b(k.bytes);
    ASSERT_TRUE(RyVertexBufferRead(&vb, b.get())) << ryMeshReadError;
    EXPECT_EQ(RyVertexDescOffset(vb.elements, RYMESH_COLOUR), 12u);
    float q[3];
    std::memcpy(q, vb.block.system, 12);
    EXPECT_EQ(q[2], 3.0f);
    EXPECT_EQ(vb.block.system[12], 0x33);
    RyVertexBufferReleaseStorage(&vb);

    // Elements are converted where the sizes before them end: offsets that
    // say otherwise (out of slot order, or with gaps) are refused.
    for (const uint16_t colourAt : {uint16_t(0), uint16_t(16)}) {
        Writer bad;
        // Running sums would put the position at 0 and the colour at 12. Here the position claims
        // 4, with the colour either in front of it at 0, or after it at 16 with bytes 0 to 3
        // unused.
        bad.VB(RYVB_SYSTEM, 1, {{RYMESH_POSITION, E(3, 4)}, {RYMESH_COLOUR, E(9, colourAt)}});
        // Five floats are 20 bytes, enough for the longer layout (16 + 4), so the refusal does not
        // come from a lack of data.
        bad.F32(1).F32(2).F32(3).F32(4).F32(5);
        ArchiveReader c(bad.bytes);
        EXPECT_FALSE(RyVertexBufferRead(&vb, c.get())) << colourAt;
        RyVertexBufferReleaseStorage(&vb);
    }
}

TEST_F(MeshReadTest, IndexBuffersReadInHostOrder)
{
    for (uint32_t size : {2u, 4u}) {
        Writer w;
        // The fields are flags, index count and bytes per index. The data of a frame pool buffer
        // lies at poolOffset in the shared dynamic index buffer, which is why the values are
        // fetched from there.
        w.U32(RYVB_FRAME_POOL).U32(2).U32(size);
        if (size == 2)
            w.U16(0x0102).U16(0x0304);
        else
            w.U32(0x01020304).U32(0x05060708);
        ArchiveReader a(w.bytes);
        RyIndexBuffer ib;
        ASSERT_TRUE(RyIndexBufferRead(&ib, a.get()));
        const uint8_t* at = ryDynamicIndexBuffer.base + ib.poolOffset;
        if (size == 2) {
            uint16_t v[2];
            std::memcpy(v, at, 4);
            EXPECT_EQ(v[0], 0x0102);
            EXPECT_EQ(v[1], 0x0304);
        } else {
            uint32_t v[2];
            std::memcpy(v, at, 8);
            EXPECT_EQ(v[0], 0x01020304u);
            EXPECT_EQ(v[1], 0x05060708u);
        }
    }
}

TEST_F(MeshReadTest, ReferenceWordsAndTheObjectTable)
{
    // Three forms of a back-reference to object 5. With bit 31 alone one word is enough; with bit
    // 30 set a second word follows, which is read and does not change the result. Three reads use
    // up all five words, as the bytes-left check confirms.
    ArchiveReader a(Writer{}.U32(0x80000005).U32(0x40000005).U32(0xDEAD).U32(0xC0000005).U32(0xBEEF).bytes);
    int objects[1100];
    for (int i = 0; i < 1025; ++i)
        ASSERT_TRUE(RyArchiveAddObject(a.get(), &objects[i], RYMESH_KIND_VERTEX_BUFFER));
    EXPECT_NE(a->registry[1], nullptr); // the 1,025th entry opened the second page
    for (int i = 0; i < 3; ++i) {
        RyArchiveRef ref;
        ASSERT_TRUE(RyArchiveReadRef(a.get(), &ref));
        void* object = nullptr;
        ASSERT_TRUE(RyArchiveBackRef(a.get(), ref.value, RYMESH_KIND_VERTEX_BUFFER, &object));
        EXPECT_EQ(object, &objects[5]);
    }
    EXPECT_EQ(RyArchiveBytesLeft(a.get()), 0u);
    void* object = nullptr;
    // Object 2000 is past the 1,025 entries. Object 1 exists but was registered as a vertex
    // buffer, so asking for it as an index buffer must fail too.
    EXPECT_FALSE(RyArchiveBackRef(a.get(), 2000, RYMESH_KIND_VERTEX_BUFFER, &object));
    EXPECT_FALSE(RyArchiveBackRef(a.get(), 1, RYMESH_KIND_INDEX_BUFFER, &object));
}

// A MESH block of two meshes: the second names the first's buffers by back-reference.
Writer MeshBlock(uint32_t version, bool shapes)
{
    Writer w;
    w.U32(0x4D455348).U32(version);
    // Versions below 3 carry one extra word here and another in each blend shape. The shape
    // records then grow by the wide items at version 4 and by the pairs at version 5.
    if (version < 3)
        w.U32(0);
    w.U32(2); // two meshes
    // Mesh 1: stream table (objects: 0 mesh array, 1 stream table, 2 vb A, 3 vb B).
    w.U32(2).U32(1);
    w.VB(RYVB_SYSTEM, 3, {{RYMESH_POSITION, E(3, 0)}}).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0);
    w.U32(0);
    w.U32(1);
    w.VB(RYVB_SYSTEM, 3, {{RYMESH_COLOUR, E(9, 0)}}).U32(1).U32(2).U32(3);
    w.U32(0);
    w.U32(0);                                 // morph streams
    w.U32(0);                                 // index buffer
    w.U32(0).U32(0).U32(0).U16(0).U32(3).U32(0); // ranges, type, vertex count, per-frame mask
    w.U32(2).U8(0).U8(255);                   // joint palette (object 4)
    if (shapes) {
        // Three inline blend shapes, each inside the previous one's next field.
        for (int i = 0; i < 3; ++i) {
            w.U32(1);         // inline record
            w.U32(100 + i);   // word
            if (version < 3)
                w.U32(0xFFFFFFFF);
        }
        w.U32(0); // the last next
        // One item (and one wide item) for each of the three vertices.
        for (int i = 0; i < 3; ++i) {
            w.U32(3);
            for (int v = 0; v < 3; ++v)
                w.F32(1).F32(2).F32(3); // items
            if (version >= 4) {
                // The three bytes try flag A at the ends of the signed range: 0x01 and 0x7F are
                // expected to read as 1, while 0x80, negative as a signed byte, is expected to
                // read as 0.
                w.U8(i == 0 ? 0x01 : i == 1 ? 0x7F : 0x80).U32(3);
                for (int v = 0; v < 12; ++v)
                    w.F32(float(v));
            }
            // The byte 0xFF is expected to leave flag B at 0, and the pair 7, 8 is then accepted
            // although the mesh has only three vertices.
            if (version >= 5)
                w.U8(0xFF).U32(1).U16(7).U16(8);
        }
    } else {
        w.U32(0);
    }
    // Mesh 2: a new table naming A and B again by back-reference.
    w.U32(2).U32(0x80000002).U32(0).U32(0x80000003).U32(0);
    w.U32(0).U32(0);
    w.U32(0).U32(0).U32(0).U16(0).U32(3).U32(0);
    w.U32(0).U32(0);
    return w;
}

TEST_F(MeshReadTest, MeshBlockSharesBuffersAndReadsBlendShapesByVersion)
{
    for (uint32_t version : {2u, 3u, 5u}) {
        Writer w = MeshBlock(version, true);
        ArchiveReader a(w.bytes);
        RyMeshSceneBlock block;
        ASSERT_TRUE(RyMeshSceneBlockRead(&block, a.get())) << version << ": " << ryMeshReadError;
        EXPECT_EQ(a.Consumed(), w.bytes.size()) << version;
        ASSERT_EQ(block.count, 2u);
        RyRenderMesh& m1 = block.data[0];
        RyRenderMesh& m2 = block.data[1];
        EXPECT_EQ(m1.buffers[0].buffer, m2.buffers[0].buffer);
        EXPECT_EQ(m1.buffers[0].buffer->refCount, 2);
        EXPECT_EQ(m1.jointPalette.count, 2u);
        EXPECT_EQ(m1.m_vformat, m2.m_vformat);
        RyBlendShape* s = m1.blendShapes;
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->next, nullptr);
        ASSERT_NE(s->next->next, nullptr);
        EXPECT_EQ(s->previous, nullptr);
        EXPECT_EQ(s->next->previous, s);
        EXPECT_EQ(s->next->next->previous, s->next);
        EXPECT_EQ(s->next->next->word, 102u);
        EXPECT_EQ(s->items.count, 3u);
        // Inline records finish innermost first: the last record's items come first in the file.
        const uint8_t expectA[3] = {0, 1, 1};
        // Word 102, the innermost record, took the first set of items in the file and with it the
        // byte 0x01; word 101 took 0x7F and word 100 took 0x80. That is why the expected flags,
        // indexed by word - 100, run 0, 1, 1.
        for (RyBlendShape* r = s; r; r = r->next) {
            const int i = int(r->word - 100);
            EXPECT_EQ(r->flagA, version >= 4 ? expectA[i] : 0) << version;
            EXPECT_EQ(r->pairs.count, version >= 5 ? 1u : 0u);
            EXPECT_EQ(r->flagB, 0);
        }
        // Merged: two streams of equal counts and flags... but system memory is not merged.
        EXPECT_EQ(m1.bufferCount, 2u);
        // Both meshes name the buffers, so releasing the first must lower the count to 1 and leave
        // the storage to the second.
        RyRenderMeshRelease(&m1, &ryMeshNeverFreedArena);
        EXPECT_EQ(m2.buffers[0].buffer->refCount, 1);
        RyRenderMeshRelease(&m2, &ryMeshNeverFreedArena);
    }
}

TEST_F(MeshReadTest, MergeJoinsPairsOfDeviceStreams)
{
    auto make = [](uint32_t slot, uint32_t type, uint32_t count = 4) {
        auto* vb = static_cast<RyVertexBuffer*>(RyMemArenaAlloc(&ryMeshDefaultArena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), ""));
        uint16_t d[16] = {};
        d[slot] = RyVertexDescEntry(type, 0);
        RyVertexBufferCreate(vb, 0, count, d); // device storage (no device here)
        return vb;
    };
    RyVertexBuffer* A = make(RYMESH_POSITION, 3);
    RyVertexBuffer* B = make(RYMESH_UV0, 2);
    RyVertexBuffer* C = make(RYMESH_COLOUR, 9, 5); // another count: never merged
    RyMeshSceneBlock block;
    std::vector<RyRenderMesh> meshes(4);
    for (RyRenderMesh& m : meshes)
        RyRenderMeshConstruct(&m, &ryMeshDefaultArena, 0, 2, 0);
    RyRenderMeshAddStream(&meshes[0], A);
    RyRenderMeshAddStream(&meshes[0], B);
    RyRenderMeshAddStream(&meshes[1], A);
    RyRenderMeshAddStream(&meshes[1], B);
    meshes[1].buffers[0].offset = 0x80000000u; // bit 31 alone does not stop a merge
    RyRenderMeshAddStream(&meshes[2], A);
    RyRenderMeshAddStream(&meshes[2], C);
    RyRenderMeshAddStream(&meshes[3], C);
    RyRenderMeshAddStream(&meshes[3], B);
    meshes[3].buffers[1].offset = 16;
    block.data = meshes.data();
    block.count = 4;

    // Tried first because a merge changes the meshes for good: with "UseHires" on, both streams
    // must still be there for the second call.
    RyEngineSettings.useHires = 1;
    RyMeshSceneBlockMergeStreams(&block, &ryMeshNeverFreedArena);
    EXPECT_EQ(meshes[0].bufferCount, 2u);
    RyEngineSettings.useHires = 0;

    RyMeshSceneBlockMergeStreams(&block, &ryMeshNeverFreedArena);
    ASSERT_EQ(meshes[0].bufferCount, 1u);
    RyVertexBuffer* J = meshes[0].buffers[0].buffer;
    // Meshes 0 and 1 name the same pair, A and B, so the join is made once and both meshes hold
    // it, hence the count of 2.
    EXPECT_EQ(meshes[1].buffers[0].buffer, J);
    EXPECT_EQ(J->refCount, 2);
    EXPECT_EQ(J->m_bits, (1u << RYMESH_POSITION) | (1u << RYMESH_UV0));
    EXPECT_EQ(J->stride, 20u);
    EXPECT_EQ(A->refCount, 1); // still named by mesh 2
    EXPECT_EQ(B->refCount, 1); // the offset-16 mesh was not merged
    EXPECT_EQ(meshes[2].bufferCount, 2u);
    EXPECT_EQ(meshes[3].bufferCount, 2u);
    for (RyRenderMesh& m : meshes)
        RyRenderMeshRelease(&m, &ryMeshDefaultArena);
}

TEST_F(MeshReadTest, BlendShapedMeshesKeepTheirPositionsOnlyStream)
{
    auto make = [](uint32_t slot, uint32_t type) {
        auto* vb = static_cast<RyVertexBuffer*>(
            RyMemArenaAlloc(&ryMeshDefaultArena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), ""));
        uint16_t d[16] = {};
        d[slot] = RyVertexDescEntry(type, 0);
        RyVertexBufferCreate(vb, 0, 4, d);
        return vb;
    };
    RyVertexBuffer* A = make(RYMESH_POSITION, 3);
    RyVertexBuffer* B = make(RYMESH_UV0, 2);
    std::vector<RyRenderMesh> meshes(2);
    for (RyRenderMesh& m : meshes) {
        RyRenderMeshConstruct(&m, &ryMeshDefaultArena, 0, 2, 0);
        RyRenderMeshAddStream(&m, A);
        RyRenderMeshAddStream(&m, B);
    }
    RyBlendShape shape{};
    meshes[0].blendShapes = &shape; // blended on the processor from A's packed positions
    RyMeshSceneBlock block;
    block.data = meshes.data();
    block.count = 2;
    RyMeshSceneBlockMergeStreams(&block, &ryMeshNeverFreedArena);
    ASSERT_EQ(meshes[0].bufferCount, 2u);
    EXPECT_EQ(meshes[0].buffers[0].buffer, A);
    EXPECT_EQ(meshes[0].buffers[1].buffer, B);
    // The plain mesh was merged; A and B stay for the blend-shaped one.
    EXPECT_EQ(meshes[1].bufferCount, 1u);
    EXPECT_EQ(A->refCount, 1);
    EXPECT_EQ(B->refCount, 1);
    // The shape lives on this function's stack, so it is detached before the mesh releases what it
    // holds.
    meshes[0].blendShapes = nullptr;
    for (RyRenderMesh& m : meshes)
        RyRenderMeshRelease(&m, &ryMeshDefaultArena);
}

TEST_F(MeshReadTest, ConsoleBlockIsReadPast)
{
    Writer w;
    w.U32(0x574D5348).U32(2).U32(1).U32(1);          // one inline console mesh
    w.U32(1).U8(2).U8(3).U8(4).U8(5).U16(6);          // word 0, bytes, half-word
    w.U32(1).U32(1000);                               // buffer 0: 1,000 data bytes
    w.bytes.insert(w.bytes.end(), 1000, 0xAB);
    w.U32(0).U32(0);                                  // buffers 1 and 2
    w.U32(1).U32(1).U16(1).U32(2).U32(1).U16(3).U8(4); // group table: one group with one item
    w.U32(1).U32(2).U8(9).U8(8);                      // byte table
    w.U32(0);                                         // index table
    w.U16(7).U32(0).U32(1).U32(2).U32(3);             // half-word, byte list, vector
    // Objects count from 0, so the mesh is 0 and its first buffer is 1. This list comes near the
    // end of the record although it stands earlier in the struct, so it can name a buffer already
    // read.
    w.U32(1).U32(0x80000001);                         // list 1: buffer 0 again
    w.U32(0);                                         // list 2
    ArchiveReader a(w.bytes);
    RyWiiMeshBlock block;
    ASSERT_TRUE(RyRenderMeshWiiBlockRead(&block, a.get())) << ryMeshReadError;
    EXPECT_EQ(a.Consumed(), w.bytes.size());
    ASSERT_EQ(block.count, 1u);
    RyRenderMeshWii* m = block.data[0];
    ASSERT_NE(m->buffer0, nullptr);
    EXPECT_EQ(m->buffer0->m_dataSize, 1000u);
    // The size is recorded but the 1,000 bytes are only skipped, so data stays null; the consumed
    // count above shows that they were taken from the archive.
    EXPECT_EQ(m->buffer0->data, nullptr);
    EXPECT_EQ(m->buffer0->refCount, 2u);
    EXPECT_EQ(m->groupTable->data[0].items.data[0].k, 4);
    EXPECT_EQ(m->byteTable->count, 2u);
    EXPECT_EQ(m->vector[2], 3u);

    Writer r;
    r.U32(1000);
    r.bytes.insert(r.bytes.end(), 1000, 0);
    ArchiveReader b(r.bytes);
    RyRenderBufferWii buffer;
    ASSERT_TRUE(RyRenderBufferWiiRead(&buffer, b.get()));
    EXPECT_EQ(b.Consumed(), 1004u);
}

TEST_F(MeshReadTest, MalformedInputIsRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    Writer truncated = MeshBlock(5, true);
    // Seven bytes off the end leave a single byte of the second mesh's joint palette count, so the
    // input runs out inside a word.
    truncated.bytes.resize(truncated.bytes.size() - 7);
    Writer badIndex;
    // Only the last word is wrong: one mesh without streams, then an inline index buffer of two
    // indices with 3 bytes each.
    badIndex.U32(0x4D455348).U32(5).U32(1).U32(0).U32(0).U32(1).U32(0).U32(2).U32(3);
    Writer missingRef;
    missingRef.U32(0x4D455348).U32(5).U32(1).U32(1).U32(0x80000040);
    Writer hugeCount;
    hugeCount.U32(0x4D455348).U32(5).U32(0x3FFFFFFF);
    Writer oldWii;
    oldWii.U32(0x574D5348).U32(1).U32(0);
    Writer emptyBuffer;
    emptyBuffer.U32(0x574D5348).U32(2).U32(1).U32(1).U32(1).U8(2).U8(3).U8(4).U8(5).U16(6).U32(1).U32(0);
    Writer range = MeshBlock(5, false);
    range.bytes[range.bytes.size() - 19 - 4 + 3] = 9; // the second mesh's vertex count: 9 of 3 vertices
    Writer version1;
    version1.U32(0x4D455348).U32(1).U32(0).U32(1).U32(0);
    const Case cases[] = {
        {"truncated", truncated.bytes},       {"index size 3", badIndex.bytes}, {"missing back-reference", missingRef.bytes},
        {"huge count", hugeCount.bytes},      {"range", range.bytes},           {"version 1", version1.bytes},
    };
    for (const Case& c : cases) {
        ArchiveReader a(c.bytes);
        RyMeshSceneBlock block;
        // Cleared in each round, so that the message of an earlier case cannot pass for one of
        // this case.
        ryMeshReadError = nullptr;
        EXPECT_FALSE(RyMeshSceneBlockRead(&block, a.get())) << c.name;
        EXPECT_NE(ryMeshReadError, nullptr) << c.name;
        // A read that fails midway still has to leave the block nesting it entered. The meshes
        // counted up to then remain in the block and are released below.
        EXPECT_EQ(a->versionDepth, 0) << c.name;
        for (uint32_t i = 0; i < block.count; ++i)
            RyRenderMeshRelease(&block.data[i], &ryMeshNeverFreedArena);
    }
    for (const std::vector<uint8_t>* bytes : {&oldWii.bytes, &emptyBuffer.bytes}) {
        ArchiveReader a(*bytes);
        RyWiiMeshBlock block;
        EXPECT_FALSE(RyRenderMeshWiiBlockRead(&block, a.get()));
    }
    // Nesting deeper than 16 blocks.
    ArchiveReader deep(Writer{}.U32(0x4D455348).U32(5).U32(0).bytes);
    // The input is a well-formed block of no meshes, so the depth is the only thing that can make
    // this read fail.
    deep->versionDepth = 16;
    RyMeshSceneBlock block;
    EXPECT_FALSE(RyMeshSceneBlockRead(&block, deep.get()));
}

// One mesh over one inline vertex buffer of the layout, with one inline blend shape.
struct ShapeCase {
    const char* name;
    uint32_t slot;       // the stream's only element
    uint32_t type;
    // Flag A has the four-float wide items checked in place of the plain ones. Flag B has the
    // items spread over runs of (first vertex, vertex count) instead of one item for each vertex
    // in turn.
    uint8_t flagA, flagB;
    uint32_t items, wideItems;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    bool accepted;
};

Writer ShapedMesh(const ShapeCase& c)
{
    constexpr uint32_t kVertices = 3;
    Writer w;
    w.U32(0x4D455348).U32(5).U32(1);
    w.U32(1).U32(1).VB(RYVB_SYSTEM, kVertices, {{c.slot, E(c.type, 0)}});
    // Fills the stream with floats whatever the element type: three vertices of type 3 take 3 * 12
    // / 4 = 9 words, and three of type 9 take 3.
    for (uint32_t i = 0; i < kVertices * RyVertexTypeSize(c.type) / 4; ++i)
        w.F32(float(i));
    w.U32(0);                                          // stream offset
    w.U32(0).U32(0);                                   // morph streams, index buffer
    w.U32(0).U32(0).U32(0).U16(0).U32(kVertices).U32(0);
    w.U32(0);                                          // joint palette
    w.U32(1).U32(0).U32(0);                            // the shape: word 0, no next
    w.U32(c.items);
    for (uint32_t i = 0; i < 3 * c.items; ++i)
        w.F32(1);
    w.U8(c.flagA).U32(c.wideItems);
    for (uint32_t i = 0; i < 4 * c.wideItems; ++i)
        w.F32(1);
    w.U8(c.flagB).U32(uint32_t(c.pairs.size()));
    for (auto [first, count] : c.pairs)
        w.U16(first).U16(count);
    return w;
}

TEST_F(MeshReadTest, BlendShapesThatDoNotFitTheirMeshAreRefused)
{
    // The mesh has three vertices. The run {2, 2} would touch vertices 2 and 3, one past the last,
    // and the runs {0, 2} and {2, 1} need 2 + 1 = 3 items where the refused row gives 2. The last
    // two rows have enough items but no three-float position stream to apply them to.
    const ShapeCase cases[] = {
        {"dense", RYMESH_POSITION, 3, 0, 0, 3, 0, {}, true},
        {"dense, too few items", RYMESH_POSITION, 3, 0, 0, 2, 0, {}, false},
        {"wide", RYMESH_POSITION, 3, 1, 0, 0, 3, {}, true},
        {"wide, too few items", RYMESH_POSITION, 3, 1, 0, 3, 2, {}, false},
        {"sparse", RYMESH_POSITION, 3, 0, 1, 3, 0, {{0, 2}, {2, 1}}, true},
        {"sparse run past the vertices", RYMESH_POSITION, 3, 0, 1, 3, 0, {{2, 2}}, false},
        {"sparse runs past the items", RYMESH_POSITION, 3, 0, 1, 2, 0, {{0, 2}, {2, 1}}, false},
        {"four-float positions", RYMESH_POSITION, 4, 0, 0, 3, 0, {}, false},
        {"no position stream", RYMESH_COLOUR, 9, 0, 0, 3, 0, {}, false},
    };
    for (const ShapeCase& c : cases) {
        Writer w = ShapedMesh(c);
        ArchiveReader a(w.bytes);
        RyMeshSceneBlock block;
        ryMeshReadError = nullptr;
        EXPECT_EQ(RyMeshSceneBlockRead(&block, a.get()), c.accepted) << c.name << ": " << ryMeshReadError;
        if (c.accepted)
            EXPECT_EQ(a.Consumed(), w.bytes.size()) << c.name;
        else
            EXPECT_NE(ryMeshReadError, nullptr) << c.name;
        for (uint32_t i = 0; i < block.count; ++i)
            RyRenderMeshRelease(&block.data[i], &ryMeshNeverFreedArena);
    }
}

} // namespace
